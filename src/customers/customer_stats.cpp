/*
 * Turns the JSON of a customer's invoices and offers into figures, chart columns, status labels
 * and date hints. Small predicates on lifecycle, payment status and document type form the base.
 * CustomerInvoiceStats::from sorts invoices with them into lists, and the metrics and the revenue
 * chart are computed from those lists. Nothing is cached between calls except constant name
 * tables, and results that involve due dates depend on the current day.
 */
#include "customers/customer_stats.h"

#include "core/clock.h"
#include "core/day_count_text.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_contract.h"
#include "documents/invoice_status_rules.h"
#include "kit/theme_tokens.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace torvana {

namespace {

// Lets the comparisons below use plain upper-case literals: " paid " and "PAID" count as the same
// status.
QString upperTrimmed(const QString &value)
{
    return value.trimmed().toUpper();
}

const QColor overdueValueColor{0xB8, 0x12, 0x24};

} // namespace

QString customerPaymentStatus(const QJsonObject &invoice)
{
    return upperTrimmed(text(invoice, "paymentStatus"));
}

// The lifecycle comes from the document contract, not from a field read here, so the draft and
// cancelled checks follow whatever documentContract decides.
QString customerInvoiceLifecycle(const QJsonObject &invoice)
{
    return upperTrimmed(documentContract(invoice).lifecycleStatus);
}

bool isCustomerCreditNote(const QJsonObject &invoice)
{
    return upperTrimmed(text(invoice, "documentType")) == QLatin1String("CREDIT_NOTE");
}

bool isDraftCustomerInvoice(const QJsonObject &invoice)
{
    return customerInvoiceLifecycle(invoice) == QLatin1String("DRAFT");
}

// Everything that is not a draft counts as issued, including cancelled invoices, credit notes and
// invoices with an empty or unknown lifecycle.
bool isIssuedCustomerInvoice(const QJsonObject &invoice)
{
    return !isDraftCustomerInvoice(invoice);
}

bool isReceivableCustomerInvoice(const QJsonObject &invoice)
{
    return isIssuedCustomerInvoice(invoice) &&
           customerInvoiceLifecycle(invoice) != QLatin1String("CANCELLED") && !isCustomerCreditNote(invoice);
}

// Drafts, cancelled invoices and credit notes are never overdue, and PAID outranks a positive
// overdueDays. After that the service's own verdict is enough, and the due date decides only when
// the service reports nothing. An invoice due today gives 0 days and is not overdue yet; one due
// yesterday gives -1 and is.
bool isOverdueCustomerInvoice(const QJsonObject &invoice)
{
    if (!isReceivableCustomerInvoice(invoice))
        return false;
    const QString payment = customerPaymentStatus(invoice);
    if (payment == QLatin1String("PAID"))
        return false;
    if (payment == QLatin1String("OVERDUE") || asInt(invoice.value(QLatin1String("overdueDays"))) > 0)
        return true;
    const std::optional<qint64> days = customerDocumentDaysUntil(text(invoice, "dueDate"));
    return days && *days < 0;
}

// The order of the checks decides which label wins when several apply. A cancelled credit note
// reads "Gutschrift", and a partly paid invoice past its due date reads "Überfällig" rather than
// "Teilweise bezahlt". A payment status that is not known here ends as "Offen".
CustomerInvoiceDisplayStatus customerInvoiceDisplayStatus(const QJsonObject &invoice)
{
    if (isCustomerCreditNote(invoice))
        return {colors::blueGrey, QStringLiteral("Gutschrift")};
    if (customerInvoiceLifecycle(invoice) == QLatin1String("CANCELLED"))
        return {colors::blueGrey, QStringLiteral("Storniert")};
    if (isDraftCustomerInvoice(invoice))
        return {colors::blueGrey, QStringLiteral("Entwurf")};
    if (isOverdueCustomerInvoice(invoice))
        return {colors::red, QStringLiteral("Überfällig")};
    const QString payment = customerPaymentStatus(invoice);
    if (payment == QLatin1String("PAID"))
        return {colors::green, QStringLiteral("Bezahlt")};
    if (payment == QLatin1String("PARTIALLY_PAID"))
        return {colors::primary, QStringLiteral("Teilweise bezahlt")};
    return {colors::amber, QStringLiteral("Offen")};
}

double roundCustomerMoney(double amount)
{
    // The nudge lifts halves that binary fractions store slightly too low. 1.005 * 100 comes out
    // just under 100.5 and would round to 1.00; with the nudge it lands just above and gives 1.01.
    return std::round((amount + 2.220446049250313e-16) * 100) / 100;
}

double sumCustomerDocuments(const QList<QJsonObject> &documents)
{
    double total = 0;
    for (const QJsonObject &document : documents)
        total += asDouble(document.value(QLatin1String("grossAmount")));
    // Rounding happens once, on the total, so that rounding errors of single documents do not add
    // up.
    return roundCustomerMoney(total);
}

double sumCustomerOwed(const QList<QJsonObject> &invoices)
{
    double total = 0;
    for (const QJsonObject &invoice : invoices)
        total += invoiceOwedAmount(invoice);
    return roundCustomerMoney(total);
}

// Builds nested lists: receivable is a subset of issued, and open and paid split receivable
// without overlap. Cancelled invoices and credit notes stop at issued, so they enter revenue() but
// neither the open nor the paid figures. Each list keeps the order of the input.
CustomerInvoiceStats CustomerInvoiceStats::from(const QList<QJsonObject> &invoices)
{
    CustomerInvoiceStats stats;
    for (const QJsonObject &invoice : invoices) {
        if (!isIssuedCustomerInvoice(invoice))
            continue;
        stats.issued.append(invoice);
        if (!isReceivableCustomerInvoice(invoice))
            continue;
        stats.receivable.append(invoice);
        // Only PAID leads to the paid list. Partly paid, overdue and unknown statuses are all
        // open, which is why amounts owed are summed with sumCustomerOwed and not from the gross.
        if (customerPaymentStatus(invoice) == QLatin1String("PAID"))
            stats.paid.append(invoice);
        else
            stats.open.append(invoice);
    }
    const auto firstCurrency = [](const QList<QJsonObject> &list) {
        for (const QJsonObject &document : list) {
            const QString currency = text(document, "currency").trimmed();
            if (!currency.isEmpty())
                return currency;
        }
        return QString();
    };
    // Receivable invoices name the currency first. Drafts, credit notes and cancelled invoices are
    // asked only when none of them does, and "EUR" is the last resort. The figures share this one
    // currency; amounts are summed without conversion.
    stats.currency = firstCurrency(stats.receivable);
    if (stats.currency.isEmpty())
        stats.currency = firstCurrency(invoices);
    if (stats.currency.isEmpty())
        stats.currency = QStringLiteral("EUR");
    return stats;
}

// Filters the open list on each call, so the result follows the current day even when the stats
// object was built earlier.
QList<QJsonObject> CustomerInvoiceStats::overdue() const
{
    QList<QJsonObject> result;
    for (const QJsonObject &invoice : open) {
        if (isOverdueCustomerInvoice(invoice))
            result.append(invoice);
    }
    return result;
}

int CustomerInvoiceStats::openPercent() const
{
    if (receivable.isEmpty())
        return 0;
    // Rounded to whole percent: 1 open invoice of 3 gives 33, and paidPercent then gives 67.
    return int(std::round(double(open.size()) * 100 / double(receivable.size())));
}

int CustomerInvoiceStats::paidPercent() const
{
    // Taken as the remainder so that both shares add up to 100, where rounding each alone could
    // give 101 (12.5 and 87.5 would become 13 and 88). Without receivable invoices both are 0,
    // hence the separate check.
    return receivable.isEmpty() ? 0 : 100 - openPercent();
}

QString customerDocumentYear(const QJsonObject &document, const QString &key)
{
    const std::optional<QDateTime> date = parseIsoDate(asString(document.value(key)));
    if (!date || !date->isValid())
        return QString();
    // The year is read in local time, the same way revenueGroups reads the month. A timestamp
    // shortly before midnight UTC on 31 December can therefore belong to the next year.
    return QString::number(date->toLocalTime().date().year());
}

std::optional<QJsonObject> nextDueCustomerInvoice(const QList<QJsonObject> &invoices)
{
    std::optional<QJsonObject> best;
    QString bestDue;
    for (const QJsonObject &invoice : invoices) {
        const QString due = text(invoice, "dueDate");
        if (due.trimmed().isEmpty())
            continue;
        // Comparing text gives the date order only while the due dates share one year-first
        // layout. The strict comparison keeps the earlier list entry when two dates are equal.
        if (!best || due < bestDue) {
            best = invoice;
            bestDue = due;
        }
    }
    return best;
}

// The year filter only words the first label; no invoice is dropped by year here, so the list
// passed in must already match the filter. The metrics come in a fixed order: revenue, open,
// overdue, next due date.
QList<CustomerMetric> customerInvoiceMetrics(const QList<QJsonObject> &invoices, const QString &yearFilter)
{
    const CustomerInvoiceStats stats = CustomerInvoiceStats::from(invoices);
    const QString &currency = stats.currency;
    QList<CustomerMetric> metrics;

    CustomerMetric revenue;
    revenue.label =
        QStringLiteral("Umsatz ") + (yearFilter == allYearsFilter ? QStringLiteral("gesamt") : yearFilter);
    revenue.value = formatMoney(stats.revenue(), currency);
    // The count covers the same list as the revenue above it, so cancelled invoices and credit
    // notes are included in both.
    revenue.detail = customerInvoiceCountText(stats.issued.size()) + QStringLiteral(" ausgestellt");
    metrics.append(revenue);

    CustomerMetric open;
    open.label = QStringLiteral("Offen");
    open.value = formatMoney(stats.openOwed(), currency);
    open.detail =
        stats.open.isEmpty() ? QStringLiteral("Alles bezahlt") : customerInvoiceCountText(stats.open.size());
    metrics.append(open);

    const QList<QJsonObject> overdue = stats.overdue();
    CustomerMetric late;
    late.label = QStringLiteral("Überfällig");
    late.value = formatMoney(stats.overdueOwed(), currency);
    late.detail = overdue.isEmpty() ? QStringLiteral("Keine") : customerInvoiceCountText(overdue.size());
    // The colour is set only when something is overdue; otherwise the optional stays empty and the
    // metric carries no colour of its own.
    if (!overdue.isEmpty())
        late.color = overdueValueColor;
    metrics.append(late);

    const std::optional<QJsonObject> next = nextDueCustomerInvoice(stats.open);
    CustomerMetric due;
    due.label = QStringLiteral("Nächste Fälligkeit");
    due.value = next ? formatDate(text(*next, "dueDate")) : QStringLiteral("–");
    due.detail = next ? asString(next->value(QLatin1String("invoiceNumber")), QStringLiteral("Rechnung"))
                      : QStringLiteral("Keine offene Rechnung");
    metrics.append(due);
    return metrics;
}

QString customerOfferCurrency(const QList<QJsonObject> &offers)
{
    for (const QJsonObject &offer : offers) {
        if (documentEffectiveStatus(offer) == QLatin1String("CANCELLED"))
            continue;
        const QString currency = text(offer, "currency");
        if (!currency.isEmpty())
            return currency;
    }
    return QStringLiteral("EUR");
}

// Cancelled offers are left out entirely. Declined and expired ones count towards "Angebotswert"
// but belong to neither "Angenommen" nor "Offen", so those two can add up to less than the first
// figure.
QList<CustomerMetric> customerOfferMetrics(const QList<QJsonObject> &offers)
{
    QList<QJsonObject> counted;
    QList<QJsonObject> accepted;
    QList<QJsonObject> pending;
    for (const QJsonObject &offer : offers) {
        const QString status = documentEffectiveStatus(offer);
        if (status == QLatin1String("CANCELLED"))
            continue;
        counted.append(offer);
        if (status == QLatin1String("ACCEPTED"))
            accepted.append(offer);
        else if (status == QLatin1String("DRAFT") || status == QLatin1String("SENT"))
            pending.append(offer);
    }
    // One currency labels all three sums, taken from the same offers that are counted, since
    // customerOfferCurrency skips cancelled ones too.
    const QString currency = customerOfferCurrency(offers);
    const auto metric = [&currency](const QString &label, const QList<QJsonObject> &list) {
        CustomerMetric m;
        m.label = label;
        m.value = formatMoney(sumCustomerDocuments(list), currency);
        m.detail = customerOfferCountText(list.size());
        return m;
    };
    return {metric(QStringLiteral("Angebotswert"), counted), metric(QStringLiteral("Angenommen"), accepted),
            metric(QStringLiteral("Offen"), pending)};
}

// January must stay first and the order must hold: revenueGroups finds a month's column through
// its position in the short names derived from this list.
const QStringList &customerMonthNames()
{
    static const QStringList names{
        QStringLiteral("Jänner"),  QStringLiteral("Februar"),  QStringLiteral("März"),
        QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
        QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
    return names;
}

const QStringList &customerMonthShortNames()
{
    static const QStringList names = [] {
        QStringList shortNames;
        // Three characters, not bytes: "März" becomes "Mär". Deriving the names keeps both lists
        // in the same order and length.
        for (const QString &name : customerMonthNames())
            shortNames.append(name.left(3));
        return shortNames;
    }();
    return names;
}

namespace {

// The issued invoices grouped as the chart's columns: years ascending (or "Ohne Datum"
// when none has a date), or the twelve months of the chosen year.
QList<QPair<QString, QList<QJsonObject>>> revenueGroups(const QList<QJsonObject> &issued,
                                                        const QString &yearFilter)
{
    QList<QPair<QString, QList<QJsonObject>>> groups;
    const QString dateKey = QStringLiteral("invoiceDate");
    if (yearFilter == allYearsFilter) {
        QMap<QString, QList<QJsonObject>> byYear;
        for (const QJsonObject &invoice : issued) {
            const QString year = customerDocumentYear(invoice, dateKey);
            // Undated invoices are dropped as soon as at least one invoice has a year, so the
            // columns can add up to less than the total revenue.
            if (!year.isEmpty())
                byYear[year].append(invoice);
        }
        // Also reached with no issued invoices at all; the chart then gets a single column with an
        // empty list instead of no column.
        if (byYear.isEmpty()) {
            groups.append({QStringLiteral("Ohne Datum"), issued});
            return groups;
        }
        // Years of four digits sort as text the way they sort as numbers.
        for (auto it = byYear.cbegin(); it != byYear.cend(); ++it)
            groups.append({it.key(), it.value()});
        return groups;
    }
    // All twelve months are created first, so months without invoices still appear, and the index
    // below is valid for each month.
    for (const QString &month : customerMonthShortNames())
        groups.append({month, {}});
    for (const QJsonObject &invoice : issued) {
        const std::optional<QDateTime> date = parseIsoDate(text(invoice, "invoiceDate"));
        if (!date || !date->isValid())
            continue;
        const QDate day = date->toLocalTime().date();
        // QDate counts months from 1, the list from 0: March is month 3 and goes to index 2.
        // Undated invoices and those of other years are skipped.
        if (QString::number(day.year()) == yearFilter)
            groups[day.month() - 1].second.append(invoice);
    }
    return groups;
}

} // namespace

// Uses the same grouping as customerRevenueBars, so for equal arguments both return the same
// labels in the same order.
QList<RevenueBucket> customerRevenueBuckets(const CustomerInvoiceStats &stats, const QString &yearFilter)
{
    QList<RevenueBucket> buckets;
    for (const auto &group : revenueGroups(stats.issued, yearFilter))
        buckets.append({group.first, sumCustomerDocuments(group.second)});
    return buckets;
}

// Splits each column's gross sum into the part still owed and the rest. With one invoice of 120
// fully paid and one of 100 that still owes 30, the gross is 220, open is 30 and paid is 190.
// Credit notes and cancelled invoices are in the gross but not in open, so they move the paid
// part.
QList<CustomerRevenueBar> customerRevenueBars(const CustomerInvoiceStats &stats, const QString &yearFilter)
{
    QList<CustomerRevenueBar> bars;
    for (const auto &group : revenueGroups(stats.issued, yearFilter)) {
        QList<QJsonObject> open;
        for (const QJsonObject &invoice : group.second) {
            // QJsonObject compares by content, so this finds the invoice by all its fields, not by
            // its id. The stats must hold the same unmodified objects, and the search walks the
            // open list once per invoice.
            if (stats.open.contains(invoice))
                open.append(invoice);
        }
        CustomerRevenueBar bar;
        bar.label = group.first;
        bar.open = sumCustomerOwed(open);
        // The subtraction can leave a binary remainder (0.3 - 0.1 is slightly below 0.2), so the
        // difference is rounded again.
        bar.paid = roundCustomerMoney(sumCustomerDocuments(group.second) - bar.open);
        bars.append(bar);
    }
    return bars;
}

// The sign carries the meaning for callers: negative is past, 0 is today, positive is still to
// come.
std::optional<qint64> customerDocumentDaysUntil(const QString &dateText)
{
    const std::optional<QDateTime> date = parseIsoDate(dateText.trimmed());
    if (!date || !date->isValid())
        return std::nullopt;
    // Calendar dates, so a clock change in between shifts nothing.
    return Clock::today().daysTo(date->toLocalTime().date());
}

// Gives the due date as text and, for invoices still to be paid, the distance to today. Only the
// date counts here: unlike isOverdueCustomerInvoice, it ignores the service's OVERDUE status and
// overdueDays. Each early return leaves the tone at none.
CustomerDocumentDateHint customerInvoiceDueHint(const QJsonObject &invoice)
{
    CustomerDocumentDateHint hint;
    if (isDraftCustomerInvoice(invoice)) {
        hint.text = QStringLiteral("Noch nicht ausgestellt");
        return hint;
    }
    const QString due = text(invoice, "dueDate");
    if (isCustomerCreditNote(invoice) || due.trimmed().isEmpty()) {
        hint.text = QStringLiteral("–");
        return hint;
    }
    hint.text = formatDate(due);
    // Settled or cancelled invoices keep the plain date, because a countdown or an overdue note
    // would ask for money that is not due.
    if (customerInvoiceLifecycle(invoice) == QLatin1String("CANCELLED") ||
        customerPaymentStatus(invoice) == QLatin1String("PAID"))
        return hint;
    const std::optional<qint64> days = customerDocumentDaysUntil(due);
    if (!days)
        return hint;
    if (*days < 0) {
        // The day count is negated for the wording: -3 is passed on as 3 and reads as overdue for
        // three days.
        hint.detail = QStringLiteral("seit ") + customerDayCountText(-*days) + QStringLiteral(" überfällig");
        hint.tone = CustomerDocumentHintTone::error;
    } else if (*days == 0) {
        hint.detail = QStringLiteral("heute fällig");
        hint.tone = CustomerDocumentHintTone::warning;
    } else {
        hint.detail = QStringLiteral("in ") + customerDayCountText(*days);
        // The warning covers the last week: 7 days ahead still warns, 8 days does not.
        hint.tone = *days <= 7 ? CustomerDocumentHintTone::warning : CustomerDocumentHintTone::none;
    }
    return hint;
}

// Counts down only for offers whose effective status is SENT; in any other state the end date
// stands alone.
CustomerDocumentDateHint customerOfferValidityHint(const QJsonObject &offer)
{
    CustomerDocumentDateHint hint;
    const QString validUntil = text(offer, "validUntil");
    if (validUntil.trimmed().isEmpty()) {
        hint.text = QStringLiteral("Nicht festgelegt");
        return hint;
    }
    hint.text = formatDate(validUntil);
    if (documentEffectiveStatus(offer) != QLatin1String("SENT"))
        return hint;
    const std::optional<qint64> days = customerDocumentDaysUntil(validUntil);
    if (!days)
        return hint;
    if (*days < 0) {
        hint.detail = QStringLiteral("abgelaufen");
        hint.tone = CustomerDocumentHintTone::error;
    } else if (*days == 0) {
        hint.detail = QStringLiteral("läuft heute ab");
        hint.tone = CustomerDocumentHintTone::warning;
    } else {
        hint.detail = QStringLiteral("noch ") + customerDayCountText(*days);
        // Offers warn earlier than invoices: 14 days ahead still warns, 15 does not.
        hint.tone = *days <= 14 ? CustomerDocumentHintTone::warning : CustomerDocumentHintTone::none;
    }
    return hint;
}

// Looks at the latest delivery only, so an earlier bounce no longer shows once a newer delivery
// has another status. A bounce without a description gets a general text, so the warning is never
// blank.
std::optional<QString> customerDocumentBounceWarning(const QJsonObject &document)
{
    const QJsonObject delivery = asMap(document.value(QLatin1String("latestEmailDelivery")));
    if (upperTrimmed(text(delivery, "status")) != QLatin1String("BOUNCED"))
        return std::nullopt;
    const QString description = text(delivery, "statusDescription").trimmed();
    return description.isEmpty() ? QStringLiteral("E-Mail abgewiesen") : description;
}

// Only exactly 1 takes the singular; 0 reads "0 Rechnungen".
QString customerInvoiceCountText(qint64 n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" Rechnung") : QStringLiteral(" Rechnungen"));
}

QString customerOfferCountText(qint64 n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" Angebot") : QStringLiteral(" Angebote"));
}

QString customerOfferStatusLabel(const QString &effectiveStatus)
{
    static const QMap<QString, QString> labels{{QStringLiteral("DRAFT"), QStringLiteral("Entwurf")},
                                               {QStringLiteral("SENT"), QStringLiteral("Versendet")},
                                               {QStringLiteral("ACCEPTED"), QStringLiteral("Angenommen")},
                                               {QStringLiteral("DECLINED"), QStringLiteral("Abgelehnt")},
                                               {QStringLiteral("EXPIRED"), QStringLiteral("Abgelaufen")},
                                               {QStringLiteral("CANCELLED"), QStringLiteral("Storniert")}};
    return labels.value(effectiveStatus, effectiveStatus);
}

} // namespace torvana
