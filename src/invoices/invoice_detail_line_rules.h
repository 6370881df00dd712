#pragma once

#include "documents/invoice_line_draft.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// How the invoice detail page turns the lines of a saved invoice into drafts and back
// into the request that saves them. Nothing here shows anything.

// The service's "EDIT"; without an allowed-action list, an invoice that is not locked.
bool invoiceLinesEditable(const QJsonObject &invoice);

// Whether the invoice's own company is a small business: the company the invoice names
// (an id above 0) in the account's list, else the selected company. Only the JSON value
// true counts.
bool companySmallBusiness(const QJsonObject &invoice, const QList<QJsonObject> &companies,
                          const std::optional<QJsonObject> &selectedCompany);

// The invoice's lines as drafts, in the order the page shows them.
QList<InvoiceLineDraft> invoiceLineDraftsFromInvoice(const QJsonObject &invoice);

// The whole invoice as the save sends it: every header field again from the stored
// invoice, the drafts as its lines numbered 1, 2, 3 … and the totals computed from them.
// `smallBusiness` is that of the invoice's own company. The company id and customer name
// are the stored ones (null when none is stored); "status" stays out when none is stored.
QJsonObject invoiceRequestFromLineDrafts(const QJsonObject &invoice, const QList<InvoiceLineDraft> &drafts,
                                         bool smallBusiness, const QDate &today);

// The invoice with the drafts in place of its lines and the totals computed from them,
// for showing edits that are not saved yet.
QJsonObject invoiceWithLineDrafts(const QJsonObject &invoice, const QList<InvoiceLineDraft> &drafts,
                                  bool smallBusiness);

// What the text service is told about the invoice when the details of the draft at
// `index` are improved: provider, customer, dates, tax note, the line's date, the notes
// and up to five other lines' descriptions.
QString invoiceLineAiContext(const QJsonObject &invoice, const std::optional<QJsonObject> &selectedCompany,
                             const QList<InvoiceLineDraft> &drafts, int index);

} // namespace torvana
