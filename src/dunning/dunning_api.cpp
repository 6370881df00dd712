/*
 * Wraps the dunning endpoints of the service in coroutines that return plain JSON objects or PDF
 * bytes. Lists, previews and PDFs go straight through the controller, while creating a notice goes
 * through a kept, keyed request. A caller first gets that request from dunningNoticeRequest or
 * dunningClaimRequest and then passes it to createDunningNotice. Errors are not caught here and
 * reach the awaiting caller.
 */
#include "dunning/dunning_api.h"

#include "core/app_controller.h"
#include "core/json_readers.h"

namespace torvana {

namespace {

// The base of three calls: the notice lists, the PDF of one notice (with "/{id}/pdf" appended) and
// the POST that creates a notice.
const QString kNoticesPath = QStringLiteral("/api/dunning/notices");
const QString kCandidatesPath = QStringLiteral("/api/dunning/candidates");

} // namespace

QCoro::Task<QList<QJsonObject>> fetchCustomerDunningNotices(AppController &controller, qint64 customerId)
{
    QueryMap query;
    query.insert(QStringLiteral("customerId"), QString::number(customerId));
    query.insert(QStringLiteral("page"), QStringLiteral("0"));
    query.insert(QStringLiteral("size"), QStringLiteral("100"));
    const RequestOptions options = RequestOptions().withQuery(query);
    const QJsonValue answer = co_await controller.request(QStringLiteral("GET"), kNoticesPath, options);
    co_return pageContent(answer);
}

QCoro::Task<QList<QJsonObject>> fetchCompanyDunningNotices(AppController &controller, qint64 companyId)
{
    QueryMap query;
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    co_return co_await controller.requestAllPages(kNoticesPath, query, 5);
}

QCoro::Task<QByteArray> fetchDunningNoticePdf(AppController &controller, qint64 noticeId)
{
    return controller.requestBytes(QStringLiteral("GET"), kNoticesPath + QLatin1Char('/') +
                                                              QString::number(noticeId) +
                                                              QStringLiteral("/pdf"));
}

QCoro::Task<QList<QJsonObject>> fetchDunningCandidates(AppController &controller, qint64 companyId)
{
    QueryMap query;
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    const RequestOptions options = RequestOptions().withQuery(query);
    const QJsonValue answer = co_await controller.request(QStringLiteral("GET"), kCandidatesPath, options);
    QList<QJsonObject> candidates;
    // The answer may be a bare array or a page object; an array is read item by item, and
    // everything else goes through pageContent.
    if (answer.isArray()) {
        // Elements that are not objects count as empty records.
        for (const QJsonValue &item : answer.toArray())
            candidates.append(asMap(item));
        co_return candidates;
    }
    co_return pageContent(answer);
}

QCoro::Task<QJsonObject> fetchDunningCandidate(AppController &controller, qint64 invoiceId)
{
    const QJsonValue answer = co_await controller.request(
        QStringLiteral("GET"), kCandidatesPath + QLatin1Char('/') + QString::number(invoiceId));
    co_return asMap(answer);
}

QCoro::Task<QJsonObject> previewDunningEmail(AppController &controller, QJsonObject body)
{
    // A POST because the preview depends on the whole body; withoutDataChange sets it apart from
    // calls that alter something, and previewDunningPdf does the same.
    const RequestOptions options = RequestOptions().withBody(body).withoutDataChange();
    const QJsonValue answer = co_await controller.request(
        QStringLiteral("POST"), QStringLiteral("/api/dunning/preview/email"), options);
    co_return asMap(answer);
}

QCoro::Task<QByteArray> previewDunningPdf(AppController &controller, QJsonObject body)
{
    const RequestOptions options = RequestOptions().withBody(body).withoutDataChange();
    co_return co_await controller.requestBytes(QStringLiteral("POST"),
                                               QStringLiteral("/api/dunning/preview/pdf"), options);
}

KeyedRequestPtr dunningNoticeRequest(AppController &controller, qint64 invoiceId)
{
    // The name is built from the invoice id, so each caller asking for the same invoice works with
    // the same kept request.
    return keptRequest(controller, keptActionName(KeptEntity::invoice, invoiceId, KeptAction::dunning));
}

KeyedRequestPtr dunningClaimRequest(AppController &controller, std::optional<qint64> noticeId)
{
    return keptRequest(controller, keptDunningClaimName(noticeId));
}

bool isDunningNoticeHeld(AppController &controller, qint64 invoiceId)
{
    return heldDunningNoticeRequest(controller, invoiceId) != nullptr;
}

KeyedRequestPtr heldDunningNoticeRequest(AppController &controller, qint64 invoiceId)
{
    // Must build the same name as dunningNoticeRequest, or a waiting notice would not be found.
    // This one only looks up and may find nothing.
    KeyedRequestPtr request =
        findKeptRequest(controller, keptActionName(KeptEntity::invoice, invoiceId, KeptAction::dunning));
    // A request that is kept but not held also gives null, so callers may read the held body of a
    // non-null result without asking again.
    return request && request->isHeld() ? request : nullptr;
}

QCoro::Task<QJsonObject> createDunningNotice(AppController &controller, KeyedRequestPtr request,
                                             QJsonObject body)
{
    const QJsonValue answer =
        co_await sendKeyed(controller, std::move(request), QStringLiteral("POST"), kNoticesPath, body);
    co_return asMap(answer);
}

} // namespace torvana
