/*
 * Holds the invoice-specific choices for a list that is filtered either by the service or on the
 * device, and leaves the general work to the shared document and record helpers. One
 * InvoiceListFilters value feeds both ways: invoiceFilterQuery turns it into request parameters,
 * while invoiceLocalFilter and invoiceLocalOrder turn it into functions that run over invoices
 * already loaded. The two counting functions apply the same open, paid and overdue tests as the
 * local status filter. Nothing is kept between calls except constant tables.
 */
#include "invoices/invoice_list_rules.h"

#include "core/clock.h"
#include "core/formatting.h"
#include "core/invoice_overdue.h"
#include "core/json_readers.h"
#include "core/list_page_loading.h"
#include "documents/document_contract.h"

#include <QJsonArray>

#include <algorithm>

namespace torvana {

namespace {

// Must stay equal to the default status in InvoiceListFilters, or an untouched list would count as
// filtered and send a status. It also serves as the key of the total in both counting functions.
const QString kInvoiceRulesAll = QStringLiteral("ALL");

bool inYear(const QJsonObject &invoice, const QString &year)
{
    return recordInYearFilter(invoice, QStringLiteral("invoiceDate"), year);
}

} // namespace

// The keys do double duty: invoiceCounts starts a zero for each option listed here, so a status
// added to this list also needs its own counting step there. The list is built once, so the
// returned reference stays valid.
const QList<DocumentListOption> &invoiceStatusFilterOptions()
{
    static const QList<DocumentListOption> options = documentStatusFilterOptions(
        QStringLiteral("Alle Rechnungen"),
        {QStringLiteral("OPEN"), QStringLiteral("PAID"), QStringLiteral("DRAFT"), QStringLiteral("FINALIZED"),
         QStringLiteral("SENT"), QStringLiteral("OVERDUE"), QStringLiteral("CANCELLED")});
    return options;
}

const QList<DocumentListOption> &invoiceSortOptions()
{
    static const QList<DocumentListOption> options =
        documentListSortOptions(QStringLiteral("invoiceDate"), QStringLiteral("invoiceNumber"),
                                {QStringLiteral("dueDate,asc"), QStringLiteral("Fälligkeit: nächste zuerst")},
                                DeadlineSortPlace::afterDate);
    return options;
}

// OPEN is not among the known words because it is a filter and a payment state here, not a
// document status.
QString invoiceStatusWord(const QString &status)
{
    static const QStringList known{QStringLiteral("DRAFT"),   QStringLiteral("FINALIZED"),
                                   QStringLiteral("SENT"),    QStringLiteral("PAID"),
                                   QStringLiteral("OVERDUE"), QStringLiteral("CANCELLED")};
    return documentStatusWord(status, known);
}

// An unlisted payment status gives an empty string, since QMap::value falls back to a
// default-constructed one. The words also end up in the search text, so a local search for
// "bezahlt" finds partially paid invoices too.
QString invoicePaymentWord(const QString &paymentStatus)
{
    static const QMap<QString, QString> words{
        {QStringLiteral("OPEN"), QStringLiteral("Offen")},
        {QStringLiteral("PARTIALLY_PAID"), QStringLiteral("Teilweise bezahlt")},
        {QStringLiteral("PAID"), QStringLiteral("Bezahlt")},
        {QStringLiteral("OVERDUE"), QStringLiteral("Fällig")},
    };
    return words.value(paymentStatus);
}

QString currentInvoiceYearFilter()
{
    return currentYearFilter();
}

QList<int> invoiceYearOptions(int currentYear, const QString &selected)
{
    QList<int> years;
    // Sixteen years in all: for 2026 the loop runs from 2026 down to 2011.
    for (int year = currentYear; year > currentYear - 16; --year)
        years.append(year);
    bool ok = false;
    const int chosen = selected.toInt(&ok);
    // Keeps an older or later selection visible in the dropdown. With 2026 as the current year,
    // "2005" is added and "2015" is not, being there already; "ALL" fails the conversion and adds
    // nothing.
    if (ok && chosen >= 1900 && chosen <= 2100 && !years.contains(chosen))
        years.append(chosen);
    // The extra year was appended at the end, so it has to be sorted into place; 2005 stays last,
    // while 2030 moves to the front.
    std::sort(years.begin(), years.end(), std::greater<int>());
    return years;
}

bool invoiceFiltersActive(const InvoiceListFilters &filters)
{
    // The resting state is the current year, not "ALL", so showing all years counts as an active
    // filter. The year is compared with the clock at each call: a year picked in December becomes
    // an active filter in January.
    return !filters.search.trimmed().isEmpty() || filters.status != kInvoiceRulesAll ||
           filters.year != currentInvoiceYearFilter() || filters.sort != QLatin1String("invoiceDate,desc");
}

QueryMap invoiceFilterQuery(qint64 companyId, const InvoiceListFilters &filters)
{
    QueryMap query;
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    query.insert(QStringLiteral("search"), filters.search.trimmed());
    if (filters.status != kInvoiceRulesAll)
        query.insert(QStringLiteral("status"), filters.status);
    if (filters.year != kInvoiceRulesAll)
        query.insert(QStringLiteral("year"), filters.year);
    query.insert(QStringLiteral("sort"), filters.sort);
    return query;
}

// The rules map overrides only these three keys; for any other key documentMatchesStatusFilter
// decides without a rule from here. PAID looks at paymentStatus alone, whatever the document
// status says.
bool invoiceMatchesStatusFilter(const QJsonObject &invoice, const QString &status)
{
    // Open, paid and overdue are also what the payment says.
    static const QMap<QString, DocumentStatusRule> rules{
        {QStringLiteral("OPEN"), isOpenInvoice},
        {QStringLiteral("PAID"),
         [](const QJsonObject &record) { return text(record, "paymentStatus") == QLatin1String("PAID"); }},
        {QStringLiteral("OVERDUE"), isOverdueInvoice},
    };
    return documentMatchesStatusFilter(invoice, status, rules);
}

QString invoiceHaystack(const QJsonObject &invoice)
{
    return documentHaystack(invoice, "invoiceNumber", invoiceStatusWord(documentEffectiveStatus(invoice)),
                            invoicePaymentWord(text(invoice, "paymentStatus")));
}

int compareInvoices(const QJsonObject &a, const QJsonObject &b, const QString &sort)
{
    static const LocalSortFields fields{{QStringLiteral("grossAmount")}, {QStringLiteral("dueDate")}};
    return compareListRecords(a, b, sort, fields);
}

std::function<bool(const QJsonObject &)> invoiceLocalFilter(const InvoiceListFilters &filters,
                                                            bool applyStatusFilter)
{
    // The filters are captured by value, so the returned function can outlive the caller's object.
    // The search is trimmed and lowered once rather than per invoice, to match the lower-case
    // haystack. The year and status tests come first, so the haystack is put together only for
    // invoices that pass them.
    return [filters, applyStatusFilter,
            search = filters.search.trimmed().toLower()](const QJsonObject &invoice) {
        return inYear(invoice, filters.year) &&
               (!applyStatusFilter || invoiceMatchesStatusFilter(invoice, filters.status)) &&
               (search.isEmpty() || invoiceHaystack(invoice).contains(search));
    };
}

std::function<int(const QJsonObject &, const QJsonObject &)> invoiceLocalOrder(const QString &sort)
{
    return [sort](const QJsonObject &a, const QJsonObject &b) { return compareInvoices(a, b, sort); };
}

QList<QJsonObject> localInvoiceCandidates(const QList<QJsonObject> &invoices,
                                          const InvoiceListFilters &filters, bool applyStatusFilter)
{
    return filterAndSortRecords(invoices, invoiceLocalFilter(filters, applyStatusFilter),
                                invoiceLocalOrder(filters.sort));
}

QCoro::Task<std::optional<QList<QJsonObject>>>
localInvoiceCandidatesInSlices(const QList<QJsonObject> &invoices, const InvoiceListFilters &filters,
                               std::function<bool()> stillWanted)
{
    // The filter and order functions carry their own copies of the filters and the sort, so later
    // turns of the event loop do not read the caller's filters object.
    return filterAndSortRecordsInSlices(invoices, invoiceLocalFilter(filters, true),
                                        invoiceLocalOrder(filters.sort), std::move(stillWanted));
}

PageResult localInvoiceFallbackPage(const QList<QJsonObject> &invoices, const InvoiceListFilters &filters,
                                    int page)
{
    // Filters and sorts the whole list for every page asked for; the page is chosen only
    // afterwards, from the complete result.
    return PageResult::fromItems(localInvoiceCandidates(invoices, filters), page);
}

// The buckets overlap, so they need not add up to "ALL": a sent invoice whose payment status is
// PAID counts under both SENT and PAID. No year filter is applied.
InvoiceCounts invoiceCounts(const QList<QJsonObject> &invoices)
{
    InvoiceCounts counts;
    for (const DocumentListOption &option : invoiceStatusFilterOptions())
        counts.insert(option.key, 0);
    counts[kInvoiceRulesAll] = int(invoices.size());
    for (const QJsonObject &invoice : invoices) {
        const QString effective = documentEffectiveStatus(invoice);
        if (isOpenInvoice(invoice))
            ++counts[QStringLiteral("OPEN")];
        if (text(invoice, "paymentStatus") == QLatin1String("PAID"))
            ++counts[QStringLiteral("PAID")];
        for (const char *key : {"DRAFT", "FINALIZED", "SENT", "CANCELLED"})
            if (effective == QLatin1String(key))
                ++counts[QLatin1String(key)];
        if (isOverdueInvoice(invoice))
            ++counts[QStringLiteral("OVERDUE")];
    }
    return counts;
}

std::optional<InvoiceCounts> localInvoiceStatTotals(const QList<QJsonObject> &invoices, const QString &year)
{
    // No invoices at all means the figures are unknown, whereas a filled list without a match in
    // the year gives real zeros.
    if (invoices.isEmpty())
        return std::nullopt;
    InvoiceCounts counts{{kInvoiceRulesAll, 0},
                         {QStringLiteral("OPEN"), 0},
                         {QStringLiteral("OVERDUE"), 0},
                         {QStringLiteral("DRAFT"), 0},
                         {QStringLiteral("PAID"), 0}};
    for (const QJsonObject &invoice : invoices) {
        if (!inYear(invoice, year))
            continue;
        // "ALL" is counted here rather than taken from the list size, because invoices of other
        // years have been skipped.
        ++counts[kInvoiceRulesAll];
        if (isOpenInvoice(invoice))
            ++counts[QStringLiteral("OPEN")];
        if (isOverdueInvoice(invoice))
            ++counts[QStringLiteral("OVERDUE")];
        if (documentEffectiveStatus(invoice) == QLatin1String("DRAFT"))
            ++counts[QStringLiteral("DRAFT")];
        if (text(invoice, "paymentStatus") == QLatin1String("PAID"))
            ++counts[QStringLiteral("PAID")];
    }
    return counts;
}

// Each amount keeps its own entry and nothing is added up, so a bucket with a EUR and a CHF amount
// gives two texts joined by " + ". An amount without a currency is shown in euros.
QString invoiceSummaryAmountText(const QJsonObject &bucket)
{
    QStringList texts;
    for (const QJsonValue &element : bucket.value(QStringLiteral("amounts")).toArray()) {
        const QJsonObject amount = asMap(element);
        QString currency = asString(amount.value(QStringLiteral("currency")));
        if (currency.isEmpty())
            currency = QStringLiteral("EUR");
        texts.append(formatMoney(amount.value(QStringLiteral("amount")), currency));
    }
    if (texts.isEmpty())
        return formatMoney(QJsonValue(0), QStringLiteral("EUR"));
    return texts.join(QStringLiteral(" + "));
}

} // namespace torvana
