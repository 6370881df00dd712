/*
 * Runs the session store against a real Secret Service on the D-Bus session bus. Each store joins
 * a keychain storage with a settings file, and the tests look at both sides: through a second
 * keychain client, through a direct D-Bus search and in the raw settings file. The service name is
 * made once per run, while each test gets a new settings file and has its session entry removed
 * afterwards. Without a reachable service the run is skipped or fails, depending on the
 * environment.
 */
#include "core/session_store.h"
#include "platform/keychain_secure_storage.h"
#include "platform/settings_preferences.h"
#include "support/await.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace torvana;
using torvana::test::await;

namespace {

bool secretServiceReachable()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // The connection is tested first because interface() gives a null pointer when the bus is not
    // connected.
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

// The Secret Service's own items for our service name, asked past QtKeychain.
int secretItemCount(const QString &service)
{
    // The string map has to be registered with QtDBus before it can be sent as an argument.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search << QVariant::fromValue(QMap<QString, QString>{{QStringLiteral("server"), service}});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(search);
    // A good reply has two lists, unlocked and locked items. Failure gives -1, which cannot be
    // mistaken for an empty keychain.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return -1;
    int count = 0;
    // Both lists are added up, so a locked item is counted too.
    for (const QVariant &paths : reply.arguments())
        count += int(qdbus_cast<QList<QDBusObjectPath>>(paths).size());
    return count;
}

const QJsonObject kRecord{{QStringLiteral("token"), QStringLiteral("keychain-test-token-5c1d")},
                          {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), 7}}},
                          {QStringLiteral("selectedCompanyId"), 3}};

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// Runs against the real Secret Service; scripts/test provides one in a private D-Bus session.
class TestKeychainStorage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!secretServiceReachable()) {
            // With this variable set, a missing service is a failure; otherwise a run could skip
            // everything and still look successful.
            if (qEnvironmentVariableIsSet("TORVANA_REQUIRE_SECRET_SERVICE"))
                QFAIL("The Secret Service that the test run started is not on the session bus.");
            QSKIP("No Secret Service on the session bus.");
        }
        // The process id keeps the entries of runs at the same time apart.
        m_service = QStringLiteral("torvana-test-%1").arg(QCoreApplication::applicationPid());
    }

    void init()
    {
        QVERIFY(m_dir.isValid());
        // The counter gives each test its own file, prefs-0.ini first, so no settings carry over.
        m_iniFile = m_dir.filePath(QStringLiteral("prefs-%1.ini").arg(m_round++));
    }

    void cleanup()
    {
        // The keychain outlives the process, so the entry is removed here, also after a failed
        // test. The temporary storage lives until the end of the full expression, and so until
        // await returns.
        if (!m_service.isEmpty())
            await(KeychainSecureStorage(m_service).remove(SessionStore::kSessionKey));
    }

    void sessionLandsInTheKeychainAndComesBack()
    {
        auto preferences = std::make_shared<SettingsPreferences>(m_iniFile);
        SessionStore store(std::make_shared<KeychainSecureStorage>(m_service), preferences);

        QCOMPARE(secretItemCount(m_service), 0);
        await(store.save(kRecord));
        QCOMPARE(secretItemCount(m_service), 1);

        // Another client of the keychain, as the next run of the program would be.
        KeychainSecureStorage other(m_service);
        QCOMPARE(await(other.read(SessionStore::kSessionKey)), std::optional<QString>(jsonText(kRecord)));
        SessionStore nextRun(std::make_shared<KeychainSecureStorage>(m_service),
                             std::make_shared<SettingsPreferences>(m_iniFile));
        QCOMPARE(await(nextRun.load()), std::optional<QJsonObject>(kRecord));
        // The record must be in the keychain only, with no copy in the settings.
        QVERIFY(!preferences->text(SessionStore::kSessionKey));

        await(store.clear());
        QCOMPARE(secretItemCount(m_service), 0);
        QCOMPARE(await(other.read(SessionStore::kSessionKey)), std::nullopt);
        // This store has already loaded the record once, so it must not answer from an earlier
        // result.
        QCOMPARE(await(nextRun.load()), std::nullopt);
    }

    void legacyRecordMovesIntoTheKeychain()
    {
        // Puts the record where it was kept as plain text, before the store is created on the same
        // file.
        SettingsPreferences(m_iniFile).setText(SessionStore::kSessionKey, jsonText(kRecord));
        SessionStore store(std::make_shared<KeychainSecureStorage>(m_service),
                           std::make_shared<SettingsPreferences>(m_iniFile));

        // Loading returns the record and also moves it, so the checks below depend on this call.
        QCOMPARE(await(store.load()), std::optional<QJsonObject>(kRecord));

        QCOMPARE(await(KeychainSecureStorage(m_service).read(SessionStore::kSessionKey)),
                 std::optional<QString>(jsonText(kRecord)));
        // The raw bytes are searched, so the token must be gone from the disk and not just from
        // the settings interface.
        QFile file(m_iniFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("keychain-test-token"));
    }

    void missingEntryReadsAsNothing()
    {
        KeychainSecureStorage storage(m_service);
        // A missing entry is an empty result, not an error.
        QCOMPARE(await(storage.read(QStringLiteral("torvana.nothing-here"))), std::nullopt);
        await(storage.remove(QStringLiteral("torvana.nothing-here")));
    }

private:
    QString m_service;
    QTemporaryDir m_dir;
    QString m_iniFile;
    int m_round = 0;
};

QTEST_MAIN(TestKeychainStorage)
#include "tst_keychain_storage.moc"
