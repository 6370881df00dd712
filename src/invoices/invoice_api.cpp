/*
 * Turns invoice actions into requests to the service: reading, previewing and downloading
 * invoices, changing their status, and managing the design templates they are printed with. Each
 * coroutine builds a path with a query or body, awaits the controller and passes the answer on, as
 * JSON, bytes or a single field. Finalizing, unlocking, payment status and credit notes take a
 * KeyedRequestPtr from the caller and go through documentMutationBody and sendKeyed. Errors are
 * not caught here, so an exception from a request reaches whoever awaits the task.
 */
#include "invoices/invoice_api.h"

#include "core/app_controller.h"
#include "core/core_data_api.h"
#include "core/json_readers.h"
#include "core/request_options.h"
#include "documents/document_api.h"
#include "documents/document_contract.h"
#include "documents/pdf_files.h"

#include <QUrl>

namespace torvana {

// As in all coroutines here, the controller is held by reference across the wait and must outlive
// the task. The text is taken by value, so the caller's string may be gone by the time the answer
// arrives.
QCoro::Task<QJsonValue> fetchInvoiceSummary(AppController &controller, qint64 companyId, QString year)
{
    QueryMap query;
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    query.insert(QStringLiteral("year"), year);
    const RequestOptions options = RequestOptions().withQuery(query);
    co_return co_await controller.request(QStringLiteral("GET"), invoicesPath() + QStringLiteral("/summary"),
                                          options);
}

namespace {

QString invoicePath(qint64 invoiceId)
{
    return documentRecordPath(DocumentCollection::invoices, invoiceId);
}

} // namespace

QCoro::Task<QJsonValue> fetchInvoiceTimeline(AppController &controller, qint64 invoiceId)
{
    co_return co_await controller.request(QStringLiteral("GET"),
                                          invoicePath(invoiceId) + QStringLiteral("/timeline"));
}

// The invoice record supplies both the id in the path and the base of the body, so the two cannot
// name different invoices. There is no field to change, hence the empty second object; the action
// lies in the path.
QCoro::Task<QJsonValue> finalizeInvoice(AppController &controller, KeyedRequestPtr request,
                                        QJsonObject invoice)
{
    const QString path =
        invoicePath(asInt(invoice.value(QStringLiteral("id")))) + QStringLiteral("/finalize");
    const QJsonObject body = documentMutationBody(invoice, QJsonObject());
    co_return co_await sendKeyed(controller, std::move(request), QStringLiteral("PATCH"), path, body);
}

// With an id the preview runs below that invoice's path, without one below the collection, so an
// invoice needs no id to be previewed. The answer is returned as JSON; renderInvoicePreviewPdf is
// the one that unpacks the PDF.
QCoro::Task<QJsonValue> previewInvoicePdf(AppController &controller, std::optional<qint64> invoiceId,
                                          QJsonObject body)
{
    const QString path =
        (invoiceId ? invoicePath(*invoiceId) : invoicesPath()) + QStringLiteral("/preview/pdf");
    // A preview is a POST only because it carries a body; withoutDataChange tells the controller
    // that it changes no data.
    const RequestOptions options = RequestOptions().withBody(body).withoutDataChange();
    co_return co_await controller.request(QStringLiteral("POST"), path, options);
}

// Uses requestBytes, since the answer is the file itself and not JSON.
QCoro::Task<QByteArray> fetchInvoicePdf(AppController &controller, qint64 invoiceId)
{
    co_return co_await controller.requestBytes(QStringLiteral("GET"),
                                               invoicePath(invoiceId) + QStringLiteral("/pdf"));
}

// The name is made of the invoice id and the action, so asking again for the same invoice leads to
// the same name, while other invoices and actions keep their own. The result is what
// markInvoicePaid and setInvoicePaymentStatus take as their request. This is a plain function and
// does not wait.
KeyedRequestPtr invoicePaymentStatusRequest(AppController &controller, qint64 invoiceId)
{
    return keptRequest(controller, keptActionName(KeptEntity::invoice, invoiceId, KeptAction::paymentStatus));
}

// A shorthand that fixes the status to "PAID"; path, body and sending are those of
// setInvoicePaymentStatus.
QCoro::Task<QJsonValue> markInvoicePaid(AppController &controller, KeyedRequestPtr request,
                                        QJsonObject invoice)
{
    co_return co_await setInvoicePaymentStatus(controller, std::move(request), std::move(invoice),
                                               QStringLiteral("PAID"));
}

// The status is sent as given, without a check here, so the caller must pass a spelling the
// service knows, such as "PAID".
QCoro::Task<QJsonValue> setInvoicePaymentStatus(AppController &controller, KeyedRequestPtr request,
                                                QJsonObject invoice, QString paymentStatus)
{
    const QString path =
        invoicePath(asInt(invoice.value(QStringLiteral("id")))) + QStringLiteral("/payment-status");
    // Only the field that changes goes in here; what the body needs from the record itself is left
    // to documentMutationBody.
    QJsonObject change;
    change.insert(QStringLiteral("paymentStatus"), paymentStatus);
    const QJsonObject body = documentMutationBody(invoice, change);
    co_return co_await sendKeyed(controller, std::move(request), QStringLiteral("PATCH"), path, body);
}

// Built like finalizeInvoice, with no field to change; only the end of the path tells the two
// apart.
QCoro::Task<QJsonValue> unlockInvoice(AppController &controller, KeyedRequestPtr request, QJsonObject invoice)
{
    const QString path = invoicePath(asInt(invoice.value(QStringLiteral("id")))) + QStringLiteral("/unlock");
    const QJsonObject body = documentMutationBody(invoice, QJsonObject());
    co_return co_await sendKeyed(controller, std::move(request), QStringLiteral("PATCH"), path, body);
}

// Unlike the PATCH calls around it this is a POST, sent below the invoice that the credit note
// belongs to.
QCoro::Task<QJsonValue> createInvoiceCreditNote(AppController &controller, KeyedRequestPtr request,
                                                QJsonObject invoice)
{
    const QString path =
        invoicePath(asInt(invoice.value(QStringLiteral("id")))) + QStringLiteral("/credit-note");
    const QJsonObject body = documentMutationBody(invoice, QJsonObject());
    co_return co_await sendKeyed(controller, std::move(request), QStringLiteral("POST"), path, body);
}

// Needs only the id, with neither a record nor a keyed request. The answer is dropped, so the end
// of the task without an exception is the sign of success.
QCoro::Task<void> deleteInvoice(AppController &controller, qint64 invoiceId)
{
    co_await controller.request(QStringLiteral("DELETE"), invoicePath(invoiceId));
}

QCoro::Task<QByteArray> fetchInvoiceXml(AppController &controller, qint64 invoiceId)
{
    co_return co_await controller.requestBytes(QStringLiteral("GET"),
                                               invoicePath(invoiceId) + QStringLiteral("/xml"));
}

// The service answers with JSON that carries the PDF as a data URL in "pdfDataUrl", so the bytes
// have to be unpacked, unlike in fetchInvoicePdf, where they arrive directly.
QCoro::Task<QByteArray> renderInvoicePreviewPdf(AppController &controller, qint64 invoiceId,
                                                QJsonObject previewRequest)
{
    const RequestOptions options = RequestOptions().withBody(previewRequest).withoutDataChange();
    const QJsonValue answer = co_await controller.request(
        QStringLiteral("POST"), invoicePath(invoiceId) + QStringLiteral("/preview/pdf"), options);
    co_return pdfBytesFromDataUrl(asString(asMap(answer).value(QStringLiteral("pdfDataUrl"))));
}

// Sends the date unchanged, so it must already be in ISO form. The number comes back as trimmed
// text, which keeps any prefix or leading zeros.
QCoro::Task<QString> fetchNextInvoiceNumber(AppController &controller, qint64 companyId, QString isoDate)
{
    QueryMap query;
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    query.insert(QStringLiteral("invoiceDate"), isoDate);
    const RequestOptions options = RequestOptions().withQuery(query);
    const QJsonValue answer = co_await controller.request(
        QStringLiteral("GET"), invoicesPath() + QStringLiteral("/next-number"), options);
    co_return asString(asMap(answer).value(QStringLiteral("invoiceNumber"))).trimmed();
}

// Passes the texts to the helper shared by the documents; the fixed kind marks the request as one
// for an invoice line.
QCoro::Task<QString> improveInvoiceLineDetails(AppController &controller, QString description,
                                               QString serviceDetails, QString documentContext)
{
    const QString kind = QStringLiteral("INVOICE_LINE");
    co_return co_await improveDocumentLineDetails(controller, description, serviceDetails, kind,
                                                  documentContext);
}

namespace {

QString designTemplatesPath()
{
    return QStringLiteral("/api/invoice-design-templates");
}

// The path of one template: 7 gives "/api/invoice-design-templates/7". Reading, replacing and
// deleting a template must use the same form.
QString designTemplatePath(qint64 templateId)
{
    return designTemplatesPath() + QLatin1Char('/') + QString::number(templateId);
}

// Both ways of choosing a design end here, so they share one path and differ only in the body. It
// is not marked withoutDataChange, as the selection is a real change.
QCoro::Task<void> selectInvoiceDesign(AppController &controller, QJsonObject body)
{
    const RequestOptions options = RequestOptions().withBody(body);
    co_await controller.request(QStringLiteral("POST"), designTemplatesPath() + QStringLiteral("/selection"),
                                options);
}

} // namespace

QCoro::Task<QJsonValue> fetchInvoiceDesignTemplates(AppController &controller, qint64 companyId)
{
    QueryMap query;
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    const RequestOptions options = RequestOptions().withQuery(query);
    co_return co_await controller.request(QStringLiteral("GET"), designTemplatesPath(), options);
}

// Sends the same four keys as selectCustomInvoiceDesign; the mode says which of the two template
// fields counts.
QCoro::Task<void> selectBuiltInInvoiceDesign(AppController &controller, qint64 companyId,
                                             QString builtInTemplate)
{
    QJsonObject body;
    body.insert(QStringLiteral("companyId"), companyId);
    body.insert(QStringLiteral("mode"), QStringLiteral("BUILT_IN"));
    body.insert(QStringLiteral("builtInTemplate"), builtInTemplate);
    // An explicit null keeps the key in the body; inserting an undefined value would remove it
    // from the object.
    body.insert(QStringLiteral("customTemplateId"), QJsonValue(QJsonValue::Null));
    co_await selectInvoiceDesign(controller, body);
}

// The counterpart of selectBuiltInInvoiceDesign: here the id is set and the built-in name is null.
QCoro::Task<void> selectCustomInvoiceDesign(AppController &controller, qint64 companyId, qint64 templateId)
{
    QJsonObject body;
    body.insert(QStringLiteral("companyId"), companyId);
    body.insert(QStringLiteral("mode"), QStringLiteral("CUSTOM"));
    body.insert(QStringLiteral("builtInTemplate"), QJsonValue(QJsonValue::Null));
    body.insert(QStringLiteral("customTemplateId"), templateId);
    co_await selectInvoiceDesign(controller, body);
}

QCoro::Task<void> deleteInvoiceDesignTemplate(AppController &controller, qint64 templateId)
{
    co_await controller.request(QStringLiteral("DELETE"), designTemplatePath(templateId));
}

QCoro::Task<QJsonObject> fetchBuiltInInvoiceDesignSource(AppController &controller, QString builtInTemplate)
{
    // The name becomes one segment of the path, so characters with a meaning there are encoded:
    // "a/b" turns into "a%2Fb". The encoded text is pure ASCII, so reading it as Latin-1 loses
    // nothing.
    const QString key = QString::fromLatin1(QUrl::toPercentEncoding(builtInTemplate));
    const QString path =
        designTemplatesPath() + QStringLiteral("/built-in/") + key + QStringLiteral("/source");
    const QJsonValue answer = co_await controller.request(QStringLiteral("GET"), path);
    co_return asMap(answer);
}

// Sends the template's source itself instead of an id, so a design can be previewed before it is
// saved. Like the invoice previews it is marked withoutDataChange.
QCoro::Task<QJsonObject> previewInvoiceDesignTemplate(AppController &controller, qint64 companyId,
                                                      QString jrxml)
{
    QJsonObject body;
    body.insert(QStringLiteral("companyId"), companyId);
    body.insert(QStringLiteral("jrxmlContent"), jrxml);
    const RequestOptions options = RequestOptions().withBody(body).withoutDataChange();
    const QJsonValue answer = co_await controller.request(
        QStringLiteral("POST"), designTemplatesPath() + QStringLiteral("/preview"), options);
    co_return asMap(answer);
}

// An id of 0 stands for a template that does not exist yet: it is created with a POST to the
// collection, whereas 7 replaces the template at its own path with a PUT. The body is sent as the
// caller built it.
QCoro::Task<QJsonValue> saveInvoiceDesignTemplate(AppController &controller, qint64 templateId,
                                                  QJsonObject body)
{
    const RequestOptions options = RequestOptions().withBody(body);
    if (templateId != 0)
        co_return co_await controller.request(QStringLiteral("PUT"), designTemplatePath(templateId), options);
    co_return co_await controller.request(QStringLiteral("POST"), designTemplatesPath(), options);
}

} // namespace torvana
