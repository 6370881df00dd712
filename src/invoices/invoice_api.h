#pragma once

#include "core/keyed_request.h"
#include "core/request_options.h"
#include "documents/document_api.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace torvana {

class AppController;

// The invoice list and search, and reading, creating and saving an invoice, are the
// documents' shared calls (`documents/document_api.h`).

// Counts and amounts per status bucket of the company's invoices; an empty year means every year.
QCoro::Task<QJsonValue> fetchInvoiceSummary(AppController &controller, qint64 companyId, QString year);
// Everything the service recorded about the invoice, newest first: a list, or a page of it.
QCoro::Task<QJsonValue> fetchInvoiceTimeline(AppController &controller, qint64 invoiceId);

// Finalises the invoice as the keyed request, carrying its version.
QCoro::Task<QJsonValue> finalizeInvoice(AppController &controller, KeyedRequestPtr request,
                                        QJsonObject invoice);
// The PDF the service renders for the body, as a data URL under "pdfDataUrl": of the saved
// invoice with that id, else of a new one. Nothing is stored.
QCoro::Task<QJsonValue> previewInvoicePdf(AppController &controller, std::optional<qint64> invoiceId,
                                          QJsonObject body);
// The stored PDF of a finalised invoice.
QCoro::Task<QByteArray> fetchInvoicePdf(AppController &controller, qint64 invoiceId);
// The kept request of an invoice's payment status, shared by its list and detail pages. The
// service takes the change without a key; its version keeps a repeat from counting twice.
KeyedRequestPtr invoicePaymentStatusRequest(AppController &controller, qint64 invoiceId);
// Marks the invoice paid, carrying its version so that a stale copy is refused.
QCoro::Task<QJsonValue> markInvoicePaid(AppController &controller, KeyedRequestPtr request,
                                        QJsonObject invoice);
// Sets the payment status ("OPEN", "PARTIALLY_PAID", "PAID", "OVERDUE"), carrying the version.
QCoro::Task<QJsonValue> setInvoicePaymentStatus(AppController &controller, KeyedRequestPtr request,
                                                QJsonObject invoice, QString paymentStatus);
// Unlocks a finalised invoice so that it can be changed and finalised again (a versioned change
// without a key: `request` is kept with Key::none).
QCoro::Task<QJsonValue> unlockInvoice(AppController &controller, KeyedRequestPtr request,
                                      QJsonObject invoice);
// Cancels the invoice with a credit note as the keyed request; answers the credit note.
QCoro::Task<QJsonValue> createInvoiceCreditNote(AppController &controller, KeyedRequestPtr request,
                                                QJsonObject invoice);
// Deletes the invoice with its history.
QCoro::Task<void> deleteInvoice(AppController &controller, qint64 invoiceId);
// The invoice as an e-invoice in the Austrian XML format.
QCoro::Task<QByteArray> fetchInvoiceXml(AppController &controller, qint64 invoiceId);
// A PDF the service renders from the given, possibly unsaved, state of the invoice.
QCoro::Task<QByteArray> renderInvoicePreviewPdf(AppController &controller, qint64 invoiceId,
                                                QJsonObject previewRequest);

// The number the service would give the company's next invoice dated `isoDate`; empty when it
// proposes none.
QCoro::Task<QString> fetchNextInvoiceNumber(AppController &controller, qint64 companyId, QString isoDate);

// The service's rewrite of an invoice line's details; empty when it wrote none.
QCoro::Task<QString> improveInvoiceLineDetails(AppController &controller, QString description,
                                               QString serviceDetails, QString documentContext);
// --- Invoice layouts (the designer) ---

// The company's own invoice templates, as the service lists them.
QCoro::Task<QJsonValue> fetchInvoiceDesignTemplates(AppController &controller, qint64 companyId);
// Makes the built-in layout with the key the company's invoice layout.
QCoro::Task<void> selectBuiltInInvoiceDesign(AppController &controller, qint64 companyId,
                                             QString builtInTemplate);
// Makes the company's own template with the id its invoice layout.
QCoro::Task<void> selectCustomInvoiceDesign(AppController &controller, qint64 companyId, qint64 templateId);
QCoro::Task<void> deleteInvoiceDesignTemplate(AppController &controller, qint64 templateId);
// The JRXML of a built-in layout ("displayName", "jrxmlContent").
QCoro::Task<QJsonObject> fetchBuiltInInvoiceDesignSource(AppController &controller, QString builtInTemplate);
// The service renders the JRXML without storing it ("pdfDataUrl", "displayName").
QCoro::Task<QJsonObject> previewInvoiceDesignTemplate(AppController &controller, qint64 companyId,
                                                      QString jrxml);
// Creates a template (id 0) or replaces the one with the id; answers what the service stored.
QCoro::Task<QJsonValue> saveInvoiceDesignTemplate(AppController &controller, qint64 templateId,
                                                  QJsonObject body);

} // namespace torvana
