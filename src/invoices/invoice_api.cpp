#include "invoices/invoice_api.h"

#include "core/app_controller.h"
#include "core/core_data_api.h"
#include "core/json_readers.h"
#include "documents/document_contract.h"

namespace torvana {

QCoro::Task<QList<QJsonObject>> searchInvoices(AppController &controller, qint64 companyId, QString term,
                                               int limit)
{
    const ListPageQuery query = searchPageQuery(companyId, term, limit);
    const QJsonValue answer = co_await fetchInvoicePage(controller, query, InvoiceOrder::unordered);
    co_return pageContent(answer);
}

namespace {

QString documentEmailPath(DocumentEmailKind kind, qint64 documentId)
{
    return QStringLiteral("/api/") + documentEmailPathSegment(kind) + QLatin1Char('/') +
           QString::number(documentId) + QStringLiteral("/email");
}

} // namespace

QCoro::Task<QJsonObject> fetchDocumentEmailPreview(AppController &controller, DocumentEmailKind kind,
                                                   qint64 documentId, QString message)
{
    const QString path = documentEmailPath(kind, documentId) + QStringLiteral("/preview");
    if (message.isEmpty()) {
        const QJsonValue answer = co_await controller.request(QStringLiteral("GET"), path);
        co_return asMap(answer);
    }
    const QJsonObject body{{QStringLiteral("message"), message}};
    const RequestOptions options = RequestOptions().withBody(body);
    const QJsonValue answer = co_await controller.request(QStringLiteral("POST"), path, options);
    co_return asMap(answer);
}

QCoro::Task<QJsonObject> sendDocumentEmail(AppController &controller, DocumentEmailKind kind,
                                           QJsonObject document, DocumentEmailRequest request)
{
    const qint64 documentId = asInt(document.value(QStringLiteral("id")));
    const QJsonObject body = documentMutationBody(document, request.toBody());
    const TextPairs headers{{QStringLiteral("Idempotency-Key"), request.idempotencyKey}};
    const RequestOptions options = RequestOptions().withBody(body).withHeaders(headers);
    const QJsonValue answer =
        co_await controller.request(QStringLiteral("POST"), documentEmailPath(kind, documentId), options);
    const QJsonObject record = asMap(answer);
    ensureDocumentEmailAccepted(record);
    co_return record;
}

} // namespace torvana
