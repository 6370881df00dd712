/*
 * Builds the dashboard's two to-do views from the invoices and offers: grouped focus items and one
 * task row per document. Both builders start from focusReceivablesWithDays, which pairs open
 * receivables with their days until due, and split that sorted list into overdue and due within
 * seven days. Drafts are picked out by dashboardDraftInvoices, while expiring offers are taken as
 * the caller filtered them. Nothing is stored between calls, but the results depend on the current
 * day as well as on the arguments.
 */
#include "dashboard/dashboard_focus.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_contract.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace torvana {

namespace {

// An open receivable and its calendar days until the due date.
using FocusDueInvoice = std::pair<QJsonObject, int>;

// A blank due date is dropped here, as dashboardDaysUntil would answer 9999 for it. Text that is
// not blank but no date stays in with those 9999 days, so it sorts to the end and falls outside
// both the overdue and the seven-day group.
std::vector<FocusDueInvoice> focusReceivablesWithDays(const QList<QJsonObject> &invoices)
{
    std::vector<FocusDueInvoice> receivables;
    for (const QJsonObject &invoice : dashboardOpenInvoices(invoices)) {
        const QString dueDate = text(invoice, "dueDate");
        if (!dueDate.trimmed().isEmpty())
            receivables.emplace_back(invoice, dashboardDaysUntil(dueDate));
    }
    // Ascending days put -12 before -3 before 0 before 5. The days are worked out once per invoice
    // above, so the comparison does not parse dates again.
    std::stable_sort(receivables.begin(), receivables.end(),
                     [](const FocusDueInvoice &a, const FocusDueInvoice &b) { return a.second < b.second; });
    return receivables;
}

// Several documents have no single one to open, so the item then carries no id; an empty list
// gives none either.
std::optional<qint64> focusOnlyDocumentId(const QList<QJsonObject> &documents)
{
    if (documents.size() != 1)
        return std::nullopt;
    return asInt(documents.first().value(QLatin1String("id")));
}

QString focusInvoiceCount(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 Rechnung") : QString::number(n) + QStringLiteral(" Rechnungen");
}

QString focusBouncedTitle(qsizetype n)
{
    return n == 1 ? QStringLiteral("E-Mail nicht zugestellt")
                  : QString::number(n) + QStringLiteral(" E-Mails nicht zugestellt");
}

// Blank parts are left out before joining, so no stray separator appears: number "7" and customer
// "Muster" give "7 · Muster", the customer alone gives "Muster", and neither gives an empty title.
QString focusTaskTitle(const QJsonObject &document, DashboardTaskKind kind)
{
    QStringList parts;
    const QString number =
        text(document, kind == DashboardTaskKind::invoice ? "invoiceNumber" : "offerNumber");
    const QString customer = text(document, "customerName");
    if (!number.trimmed().isEmpty())
        parts.append(number);
    if (!customer.trimmed().isEmpty())
        parts.append(customer);
    return parts.join(QStringLiteral(" · "));
}

// A receivable shows what is still owed on it; a draft or an offer its gross amount.
enum class FocusAmount { gross, owed };

DashboardTask focusTask(const QJsonObject &document, DashboardTaskKind kind, QString subtitle,
                        DashboardTaskTone tone, FocusAmount shown = FocusAmount::gross)
{
    DashboardTask task;
    task.kind = kind;
    task.documentId = asInt(document.value(QLatin1String("id")));
    task.title = focusTaskTitle(document, kind);
    task.subtitle = std::move(subtitle);
    // The EUR fallback applies when the currency is absent; a present value goes on through
    // asString, without the trimming and upper-casing that dashboardCurrencyKey does.
    const QJsonValue currency = document.value(QLatin1String("currency"));
    // The owed amount is a computed double and is wrapped as a JSON value so that both branches
    // have one type; the gross amount is passed on raw, leaving a missing or mistyped one to
    // formatMoney.
    const QJsonValue amount = shown == FocusAmount::owed ? QJsonValue(dashboardOwedAmount(document))
                                                         : document.value(QLatin1String("grossAmount"));
    task.amount = formatMoney(amount, isAbsent(currency) ? QStringLiteral("EUR") : asString(currency));
    task.tone = tone;
    return task;
}

// Lets a text that stands alone follow other words: "Heute fällig" becomes "heute fällig". The
// empty check is needed because at(0) requires at least one character.
QString focusLowerFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toLower();
    return text;
}

} // namespace

QList<QJsonObject> dashboardReceivablesByDueDate(const QList<QJsonObject> &invoices)
{
    QList<QJsonObject> sorted;
    for (const FocusDueInvoice &entry : focusReceivablesWithDays(invoices))
        sorted.append(entry.first);
    return sorted;
}

QList<QJsonObject> dashboardDraftInvoices(const QList<QJsonObject> &invoices)
{
    std::vector<std::pair<QString, QJsonObject>> drafts;
    for (const QJsonObject &invoice : invoices) {
        if (documentContract(invoice).lifecycleStatus == QLatin1String("DRAFT"))
            drafts.emplace_back(text(invoice, "invoiceDate"), invoice);
    }
    // The dates are compared as text, which matches calendar order for year-first dates such as
    // "2024-03-01" and "2024-02-28". An empty date sorts last, and equal dates keep their input
    // order.
    std::stable_sort(drafts.begin(), drafts.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<QJsonObject> sorted;
    sorted.reserve(qsizetype(drafts.size()));
    // The reference must stay non-const, otherwise the move would quietly become a copy. The pairs
    // are not read again afterwards.
    for (auto &draft : drafts)
        sorted.append(std::move(draft.second));
    return sorted;
}

// Expects zero or more days. The builders in this file pass 0 to 7 and word overdue invoices
// themselves.
QString dashboardDueText(int days)
{
    if (days == 0)
        return QStringLiteral("Heute fällig");
    if (days == 1)
        return QStringLiteral("Morgen fällig");
    return QStringLiteral("Fällig in ") + QString::number(days) + QStringLiteral(" Tagen");
}

// The order of the add calls below is the order of the result, and DashboardFocusKind is
// documented to follow it, so both have to change together.
QList<DashboardFocus> buildDashboardFocus(const QList<QJsonObject> &invoices,
                                          const QList<QJsonObject> &expiringOffers,
                                          const QList<QJsonObject> &offers,
                                          std::optional<qint64> expiringTotal)
{
    QList<QJsonObject> overdue;
    QList<QJsonObject> dueSoon;
    int nearestDueDays = 0;
    // With days of -3, 0, 7 and 8, the first invoice is overdue, the next two are due soon and the
    // last is left out. The list is ascending, so the first one due soon has the fewest days and
    // sets nearestDueDays.
    for (const FocusDueInvoice &entry : focusReceivablesWithDays(invoices)) {
        if (entry.second < 0) {
            overdue.append(entry.first);
        } else if (entry.second <= 7) {
            if (dueSoon.isEmpty())
                nearestDueDays = entry.second;
            dueSoon.append(entry.first);
        }
    }
    QList<QJsonObject> bouncedInvoices;
    // The search runs over all invoices and not just the open ones, so an overdue invoice whose
    // e-mail bounced counts in both groups.
    for (const QJsonObject &invoice : invoices) {
        if (hasBouncedEmail(invoice))
            bouncedInvoices.append(invoice);
    }
    QList<QJsonObject> bouncedOffers;
    for (const QJsonObject &offer : offers) {
        if (hasBouncedEmail(offer))
            bouncedOffers.append(offer);
    }
    const QList<QJsonObject> drafts = dashboardDraftInvoices(invoices);

    QList<DashboardFocus> focus;
    // Arguments are evaluated before add can run its own empty test. The tests in front of the
    // calls therefore keep titles and summaries from being built for empty lists.
    const auto add = [&focus](DashboardFocusKind kind, const QList<QJsonObject> &documents, QString title,
                              QString detail) {
        if (!documents.isEmpty())
            focus.append({kind, std::move(title), std::move(detail), focusOnlyDocumentId(documents)});
    };
    if (!overdue.isEmpty())
        add(DashboardFocusKind::overdueInvoices, overdue,
            focusInvoiceCount(overdue.size()) + QStringLiteral(" überfällig"),
            overdueInvoicesSummary(overdue));
    if (!bouncedInvoices.isEmpty())
        add(DashboardFocusKind::bouncedInvoiceEmails, bouncedInvoices,
            focusBouncedTitle(bouncedInvoices.size()),
            bouncedEmailsSummary(bouncedInvoices, QStringLiteral("Rechnung"),
                                 QStringLiteral("invoiceNumber")));
    if (!bouncedOffers.isEmpty())
        add(DashboardFocusKind::bouncedOfferEmails, bouncedOffers, focusBouncedTitle(bouncedOffers.size()),
            bouncedEmailsSummary(bouncedOffers, QStringLiteral("Angebot"), QStringLiteral("offerNumber")));
    if (!dueSoon.isEmpty()) {
        // For invoices due in 3 and 6 days the detail ends in "nächste fällig in 3 Tagen"; for a
        // single one it ends in "fällig in 3 Tagen".
        const QString due = focusLowerFirst(dashboardDueText(nearestDueDays));
        add(DashboardFocusKind::dueInvoices, dueSoon,
            focusInvoiceCount(dueSoon.size()) + QStringLiteral(" bald fällig"),
            formatCurrencySums(dueSoon) +
                (dueSoon.size() == 1 ? QStringLiteral(" · ") : QStringLiteral(" · nächste ")) + due);
    }
    if (!drafts.isEmpty())
        add(DashboardFocusKind::draftInvoices, drafts,
            (drafts.size() == 1 ? QStringLiteral("1 Rechnungsentwurf")
                                : QString::number(drafts.size()) + QStringLiteral(" Rechnungsentwürfe")) +
                QStringLiteral(" offen"),
            draftInvoicesSummary(drafts));
    // The passed list decides whether the item appears and what the summary describes, but the
    // title may count more: with 5 offers in the list and an expiringTotal of 12 it says 12.
    if (!expiringOffers.isEmpty()) {
        const qsizetype expiringCount = dashboardExpiringOfferCount(offers, expiringOffers, expiringTotal);
        add(DashboardFocusKind::expiringOffers, expiringOffers,
            expiringCount == 1 ? QStringLiteral("1 Angebot läuft bald ab")
                               : QString::number(expiringCount) + QStringLiteral(" Angebote laufen bald ab"),
            expiringOffersSummary(expiringOffers));
    }
    return focus;
}

// Receivables due in more than seven days get no row, and neither does a bounced e-mail as such.
// Rows for receivables show the owed amount, those for offers and drafts the gross amount.
QList<DashboardTask> buildDashboardTasks(const QList<QJsonObject> &invoices,
                                         const QList<QJsonObject> &expiringOffers)
{
    const std::vector<FocusDueInvoice> receivables = focusReceivablesWithDays(invoices);
    QList<DashboardTask> tasks;
    for (const FocusDueInvoice &entry : receivables) {
        if (entry.second >= 0)
            continue;
        // Overdue days are negative, so the sign is turned for the text: -1 reads "Seit 1 Tag
        // überfällig", -12 reads "Seit 12 Tagen überfällig".
        const int days = -entry.second;
        tasks.append(focusTask(entry.first, DashboardTaskKind::invoice,
                               QStringLiteral("Seit ") + QString::number(days) +
                                   (days == 1 ? QStringLiteral(" Tag") : QStringLiteral(" Tagen")) +
                                   QStringLiteral(" überfällig"),
                               DashboardTaskTone::error, FocusAmount::owed));
    }
    for (const FocusDueInvoice &entry : receivables) {
        if (entry.second >= 0 && entry.second <= 7)
            tasks.append(focusTask(entry.first, DashboardTaskKind::invoice, dashboardDueText(entry.second),
                                   DashboardTaskTone::warning, FocusAmount::owed));
    }
    for (const QJsonObject &offer : expiringOffers) {
        const int days = dashboardDaysUntil(text(offer, "validUntil"));
        // The last branch takes everything below 1, so the wording relies on the caller passing
        // offers that are still valid today.
        const QString subtitle =
            days > 1    ? QStringLiteral("Läuft in ") + QString::number(days) + QStringLiteral(" Tagen ab")
            : days == 1 ? QStringLiteral("Läuft morgen ab")
                        : QStringLiteral("Läuft heute ab");
        tasks.append(focusTask(offer, DashboardTaskKind::offer, subtitle, DashboardTaskTone::primary));
    }
    for (const QJsonObject &draft : dashboardDraftInvoices(invoices))
        tasks.append(focusTask(draft, DashboardTaskKind::invoice,
                               QStringLiteral("Entwurf – noch nicht finalisiert"),
                               DashboardTaskTone::neutral));
    return tasks;
}

} // namespace torvana
