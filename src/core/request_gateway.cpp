#include "core/request_gateway.h"

#include "core/api_client.h"
#include "core/api_error.h"
#include "core/data_changes.h"
#include "core/keyed_request.h"
#include "core/page_result.h"
#include "core/session_state.h"

#include <QPointer>

#include <algorithm>
#include <deque>

#include <optional>

namespace torvana {

namespace {

const QString kPageSize = QStringLiteral("100");
// A list's pages asked for at once: enough to hide the answer time, few enough to leave
// the connection to the service room for what the user does meanwhile.
constexpr std::size_t kPagesInFlight = 4;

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

template <typename T> QCoro::Task<T> RequestGateway::countedAsChange(QCoro::Task<T> call, QString subject)
{
    const QPointer<DataChanges> changes(&m_changes());
    const quint64 change = changes->begin(QString(), subject);
    std::exception_ptr failure;
    T answer{};
    try {
        answer = co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    // A lost answer may have been acted on; any other failure changed nothing.
    const ChangeOutcome outcome = !failure                    ? ChangeOutcome::done
                                  : isUnknownOutcome(failure) ? ChangeOutcome::open
                                                              : ChangeOutcome::refused;
    if (changes)
        changes->end(change, outcome);
    if (failure)
        std::rethrow_exception(failure);
    co_return answer;
}

template <typename T>
QCoro::Task<T> RequestGateway::sent(const QString &method, const QString &path, const RequestOptions &options,
                                    QCoro::Task<T> call)
{
    QCoro::Task<T> guarded = endSessionOnRejection(std::move(call), options.authenticated);
    // A kept request's attempt begins and ends through the notifier in `sendKeyed`, once; a public
    // call (sign-in, a link's page) changes nothing the signed-in pages show.
    if (method.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0 || !options.changesData ||
        !options.authenticated || options.countedAsKeptChange || !m_changes)
        return guarded;
    return countedAsChange(std::move(guarded), changeSubjectOfPath(path));
}

QCoro::Task<QJsonValue> RequestGateway::request(QString method, QString path, RequestOptions options)
{
    QCoro::Task<QJsonValue> call = m_api.request(method, path, options, tokenFor(options));
    return sent(method, path, options, std::move(call));
}

QCoro::Task<QByteArray> RequestGateway::requestBytes(QString method, QString path, RequestOptions options)
{
    QCoro::Task<QByteArray> call = m_api.bytes(method, path, options, tokenFor(options));
    return sent(method, path, options, std::move(call));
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

QCoro::Task<QJsonValue> RequestGateway::requestPage(const QString &path, const QueryMap &query, int page)
{
    QueryMap pageQuery = query;
    pageQuery.insert(QStringLiteral("page"), QString::number(page));
    pageQuery.insert(QStringLiteral("size"), kPageSize);
    return request(QStringLiteral("GET"), path, RequestOptions().withQuery(pageQuery));
}

QCoro::Task<QList<QJsonObject>> RequestGateway::requestAllPages(QString path, QueryMap query, int maxPages)
{
    // The pages are asked for a few at a time but read strictly in order, so the result,
    // the stop and the failure are those of reading one page after another. A page asked
    // for beyond where that reading stops is dropped unread, and so is its failure.
    const int cap = std::max(maxPages, 1);
    std::deque<QCoro::Task<QJsonValue>> inFlight; // pages `page`, `page + 1`, … in order
    int nextPage = 0;
    int knownPages = 1; // the pages the last answer reports, within the cap
    QList<QJsonObject> items;
    for (int page = 0; page < knownPages; ++page) {
        while (nextPage < knownPages && inFlight.size() < kPagesInFlight)
            inFlight.push_back(requestPage(path, query, nextPage++));
        QCoro::Task<QJsonValue> next = std::move(inFlight.front());
        inFlight.pop_front();
        const QJsonValue answer = co_await std::move(next);
        const PageResult result = PageResult::fromResponse(answer, page, 100);
        items += result.items;
        if (result.items.isEmpty() || result.totalPages == 0)
            break;
        knownPages = std::min(result.totalPages, cap);
    }
    co_return items;
}

} // namespace torvana
