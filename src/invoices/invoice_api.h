#pragma once

#include "core/request_options.h"
#include "invoices/document_email.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace torvana {

class AppController;

// The company's invoices the service finds for the search term: the first page of `limit`.
QCoro::Task<QList<QJsonObject>> searchInvoices(AppController &controller, qint64 companyId, QString term,
                                               int limit);

// One page of the invoice list; the query carries the company, filters, sort, page and size.
QCoro::Task<QJsonValue> fetchInvoiceListPage(AppController &controller, QueryMap query);
// Every invoice the list query matches, in pages of 100 (at most 50 pages).
QCoro::Task<QList<QJsonObject>> fetchAllListedInvoices(AppController &controller, QueryMap query);
// Counts and amounts per status bucket of the company's invoices; an empty year means every year.
QCoro::Task<QJsonValue> fetchInvoiceSummary(AppController &controller, qint64 companyId, QString year);
// One invoice as the service keeps it.
QCoro::Task<QJsonValue> fetchInvoice(AppController &controller, qint64 invoiceId);
// Creates the invoice under the idempotency key, so that a retry after a lost answer stores
// nothing twice.
QCoro::Task<QJsonValue> createInvoice(AppController &controller, QJsonObject body, QString idempotencyKey);
// Saves the whole invoice; the body carries its version, so a stale copy is refused with 409.
QCoro::Task<QJsonValue> updateInvoice(AppController &controller, qint64 invoiceId, QJsonObject body);
// Finalises the invoice under the idempotency key, carrying its version.
QCoro::Task<QJsonValue> finalizeInvoice(AppController &controller, QJsonObject invoice,
                                        QString idempotencyKey);
// The PDF the service renders for the body, as a data URL under "pdfDataUrl": of the saved
// invoice with that id, else of a new one. Nothing is stored.
QCoro::Task<QJsonValue> previewInvoicePdf(AppController &controller, std::optional<qint64> invoiceId,
                                          QJsonObject body);
// The stored PDF of a finalised invoice.
QCoro::Task<QByteArray> fetchInvoicePdf(AppController &controller, qint64 invoiceId);
// Marks the invoice paid, carrying its version so that a stale copy is refused.
QCoro::Task<QJsonValue> markInvoicePaid(AppController &controller, QJsonObject invoice);

// The number the service would give the company's next invoice dated `isoDate`; empty when it
// proposes none.
QCoro::Task<QString> fetchNextInvoiceNumber(AppController &controller, qint64 companyId, QString isoDate);

// The service's rewrite of an invoice line's details; empty when it wrote none.
QCoro::Task<QString> improveInvoiceLineDetails(AppController &controller, QString description,
                                               QString serviceDetails, QString documentContext);

// The e-mail of the invoice or offer as the service would send it: GET without a personal
// message, POST with it.
QCoro::Task<QJsonObject> fetchDocumentEmailPreview(AppController &controller, DocumentEmailKind kind,
                                                   qint64 documentId, QString message);

// Sends the document by e-mail under the request's idempotency key, with the document's
// version so that a stale send is refused; answers the service's delivery record after
// checking that the delivery was not reported as failed.
QCoro::Task<QJsonObject> sendDocumentEmail(AppController &controller, DocumentEmailKind kind,
                                           QJsonObject document, DocumentEmailRequest request);

} // namespace torvana
