#include "core/keyed_request.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "core/session_scoped.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <QCoro/QCoroSignal>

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
    return QStringLiteral("Die letzte Anfrage ist ohne Antwort geblieben; ob sie angekommen ist, ist offen. "
                          "Beim nächsten Versuch wird sie unverändert wiederholt, damit nichts doppelt "
                          "geschieht.");
}

KeyedOutcome keyedOutcomeOf(const std::exception_ptr &failure)
{
    if (!failure)
        return KeyedOutcome::success;
    try {
        std::rethrow_exception(failure);
    } catch (const KeyedSessionEnded &) {
        return KeyedOutcome::dropped;
    } catch (const ApiError &error) {
        if (error.statusCode == 409)
            return KeyedOutcome::conflict;
        return isUnknownOutcome(error) ? KeyedOutcome::unknown : KeyedOutcome::refused;
    } catch (const std::exception &error) {
        return isUnknownOutcome(error) ? KeyedOutcome::unknown : KeyedOutcome::refused;
    } catch (...) {
        return KeyedOutcome::refused;
    }
}

QString keptActionName(const QString &entity, qint64 id, const QString &action)
{
    return entity + QLatin1Char('-') + QString::number(id) + QLatin1Char('-') + action;
}

QString keptCreationName(const QString &entity, const QString &origin)
{
    return entity + QStringLiteral("-create-") + origin;
}

QString keptRequestDigest(const QJsonValue &value)
{
    QJsonArray wrapped;
    wrapped.append(value);
    const QByteArray compact = QJsonDocument(wrapped).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(
        QCryptographicHash::hash(compact, QCryptographicHash::Sha256).toHex().left(24));
}

KeyedRequest::KeyedRequest(QString keyPrefix, Key key, int session)
    : m_keyPrefix(std::move(keyPrefix)), m_sendsKey(key == Key::sent), m_session(session),
      m_key(newIdempotencyKey(m_keyPrefix))
{
}

std::shared_ptr<KeyedAttempt> KeyedRequest::begin(const QString &method, const QString &path,
                                                  const QJsonValue &body, const RequestOptions &extra)
{
    Q_ASSERT(!m_attempt);
    auto attempt = std::make_shared<KeyedAttempt>();
    attempt->repeat = m_held;
    if (!m_held) {
        if (m_key.isEmpty())
            m_key = newIdempotencyKey(m_keyPrefix);
        m_method = method;
        m_path = path;
        m_body = body;
        RequestOptions options = RequestOptions().withBody(body).withQuery(extra.query);
        options.authenticated = extra.authenticated;
        if (m_sendsKey)
            options.headers.append({QStringLiteral("Idempotency-Key"), m_key});
        for (const auto &header : std::as_const(extra.headers))
            options.headers.append(header);
        m_options = options;
    }
    m_attempt = attempt;
    return attempt;
}

void KeyedRequest::finish(const std::shared_ptr<KeyedAttempt> &attempt, QJsonValue answer,
                          std::exception_ptr failure)
{
    if (!attempt || attempt->finished)
        return;
    attempt->finished = true;
    attempt->answer = std::move(answer);
    attempt->failure = failure;
    if (m_attempt == attempt) {
        m_attempt.reset();
        if (failure && isUnknownOutcome(failure))
            m_held = true;
        else
            forget();
    }
    emit attempt->ended();
}

bool KeyedRequest::endOnEvidence()
{
    if (!m_held || m_attempt)
        return false;
    forget();
    return true;
}

void KeyedRequest::supersede()
{
    if (!m_sendsKey && m_held && !m_attempt)
        forget();
}

void KeyedRequest::forget()
{
    m_held = false;
    m_key.clear();
    m_method.clear();
    m_path.clear();
    m_body = QJsonValue::Undefined;
    m_options = RequestOptions();
}

namespace {

using KeptRequests = QHash<QString, KeyedRequestPtr>;

bool isSessionRefusal(const std::exception_ptr &failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        // The answer that made the controller end the session.
        return error.isConfirmedAuthenticationFailure();
    } catch (...) {
        return false;
    }
}

[[noreturn]] void failKeyedSessionEnded()
{
    throw KeyedSessionEnded();
}

KeptRequests &keptRequestsOf(AppController &controller)
{
    // A request of an earlier session is never repeated for the next one.
    return sessionScoped<KeptRequests>(controller, QStringLiteral("kept-keyed-requests"));
}

} // namespace

KeyedRequestPtr keptRequest(AppController &controller, const QString &name, const QString &keyPrefix,
                            KeyedRequest::Key key)
{
    KeyedRequestPtr &request = keptRequestsOf(controller)[name];
    if (!request)
        request = std::make_shared<KeyedRequest>(keyPrefix.isEmpty() ? name : keyPrefix, key,
                                                 controller.sessionGeneration());
    return request;
}

KeyedRequestPtr findKeptRequest(AppController &controller, const QString &name)
{
    return keptRequestsOf(controller).value(name);
}

QCoro::Task<QJsonValue> sendKeyed(AppController &controller, KeyedRequestPtr request, QString method,
                                  QString path, QJsonValue body, RequestOptions extra)
{
    if (const std::shared_ptr<KeyedAttempt> running = request->runningAttempt()) {
        // A second press while the first runs sends nothing: it shares the first one's end.
        if (!running->finished)
            co_await qCoro(running.get(), &KeyedAttempt::ended);
        if (running->failure)
            std::rethrow_exception(running->failure);
        co_return running->answer;
    }
    const int session = request->session() >= 0 ? request->session() : controller.sessionGeneration();
    const std::shared_ptr<KeyedAttempt> attempt = request->begin(method, path, body, extra);
    const QString sentMethod = request->method();
    const QString sentPath = request->path();
    const RequestOptions options = request->options();
    std::exception_ptr failure;
    QJsonValue answer;
    try {
        answer = co_await controller.request(sentMethod, sentPath, options);
    } catch (...) {
        failure = std::current_exception();
    }
    request->finish(attempt, answer, failure);
    // The request lived in its own session's store; whoever waits belongs to a session that ended
    // (unless this very answer ended it: its refusal of the token is the caller's to show).
    if (controller.sessionGeneration() != session && !isSessionRefusal(failure))
        failKeyedSessionEnded();
    if (failure)
        std::rethrow_exception(failure);
    co_return answer;
}

} // namespace torvana
