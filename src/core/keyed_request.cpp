#include "core/keyed_request.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "core/session_scoped.h"

#include <QHash>
#include <QRandomGenerator>

#include <array>

namespace torvana {

QString newIdempotencyKey(const QString &prefix)
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), int(sizeof(words)));
    const qint64 micros = Clock::now().toMSecsSinceEpoch() * 1000;
    return prefix + QLatin1Char('-') + QString::number(micros) + QLatin1Char('-') +
           QString::fromLatin1(bytes.toHex());
}

bool isUnknownOutcome(const std::exception &failure)
{
    if (dynamic_cast<const TransportError *>(&failure))
        return true;
    if (const auto *error = dynamic_cast<const ApiError *>(&failure)) {
        const int status = error->statusCode;
        return status == 408 || status == 429 || status >= 500;
    }
    return false;
}

bool isUnknownOutcome(const std::exception_ptr &failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return isUnknownOutcome(error);
    } catch (...) {
        return false;
    }
}

QString unknownOutcomeNote()
{
    return QStringLiteral("Die letzte Anfrage ist ohne Antwort geblieben; sie wird unverändert wiederholt.");
}

KeyedRequest::KeyedRequest(QString keyPrefix)
    : m_keyPrefix(std::move(keyPrefix)), m_key(newIdempotencyKey(m_keyPrefix))
{
}

RequestOptions KeyedRequest::prepare(const QString &method, const QString &path, const QJsonValue &body)
{
    if (!m_held) {
        if (m_key.isEmpty())
            m_key = newIdempotencyKey(m_keyPrefix);
        m_method = method;
        m_path = path;
        m_body = body;
    }
    m_running = true;
    TextPairs headers;
    headers.append({QStringLiteral("Idempotency-Key"), m_key});
    return RequestOptions().withBody(m_body).withHeaders(headers);
}

void KeyedRequest::settle(const std::exception_ptr &failure)
{
    m_running = false;
    if (failure && isUnknownOutcome(failure)) {
        m_held = true;
        return;
    }
    reset();
}

void KeyedRequest::reset()
{
    m_held = false;
    m_running = false;
    m_key.clear();
    m_method.clear();
    m_path.clear();
    m_body = QJsonValue::Undefined;
}

KeyedRequestPtr keptRequest(AppController &controller, const QString &action, const QString &keyPrefix)
{
    // A request of an earlier session is never repeated for the next one.
    QHash<QString, KeyedRequestPtr> &kept =
        sessionScoped<QHash<QString, KeyedRequestPtr>>(controller, QStringLiteral("kept-keyed-requests"));
    KeyedRequestPtr &request = kept[action];
    if (!request)
        request = makeKeyedRequest(keyPrefix.isEmpty() ? action : keyPrefix);
    return request;
}

QCoro::Task<QJsonValue> sendKeyed(AppController &controller, KeyedRequestPtr request, QString method,
                                  QString path, QJsonValue body, RequestOptions extra)
{
    RequestOptions options = request->prepare(method, path, body);
    options.query = extra.query;
    options.authenticated = extra.authenticated;
    for (const auto &header : std::as_const(extra.headers))
        options.headers.append(header);
    const QString sentMethod = request->method();
    const QString sentPath = request->path();
    std::exception_ptr failure;
    QJsonValue answer;
    try {
        answer = co_await controller.request(sentMethod, sentPath, options);
    } catch (...) {
        failure = std::current_exception();
    }
    request->settle(failure);
    if (failure)
        std::rethrow_exception(failure);
    co_return answer;
}

} // namespace torvana
