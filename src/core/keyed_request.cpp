#include "core/keyed_request.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "core/failure_text.h"
#include "core/session_scoped.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonObject>
#include <QRandomGenerator>

#include <QCoro/QCoroSignal>

#include <algorithm>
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
        // A 429 says the service did not serve the request: a refusal, not an open outcome.
        return status == 408 || status >= 500;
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

namespace {

// Both forms of the note end alike: what the next press does.
QString keyedRepeatSentence()
{
    return QStringLiteral("Beim nächsten Versuch wird sie unverändert wiederholt, damit nichts doppelt "
                          "geschieht.");
}

} // namespace

QString unknownOutcomeNote()
{
    return QStringLiteral(
               "Die letzte Anfrage ist ohne Antwort geblieben; ob sie angekommen ist, ist offen. ") +
           keyedRepeatSentence();
}

QString answeredOutcomeNote()
{
    return QStringLiteral("Der Dienst hat mit einem Fehler geantwortet; ob die Anfrage ausgeführt wurde, ist "
                          "offen. ") +
           keyedRepeatSentence();
}

QString unknownOutcomeNote(const std::exception_ptr &failure)
{
    QString said;
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        // An answer without words of its own reads "Anfrage fehlgeschlagen.": the client's text,
        // not the service's.
        if (isUnknownOutcome(error) && error.message.trimmed() != QLatin1String("Anfrage fehlgeschlagen."))
            said = error.message.trimmed();
    } catch (...) {
    }
    // Only words of the service's own show that it answered; an empty answer or a gateway's page
    // reads as the answer that never came.
    if (said.isEmpty() || isMarkupMessage(said))
        return unknownOutcomeNote();
    return said + QLatin1Char(' ') + answeredOutcomeNote();
}

QString keyedBusyNote()
{
    return QStringLiteral("Eine Änderung daran läuft noch. Bitte warte ihr Ergebnis ab.");
}

KeyedOutcome keyedOutcomeOf(const std::exception_ptr &failure)
{
    if (!failure)
        return KeyedOutcome::success;
    try {
        std::rethrow_exception(failure);
    } catch (const KeyedSessionEnded &) {
        return KeyedOutcome::dropped;
    } catch (const KeyedRequestBusy &) {
        return KeyedOutcome::busy;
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

namespace {

struct KeptWord
{
    KeptAction action;
    const char *word;
};

// The one table of the actions' words; step ids of the pages are these words.
constexpr std::array<KeptWord, 11> kKeptActionWords{{
    {KeptAction::create, "create"},
    {KeptAction::save, "save"},
    {KeptAction::finalize, "finalize"},
    {KeptAction::unlock, "unlock"},
    {KeptAction::creditNote, "credit-note"},
    {KeptAction::conversion, "conversion"},
    {KeptAction::status, "status"},
    {KeptAction::paymentStatus, "payment-status"},
    {KeptAction::email, "email"},
    {KeptAction::dunning, "dunning"},
    {KeptAction::decision, "decision"},
}};

QString keptActionWord(KeptAction action)
{
    for (const KeptWord &entry : kKeptActionWords)
        if (entry.action == action)
            return QLatin1String(entry.word);
    return {};
}

// The one place of the entities' words.
QString keptEntityWord(KeptEntity entity)
{
    switch (entity) {
    case KeptEntity::invoice:
        return QStringLiteral("invoice");
    case KeptEntity::offer:
        return QStringLiteral("offer");
    case KeptEntity::customer:
        return QStringLiteral("customer");
    case KeptEntity::recurringSeries:
        return QStringLiteral("recurring");
    case KeptEntity::dunningClaim:
        return QStringLiteral("dunning-claim");
    case KeptEntity::publicOffer:
        return QStringLiteral("public-offer");
    }
    return {};
}

// Versioned changes the service takes without a key: the version keeps a repeat from counting.
bool keptActionSendsKey(KeptEntity entity, KeptAction action)
{
    switch (action) {
    case KeptAction::status:
    case KeptAction::paymentStatus:
    case KeptAction::save:
        return false;
    case KeptAction::unlock:
        return entity != KeptEntity::invoice;
    default:
        return true;
    }
}

} // namespace

std::optional<KeptAction> keptActionOfWord(const QString &word)
{
    for (const KeptWord &entry : kKeptActionWords)
        if (word == QLatin1String(entry.word))
            return entry.action;
    return std::nullopt;
}

QString keptSubject(KeptEntity entity, qint64 id)
{
    return keptEntityWord(entity) + QLatin1Char('-') + QString::number(id);
}

KeptName keptActionName(KeptEntity entity, qint64 id, KeptAction action)
{
    // An invoice's notice is keyed "dunning-" and the invoice's id, whichever way it is sent (its
    // dialog or a bulk run).
    const QString keyPrefix = entity == KeptEntity::invoice && action == KeptAction::dunning
                                  ? keptActionWord(action) + QLatin1Char('-') + QString::number(id)
                                  : QString();
    const bool link = entity == KeptEntity::publicOffer;
    return KeptName(keptSubject(entity, id) + QLatin1Char('-') + keptActionWord(action),
                    keptActionSendsKey(entity, action), link, keyPrefix,
                    link ? QString() : keptSubject(entity, id));
}

KeptName keptCreationName(KeptEntity entity, const QString &localDraftId)
{
    return KeptName(keptEntityWord(entity) + QLatin1Char('-') + keptActionWord(KeptAction::create) +
                        QLatin1Char('-') + localDraftId,
                    true, false);
}

KeptName keptSeriesCreationName(std::optional<qint64> invoiceId, const QString &localDraftId)
{
    const QString origin = invoiceId && *invoiceId > 0
                               ? QStringLiteral("invoice-") + QString::number(*invoiceId)
                               : QStringLiteral("draft-") + localDraftId;
    return KeptName(keptEntityWord(KeptEntity::recurringSeries) + QLatin1Char('-') +
                        keptActionWord(KeptAction::create) + QLatin1Char('-') + origin,
                    true, false);
}

KeptName keptDunningClaimName(std::optional<qint64> noticeId)
{
    const QString claim = noticeId ? QString::number(*noticeId) : QStringLiteral("new");
    // Every claim's notice is keyed "dunning-claim", whichever claim it is.
    return KeptName(keptEntityWord(KeptEntity::dunningClaim) + QLatin1Char('-') + claim + QLatin1Char('-') +
                        keptActionWord(KeptAction::dunning),
                    true, false, keptEntityWord(KeptEntity::dunningClaim));
}

KeptName keptPublicDecisionName(const QString &linkToken)
{
    // The link's token is a secret: the name (and the key made from it) carries only a digest.
    const QByteArray digest =
        QCryptographicHash::hash(linkToken.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return KeptName(keptEntityWord(KeptEntity::publicOffer) + QLatin1Char('-') + QString::fromLatin1(digest) +
                        QLatin1Char('-') + keptActionWord(KeptAction::decision),
                    true, true);
}

KeyedRequest::KeyedRequest(QString keyPrefix, Key key, int session)
    : m_keyPrefix(std::move(keyPrefix)), m_sendsKey(key == Key::sent), m_session(session),
      m_key(newIdempotencyKey(m_keyPrefix))
{
}

bool KeyedRequest::sendsSameAsRunning(const QString &method, const QString &path, const QJsonValue &body,
                                      const RequestOptions &extra) const
{
    return m_attempt && method == m_method && path == m_path && body == m_body &&
           extra.query == m_options.query;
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
                          std::exception_ptr failure, std::exception_ptr shared)
{
    if (!attempt || attempt->finished)
        return;
    attempt->finished = true;
    attempt->answer = std::move(answer);
    attempt->failure = shared;
    if (m_attempt == attempt) {
        m_attempt.reset();
        if (failure && isUnknownOutcome(failure)) {
            m_held = true;
            m_heldFailure = failure;
        } else {
            forget();
        }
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
    m_heldFailure = nullptr;
    m_key.clear();
    m_method.clear();
    m_path.clear();
    m_body = QJsonValue::Undefined;
    m_options = RequestOptions();
}

namespace {

// One store of kept requests: the requests it keeps (held or running), and those a page holds
// by name while it has them, found again by the next page that asks for the same action.
struct KeptRequests
{
    QHash<QString, KeyedRequestPtr> kept;
    QHash<QString, std::weak_ptr<KeyedRequest>> known;

    // Lets go of what ended: a request neither held nor running, and names no page holds.
    void prune()
    {
        for (auto it = kept.begin(); it != kept.end();) {
            if (!(*it)->isHeld() && !(*it)->isRunning())
                it = kept.erase(it);
            else
                ++it;
        }
        for (auto it = known.begin(); it != known.end();) {
            if (it->expired() && !kept.contains(it.key()))
                it = known.erase(it);
            else
                ++it;
        }
    }

    KeyedRequestPtr find(const QString &name) const
    {
        if (const KeyedRequestPtr request = kept.value(name))
            return request;
        return known.value(name).lock();
    }
};

// The link store: what a link sent lives as long as the controller, whoever signs in or out.
class KeptLinkRequests : public QObject
{
public:
    using QObject::QObject;
    KeptRequests requests;
};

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

[[noreturn]] void failKeyedRequestBusy()
{
    throw KeyedRequestBusy();
}

std::exception_ptr keyedSessionEndedFailure()
{
    return std::make_exception_ptr(KeyedSessionEnded());
}

// The end of a kept change reaches every page through the notifier: one that succeeded or whose
// answer was lost moves the data revision there, and the core data follow once per burst.
ChangeOutcome keptChangeOutcome(const std::exception_ptr &shared)
{
    switch (keyedOutcomeOf(shared)) {
    case KeyedOutcome::success:
        return ChangeOutcome::done;
    case KeyedOutcome::unknown:
        return ChangeOutcome::open;
    case KeyedOutcome::dropped:
        return ChangeOutcome::dropped;
    case KeyedOutcome::refused:
    case KeyedOutcome::conflict:
    case KeyedOutcome::busy:
        break;
    }
    return ChangeOutcome::refused;
}

KeptRequests &keptSessionRequestsOf(AppController &controller)
{
    // A request of an earlier session is never repeated for the next one.
    return sessionScoped<KeptRequests>(controller, QStringLiteral("kept-keyed-requests"));
}

KeptRequests &keptLinkRequestsOf(AppController &controller)
{
    static const QString name = QStringLiteral("kept-link-requests");
    for (QObject *child : controller.children())
        if (child->objectName() == name)
            if (auto *store = dynamic_cast<KeptLinkRequests *>(child))
                return store->requests;
    auto *store = new KeptLinkRequests(&controller);
    store->setObjectName(name);
    return store->requests;
}

KeptRequests &keptRequestsFor(AppController &controller, bool link)
{
    return link ? keptLinkRequestsOf(controller) : keptSessionRequestsOf(controller);
}

} // namespace

KeyedRequestPtr keptRequest(AppController &controller, const KeptName &name)
{
    KeptRequests &store = keptRequestsFor(controller, name.belongsToLink());
    store.prune();
    if (KeyedRequestPtr request = store.find(name.text()))
        return request;
    const int session = name.belongsToLink() ? -1 : controller.sessionGeneration();
    auto request = std::make_shared<KeyedRequest>(
        name.keyPrefix(), name.sendsKey() ? KeyedRequest::Key::sent : KeyedRequest::Key::none, session);
    request->m_name = name.text();
    request->m_link = name.belongsToLink();
    request->m_subject = name.subject();
    store.known.insert(name.text(), request);
    return request;
}

void showsKeptChangeEnd(const KeyedRequestPtr &request, QObject *page)
{
    if (const std::shared_ptr<KeyedAttempt> attempt = request ? request->runningAttempt() : nullptr)
        attempt->shownBy.append(QPointer<QObject>(page));
}

KeyedRequestPtr findKeptRequest(AppController &controller, const KeptName &name)
{
    KeptRequests &store = keptRequestsFor(controller, name.belongsToLink());
    store.prune();
    return store.find(name.text());
}

bool carryHeldKeptRequest(AppController &controller, const KeptName &from, const KeptName &to)
{
    if (from.belongsToLink() != to.belongsToLink() || from == to)
        return false;
    KeptRequests &store = keptRequestsFor(controller, from.belongsToLink());
    store.prune();
    const KeyedRequestPtr request = store.find(from.text());
    if (!request || !request->isHeld() || request->isRunning() || store.kept.contains(to.text()))
        return false;
    store.kept.remove(from.text());
    store.known.remove(from.text());
    request->m_name = to.text();
    store.kept.insert(to.text(), request);
    store.known.insert(to.text(), request);
    return true;
}

int keptRequestCount(AppController &controller)
{
    KeptRequests &session = keptSessionRequestsOf(controller);
    KeptRequests &link = keptLinkRequestsOf(controller);
    session.prune();
    link.prune();
    return int(session.kept.size() + link.kept.size());
}

QStringList idleKeptRequestNames(AppController &controller)
{
    QStringList names;
    for (KeptRequests *store : {&keptSessionRequestsOf(controller), &keptLinkRequestsOf(controller)}) {
        store->prune();
        for (auto it = store->known.cbegin(); it != store->known.cend(); ++it) {
            const KeyedRequestPtr request = it->lock();
            if (request && !request->isHeld() && !request->isRunning())
                names.append(it.key());
        }
    }
    names.sort();
    return names;
}

QCoro::Task<QJsonValue> sendKeyed(AppController &controller, KeyedRequestPtr request, QString method,
                                  QString path, QJsonValue body, RequestOptions extra)
{
    if (const std::shared_ptr<KeyedAttempt> running = request->runningAttempt()) {
        // Another intent for the same name is not sent and never takes the running one's end.
        if (!request->sendsSameAsRunning(method, path, body, extra))
            failKeyedRequestBusy();
        // A second press of the same request sends nothing: it shares the first one's end,
        // decided once when it ended.
        if (!running->finished)
            co_await qCoro(running.get(), &KeyedAttempt::ended);
        if (running->failure)
            std::rethrow_exception(running->failure);
        // A copy for each waiter: returning the member itself lets the first one move it away.
        const QJsonValue shared = running->answer;
        co_return shared;
    }
    const bool ownSession = !request->belongsToLink();
    const int session =
        ownSession && request->session() >= 0 ? request->session() : controller.sessionGeneration();
    // A request of a session that has ended is not sent for the next one.
    if (ownSession && request->session() >= 0 && session != controller.sessionGeneration())
        failKeyedSessionEnded();
    const std::shared_ptr<KeyedAttempt> attempt = request->begin(method, path, body, extra);
    if (!request->name().isEmpty()) {
        // Kept while it runs and while it is held, whether or not a page still holds it.
        KeptRequests &store = keptRequestsFor(controller, request->belongsToLink());
        store.kept.insert(request->name(), request);
        store.known.insert(request->name(), request);
    }
    const QPointer<DataChanges> changes(&dataChanges(controller));
    const quint64 change = changes->begin(request->name(), request->subject());
    const QString sentMethod = request->method();
    const QString sentPath = request->path();
    RequestOptions options = request->options();
    // The attempt ends through the notifier below, not again in the gateway.
    options.countedAsKeptChange = true;
    std::exception_ptr failure;
    QJsonValue answer;
    try {
        answer = co_await controller.request(sentMethod, sentPath, options);
    } catch (...) {
        failure = std::current_exception();
    }
    // Only a request sent with the session's token belongs to it: its session's end drops the
    // outcome for everyone who waited (unless this very answer ended it: its refusal of the token
    // is the caller's to show).
    const bool dropped = ownSession && options.authenticated && controller.sessionGeneration() != session &&
                         !isSessionRefusal(failure);
    const std::exception_ptr shared = dropped ? keyedSessionEndedFailure() : failure;
    request->finish(attempt, answer, failure, shared);
    if (!request->name().isEmpty())
        keptRequestsFor(controller, request->belongsToLink()).prune();
    if (changes) {
        QList<QObject *> shownBy;
        for (const QPointer<QObject> &page : std::as_const(attempt->shownBy))
            if (page)
                shownBy.append(page.data());
        changes->end(change, keptChangeOutcome(shared), shownBy);
    }
    if (shared)
        std::rethrow_exception(shared);
    co_return answer;
}

} // namespace torvana
