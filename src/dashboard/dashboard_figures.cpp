/*
 * Turns lists of invoice and offer JSON into the dashboard's figures and short German summaries.
 * The functions share no state; besides their arguments they depend on today's date. Revenue is
 * computed in the most frequent currency, open invoices can be sorted into payment buckets, and
 * the summaries condense a list into one line. Amounts of different currencies are never added
 * together: they are either filtered by currency or summed per code. Many comparisons of dates
 * work on their text, which relies on year-first, zero-padded dates.
 */
#include "dashboard/dashboard_figures.h"

#include "core/clock.h"
#include "core/day_count_text.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_contract.h"
#include "documents/invoice_status_rules.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace torvana {

namespace {

// The year of an issued invoice in the main currency: the first four characters of its
// "invoiceDate"; none for other invoices.
std::optional<int> figuresRevenueYear(const QJsonObject &invoice, const QString &lifecycle,
                                      const QString &mainCurrency)
{
    if (lifecycle == QLatin1String("DRAFT") || dashboardCurrencyKey(invoice) != mainCurrency)
        return std::nullopt;
    bool ok = false;
    // "2024-03-05" gives 2024. An empty date trims to nothing, so the conversion fails and the
    // invoice belongs to no year.
    const int year =
        text(invoice, "invoiceDate").leftJustified(4, QLatin1Char(' ')).left(4).trimmed().toInt(&ok);
    return ok ? std::optional<int>(year) : std::nullopt;
}

// The month written beside the year in "invoiceDate" (1 to 12): an offset or "Z" must not
// move an invoice into a month of the neighbouring year. A date written without padding
// falls back to the parsed date.
int figuresRevenueMonth(const QString &invoiceDate, const QDateTime &parsed)
{
    // The length test protects the access to position 7. "2024-12-31T23:30:00Z" gives 12 here,
    // while local time one hour ahead of UTC would already be in January 2025.
    if (invoiceDate.size() >= 8 && invoiceDate.at(4) == QLatin1Char('-') &&
        invoiceDate.at(7) == QLatin1Char('-')) {
        bool ok = false;
        const int month = invoiceDate.mid(5, 2).toInt(&ok);
        if (ok && month >= 1 && month <= 12)
            return month;
    }
    // The caller uses the month minus one as an array index, so the parsed date must be valid.
    return parsed.toLocalTime().date().month();
}

// Takes the lifecycle as an argument so that a caller that has already read the document's
// contract need not read it again.
bool figuresIsReceivable(const QJsonObject &invoice, const QString &lifecycle)
{
    return lifecycle != QLatin1String("DRAFT") && lifecycle != QLatin1String("CANCELLED") &&
           text(invoice, "documentType") != QLatin1String("CREDIT_NOTE");
}

double figuresGross(const QJsonObject &document)
{
    return asDouble(document.value(QLatin1String("grossAmount")));
}

// The stamp recently changed documents sort by.
QString figuresChangeStamp(const QJsonObject &document, DashboardTaskKind kind)
{
    // The change time wins; a document without one is ranked by its own date.
    const QString updated = text(document, "updatedAt").trimmed();
    if (!updated.isEmpty())
        return updated;
    return text(document, kind == DashboardTaskKind::invoice ? "invoiceDate" : "offerDate");
}

} // namespace

bool DashboardRevenue::hasRevenue() const
{
    // Looks at the months, not the total: 100 in March and -100 in April add up to zero but still
    // count as revenue.
    return std::any_of(monthlyGross.begin(), monthlyGross.end(), [](double value) { return value != 0; });
}

// " eur " becomes "EUR", and a blank currency counts as EUR. The currency comparisons here all use
// this form, so a currency passed in from outside must have it too.
QString dashboardCurrencyKey(const QJsonObject &document)
{
    const QString key = text(document, "currency").trimmed().toUpper();
    return key.isEmpty() ? QStringLiteral("EUR") : key;
}

bool isIssuedDashboardInvoice(const QJsonObject &invoice)
{
    // Cancelled invoices and credit notes count as issued; only drafts do not.
    return documentContract(invoice).lifecycleStatus != QLatin1String("DRAFT");
}

bool isReceivableDashboardInvoice(const QJsonObject &invoice)
{
    return figuresIsReceivable(invoice, documentContract(invoice).lifecycleStatus);
}

double dashboardOwedAmount(const QJsonObject &invoice)
{
    return invoiceOwedAmount(invoice);
}

QString dashboardOwedSums(const QList<QJsonObject> &invoices)
{
    if (invoices.isEmpty())
        return formatMoney(0, QStringLiteral("EUR"));
    QMap<QString, double> sums; // ordered by code
    for (const QJsonObject &invoice : invoices)
        sums[dashboardCurrencyKey(invoice)] += dashboardOwedAmount(invoice);
    QStringList parts;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        parts.append(formatMoney(it.value(), it.key()));
    return parts.join(QStringLiteral(" · "));
}

// Counts invoices, not amounts, and includes drafts.
QString dashboardMainCurrency(const QList<QJsonObject> &invoices)
{
    if (invoices.isEmpty())
        return QStringLiteral("EUR");
    // A QHash has no dependable order, so the separate list records which currency came first.
    QHash<QString, int> counts;
    QList<QString> order; // first meeting decides between equal counts
    for (const QJsonObject &invoice : invoices) {
        const QString key = dashboardCurrencyKey(invoice);
        auto it = counts.find(key);
        if (it == counts.end()) {
            counts.insert(key, 1);
            order.append(key);
        } else {
            ++*it;
        }
    }
    QString best = order.first();
    for (const QString &key : order) {
        // The strict comparison keeps the earlier currency on a tie: CHF, EUR, EUR, CHF gives CHF.
        if (counts.value(key) > counts.value(best))
            best = key;
    }
    return best;
}

// Adds up one year in the main currency and compares it with the same stretch of the year before.
// Drafts and other currencies have no revenue year and therefore drop out of both sums.
DashboardRevenue computeDashboardRevenue(const QList<QJsonObject> &invoices, int year)
{
    DashboardRevenue revenue;
    revenue.year = year;
    revenue.currency = dashboardMainCurrency(invoices);

    std::array<double, 12> gross{};
    std::array<double, 12> paid{};
    double paidSum = 0;
    double previous = 0;
    const QDate today = Clock::today();
    // Zero-padded, such as "03-07" for 7 March, so that comparing text gives calendar order.
    const QString compareKey = QStringLiteral("%1-%2")
                                   .arg(today.month(), 2, 10, QLatin1Char('0'))
                                   .arg(today.day(), 2, 10, QLatin1Char('0'));

    for (const QJsonObject &invoice : invoices) {
        const QString lifecycle = documentContract(invoice).lifecycleStatus;
        const std::optional<int> invoiceYear = figuresRevenueYear(invoice, lifecycle, revenue.currency);
        if (invoiceYear == year) {
            // Cancelled invoices and credit notes still enter the gross sums; only the paid sums
            // require a receivable invoice.
            const bool paidReceivable = figuresIsReceivable(invoice, lifecycle) &&
                                        text(invoice, "paymentStatus") == QLatin1String("PAID");
            const double amount = figuresGross(invoice);
            // The paid sum needs only the year, whereas the monthly sums also need a date that
            // parses.
            if (paidReceivable)
                paidSum += amount;
            const QString invoiceDate = text(invoice, "invoiceDate");
            if (const std::optional<QDateTime> date = parseIsoDate(invoiceDate)) {
                // From months 1 to 12 to array positions 0 to 11.
                const int month = figuresRevenueMonth(invoiceDate, *date) - 1;
                gross[month] += amount;
                if (paidReceivable)
                    paid[month] += amount;
            }
        } else if (invoiceYear == year - 1) {
            // The same stretch of last year: up to today's month and day.
            const QString monthDay =
                text(invoice, "invoiceDate").leftJustified(10, QLatin1Char(' ')).mid(5, 5);
            // On 7 March "2023-03-07" still counts and "2023-03-08" does not. The padding keeps
            // short dates comparable: a bare "2023" yields blanks, which sort before digits, so it
            // counts.
            if (monthDay <= compareKey)
                previous += figuresGross(invoice);
        }
    }

    double total = 0;
    for (int month = 0; month < 12; ++month) {
        revenue.monthlyGross[month] = roundMoney(gross[month]);
        revenue.monthlyPaid[month] = roundMoney(paid[month]);
        // Adds the rounded months, so the total agrees with the monthly figures beside it.
        total += revenue.monthlyGross[month];
    }
    revenue.totalGross = roundMoney(total);
    revenue.paidGross = roundMoney(paidSum);
    const double previousFigure = roundMoney(previous);
    // A previous figure of zero or less gives no meaningful percentage and would risk a division
    // by zero, so the change is then left alone. 1200 after 1000 gives 20, 900 after 1000 gives
    // -10.
    if (previousFigure > 0)
        revenue.changePercent = int(std::round((revenue.totalGross - previousFigure) / previousFigure * 100));
    return revenue;
}

QList<QJsonObject> dashboardOpenInvoices(const QList<QJsonObject> &invoices)
{
    QList<QJsonObject> open;
    for (const QJsonObject &invoice : invoices) {
        // Any payment status other than PAID leaves a receivable invoice open. The input order is
        // kept.
        if (isReceivableDashboardInvoice(invoice) && text(invoice, "paymentStatus") != QLatin1String("PAID"))
            open.append(invoice);
    }
    return open;
}

// Expects invoices already filtered as open; only the currency is checked here.
QList<ExpectedPaymentBucket> buildExpectedPaymentBuckets(const QList<QJsonObject> &openInvoices,
                                                         const QString &currency)
{
    const int weekday = Clock::today().dayOfWeek(); // Monday 1 … Sunday 7
    std::array<double, 4> sums{};
    for (const QJsonObject &invoice : openInvoices) {
        if (dashboardCurrencyKey(invoice) != currency)
            continue;
        const int days = dashboardDaysUntil(text(invoice, "dueDate"));
        // Weeks end on Sunday. On a Wednesday (3) up to 4 days ahead is this week and up to 11 is
        // next week; on a Sunday (7) only today is left of this week. A due date that cannot be
        // read counts as 9999 days and stays in the last bucket.
        int bucket = 3;
        if (days < 0)
            bucket = 0;
        else if (days <= 7 - weekday)
            bucket = 1;
        else if (days <= 14 - weekday)
            bucket = 2;
        sums[bucket] += dashboardOwedAmount(invoice);
    }
    // The rows follow the bucket numbers 0 to 3 assigned above.
    return {
        {QStringLiteral("Überfällig"), roundMoney(sums[0]), true},
        {QStringLiteral("Diese Woche"), roundMoney(sums[1]), false},
        {QStringLiteral("Nächste Woche"), roundMoney(sums[2]), false},
        {QStringLiteral("Später"), roundMoney(sums[3]), false},
    };
}

QList<DashboardRecentDocument> dashboardRecentDocuments(const QList<QJsonObject> &invoices,
                                                        const QList<QJsonObject> &offers)
{
    struct Entry
    {
        QString stamp;
        DashboardTaskKind kind;
        // Points into the caller's lists, which outlive the sorting; only the chosen documents are
        // copied.
        const QJsonObject *document;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(invoices.size() + offers.size()));
    for (const QJsonObject &invoice : invoices)
        entries.push_back(
            {figuresChangeStamp(invoice, DashboardTaskKind::invoice), DashboardTaskKind::invoice, &invoice});
    for (const QJsonObject &offer : offers)
        entries.push_back(
            {figuresChangeStamp(offer, DashboardTaskKind::offer), DashboardTaskKind::offer, &offer});
    // Only the newest five are wanted; equal stamps keep the combined order.
    const size_t wanted = std::min<size_t>(5, entries.size());
    // Stamps compare as text, so a bare date ranks behind a timestamp of the same day. On equal
    // stamps invoices precede offers, because they were added first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.stamp > b.stamp; });
    QList<DashboardRecentDocument> recent;
    for (size_t i = 0; i < wanted; ++i)
        recent.append({entries[i].kind, *entries[i].document});
    return recent;
}

QList<QJsonObject> dashboardExpiringOffers(const QList<QJsonObject> &offers)
{
    QList<QJsonObject> expiring;
    for (const QJsonObject &offer : offers) {
        const QString status = text(offer, "status");
        if (status != QLatin1String("DRAFT") && status != QLatin1String("SENT"))
            continue;
        const int days = dashboardDaysUntil(text(offer, "validUntil"));
        // Both ends count: an offer ending today is included, and so is one with 14 days left.
        // Expired offers and those without a readable date fall outside.
        if (days >= 0 && days <= 14)
            expiring.append(offer);
    }
    return expiring;
}

// Prefers the service's total, but never reports fewer than the page holds: a total of 12 with
// five items gives 12. Without a total the loaded offers are counted instead.
qsizetype dashboardExpiringOfferCount(const QList<QJsonObject> &offers,
                                      const QList<QJsonObject> &expiringPage,
                                      std::optional<qint64> expiringTotal)
{
    if (expiringTotal)
        return std::max<qsizetype>(qsizetype(*expiringTotal), expiringPage.size());
    return std::max(dashboardExpiringOffers(offers).size(), expiringPage.size());
}

int dashboardDaysUntil(const QString &dateText)
{
    // 9999 stands for a date that cannot be read and acts as far in the future, so such a document
    // is neither overdue nor expiring soon.
    return documentCalendarDaysUntil(dateText).value_or(9999);
}

QString expiringOffersSummary(const QList<QJsonObject> &offers)
{
    const QJsonObject *first = nullptr;
    QString firstDate;
    for (const QJsonObject &offer : offers) {
        const QString validUntil = text(offer, "validUntil");
        if (validUntil.trimmed().isEmpty())
            continue;
        // The earliest deadline wins, compared as text; on a tie the first offer stays. Offers
        // without a date have been skipped, as an empty text would otherwise sort first.
        if (!first || validUntil < firstDate) {
            first = &offer;
            firstDate = validUntil;
        }
    }
    if (!first)
        return QString();
    const QString number = text(*first, "offerNumber").trimmed();
    const QString date = formatDate(firstDate);
    return number.isEmpty() ? QStringLiteral("Gilt bis ") + date
                            : number + QStringLiteral(" gilt bis ") + date;
}

QString draftInvoicesSummary(const QList<QJsonObject> &drafts)
{
    if (drafts.isEmpty())
        return QString();
    const QJsonObject *newest = &drafts.first();
    for (const QJsonObject &draft : drafts) {
        // An empty date sorts lowest, so a dated draft is preferred; equal dates keep the earlier
        // entry.
        if (text(draft, "invoiceDate") > text(*newest, "invoiceDate"))
            newest = &draft;
    }
    const QString customer = text(*newest, "customerName").trimmed();
    const QString dateText = text(*newest, "invoiceDate").trimmed();
    const QString date = dateText.isEmpty() ? QString() : formatDate(dateText);
    // The wording uses whatever is known of the newest draft: customer and date, one of them, or a
    // fixed text when both are blank.
    if (!customer.isEmpty() && !date.isEmpty())
        return QStringLiteral("Zuletzt für ") + customer + QStringLiteral(", ") + date;
    if (!customer.isEmpty())
        return QStringLiteral("Zuletzt für ") + customer;
    if (!date.isEmpty())
        return QStringLiteral("Zuletzt am ") + date;
    return QStringLiteral("Noch nicht finalisiert");
}

QString overdueInvoicesSummary(const QList<QJsonObject> &invoices)
{
    const QString sums = dashboardOwedSums(invoices);
    qint64 oldest = 0;
    for (const QJsonObject &invoice : invoices) {
        const std::optional<int> days = documentCalendarDaysUntil(text(invoice, "dueDate"));
        // A due date 12 days ago gives -12 and thus 12 days overdue. If the date is unreadable or
        // not yet past, the document's own overdueDays decides.
        const qint64 overdue =
            days && *days < 0 ? -qint64(*days) : qint64(asInt(invoice.value(QLatin1String("overdueDays"))));
        oldest = std::max(oldest, overdue);
    }
    // Without a full day overdue the sums stand alone.
    if (oldest < 1)
        return sums;
    const QString since = QStringLiteral("seit ") + customerDayCountText(oldest);
    // A single invoice needs no "älteste", which only makes sense among several.
    return sums + (invoices.size() == 1 ? QStringLiteral(" · ") : QStringLiteral(" · älteste ")) + since;
}

// The caller names the field that holds the number, so the same code serves different kinds of
// document.
QString bouncedEmailsSummary(const QList<QJsonObject> &documents, const QString &fallbackNoun,
                             const QString &numberKey)
{
    if (documents.isEmpty())
        return QString();
    const auto name = [&](const QJsonObject &document) {
        const QString number = asString(document.value(numberKey)).trimmed();
        return number.isEmpty() ? fallbackNoun : number;
    };
    // Only a single document has its recipient named.
    if (documents.size() == 1) {
        const QJsonObject delivery = asMap(documents.first().value(QLatin1String("latestEmailDelivery")));
        const QString recipient = text(delivery, "recipientEmail").trimmed();
        const QString first = name(documents.first());
        return recipient.isEmpty() ? first : first + QStringLiteral(" an ") + recipient;
    }
    const QString two = name(documents.at(0)) + QStringLiteral(", ") + name(documents.at(1));
    if (documents.size() == 2)
        return two;
    // The first two are named and the rest counted: five documents end in "und 3 weitere".
    return two + QStringLiteral(" und ") + QString::number(documents.size() - 2) + QStringLiteral(" weitere");
}

// Judged by latestEmailDelivery alone, with an exact match of the status.
bool hasBouncedEmail(const QJsonObject &document)
{
    return text(asMap(document.value(QLatin1String("latestEmailDelivery"))), "status") ==
           QLatin1String("BOUNCED");
}

} // namespace torvana
