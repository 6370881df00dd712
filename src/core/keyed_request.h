#pragma once

#include "core/request_options.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>

namespace torvana {

class AppController;

// A fresh key: prefix, "-", microseconds since 1970, "-", 32 lower-case hex digits
// from the system's secure random source.
QString newIdempotencyKey(const QString &prefix);

// What the service did with a kept request is unknown after no answer, 408, 429 and
// 5xx: it may have acted. Any other answer (success, 409, other 4xx) settles it.
bool isUnknownOutcome(const std::exception &failure);
bool isUnknownOutcome(const std::exception_ptr &failure);

// Shown while a request whose answer was lost waits to be repeated unchanged.
QString unknownOutcomeNote();

// What the end of an attempt means for the page that shows it.
enum class KeyedOutcome {
    success,
    // The service did nothing and said why: a failure to show; the next attempt is new.
    refused,
    // A stale version (409): the page offers the reload.
    conflict,
    // The answer was lost (no answer, 408, 429, 5xx): the service may have acted. The page
    // shows `unknownOutcomeNote()`, never a failure, and the next attempt repeats the request.
    unknown,
    // The session that asked has ended: the answer changes nothing any more.
    dropped,
};
KeyedOutcome keyedOutcomeOf(const std::exception_ptr &failure);

// An attempt whose session ended while it ran; its outcome is `dropped`.
class KeyedSessionEnded : public std::exception
{
public:
    const char *what() const noexcept override { return "the session of this request has ended"; }
};

// The name of a kept request says what it makes, so that every page that starts the same
// action finds the same request, and no two entities ever share one:
// an action on an entity ("invoice-7-finalize") …
QString keptActionName(const QString &entity, qint64 id, const QString &action);
// … and a create before its entity exists, named by where it comes from: the local draft's
// id, or a digest of the template it copies ("recurring-create-3f9a…").
QString keptCreationName(const QString &entity, const QString &origin);
// A short, stable digest of a JSON value (its compact form, keys sorted).
QString keptRequestDigest(const QJsonValue &value);

// One attempt of a kept request; its end is shared with everyone who joined it.
class KeyedAttempt : public QObject
{
    Q_OBJECT

public:
    bool finished = false;
    // A held request sent again unchanged.
    bool repeat = false;
    QJsonValue answer;
    std::exception_ptr failure;

signals:
    void ended();
};

// One action's request: its key (none for a versioned change the service takes without one)
// and the method, path, body, query and headers of its first attempt stay together until the
// outcome is known.
//
// - Attempts: one at a time. An attempt asked for while one runs joins it and shares its end.
// - Holding: after a lost answer the request is held, and every further attempt repeats it
//   byte for byte, whatever the caller offers then; a success or a refusal ends it, and the
//   next attempt after that is a new request (under a new key).
// - Evidence: a reload that shows the request's effect ends a held request (`endOnEvidence`).
// - Session: an attempt whose session ended meanwhile ends as `KeyedSessionEnded`.
//
// Take it from `keptRequest` by name, and hold it by `KeyedRequestPtr`: an attempt keeps its
// request alive while it waits, so a page or dialog may go while its request is under way.
class KeyedRequest
{
public:
    enum class Key { sent, none };

    explicit KeyedRequest(QString keyPrefix, Key key = Key::sent, int session = -1);

    QString keyPrefix() const { return m_keyPrefix; }
    bool sendsKey() const { return m_sendsKey; }
    int session() const { return m_session; }

    // An attempt went out and its outcome is unknown; the next attempt repeats it.
    bool isHeld() const { return m_held; }
    // An attempt is under way now.
    bool isRunning() const { return m_attempt != nullptr; }
    // The current request's key (made with the request, so a page can show or log it before
    // the first attempt; a new one once an outcome ended the request) and what its first
    // attempt sent.
    QString key() const { return m_key; }
    QString method() const { return m_method; }
    QString path() const { return m_path; }
    QJsonValue body() const { return m_body; }
    RequestOptions options() const { return m_options; }

    // The attempt under way, if any.
    std::shared_ptr<KeyedAttempt> runningAttempt() const { return m_attempt; }
    // Starts an attempt: a held request's first attempt again, else a new request of these
    // parts. Only `sendKeyed` calls it, and never while an attempt runs.
    std::shared_ptr<KeyedAttempt> begin(const QString &method, const QString &path, const QJsonValue &body,
                                        const RequestOptions &extra);
    // The end of `attempt`: null for success. An attempt that is no longer the running one
    // changes nothing.
    void finish(const std::shared_ptr<KeyedAttempt> &attempt, QJsonValue answer, std::exception_ptr failure);

    // A reload showed the effect of a held request: its outcome is known, and the next attempt
    // is a new request. Nothing ends while an attempt runs. Answers whether it ended one.
    bool endOnEvidence();
    // A versioned change the service takes without a key (Key::none) is asked for another value
    // than the held one: that is a change of its own, and the held one is not repeated. The
    // version both carry keeps them from both counting. Keyed requests stay held.
    void supersede();

private:
    void forget();

    QString m_keyPrefix;
    bool m_sendsKey = true;
    int m_session = -1;
    QString m_key;
    QString m_method;
    QString m_path;
    QJsonValue m_body = QJsonValue::Undefined;
    RequestOptions m_options;
    bool m_held = false;
    std::shared_ptr<KeyedAttempt> m_attempt;
};

using KeyedRequestPtr = std::shared_ptr<KeyedRequest>;

// A request of its own, kept by nobody else (tests, and steps that need no repeat across pages).
inline KeyedRequestPtr makeKeyedRequest(QString keyPrefix)
{
    return std::make_shared<KeyedRequest>(std::move(keyPrefix));
}

// The kept request of one action by its name (see `keptActionName`, `keptCreationName`), shared
// by every page and dialog of this controller's session that starts that action: closing a dialog
// and starting the same action again repeats a held request first. A new session starts afresh.
// Its keys start with `keyPrefix`, or with the name when none is given.
KeyedRequestPtr keptRequest(AppController &controller, const QString &name, const QString &keyPrefix = {},
                            KeyedRequest::Key key = KeyedRequest::Key::sent);
// The kept request of that name when there is one; none otherwise.
KeyedRequestPtr findKeptRequest(AppController &controller, const QString &name);

// Sends one attempt of `request` through the controller and records its outcome; failures are
// rethrown. While an attempt runs, this joins it instead of sending. `extra` adds the caller's
// query and headers to a new request (a held one repeats its own); body and "Idempotency-Key"
// are the request's own.
QCoro::Task<QJsonValue> sendKeyed(AppController &controller, KeyedRequestPtr request, QString method,
                                  QString path, QJsonValue body, RequestOptions extra = {});

} // namespace torvana
