#pragma once

#include "core/request_options.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QString>

#include <exception>
#include <memory>

namespace torvana {

class AppController;

// A fresh key: prefix, "-", microseconds since 1970, "-", 32 lower-case hex digits
// from the system's secure random source.
QString newIdempotencyKey(const QString &prefix);

// What the service did with a keyed request is unknown after no answer, 408, 429 and
// 5xx: it may have acted. Any other answer (success, 409, other 4xx) settles it.
bool isUnknownOutcome(const std::exception &failure);
bool isUnknownOutcome(const std::exception_ptr &failure);

// Shown while a request whose answer was lost waits to be repeated unchanged.
QString unknownOutcomeNote();

// One action's request that carries an "Idempotency-Key": the key and the method, path
// and body of its first attempt stay together until the outcome is known. While an
// attempt's answer is lost the request is held, and every further attempt repeats it
// byte for byte, whatever body the caller offers then; only a success or a refusal
// ends it, and the next attempt after that starts a new request under a new key.
//
// Hold it by `KeyedRequestPtr`: an attempt keeps its request alive while it waits,
// so a page or dialog may go while its request is under way.
class KeyedRequest
{
public:
    explicit KeyedRequest(QString keyPrefix);

    QString keyPrefix() const { return m_keyPrefix; }

    // An attempt went out and its outcome is unknown; the next attempt repeats it.
    bool isHeld() const { return m_held; }
    // An attempt is under way now.
    bool isRunning() const { return m_running; }
    // The current request's key (made with the request, so a page can show or log it
    // before the first attempt; empty once an outcome ended the request, until the next
    // attempt makes a new one) and the method, path and body of its first attempt.
    QString key() const { return m_key; }
    QString method() const { return m_method; }
    QString path() const { return m_path; }
    QJsonValue body() const { return m_body; }

    // The options of the next attempt. While held they are the kept ones and `method`,
    // `path` and `body` are ignored; otherwise they become the request's first attempt
    // (under a new key when an earlier outcome ended the request).
    RequestOptions prepare(const QString &method, const QString &path, const QJsonValue &body);
    // Records an attempt's outcome: null for success.
    void settle(const std::exception_ptr &failure);
    // Forgets the request, whatever its state: only for a new action the user starts
    // after the outcome was learnt another way (a reload that shows it happened).
    void reset();

private:
    QString m_keyPrefix;
    QString m_key;
    QString m_method;
    QString m_path;
    QJsonValue m_body = QJsonValue::Undefined;
    bool m_held = false;
    bool m_running = false;
};

using KeyedRequestPtr = std::shared_ptr<KeyedRequest>;

inline KeyedRequestPtr makeKeyedRequest(QString keyPrefix)
{
    return std::make_shared<KeyedRequest>(std::move(keyPrefix));
}

// The kept request of one action, shared by every page and dialog of this controller
// that starts that action ("dunning-invoice-42"): closing a dialog and starting the
// same action again repeats a held request first. A new session starts afresh. Its keys
// start with `keyPrefix`, or with the action's name when none is given.
KeyedRequestPtr keptRequest(AppController &controller, const QString &action, const QString &keyPrefix = {});

// Sends one attempt of `request` through the controller and records its outcome;
// failures are rethrown. `extra` adds query and headers of the caller (its body and
// "Idempotency-Key" are the request's own).
QCoro::Task<QJsonValue> sendKeyed(AppController &controller, KeyedRequestPtr request, QString method,
                                  QString path, QJsonValue body, RequestOptions extra = {});

} // namespace torvana
