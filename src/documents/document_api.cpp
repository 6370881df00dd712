/*
 * Turns actions on invoices and offers into service requests and hands back the JSON answers. Two
 * path functions supply the addresses of a collection and its records; plain calls then go through
 * the controller, while those that must survive a repeat go through sendKeyed. The functions are
 * coroutines: bodies, queries and texts are taken by value so that they live on while a call is
 * suspended, but the controller is a reference and must outlive every running task.
 */
#include "documents/document_api.h"

#include "core/app_controller.h"
#include "core/core_data_api.h"
#include "core/json_readers.h"
#include "core/request_options.h"
#include "documents/document_contract.h"

namespace torvana {

const QString &documentCollectionPath(DocumentCollection collection)
{
    // Whatever is not invoices is treated as offers, here and in searchDocuments, so a further
    // collection would need its own branch in both.
    return collection == DocumentCollection::invoices ? invoicesPath() : offersPath();
}

QString documentRecordPath(DocumentCollection collection, qint64 documentId)
{
    return documentCollectionPath(collection) + QLatin1Char('/') + QString::number(documentId);
}

QCoro::Task<QJsonValue> fetchDocument(AppController &controller, DocumentCollection collection,
                                      qint64 documentId)
{
    co_return co_await controller.request(QStringLiteral("GET"), documentRecordPath(collection, documentId));
}

QCoro::Task<QJsonValue> createDocument(AppController &controller, DocumentCollection collection,
                                       KeyedRequestPtr request, QJsonObject body)
{
    // The key belongs to the request object, not to the body, so the caller has to pass the same
    // request again when it retries; a fresh one would count as a new creation.
    co_return co_await sendKeyed(controller, std::move(request), QStringLiteral("POST"),
                                 documentCollectionPath(collection), body);
}

QCoro::Task<QJsonValue> updateDocument(AppController &controller, DocumentCollection collection,
                                       qint64 documentId, QJsonObject body)
{
    // No keyed request is involved, so a repeat after a lost answer is a new save. If the first
    // one was stored, the repeat still names the old version and can be refused as stale;
    // saveDocument is the variant for retries.
    const RequestOptions options = RequestOptions().withBody(body);
    co_return co_await controller.request(QStringLiteral("PUT"), documentRecordPath(collection, documentId),
                                          options);
}

QCoro::Task<QJsonValue> saveDocument(AppController &controller, DocumentCollection collection,
                                     qint64 documentId, KeyedRequestPtr request, QJsonObject body)
{
    co_return co_await sendKeyed(controller, std::move(request), QStringLiteral("PUT"),
                                 documentRecordPath(collection, documentId), body);
}

QCoro::Task<QList<QJsonObject>> searchDocuments(AppController &controller, DocumentCollection collection,
                                                qint64 companyId, QString term, int limit)
{
    // One page query serves both kinds; the branch is needed because each has its own page
    // function and order type. Both ask for the unordered variant, so callers should not rely on
    // the order of the hits.
    const ListPageQuery query = searchPageQuery(companyId, term, limit);
    QJsonValue answer;
    if (collection == DocumentCollection::invoices)
        answer = co_await fetchInvoicePage(controller, query, InvoiceOrder::unordered);
    else
        answer = co_await fetchOfferPage(controller, query, OfferOrder::unordered);
    co_return pageContent(answer);
}

QCoro::Task<QJsonValue> fetchDocumentListPage(AppController &controller, DocumentCollection collection,
                                              QueryMap query)
{
    const RequestOptions options = RequestOptions().withQuery(std::move(query));
    co_return co_await controller.request(QStringLiteral("GET"), documentCollectionPath(collection), options);
}

QCoro::Task<QList<QJsonObject>> fetchAllListedDocuments(AppController &controller,
                                                        DocumentCollection collection, QueryMap query,
                                                        int maxPages)
{
    // The controller does the paging. With pages of 100 and `maxPages` 3, at most 300 documents
    // come back however many match, so a full result may be incomplete.
    co_return co_await controller.requestAllPages(documentCollectionPath(collection), std::move(query),
                                                  maxPages);
}

QCoro::Task<QJsonObject> fetchLatestEmailDelivery(AppController &controller, QString documentType,
                                                  qint64 documentId)
{
    QueryMap query;
    query.insert(QStringLiteral("documentType"), documentType);
    query.insert(QStringLiteral("documentId"), QString::number(documentId));
    const RequestOptions options = RequestOptions().withQuery(query);
    const QJsonValue answer = co_await controller.request(
        QStringLiteral("GET"), QStringLiteral("/api/email/deliveries/latest"), options);
    // The caller gets an object in any case and recognises a document without a delivery by its
    // being empty.
    co_return asMap(answer);
}

QCoro::Task<QString> improveDocumentLineDetails(AppController &controller, QString description,
                                                QString serviceDetails, QString contextKind,
                                                QString documentContext)
{
    QJsonObject body;
    body.insert(QStringLiteral("description"), description);
    body.insert(QStringLiteral("serviceDetails"), serviceDetails);
    body.insert(QStringLiteral("context"), contextKind);
    body.insert(QStringLiteral("documentContext"), documentContext);
    // The request is a POST only because it carries texts. It is marked as changing no data, since
    // the rewrite is merely returned and becomes part of a document when the caller saves it.
    const RequestOptions options = RequestOptions().withBody(body).withoutDataChange();
    const QJsonValue answer = co_await controller.request(
        QStringLiteral("POST"), QStringLiteral("/api/ai/text-improvement"), options);
    co_return asString(asMap(answer).value(QStringLiteral("serviceDetails")));
}

namespace {

// Shared by preview and sending, so both address the same document: id 42 gives "/api/", the
// segment for the kind, then "/42/email", to which the preview adds "/preview".
QString documentEmailRequestPath(DocumentEmailKind kind, qint64 documentId)
{
    return QStringLiteral("/api/") + documentEmailPathSegment(kind) + QLatin1Char('/') +
           QString::number(documentId) + QStringLiteral("/email");
}

} // namespace

QCoro::Task<QJsonObject> fetchDocumentEmailPreview(AppController &controller, DocumentEmailKind kind,
                                                   qint64 documentId, QString message)
{
    const QString path = documentEmailRequestPath(kind, documentId) + QStringLiteral("/preview");
    // Only a truly empty message takes the GET. The text is not trimmed here, so a message of
    // spaces is posted as a personal message.
    if (message.isEmpty()) {
        const QJsonValue answer = co_await controller.request(QStringLiteral("GET"), path);
        co_return asMap(answer);
    }
    const QJsonObject body{{QStringLiteral("message"), message}};
    // Although a POST, a preview sends nothing and stores nothing, hence the same mark as for the
    // text improvement.
    const RequestOptions options = RequestOptions().withBody(body).withoutDataChange();
    const QJsonValue answer = co_await controller.request(QStringLiteral("POST"), path, options);
    co_return asMap(answer);
}

QCoro::Task<QJsonObject> sendDocumentEmail(AppController &controller, DocumentEmailKind kind,
                                           QJsonObject document, DocumentEmailRequest request)
{
    // The id for the path and the version for the body come from the same document object, so they
    // cannot belong to different records. A caller must therefore pass the document as last
    // loaded, not just its id.
    const qint64 documentId = asInt(document.value(QStringLiteral("id")));
    const QJsonObject body = documentMutationBody(document, request.toBody());
    const QString path = documentEmailRequestPath(kind, documentId);
    const QJsonValue answer =
        co_await sendKeyed(controller, request.request, QStringLiteral("POST"), path, body);
    const QJsonObject record = asMap(answer);
    // An answered request does not yet mean a sent e-mail, because the record itself can report a
    // failed delivery. The check has to run before the record is returned, or the caller would
    // take such a delivery for a success.
    ensureDocumentEmailAccepted(record);
    co_return record;
}

} // namespace torvana
