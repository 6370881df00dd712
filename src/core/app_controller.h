#pragma once

#include "core/api_client.h"
#include "core/app_lifecycle_state.h"
#include "core/notification_read_key.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QTimer;

namespace torvana {

class Preferences;
class SecureStorage;
class SessionStore;

// Named options of AppController::request: `RequestOptions().withQuery(query)`.
// Not an aggregate on purpose: GCC 12 destroys a braced temporary of this kind twice
// when it is passed inside a co_await expression.
class RequestOptions
{
public:
    RequestOptions() {}

    RequestOptions withBody(QJsonValue value) const;
    RequestOptions withHeaders(TextPairs value) const;
    RequestOptions withQuery(QueryMap value) const;
    // Sends no token and never signs out; for sign-in and other public calls.
    RequestOptions unauthenticated() const;

    bool authenticated = true;
    QJsonValue body = QJsonValue::Undefined;
    TextPairs headers;
    QueryMap query;
};

// Named options of AppController::requestBytes, built like RequestOptions.
class BytesRequestOptions
{
public:
    BytesRequestOptions() {}

    BytesRequestOptions withBody(QJsonValue value) const;
    BytesRequestOptions withQuery(QueryMap value) const;

    QJsonValue body = QJsonValue::Undefined;
    QueryMap query;
};

// Named options of AppController::loadCoreData.
struct CoreLoadOptions
{
    bool silent = false;
    std::optional<qint64> preferredCompanyId;
};

// The client's one state hub: the session, the selected company's core data,
// the load state and the read notifications. Every service call of every screen
// goes through its request operations. Listeners connect to changed(), which is
// emitted synchronously after every change a screen can see.
class AppController : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kHeartbeatInterval{25000};
    // A return to the foreground reloads only data older than this.
    static constexpr std::chrono::milliseconds kFreshCoreDataAge{30000};
    static inline const QString kReadNotificationsKey = QStringLiteral("torvana.readDashboardNotifications");
    static inline const QString kCompanyUnavailable =
        QStringLiteral("Das Unternehmen ist nicht mehr verfügbar.");

    // Nothing is read or sent yet; boot() restores a stored session.
    AppController(std::shared_ptr<SecureStorage> secureStorage, std::shared_ptr<Preferences> preferences,
                  QString baseUrl = ApiClient::builtInBaseUrl(), QObject *parent = nullptr);
    ~AppController() override;

    // --- Fields ---
    ApiClient &api() const { return *m_api; }
    SessionStore &sessionStore() const { return *m_sessionStore; }
    Preferences &preferences() const { return *m_preferences; }
    // The running presence timer, or none.
    QTimer *heartbeatTimer() const { return m_heartbeatTimer; }
    int sessionGeneration() const { return m_sessionGeneration; }
    int listGeneration() const { return m_listGeneration; }
    bool appActive() const { return m_appActive; }
    const std::optional<QDateTime> &lastCoreLoadAt() const { return m_lastCoreLoadAt; }
    bool booting() const { return m_booting; }
    bool loading() const { return m_loading; }
    bool demoSession() const { return m_demoSession; }
    bool onboardingPending() const { return m_onboardingPending; }
    const std::optional<qint64> &switchingCompanyId() const { return m_switchingCompanyId; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    const QSet<QString> &readNotificationKeys() const { return m_readNotificationKeys; }
    const std::optional<QString> &token() const { return m_token; }
    const std::optional<QJsonObject> &user() const { return m_user; }
    const std::optional<qint64> &selectedCompanyId() const { return m_selectedCompanyId; }
    const QList<QJsonObject> &companies() const { return m_companies; }
    const QList<QJsonObject> &invoices() const { return m_invoices; }
    const QList<QJsonObject> &offers() const { return m_offers; }
    const QList<QJsonObject> &customers() const { return m_customers; }
    const std::optional<qint64> &invoiceTotal() const { return m_invoiceTotal; }
    const std::optional<qint64> &offerTotal() const { return m_offerTotal; }
    const std::optional<qint64> &customerTotal() const { return m_customerTotal; }
    const std::optional<qint64> &overdueInvoiceTotal() const { return m_overdueInvoiceTotal; }
    qint64 serviceTemplateCount() const { return m_serviceTemplateCount; }
    const std::optional<QList<QJsonObject>> &allInvoices() const { return m_allInvoices; }
    const std::optional<QList<QJsonObject>> &allOffers() const { return m_allOffers; }
    int revision() const { return m_revision; }

    // --- Service calls ---
    // A confirmed authentication failure of an authenticated call signs out
    // locally before the error reaches the caller.
    QCoro::Task<QJsonValue> request(QString method, QString path, RequestOptions options = {});
    QCoro::Task<QByteArray> requestBytes(QString method, QString path, BytesRequestOptions options = {});
    // Every page of a paged list, 100 at a time; at least one page is read.
    QCoro::Task<QList<QJsonObject>> requestAllPages(QString path, QueryMap query = {}, int maxPages = 50);
    QCoro::Task<QByteArray> requestMultipartJsonFile(QString jsonText, TextPairs fields, QString fileName);

    // --- Session ---
    QCoro::Task<void> boot();
    // Takes the answer of a successful sign-in; completes after the first core load.
    QCoro::Task<void> authenticate(QJsonValue result);
    // A sign-out the user chose: also removes the user's drafts.
    QCoro::Task<void> logout(bool callServer = true);
    QCoro::Task<void> setUser(QJsonObject user);
    QCoro::Task<void> persist();

    std::optional<QJsonObject> selectedCompany() const;
    QCoro::Task<void> setSelectedCompany(qint64 companyId);

    qint64 invoiceCount() const;
    qint64 offerCount() const;
    qint64 customerCount() const;
    qint64 overdueInvoiceCount() const;

    void dispose();

    // --- Core data and presence ---
    // Queued behind every load already asked for; fails with this load's own failure.
    QCoro::Task<void> loadCoreData(CoreLoadOptions options = {});
    void handleAppLifecycleChange(AppLifecycleState state);
    QCoro::Task<void> sendPresenceHeartbeat();
    QCoro::Task<void> markNotificationRead(NotificationRef notification);
    QCoro::Task<void> markNotificationsRead(QList<NotificationRef> notifications);

Q_SIGNALS:
    void changed();

private:
    // Lets tests reach states that no service answer produces.
    friend struct AppControllerTestAccess;

    struct CoreDataSnapshot;
    class CoreLoadStep;

    void notifyListeners();
    QCoro::Task<void> signOut(bool callServer, bool removeDrafts);
    // Ends the session that received a confirmed authentication failure, unless a newer one replaced it.
    QCoro::Task<void> endRejectedSession(int sessionGeneration);
    bool isCurrentSession(int sessionGeneration, const QString &token) const;

    QCoro::Task<void> runCoreLoad(CoreLoadOptions options);
    QCoro::Task<CoreDataSnapshot> fetchSnapshot(std::optional<qint64> preferredCompanyId);
    void applySnapshot(const CoreDataSnapshot &snapshot);
    QCoro::Task<void> loadCompleteLists(qint64 companyId, bool invoices, bool offers, int sessionGeneration);

    void startHeartbeat();
    void cancelHeartbeat();

    void loadReadNotificationKeys();
    void storeReadNotificationKeys();

    const QString m_baseUrl;
    std::shared_ptr<Preferences> m_preferences;
    bool m_disposed = false;

    ApiClient *m_api = nullptr;
    std::unique_ptr<SessionStore> m_sessionStore;
    QTimer *m_heartbeatTimer = nullptr;
    std::shared_ptr<CoreLoadStep> m_coreLoadChain;
    int m_sessionGeneration = 0;
    int m_listGeneration = 0;
    bool m_appActive = true;
    std::optional<QDateTime> m_lastCoreLoadAt;
    bool m_booting = true;
    bool m_loading = false;
    bool m_demoSession = false;
    bool m_onboardingPending = false;
    std::optional<qint64> m_switchingCompanyId;
    std::optional<QString> m_lastError;
    QSet<QString> m_readNotificationKeys;
    std::optional<QString> m_token;
    std::optional<QJsonObject> m_user;
    std::optional<qint64> m_selectedCompanyId;
    QList<QJsonObject> m_companies;
    QList<QJsonObject> m_invoices;
    QList<QJsonObject> m_offers;
    QList<QJsonObject> m_customers;
    std::optional<qint64> m_invoiceTotal;
    std::optional<qint64> m_offerTotal;
    std::optional<qint64> m_customerTotal;
    std::optional<qint64> m_overdueInvoiceTotal;
    qint64 m_serviceTemplateCount = 0;
    std::optional<QList<QJsonObject>> m_allInvoices;
    std::optional<QList<QJsonObject>> m_allOffers;
    int m_revision = 0;
};

} // namespace torvana
