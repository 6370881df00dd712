#pragma once

#include "core/api_client.h"
#include "core/app_lifecycle_state.h"
#include "core/core_data_loader.h"
#include "core/notification_read_key.h"
#include "core/presence_heartbeat.h"
#include "core/read_notifications.h"
#include "core/request_options.h"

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
class RequestGateway;
class SecureStorage;
class SessionState;
class SessionStore;

// The client's one state hub and every page's neighbour. Its jobs live in their
// own classes (the session, the request gateway, the core data, presence and the
// read notifications); it runs the session's flows across them and is the one
// place screens listen to: changed() is emitted synchronously after every change
// a screen can see.
class AppController : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kHeartbeatInterval = PresenceHeartbeat::kInterval;
    // A return to the foreground reloads only data older than this.
    static constexpr std::chrono::milliseconds kFreshCoreDataAge{30000};
    static inline const QString kReadNotificationsKey = ReadNotifications::kPreferencesKey;
    static inline const QString kCompanyUnavailable =
        QStringLiteral("Das Unternehmen ist nicht mehr verfügbar.");

    // Nothing is read or sent yet; boot() restores a stored session.
    AppController(std::shared_ptr<SecureStorage> secureStorage, std::shared_ptr<Preferences> preferences,
                  QString baseUrl = ApiClient::builtInBaseUrl(), QObject *parent = nullptr);
    ~AppController() override;

    // --- Fields ---
    ApiClient &api() const { return *m_api; }
    SessionStore &sessionStore() const;
    Preferences &preferences() const { return *m_preferences; }
    // The running presence timer, or none.
    QTimer *heartbeatTimer() const;
    int sessionGeneration() const;
    // Moves when a session comes in (a sign-in, the restored session), never while one ends: a
    // screen built for one signed-in account is built anew for the next.
    int sessionArrivals() const;
    int listGeneration() const { return m_coreData->listGeneration(); }
    bool appActive() const;
    const std::optional<QDateTime> &lastCoreLoadAt() const { return m_coreData->lastLoadAt(); }
    bool booting() const;
    bool loading() const { return m_coreData->loading(); }
    bool demoSession() const;
    bool onboardingPending() const;
    // The last session ended because the service refused its token (a stored session that is
    // no longer valid, or one refused later); the next sign-in or a chosen sign-out clears it.
    bool sessionExpired() const { return m_sessionExpired; }
    const std::optional<qint64> &switchingCompanyId() const { return m_coreData->switchingCompanyId(); }
    const std::optional<QString> &lastError() const { return m_coreData->lastError(); }
    const QSet<QString> &readNotificationKeys() const;
    const std::optional<QString> &token() const;
    const std::optional<QJsonObject> &user() const;
    const std::optional<qint64> &selectedCompanyId() const;
    const QList<QJsonObject> &companies() const { return m_coreData->companies(); }
    const QList<QJsonObject> &invoices() const { return m_coreData->invoices(); }
    const QList<QJsonObject> &offers() const { return m_coreData->offers(); }
    const QList<QJsonObject> &customers() const { return m_coreData->customers(); }
    const std::optional<qint64> &invoiceTotal() const { return m_coreData->invoiceTotal(); }
    const std::optional<qint64> &offerTotal() const { return m_coreData->offerTotal(); }
    const std::optional<qint64> &customerTotal() const { return m_coreData->customerTotal(); }
    const std::optional<qint64> &overdueInvoiceTotal() const { return m_coreData->overdueInvoiceTotal(); }
    qint64 serviceTemplateCount() const { return m_coreData->serviceTemplateCount(); }
    const std::optional<QList<QJsonObject>> &allInvoices() const { return m_coreData->allInvoices(); }
    const std::optional<QList<QJsonObject>> &allOffers() const { return m_coreData->allOffers(); }
    int revision() const { return m_coreData->revision(); }
    // Moves with the end of every change of service data the client itself made (a save, payment,
    // status, notice ...) that was made or whose answer was lost, whichever page made it
    // (`DataChanges::revision`); see PageRefresh for the pages that follow it.
    quint64 dataRevision() const;
    // Whether the client changed service data after the newest core load was asked for: the
    // figures, counts and notices built on the core data do not show that change yet.
    bool coreDataBehindOwnChanges() const;
    // The invoices and offers the dashboard reads: the complete list when loaded, else the first page.
    const QList<QJsonObject> &dashboardInvoices() const
    {
        return allInvoices() ? *allInvoices() : invoices();
    }
    const QList<QJsonObject> &dashboardOffers() const { return allOffers() ? *allOffers() : offers(); }
    // Changes exactly when dashboardInvoices() / dashboardOffers() is replaced.
    quint64 invoiceListGeneration() const { return m_coreData->invoiceListGeneration(); }
    quint64 offerListGeneration() const { return m_coreData->offerListGeneration(); }

    // --- Service calls ---
    // A confirmed authentication failure of an authenticated call signs out
    // locally before the error reaches the caller.
    QCoro::Task<QJsonValue> request(QString method, QString path, RequestOptions options = {});
    QCoro::Task<QByteArray> requestBytes(QString method, QString path, RequestOptions options = {});
    // Every page of a paged list, 100 at a time; at least one page is read.
    QCoro::Task<QList<QJsonObject>> requestAllPages(QString path, QueryMap query = {}, int maxPages = 50);
    // POSTs fields and a JSON file as multipart form data; needs a session.
    QCoro::Task<QByteArray> requestMultipartJsonFile(QString path, QString jsonText, TextPairs fields,
                                                     QString fileName);

    // --- Session ---
    QCoro::Task<void> boot();
    // Takes the answer of a successful sign-in; completes after the first core load.
    QCoro::Task<void> authenticate(QJsonValue result);
    // A sign-out the user chose: also removes the user's drafts.
    QCoro::Task<void> logout(bool callServer = true);
    QCoro::Task<void> setUser(QJsonObject user);
    QCoro::Task<void> persist();

    std::optional<QJsonObject> selectedCompany() const { return m_coreData->selectedCompany(); }
    QCoro::Task<void> setSelectedCompany(qint64 companyId);

    qint64 invoiceCount() const { return m_coreData->invoiceCount(); }
    qint64 offerCount() const { return m_coreData->offerCount(); }
    qint64 customerCount() const { return m_coreData->customerCount(); }
    qint64 overdueInvoiceCount() const { return m_coreData->overdueInvoiceCount(); }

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

    void notifyListeners();
    QCoro::Task<void> signOut(bool callServer, bool removeDrafts);
    // Forgets everything of the account signed in so far: its token, user and selected company,
    // its core data and last error, its presence, and (through the session generation its caller
    // moved first) its kept requests and whatever else is kept per session. The one way an account
    // goes, whether the user signs out, the service ends the session or a sign-in replaces it.
    void forgetAccount();
    bool isCurrentSession(int sessionGeneration, const QString &token) const;

    const QString m_baseUrl;
    std::shared_ptr<Preferences> m_preferences;
    bool m_disposed = false;
    bool m_sessionExpired = false;
    ApiClient *m_api = nullptr;
    // Declared in the order they depend on each other, so that a job goes before what it uses.
    std::unique_ptr<SessionState> m_session;
    std::unique_ptr<RequestGateway> m_gateway;
    std::unique_ptr<CoreDataLoader> m_coreData;
    std::unique_ptr<PresenceHeartbeat> m_presence;
    std::unique_ptr<ReadNotifications> m_readNotifications;
};

} // namespace torvana
