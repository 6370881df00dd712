#pragma once

#include "core/page_result.h"
#include "core/request_options.h"
#include "documents/document_list_rules.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace torvana {

// What the invoice list is filtered and sorted by. The year is a year in decimal or "ALL".
struct InvoiceListFilters
{
    QString search;
    QString status = QStringLiteral("ALL");
    QString year;
    QString sort = QStringLiteral("invoiceDate,desc");

    bool operator==(const InvoiceListFilters &) const = default;
};

// The status filters of the list's dropdown, "ALL" first.
const QList<DocumentListOption> &invoiceStatusFilterOptions();
// The sorts of the list's dropdown; their labels are also the long labels of the filter sheet.
const QList<DocumentListOption> &invoiceSortOptions();

// The words of the search text and the export: the label of a status and of a payment
// status; empty for a value without one.
QString invoiceStatusWord(const QString &status);
QString invoicePaymentWord(const QString &paymentStatus);

// The current year in decimal, the list's default year.
QString currentInvoiceYearFilter();
// The current year and the 15 before it, plus a selected year from 1900 to 2100; descending.
QList<int> invoiceYearOptions(int currentYear, const QString &selected);

bool invoiceFiltersActive(const InvoiceListFilters &filters);
// The list query without page and size; blank search, "ALL" status and "ALL" year stay out.
QueryMap invoiceFilterQuery(qint64 companyId, const InvoiceListFilters &filters);

// Whether the invoice passes the status filter when the list is filtered on this device.
bool invoiceMatchesStatusFilter(const QJsonObject &invoice, const QString &status);
// The lower-case text a local search looks in.
QString invoiceHaystack(const QJsonObject &invoice);
// Negative, zero or positive; blank due dates go last in either direction, ties by id.
int compareInvoices(const QJsonObject &a, const QJsonObject &b, const QString &sort);
// The filter and the order of the list on the device (see filterAndSortRecords).
std::function<bool(const QJsonObject &)> invoiceLocalFilter(const InvoiceListFilters &filters,
                                                            bool applyStatusFilter = true);
std::function<int(const QJsonObject &, const QJsonObject &)> invoiceLocalOrder(const QString &sort);
// The invoices that pass the filters, sorted; used while the service cannot be reached.
QList<QJsonObject> localInvoiceCandidates(const QList<QJsonObject> &invoices,
                                          const InvoiceListFilters &filters, bool applyStatusFilter = true);
PageResult localInvoiceFallbackPage(const QList<QJsonObject> &invoices, const InvoiceListFilters &filters,
                                    int page);
// The same candidates (status filter applied) worked out across turns of the event loop (see
// filterAndSortRecordsInSlices).
QCoro::Task<std::optional<QList<QJsonObject>>>
localInvoiceCandidatesInSlices(const QList<QJsonObject> &invoices, const InvoiceListFilters &filters,
                               std::function<bool()> stillWanted);

// Counts per status key ("ALL", "OPEN", "PAID", "DRAFT", "FINALIZED", "SENT", "OVERDUE", "CANCELLED").
using InvoiceCounts = QMap<QString, int>;
InvoiceCounts invoiceCounts(const QList<QJsonObject> &invoices);
// The stat counts ("ALL", "OPEN", "OVERDUE", "DRAFT", "PAID") of the invoices of a year, or
// nothing without invoices.
std::optional<InvoiceCounts> localInvoiceStatTotals(const QList<QJsonObject> &invoices, const QString &year);
// The amounts of a summary bucket joined by " + "; zero euro without any.
QString invoiceSummaryAmountText(const QJsonObject &bucket);

} // namespace torvana
