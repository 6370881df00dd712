#include "core/request_gateway.h"

#include "core/api_client.h"
#include "core/api_error.h"
#include "core/page_result.h"
#include "core/session_state.h"

#include <QPointer>

#include <optional>

namespace torvana {

namespace {

const QString kPageSize = QStringLiteral("100");

[[noreturn]] void failNotSignedIn()
{
    throw ApiError(QStringLiteral("Bitte zuerst anmelden."), 401);
}

QCoro::Task<QByteArray> refusedWithoutSession()
{
    failNotSignedIn();
    co_return QByteArray();
}

} // namespace

RequestGateway::RequestGateway(ApiClient &api, const SessionState &session,
                               std::function<QCoro::Task<void>()> endSession, QObject *parent)
    : QObject(parent), m_api(api), m_session(session), m_endSession(std::move(endSession))
{
}

QString RequestGateway::tokenFor(const RequestOptions &options) const
{
    return options.authenticated ? m_session.token.value_or(QString()) : QString();
}

template <typename T>
QCoro::Task<T> RequestGateway::endSessionOnRejection(QCoro::Task<T> call, bool authenticated)
{
    QPointer<RequestGateway> self(this);
    const int generation = m_session.generation;
    std::optional<ApiError> rejection;
    try {
        co_return co_await std::move(call);
    } catch (const ApiError &error) {
        if (!authenticated || !error.isConfirmedAuthenticationFailure())
            throw;
        rejection = error;
    }
    // An answer for a session that has already ended must not end its successor.
    if (self && m_session.token && generation == m_session.generation)
        co_await m_endSession();
    throw *rejection;
}

QCoro::Task<QJsonValue> RequestGateway::request(QString method, QString path, RequestOptions options)
{
    QCoro::Task<QJsonValue> call = m_api.request(method, path, options, tokenFor(options));
    return endSessionOnRejection(std::move(call), options.authenticated);
}

QCoro::Task<QByteArray> RequestGateway::requestBytes(QString method, QString path, RequestOptions options)
{
    QCoro::Task<QByteArray> call = m_api.bytes(method, path, options, tokenFor(options));
    return endSessionOnRejection(std::move(call), options.authenticated);
}

QCoro::Task<QByteArray> RequestGateway::requestMultipartJsonFile(QString path, QString jsonText,
                                                                 TextPairs fields, QString fileName)
{
    if (!m_session.token || m_session.token->isEmpty())
        return refusedWithoutSession();
    QCoro::Task<QByteArray> call =
        m_api.multipartJsonFile(path, jsonText, fields, fileName, *m_session.token);
    return endSessionOnRejection(std::move(call), true);
}

QCoro::Task<QList<QJsonObject>> RequestGateway::requestAllPages(QString path, QueryMap query, int maxPages)
{
    QList<QJsonObject> items;
    for (int page = 0; page == 0 || page < maxPages; ++page) {
        QueryMap pageQuery = query;
        pageQuery.insert(QStringLiteral("page"), QString::number(page));
        pageQuery.insert(QStringLiteral("size"), kPageSize);
        const RequestOptions options = RequestOptions().withQuery(pageQuery);
        const QJsonValue answer = co_await request(QStringLiteral("GET"), path, options);
        const PageResult result = PageResult::fromResponse(answer, page, 100);
        items += result.items;
        if (result.items.isEmpty() || result.totalPages == 0 || page + 1 >= result.totalPages)
            break;
    }
    co_return items;
}

} // namespace torvana
