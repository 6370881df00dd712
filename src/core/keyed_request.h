#pragma once

#include "core/data_changes.h"
#include "core/request_options.h"

#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

namespace torvana {

class AppController;

// A fresh key: prefix, "-", microseconds since 1970, "-", 32 lower-case hex digits
// from the system's secure random source.
QString newIdempotencyKey(const QString &prefix);

// What the service did with a kept request is unknown after no answer, 408 and 5xx: it may
// have acted. Any other answer settles it: success, 409, and every other 4xx, 429 too (the
// service says it did not serve the request; it is refused with its wait).
bool isUnknownOutcome(const std::exception &failure);
bool isUnknownOutcome(const std::exception_ptr &failure);

// Shown while a request whose answer was lost waits to be repeated unchanged.
QString unknownOutcomeNote();
// Shown while a request the service answered with an error of its own (a 5xx or 408 with words)
// waits to be repeated unchanged: there was an answer, only its outcome is open.
QString answeredOutcomeNote();
// The note after `failure`: when the answer that left the outcome open carried the service's own
// words (a mail gateway's 502 with its message), they stand before `answeredOutcomeNote()`; no
// answer, an answer without words or with a page of markup gives `unknownOutcomeNote()`.
QString unknownOutcomeNote(const std::exception_ptr &failure);
// Shown when an action is asked for while another request of the same name runs.
QString keyedBusyNote();

// What the end of an attempt means for the page that shows it.
enum class KeyedOutcome {
    success,
    // The service did nothing and said why (a 429 with its wait too): a failure to show; the
    // next attempt is new.
    refused,
    // A stale version (409): the page offers the reload.
    conflict,
    // The answer was lost (no answer, 408, 5xx): the service may have acted. The page shows
    // `unknownOutcomeNote()`, never a failure, and the next attempt repeats the request.
    unknown,
    // The session that asked has ended: the answer changes nothing any more.
    dropped,
    // Another request of the same name runs and this one would send something else: nothing
    // was sent. The page shows `keyedBusyNote()`, never a success.
    busy,
};
KeyedOutcome keyedOutcomeOf(const std::exception_ptr &failure);

// An attempt whose session ended while it ran; its outcome is `dropped`.
class KeyedSessionEnded : public std::exception
{
public:
    const char *what() const noexcept override { return "the session of this request has ended"; }
};

// An attempt asked for while another of its name runs with a different request; its outcome
// is `busy`. Nothing was sent.
class KeyedRequestBusy : public std::exception
{
public:
    const char *what() const noexcept override { return "another request of this name is running"; }
};

// What a kept request acts on, and what it does. Their words are in one table of
// keyed_request.cpp; names are made only by the name functions below.
enum class KeptEntity {
    invoice,
    offer,
    customer,
    // A recurring series, created from the invoice it copies.
    recurringSeries,
    // A dunning claim of its own (not an invoice's notice).
    dunningClaim,
    // An offer seen through its public link.
    publicOffer,
};
enum class KeptAction {
    create,
    // The save of a stored document.
    save,
    finalize,
    unlock,
    creditNote,
    conversion,
    // An offer's status (accepted, declined).
    status,
    paymentStatus,
    email,
    // The dunning notice of an invoice.
    dunning,
    // The decision on a public offer.
    decision,
};

// The action whose word a page's step id is ("finalize", "credit-note", "payment-status" …).
std::optional<KeptAction> keptActionOfWord(const QString &word);

// The name of a kept request: what it makes, never its content. Every page that starts the same
// action finds the same request, and no two intents share one. Only the name functions make
// one, so no page can spell a name; the name also decides whether the request carries a key and
// which store keeps it.
class KeptName
{
public:
    QString text() const { return m_text; }
    // What its keys start with: the name itself, unless the action's keys have a prefix of their
    // own ("dunning-42" for an invoice's notice, "dunning-claim" for a claim).
    QString keyPrefix() const { return m_keyPrefix.isEmpty() ? m_text : m_keyPrefix; }
    // Whether its requests carry an "Idempotency-Key" (a versioned change the service takes
    // without one does not).
    bool sendsKey() const { return m_sendsKey; }
    // A link's request (the public decision) belongs to the link, not to the signed-in session.
    bool belongsToLink() const { return m_link; }
    // The stored entity its requests change ("invoice-7", see `keptSubject`); empty for a create,
    // whose entity does not exist yet.
    QString subject() const { return m_subject; }
    bool operator==(const KeptName &other) const { return m_text == other.m_text; }

private:
    KeptName(QString text, bool sendsKey, bool link, QString keyPrefix = {}, QString subject = {})
        : m_text(std::move(text)), m_keyPrefix(std::move(keyPrefix)), m_sendsKey(sendsKey), m_link(link),
          m_subject(std::move(subject))
    {
    }
    friend KeptName keptActionName(KeptEntity entity, qint64 id, KeptAction action);
    friend KeptName keptCreationName(KeptEntity entity, const QString &localDraftId);
    friend KeptName keptSeriesCreationName(std::optional<qint64> invoiceId, const QString &localDraftId);
    friend KeptName keptDunningClaimName(std::optional<qint64> noticeId);
    friend KeptName keptPublicDecisionName(const QString &linkToken);

    QString m_text;
    QString m_keyPrefix;
    bool m_sendsKey = true;
    bool m_link = false;
    QString m_subject;
};

// The subject of the kept changes of one stored entity ("invoice-7"): every action named by
// `keptActionName(entity, id, …)` changes it.
QString keptSubject(KeptEntity entity, qint64 id);

// An action on a stored entity: "invoice-7-finalize", "offer-3-status", "invoice-7-email",
// "invoice-7-dunning", "invoice-7-save".
KeptName keptActionName(KeptEntity entity, qint64 id, KeptAction action);
// A create before its entity exists, by its origin: the local draft's (or form's) id
// ("invoice-create-<draft id>", "customer-create-<form id>").
KeptName keptCreationName(KeptEntity entity, const QString &localDraftId);
// A new series, by the invoice it copies: the stored invoice's id, else the editor's local draft
// id. One invoice edited between attempts stays one intent.
KeptName keptSeriesCreationName(std::optional<qint64> invoiceId, const QString &localDraftId);
// A dunning claim's notice, by the claim's stored notice, or the one new claim.
KeptName keptDunningClaimName(std::optional<qint64> noticeId);
// The decision on a public offer, by its link (only a digest of the token, which is a secret).
KeptName keptPublicDecisionName(const QString &linkToken);

class KeyedRequest;
using KeyedRequestPtr = std::shared_ptr<KeyedRequest>;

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
    // The pages that show this attempt's end themselves (`showsKeptChangeEnd`).
    QList<QPointer<QObject>> shownBy;

signals:
    void ended();
};

// One action's request: its key (none for a versioned change the service takes without one)
// and the method, path, body, query and headers of its first attempt stay together until the
// outcome is known.
//
// - Attempts: one at a time. An attempt asked for while one runs joins it only when it would
//   send the same request (method, path, body and query); any other ends at once as
//   `KeyedRequestBusy`, unsent, and never receives the running one's answer.
// - Outcome: decided once, when the attempt ends, and the same for everyone who waited on it.
// - Holding: after a lost answer the request is held, and every further attempt repeats it
//   byte for byte, whatever the caller offers then; a success or a refusal ends it, and the
//   next attempt after that is a new request (under a new key).
// - Evidence: a reload that shows the request's effect ends a held request (`endOnEvidence`).
// - Session: an attempt sent with the session's token whose session ended meanwhile ends as
//   `KeyedSessionEnded` for everyone who waited on it. A link's request has no session.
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
    // The name it is kept under; empty for a request of its own (`makeKeyedRequest`).
    QString name() const { return m_name; }
    bool belongsToLink() const { return m_link; }
    // The stored entity it changes (`KeptName::subject`); empty for a create or a request of its own.
    QString subject() const { return m_subject; }

    // An attempt went out and its outcome is unknown; the next attempt repeats it.
    bool isHeld() const { return m_held; }
    // An attempt is under way now.
    bool isRunning() const { return m_attempt != nullptr; }
    // What a held request shows: `unknownOutcomeNote` of the answer that left it open.
    QString heldNote() const { return unknownOutcomeNote(m_heldFailure); }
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
    // Whether an attempt of these parts would send what the running attempt sends.
    bool sendsSameAsRunning(const QString &method, const QString &path, const QJsonValue &body,
                            const RequestOptions &extra) const;
    // Starts an attempt: a held request's first attempt again, else a new request of these
    // parts. Only `sendKeyed` calls it, and never while an attempt runs.
    std::shared_ptr<KeyedAttempt> begin(const QString &method, const QString &path, const QJsonValue &body,
                                        const RequestOptions &extra);
    // The end of `attempt`: `failure` (null for success) decides whether the request is held;
    // `shared` is what everyone who waited on it receives (the failure, or its session's end).
    // An attempt that is no longer the running one changes nothing.
    void finish(const std::shared_ptr<KeyedAttempt> &attempt, QJsonValue answer, std::exception_ptr failure,
                std::exception_ptr shared);

    // A reload showed the effect of a held request: its outcome is known, and the next attempt
    // is a new request. Nothing ends while an attempt runs. Answers whether it ended one.
    bool endOnEvidence();
    // A versioned change the service takes without a key (Key::none) is asked for another value
    // than the held one: that is a change of its own, and the held one is not repeated. The
    // version both carry keeps them from both counting. Keyed requests stay held.
    void supersede();

private:
    friend KeyedRequestPtr keptRequest(AppController &controller, const KeptName &name);
    friend bool carryHeldKeptRequest(AppController &controller, const KeptName &from, const KeptName &to);
    void forget();

    QString m_keyPrefix;
    bool m_sendsKey = true;
    int m_session = -1;
    QString m_name;
    bool m_link = false;
    QString m_subject;
    QString m_key;
    QString m_method;
    QString m_path;
    QJsonValue m_body = QJsonValue::Undefined;
    RequestOptions m_options;
    bool m_held = false;
    std::exception_ptr m_heldFailure;
    std::shared_ptr<KeyedAttempt> m_attempt;
};

// A request of its own, kept by nobody else (tests).
inline KeyedRequestPtr makeKeyedRequest(QString keyPrefix)
{
    return std::make_shared<KeyedRequest>(std::move(keyPrefix));
}

// The kept request of one action by its name, shared by every page and dialog that starts that
// action: closing a dialog and starting the same action again repeats a held request first. A
// request sent with the session's token lives in the session's store, which a new session starts
// afresh; a link's request lives in the link store, which a session change leaves alone. The
// store keeps a request while it is held or running; one that is neither lives only as long as a
// page holds it. Its keys start with the name's key prefix.
KeyedRequestPtr keptRequest(AppController &controller, const KeptName &name);
// The kept request of that name when a page holds it or it is held or running; none otherwise.
// A look-up: it never creates one.
KeyedRequestPtr findKeptRequest(AppController &controller, const KeptName &name);
// A held request whose origin was stored meanwhile goes on under the name of the stored origin (a
// series set up from a new invoice's local draft, the invoice created since), so that every page
// naming it by the stored origin repeats it: the same key and first attempt (its key keeps the old
// name's start). Nothing moves while it runs or when it is not held, nor over a request kept under
// `to`; answers whether it moved.
bool carryHeldKeptRequest(AppController &controller, const KeptName &from, const KeptName &to);
// How many requests the stores keep (held or running), for tests.
int keptRequestCount(AppController &controller);
// The names of requests something still holds (a page, a dialog, a waiting step) that are
// neither held nor running, for tests: once every page has gone, none should be left.
QStringList idleKeptRequestNames(AppController &controller);

// `page` shows the end of the attempt of `request` that runs now itself (takes its answer, reloads
// itself), whatever its outcome: a lost answer too, for which it reloads. The end leaves the page out
// of those that follow it (`DataChanges::ended`); the core data are reloaded after every end that
// may have changed data all the same, once per burst. Call it after the attempt started.
void showsKeptChangeEnd(const KeyedRequestPtr &request, QObject *page);

// Sends one attempt of `request` through the controller and records its outcome; failures are
// rethrown. The attempt begins and ends through the controller's notifier (`DataChanges`), with
// the request's name and subject. While an attempt runs, this joins it when it would send the same request,
// and fails with `KeyedRequestBusy` otherwise. `extra` adds the caller's query and headers to a new request
// (a held one repeats its own); body and "Idempotency-Key" are the request's own.
QCoro::Task<QJsonValue> sendKeyed(AppController &controller, KeyedRequestPtr request, QString method,
                                  QString path, QJsonValue body, RequestOptions extra = {});

} // namespace torvana
