#include "core/app_controller.h"

#include "core/api_error.h"
#include "core/app_draft_store.h"
#include "core/core_data_api.h"
#include "core/data_changes.h"
#include "core/failure_text.h"
#include "core/json_readers.h"
#include "core/request_gateway.h"
#include "core/session_state.h"
#include "core/session_store.h"

#include <QPointer>

#include <exception>

namespace torvana {

namespace {

// The controller's words for a failed load, decided like every screen's.
QString failureText(const std::exception_ptr &failure)
{
    return userFacingFailureText(failure, QStringLiteral("Anfrage fehlgeschlagen."));
}

[[noreturn]] void failWithoutToken()
{
    throw ApiError(QStringLiteral("Anfrage fehlgeschlagen."), 0);
}

CoreLoadOptions silentCoreLoad()
{
    CoreLoadOptions options;
    options.silent = true;
    return options;
}

} // namespace

AppController::AppController(std::shared_ptr<SecureStorage> secureStorage,
                             std::shared_ptr<Preferences> preferences, QString baseUrl, QObject *parent)
    : QObject(parent), m_baseUrl(ApiClient::normalizeBaseUrl(baseUrl)), m_preferences(preferences),
      m_api(new ApiClient(m_baseUrl, this)),
      m_session(std::make_unique<SessionState>(m_baseUrl, std::move(secureStorage), std::move(preferences))),
      m_gateway(std::make_unique<RequestGateway>(*m_api, *m_session,
                                                 [this] {
                                                     m_sessionExpired = true;
                                                     return signOut(false, false);
                                                 })),
      m_coreData(std::make_unique<CoreDataLoader>(*this, *m_session)),
      m_presence(std::make_unique<PresenceHeartbeat>(*this, *m_session)),
      m_readNotifications(std::make_unique<ReadNotifications>(m_preferences))
{
    m_gateway->setChanges([this]() -> DataChanges & { return dataChanges(*this); });
    connect(m_coreData.get(), &CoreDataLoader::changed, this, &AppController::notifyListeners);
    connect(m_readNotifications.get(), &ReadNotifications::changed, this, &AppController::notifyListeners);
}

AppController::~AppController()
{
    dispose();
}

SessionStore &AppController::sessionStore() const
{
    return m_session->store();
}

QTimer *AppController::heartbeatTimer() const
{
    return m_presence->timer();
}

int AppController::sessionGeneration() const
{
    return m_session->generation;
}

int AppController::sessionArrivals() const
{
    return m_session->arrivals;
}

bool AppController::appActive() const
{
    return m_presence->appActive();
}

bool AppController::booting() const
{
    return m_session->booting;
}

bool AppController::demoSession() const
{
    return m_session->demoSession;
}

bool AppController::onboardingPending() const
{
    return m_session->onboardingPending;
}

const QSet<QString> &AppController::readNotificationKeys() const
{
    return m_readNotifications->keys();
}

const std::optional<QString> &AppController::token() const
{
    return m_session->token;
}

const std::optional<QJsonObject> &AppController::user() const
{
    return m_session->user;
}

const std::optional<qint64> &AppController::selectedCompanyId() const
{
    return m_session->selectedCompanyId;
}

void AppController::notifyListeners()
{
    emit changed();
}

bool AppController::isCurrentSession(int sessionGeneration, const QString &token) const
{
    return m_session->isCurrent(sessionGeneration, token);
}

// --- Service calls ---

quint64 AppController::dataRevision() const
{
    return dataChanges(*this).revision();
}

bool AppController::coreDataBehindOwnChanges() const
{
    return m_coreData->lastLoadAt().has_value() && m_coreData->askedAtDataRevision() != dataRevision();
}

QCoro::Task<QJsonValue> AppController::request(QString method, QString path, RequestOptions options)
{
    return m_gateway->request(std::move(method), std::move(path), std::move(options));
}

QCoro::Task<QByteArray> AppController::requestBytes(QString method, QString path, RequestOptions options)
{
    return m_gateway->requestBytes(std::move(method), std::move(path), std::move(options));
}

QCoro::Task<QList<QJsonObject>> AppController::requestAllPages(QString path, QueryMap query, int maxPages)
{
    return m_gateway->requestAllPages(std::move(path), std::move(query), maxPages);
}

QCoro::Task<QByteArray> AppController::requestMultipartJsonFile(QString path, QString jsonText,
                                                                TextPairs fields, QString fileName)
{
    return m_gateway->requestMultipartJsonFile(std::move(path), std::move(jsonText), std::move(fields),
                                               std::move(fileName));
}

// --- Session ---

QCoro::Task<void> AppController::boot()
{
    QPointer<AppController> self(this);
    m_readNotifications->load();
    const int startGeneration = m_session->generation;

    const std::optional<QJsonObject> record = co_await m_session->store().load();
    if (!self)
        co_return;
    // A sign-in or sign-out while the record was read is newer than the record.
    const bool superseded = m_session->generation != startGeneration;
    if (record && superseded) {
        // Reading may have moved an old record into secure storage over the newer session's.
        try {
            if (m_session->token)
                co_await persist();
            else
                co_await m_session->store().clear();
        } catch (...) {
        }
        if (!self)
            co_return;
    } else if (record) {
        // The stored address is never trusted: requests always go to the configured service.
        m_api->setBaseUrl(m_baseUrl);
        m_session->restore(*record);
    }

    if (!superseded && m_session->token) {
        // Everything below belongs to the restored session only; a sign-in or
        // sign-out on the way makes its answers stale.
        const int generation = m_session->generation;
        const QString token = *m_session->token;
        try {
            const QJsonValue me = co_await fetchCurrentUser(*this);
            if (self && isCurrentSession(generation, token)) {
                m_session->user = asMap(me);
                co_await persist();
            }
        } catch (...) {
            // A rejected token has already ended the session inside request().
        }
        if (!self)
            co_return;
        if (isCurrentSession(generation, token)) {
            std::exception_ptr failure;
            try {
                co_await loadCoreData(silentCoreLoad());
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self)
                co_return;
            if (failure && isCurrentSession(generation, token))
                m_coreData->setLastError(failureText(failure));
        }
        if (isCurrentSession(generation, token))
            m_presence->start();
    }
    m_session->booting = false;
    notifyListeners();
}

QCoro::Task<void> AppController::authenticate(QJsonValue result)
{
    QPointer<AppController> self(this);
    const QJsonObject answer = asMap(result);
    const QString token = asString(answer.value(QLatin1String("token")));
    // A sign-in answer without a token must not leave a half session behind.
    if (token.isEmpty())
        failWithoutToken();

    // Nothing of the account signed in so far goes over to this one, whether or not its first
    // load succeeds: a failed load shows its failure, never the other account's records.
    const int generation = ++m_session->generation;
    forgetAccount();
    m_sessionExpired = false;
    m_session->token = token;
    ++m_session->arrivals;
    m_session->user = asMap(answer.value(QLatin1String("user")));
    m_session->demoSession = false;
    m_session->onboardingPending = answer.value(QLatin1String("onboardingRequired")) == QJsonValue(true);
    co_await persist();
    // A sign-out or another sign-in while storing owns the session now.
    if (!self || !isCurrentSession(generation, token))
        co_return;
    m_presence->start();
    // The company list goes out before the screens that wait for it are built, so that the
    // service answers while they are.
    QCoro::Task<void> load = loadCoreData(silentCoreLoad());
    notifyListeners();

    std::exception_ptr failure;
    try {
        co_await std::move(load);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && failure && isCurrentSession(generation, token))
        m_coreData->setLastError(failureText(failure));
}

QCoro::Task<void> AppController::logout(bool callServer)
{
    m_sessionExpired = false;
    return signOut(callServer, true);
}

QCoro::Task<void> AppController::signOut(bool callServer, bool removeDrafts)
{
    QPointer<AppController> self(this);
    ++m_session->generation;
    m_presence->cancel();
    const QJsonObject signedOutUser = m_session->user.value_or(QJsonObject());
    // A sign-in (or another sign-out) while this one waits replaces the token; the
    // session it leaves must not be cleared here.
    const std::optional<QString> signedOutToken = m_session->token;

    if (callServer && m_session->token && m_session->demoSession) {
        try {
            co_await endDemoSession(*this);
        } catch (...) {
        }
        if (!self || m_session->token != signedOutToken)
            co_return;
    }

    if (removeDrafts) {
        try {
            co_await AppDraftStore::clearForUser(*m_preferences, signedOutUser);
        } catch (...) {
        }
        if (!self || m_session->token != signedOutToken)
            co_return;
    }

    forgetAccount();

    co_await m_session->store().clear();
    if (self)
        notifyListeners();
}

void AppController::forgetAccount()
{
    // The caller has moved the session generation (a sign-in or sign-out counts once): that drops
    // the answers of work begun for the old session and starts afresh what is kept per session,
    // its kept requests and the values of `sessionScoped`.
    m_presence->cancel();
    m_session->clear();
    m_coreData->clear();
}

QCoro::Task<void> AppController::setUser(QJsonObject user)
{
    QPointer<AppController> self(this);
    m_session->user = std::move(user);
    co_await persist();
    if (self)
        notifyListeners();
}

QCoro::Task<void> AppController::persist()
{
    return m_session->persist();
}

QCoro::Task<void> AppController::setSelectedCompany(qint64 companyId)
{
    return m_coreData->switchCompany(companyId);
}

void AppController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    ++m_session->generation;
    m_presence->dispose();
    m_coreData->dispose();
    // Listeners go first: closing the client ends running work, which must not
    // call into pages that are being torn down.
    disconnect(this, &AppController::changed, nullptr, nullptr);
    m_api->close();
}

// --- Core data ---

QCoro::Task<void> AppController::loadCoreData(CoreLoadOptions options)
{
    return m_coreData->load(options);
}

// --- Presence ---

void AppController::handleAppLifecycleChange(AppLifecycleState state)
{
    const bool active = state == AppLifecycleState::resumed || state == AppLifecycleState::inactive;
    if (!m_presence->setAppActive(active) || !active || !m_session->token)
        return;
    m_presence->start();
    if (m_coreData->loading() || m_coreData->isFresh(kFreshCoreDataAge))
        return;
    [](QCoro::Task<void> load) -> QCoro::Task<void> {
        try {
            co_await load;
        } catch (...) {
        }
    }(loadCoreData(silentCoreLoad()));
}

QCoro::Task<void> AppController::sendPresenceHeartbeat()
{
    return m_presence->send();
}

// --- Read notifications ---

QCoro::Task<void> AppController::markNotificationRead(NotificationRef notification)
{
    // A notice without a read key (the all-clear one) is never stored.
    if (notificationReadKey(m_session->selectedCompanyId, notification)) {
        const QList<NotificationRef> notifications{notification};
        m_readNotifications->markRead(m_session->selectedCompanyId, notifications);
    }
    co_return;
}

QCoro::Task<void> AppController::markNotificationsRead(QList<NotificationRef> notifications)
{
    m_readNotifications->markRead(m_session->selectedCompanyId, notifications);
    co_return;
}

} // namespace torvana
