#include "dashboard/dashboard_notifications.h"
#include "dashboard/notifications_page.h"
#include "demo/demo_data.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_list_page.h"
#include "shell/shell_icon_button.h"

#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;
using demo::DemoData;

namespace {

bool waitForNotificationsHome(JourneyRig &rig)
{
    return QTest::qWaitFor([&rig] { return rig.mode() == QLatin1String("home"); }, 10000) &&
           QTest::qWaitFor([&rig] { return !rig.controller().loading(); }, 10000) &&
           // The notices read the complete lists once they are there.
           QTest::qWaitFor(
               [&rig] {
                   return rig.controller().allInvoices().has_value() &&
                          rig.controller().allOffers().has_value();
               },
               10000);
}

int bellCount(JourneyRig &rig)
{
    auto *bell = rig.shown<ShellIconButton>(QStringLiteral("shell-notifications"));
    return bell ? bell->badgeCount() : -1;
}

} // namespace

class NotificationJourneys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void cleanup() { JourneyRig::verifyEveryRequestServed(); }

    // Just after midnight, on the day the clocks change and just before the year ends.
    void readNoticesStayReadAfterRestart_data()
    {
        addPinnedInstantRows({pinnedInstant(kPinnedWeekday, QTime(0, 30)),
                              pinnedInstant(kPinnedSpringChange, QTime(16, 30)),
                              pinnedInstant(kPinnedYearEnd, QTime(23, 30))});
    }

    void readNoticesStayReadAfterRestart()
    {
        QFETCH(QDateTime, pinnedAt);
        JourneyRig rig(pinnedAt);
        rig.signIn(DemoData::kDemoEmail, DemoData::kPassword);
        QVERIFY(waitForNotificationsHome(rig));

        // The demo company has things to look at; the bell counts them.
        const int unread = int(unreadDashboardNotifications(rig.controller()).size());
        QVERIFY(unread >= 2);
        QTRY_COMPARE(bellCount(rig), unread);

        rig.click(QStringLiteral("shell-notifications"));
        QTRY_VERIFY(rig.shown<NotificationsPage>(QStringLiteral("notifications-page")));
        QTRY_VERIFY(rig.shown(QStringLiteral("notifications-new")));
        rig.shot(QStringLiteral("e2e-notifications-new"));

        // Opening a notice shows its page and leaves the notice unread.
        auto *openTile =
            rig.shown<UnreadNotificationTile>(QStringLiteral("notification-unread-open-invoices"));
        QVERIFY(openTile && openTile->openButton());
        QTest::mouseClick(openTile->openButton(), Qt::LeftButton);
        QTRY_VERIFY(!rig.shown<NotificationsPage>(QStringLiteral("notifications-page")));
        // The invoices open; their list finishes loading before the person goes back.
        QTRY_VERIFY_WITH_TIMEOUT(
            rig.shown<InvoiceListPage>(QStringLiteral("invoice-list-page")) &&
                !rig.shown<InvoiceListPage>(QStringLiteral("invoice-list-page"))->isLoading(),
            10000);
        QTest::qWait(300);
        rig.click(QStringLiteral("page-back"));
        QTRY_VERIFY(rig.shown<NotificationsPage>(QStringLiteral("notifications-page")));
        QCOMPARE(unreadDashboardNotifications(rig.controller()).size(), unread);

        rig.click(QStringLiteral("notifications-mark-all"));
        QTRY_VERIFY(!rig.shown(QStringLiteral("notifications-new")));
        QTRY_VERIFY(rig.shown(QStringLiteral("notifications-read")));
        QVERIFY(!rig.shown(QStringLiteral("notifications-mark-all")));
        rig.shot(QStringLiteral("e2e-notifications-read"));
        rig.click(QStringLiteral("page-back"));
        QTRY_COMPARE(bellCount(rig), 0);

        // A new start of the client on the same device: the session and the read notices remain.
        rig.restartClient();
        QVERIFY(QTest::qWaitForWindowExposed(rig.app.get()));
        QVERIFY(waitForNotificationsHome(rig));
        QVERIFY(!dashboardNotifications(rig.controller())->isEmpty());
        QTRY_VERIFY(bellCount(rig) == 0);
        QVERIFY(unreadDashboardNotifications(rig.controller()).isEmpty());
    }
};

QTEST_MAIN(NotificationJourneys)
#include "tst_notification_journeys.moc"
