/*
 * Checks what AppController does around a session besides loading lists: the presence heartbeat,
 * its reaction to the application going away and coming back, and the keys of read notifications.
 * Lifecycle changes reach the controller either through a connected AppLifecycleSource or by
 * calling its handler directly. Time is moved through Clock and timers are fired by hand, so no
 * test waits for real intervals. Read keys go through the rig's preferences, which can be filled
 * beforehand, read back or made to fail.
 */
#include "core/app_controller.h"
#include "core/clock.h"
#include "core/storage_error.h"
#include "platform/app_lifecycle_source.h"
#include "support/await.h"
#include "support/controller_rig.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;

// Lets the state be a column of test data and be read back out of a signal's QVariant. The macro
// belongs outside of any namespace, hence the full name.
Q_DECLARE_METATYPE(torvana::AppLifecycleState)

namespace {

const QString kHeartbeat = QStringLiteral("/api/presence/heartbeat");
const QString kCompanies = QStringLiteral("/api/companies");

// Fires the timer through the meta-object, since timeout is a private signal that can't be emitted
// from here. On null QVERIFY notes the failure and returns from this helper only, not from the
// calling test.
void tick(QTimer *timer)
{
    QVERIFY(timer);
    QMetaObject::invokeMethod(timer, "timeout");
}

} // namespace

class TestAppControllerPresence : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setNowForTesting(m_start); }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void heartbeatAtOnceAndEvery25Seconds();
    void heartbeatStopsOnSignOutAndInBackground();
    void heartbeatFailures_data();
    void heartbeatFailures();

    void lifecycleSourceFollowsQtStates_data();
    void lifecycleSourceFollowsQtStates();
    void resumeReloadsOnlyStaleData_data();
    void resumeReloadsOnlyStaleData();
    void resumeDuringLoadStartsNoOther();
    void resumeWhileSignedOutDoesNothing();

    void bootReadsStoredReadKeys();
    void markNotificationReadStoresSortedKeys();
    void markNotificationsRead_data();
    void markNotificationsRead();
    void failedWriteOfReadKeysReachesCaller();

private:
    // The load of a sign-in is stamped with this time, so the resume tests add the seconds away to
    // it.
    const QDateTime m_start{QDate(2025, 3, 14), QTime(9, 30)};
};

// The first heartbeat comes from the sign-in without the timer having fired; two ticks by hand
// then make three.
void TestAppControllerPresence::heartbeatAtOnceAndEvery25Seconds()
{
    ControllerRig rig;
    rig.signIn();

    // The request arrives through the event loop, so the count has to be retried.
    QTRY_COMPARE(rig.count(POST, kHeartbeat), 1);
    QTimer *timer = rig.controller->heartbeatTimer();
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->intervalAsDuration(), std::chrono::milliseconds(25000));
    tick(timer);
    tick(timer);
    QTRY_COMPARE(rig.count(POST, kHeartbeat), 3);

    const StandInService::Request beat = rig.service.requests(POST, kHeartbeat).last();
    QCOMPARE(beat.header("authorization"), QByteArray("Bearer token-1"));
    QVERIFY(beat.body.isEmpty());
}

void TestAppControllerPresence::heartbeatStopsOnSignOutAndInBackground()
{
    ControllerRig rig;
    AppLifecycleSource lifecycle;
    // Connected by signal, so that the whole way from a Qt state to the controller is covered.
    connect(&lifecycle, &AppLifecycleSource::stateChanged, rig.controller.get(),
            &AppController::handleAppLifecycleChange);
    rig.signIn();
    QTRY_COMPARE(rig.count(POST, kHeartbeat), 1);

    lifecycle.applyApplicationState(Qt::ApplicationHidden);
    QVERIFY(!rig.controller->appActive());
    // The timer is gone in the background, not just stopped, so callers have to expect null.
    QVERIFY(!rig.controller->heartbeatTimer());
    // A heartbeat that sends nothing is done at once; one that sends waits for the answer.
    QVERIFY(rig.controller->sendPresenceHeartbeat().isReady());

    lifecycle.applyApplicationState(Qt::ApplicationActive);
    QVERIFY(rig.controller->heartbeatTimer());
    // Coming back sends a heartbeat at once instead of after the first 25 seconds.
    QTRY_COMPARE(rig.count(POST, kHeartbeat), 2);
    await(rig.controller->logout());
    QVERIFY(!rig.controller->heartbeatTimer());
    QVERIFY(rig.controller->sendPresenceHeartbeat().isReady());
}

void TestAppControllerPresence::heartbeatFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("server error is ignored") << 500 << true;
    QTest::newRow("rejected token signs out") << 401 << false;
}

// A 500 changes nothing, while a 401 ends the session and with it the timer. The heartbeat sent by
// the sign-in is enough to trigger that.
void TestAppControllerPresence::heartbeatFailures()
{
    QFETCH(int, status);
    QFETCH(bool, signedIn);
    ControllerRig rig;
    rig.service.on(POST, kHeartbeat, StandInService::error(status));
    rig.signIn();

    QTRY_COMPARE(rig.controller->token().has_value(), signedIn);
    // In the 500 row the check above passes at once, possibly before any answer came. Waiting for
    // a heartbeat of our own makes sure that a failure was handled. In the 401 row the session is
    // over and nothing is sent.
    await(rig.controller->sendPresenceHeartbeat());
    QCOMPARE(rig.controller->token().has_value(), signedIn);
    QCOMPARE(rig.controller->heartbeatTimer() != nullptr, signedIn);
}

void TestAppControllerPresence::lifecycleSourceFollowsQtStates_data()
{
    QTest::addColumn<Qt::ApplicationState>("qtState");
    QTest::addColumn<AppLifecycleState>("state");
    QTest::addColumn<bool>("active");
    QTest::newRow("active") << Qt::ApplicationActive << AppLifecycleState::resumed << true;
    // Inactive still counts as active for the controller; only hidden and suspended put it in the
    // background.
    QTest::newRow("inactive") << Qt::ApplicationInactive << AppLifecycleState::inactive << true;
    QTest::newRow("hidden") << Qt::ApplicationHidden << AppLifecycleState::hidden << false;
    QTest::newRow("suspended") << Qt::ApplicationSuspended << AppLifecycleState::paused << false;
}

void TestAppControllerPresence::lifecycleSourceFollowsQtStates()
{
    QFETCH(Qt::ApplicationState, qtState);
    QFETCH(AppLifecycleState, state);
    QFETCH(bool, active);
    ControllerRig rig;
    AppLifecycleSource lifecycle;
    connect(&lifecycle, &AppLifecycleSource::stateChanged, rig.controller.get(),
            &AppController::handleAppLifecycleChange);
    // Start from a state on the other side, so that every row is a change.
    lifecycle.applyApplicationState(active ? Qt::ApplicationHidden : Qt::ApplicationActive);
    // The source reports only changes, so if it was already in that state the controller heard
    // nothing. Setting it directly makes the starting point certain.
    rig.controller->handleAppLifecycleChange(active ? AppLifecycleState::hidden : AppLifecycleState::resumed);
    QSignalSpy changes(&lifecycle, &AppLifecycleSource::stateChanged);

    lifecycle.applyApplicationState(qtState);
    // Repeats the same state on purpose: the count of 1 below shows that it isn't reported twice.
    lifecycle.applyApplicationState(qtState);

    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().value<AppLifecycleState>(), state);
    QCOMPARE(lifecycle.state(), state);
    QCOMPARE(rig.controller->appActive(), active);
}

// Data is stale from 30 seconds on, with the limit itself included: 29 gives no reload, 30 gives
// one. The age counts from the last core load, which here equals the time away.
void TestAppControllerPresence::resumeReloadsOnlyStaleData_data()
{
    QTest::addColumn<int>("secondsAway");
    QTest::addColumn<int>("reloads");
    QTest::newRow("20 s") << 20 << 0;
    QTest::newRow("29 s") << 29 << 0;
    QTest::newRow("30 s") << 30 << 1;
    QTest::newRow("40 s") << 40 << 1;
}

void TestAppControllerPresence::resumeReloadsOnlyStaleData()
{
    QFETCH(int, secondsAway);
    QFETCH(int, reloads);
    ControllerRig rig;
    rig.serveCompanies({company(3)});
    rig.signIn();
    QTRY_COMPARE(rig.count(POST, kHeartbeat), 1);
    QCOMPARE(rig.controller->lastCoreLoadAt(), std::optional<QDateTime>(m_start));

    rig.controller->handleAppLifecycleChange(AppLifecycleState::paused);
    // Moved while the controller is in the background, so the data has aged by the time it
    // resumes.
    Clock::setNowForTesting(m_start.addSecs(secondsAway));
    QSignalSpy changed(rig.controller.get(), &AppController::changed);
    rig.controller->handleAppLifecycleChange(AppLifecycleState::resumed);

    // A reload starts at once, and silently.
    QCOMPARE(rig.controller->loading(), reloads == 1);
    QCOMPARE(changed.count(), 0);
    QVERIFY(rig.controller->heartbeatTimer());
    QTRY_COMPARE(rig.count(POST, kHeartbeat), 2);
    // The sign-in made the first revision; a reload adds one once it is through.
    QTRY_COMPARE(rig.controller->revision(), 1 + reloads);
    QCOMPARE(rig.count(GET, kCompanies), 1 + reloads);
}

// After 120 seconds the data would be stale, but a load is already running and will refresh it, so
// the resume must not queue another.
void TestAppControllerPresence::resumeDuringLoadStartsNoOther()
{
    ControllerRig rig;
    rig.serveCompanies({company(3)});
    rig.signIn();
    rig.service.on(GET, kCompanies, StandInService::json(page({company(3)})).held());
    auto load = rig.controller->loadCoreData();
    QTRY_COMPARE(rig.service.heldCount(), 1);

    rig.controller->handleAppLifecycleChange(AppLifecycleState::hidden);
    Clock::setNowForTesting(m_start.addSecs(120));
    rig.controller->handleAppLifecycleChange(AppLifecycleState::resumed);
    // Replaces the held answer for later requests only. A wrongly started second load would then
    // get its answer and show in the counts below instead of hanging.
    rig.serveCompanies({company(3)});
    rig.service.release();
    await(std::move(load));

    QTest::qWait(0);
    // The load of the sign-in and the one started here.
    QCOMPARE(rig.count(GET, kCompanies), 2);
    QCOMPARE(rig.controller->revision(), 2);
}

// Resuming makes the controller active again, but without a session there is neither a heartbeat
// nor a load to start.
void TestAppControllerPresence::resumeWhileSignedOutDoesNothing()
{
    ControllerRig rig;
    rig.controller->handleAppLifecycleChange(AppLifecycleState::detached);
    rig.controller->handleAppLifecycleChange(AppLifecycleState::resumed);

    QVERIFY(rig.controller->appActive());
    QVERIFY(!rig.controller->heartbeatTimer());
    QTest::qWait(0);
    QVERIFY(rig.service.requests().isEmpty());
}

// Keys are read at boot, before any sign-in. They begin with the id of a company, or with konto
// when there is none.
void TestAppControllerPresence::bootReadsStoredReadKeys()
{
    ControllerRig rig;
    rig.preferences->setTextList(AppController::kReadNotificationsKey,
                                 {QStringLiteral("3:overdue:1"), QStringLiteral("konto:company-setup")});

    await(rig.controller->boot());

    QCOMPARE(rig.controller->readNotificationKeys(),
             (QSet<QString>{QStringLiteral("3:overdue:1"), QStringLiteral("konto:company-setup")}));
}

// Marks one notice after another and checks the stored list as a whole, including a key that
// belongs to another company.
void TestAppControllerPresence::markNotificationReadStoresSortedKeys()
{
    ControllerRig rig;
    rig.serveCompanies({company(12)});
    rig.preferences->setTextList(AppController::kReadNotificationsKey, {QStringLiteral("3:old")});
    // Takes in the stored 3:old, which the writes below have to carry along although company 12 is
    // selected.
    await(rig.controller->boot());
    rig.signIn();
    QSignalSpy changed(rig.controller.get(), &AppController::changed);

    await(rig.controller->markNotificationRead({QStringLiteral("overdue"), QStringLiteral("overdue:5:a")}));
    await(rig.controller->markNotificationRead({QStringLiteral("drafts"), QStringLiteral("drafts:2:b")}));
    // The all-clear notice is never kept as read, so this call neither stores a key nor signals a
    // change; hence 2 changes for 3 calls.
    await(rig.controller->markNotificationRead({QStringLiteral("all-clear"), QStringLiteral("all-clear")}));

    QCOMPARE(changed.count(), 2);
    // Sorted as text, not by number: 12 comes before 3 because the character 1 comes before 3, and
    // drafts before overdue.
    QCOMPARE(rig.preferences->textList(AppController::kReadNotificationsKey),
             (QStringList{QStringLiteral("12:drafts:2:b"), QStringLiteral("12:overdue:5:a"),
                          QStringLiteral("3:old")}));

    // Read keys outlive the session.
    await(rig.controller->logout());
    QCOMPARE(rig.controller->readNotificationKeys().size(), 3);
    QCOMPARE(rig.preferences->textList(AppController::kReadNotificationsKey)->size(), 3);
}

// The all-clear notice is left out even among others, and the rest is stored sorted, whatever
// order it was passed in.
void TestAppControllerPresence::markNotificationsRead_data()
{
    QTest::addColumn<bool>("withCompany");
    QTest::addColumn<QList<NotificationRef>>("notifications");
    QTest::addColumn<QStringList>("stored");
    const NotificationRef allClear{QStringLiteral("all-clear"), QStringLiteral("all-clear")};
    const NotificationRef setup{QStringLiteral("company-setup"), QStringLiteral("company-setup")};
    const NotificationRef overdue{QStringLiteral("overdue"), QStringLiteral("overdue:1:x")};
    QTest::newRow("only the all-clear notice") << true << QList<NotificationRef>{allClear} << QStringList();
    QTest::newRow("with a company") << true << QList<NotificationRef>{overdue, allClear, setup}
                                    << QStringList{QStringLiteral("3:company-setup"),
                                                   QStringLiteral("3:overdue:1:x")};
    QTest::newRow("without a company")
        << false << QList<NotificationRef>{setup} << QStringList{QStringLiteral("konto:company-setup")};
}

void TestAppControllerPresence::markNotificationsRead()
{
    QFETCH(bool, withCompany);
    QFETCH(QList<NotificationRef>, notifications);
    QFETCH(QStringList, stored);
    ControllerRig rig;
    if (withCompany) {
        rig.serveCompanies({company(3)});
        rig.signIn();
    }
    QSignalSpy changed(rig.controller.get(), &AppController::changed);

    await(rig.controller->markNotificationsRead(notifications));

    // Written and announced even when nothing was added.
    QCOMPARE(changed.count(), 1);
    // In the row with only the all-clear notice this expects a stored empty list, which differs
    // from nothing stored at all.
    QCOMPARE(rig.preferences->textList(AppController::kReadNotificationsKey),
             std::optional<QStringList>(stored));
    QCOMPARE(rig.controller->readNotificationKeys(), QSet<QString>(stored.begin(), stored.end()));
}

// The storage error reaches the caller, and no change is announced for keys that couldn't be
// written.
void TestAppControllerPresence::failedWriteOfReadKeysReachesCaller()
{
    ControllerRig rig;
    rig.preferences->failing = true;
    QSignalSpy changed(rig.controller.get(), &AppController::changed);

    QVERIFY(awaitError<StorageError>(
        rig.controller->markNotificationRead({QStringLiteral("overdue"), QStringLiteral("overdue:1")})));
    QCOMPARE(changed.count(), 0);
}

QTEST_MAIN(TestAppControllerPresence)
#include "tst_app_controller_presence.moc"
