/*
 * Checks how dashboard notices are derived from invoices and offers, and how their read state is
 * kept. Some tests hand JSON straight to computeDashboardNotifications; the others sign in through
 * NoticesRig, so the documents arrive by the controller's core load and the notices come from the
 * cached list behind dashboardNotifications. Read state is held by the controller as keys built
 * from a company prefix, the notice id and stamps of the documents behind it, so a changed
 * document makes a notice unread again. The dates in the expected texts hang on the fixed clock
 * that init() sets.
 */
#include "core/app_controller.h"
#include "core/clock.h"
#include "core/formatting.h"
#include "dashboard/dashboard_notifications.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/json_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// The day all date arithmetic here starts from. Expected texts spell out dates derived from it,
// such as 21.03.2025 for seven days ahead, so moving it means changing those strings as well.
const QDate kNoticesToday(2025, 3, 14);

// Offsets count from the constant and not from Clock, so data rows, which are built before init()
// runs, get the same dates: -3 gives 2025-03-11 and 7 gives 2025-03-21.
QString noticesIso(int offsetDays)
{
    return kNoticesToday.addDays(offsetDays).toString(Qt::ISODate);
}

// Three days past due and still unpaid, so a single one yields two notices, overdue-invoices and
// open-invoices. Tests that expect two unread entries from one invoice rely on this.
QJsonObject overdueInvoice(qint64 id, const QString &updatedAt)
{
    return QJsonObject{{"id", id},           {"status", "SENT"},          {"paymentStatus", "OPEN"},
                       {"grossAmount", 100}, {"dueDate", noticesIso(-3)}, {"updatedAt", updatedAt}};
}

// Paid, so it adds nothing to the overdue, draft or open notices and the bounce is its sole
// notice. The two stamps are separate parameters so a test can change the invoice without touching
// the delivery, or the reverse.
QJsonObject bouncedInvoice(qint64 id, const QString &updatedAt, const QString &deliveryStamp)
{
    return QJsonObject{{"id", id},
                       {"status", "PAID"},
                       {"paymentStatus", "PAID"},
                       {"invoiceNumber", QStringLiteral("R-%1").arg(id)},
                       {"updatedAt", updatedAt},
                       {"latestEmailDelivery", QJsonObject{{"status", "BOUNCED"},
                                                           {"recipientEmail", "k@example.at"},
                                                           {"updatedAt", deliveryStamp}}}};
}

QStringList noticeIds(const QList<DashboardNotification> &notices)
{
    QStringList ids;
    for (const DashboardNotification &notice : notices)
        ids.append(notice.id);
    return ids;
}

// A signed-in controller of company 1 whose core load serves the documents.
struct NoticesRig
{
    // The documents must be in place before signIn(), because signing in already runs the core
    // load that reads them. The rig member is fully built before this body starts.
    explicit NoticesRig(const QJsonArray &invoices, const QJsonArray &offers = {},
                        const QJsonArray &companies = QJsonArray{company(1), company(2)})
    {
        serve(invoices, offers, companies);
        rig.signIn();
    }

    // Changes what the service answers; the controller keeps its old lists until reload().
    // Arguments left out fall back to their defaults, so a later call with invoices alone also
    // empties the offers.
    void serve(const QJsonArray &invoices, const QJsonArray &offers = {},
               const QJsonArray &companies = QJsonArray{company(1), company(2)})
    {
        rig.serveCompanies(companies);
        rig.serveDocuments(QStringLiteral("/api/invoices"), page(invoices));
        rig.serveDocuments(QStringLiteral("/api/offers"), page(offers));
    }

    // Waits for the load to end, so the next statement already works on the new lists.
    void reload() { await(rig.controller->loadCoreData()); }

    AppController &controller() { return *rig.controller; }

    ControllerRig rig;
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name.
class DashboardNotificationsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so a test that moves the clock, as
    // memoComputesOncePerChange does, can't shift the day for the next one.
    void init() { Clock::setNowForTesting(QDateTime(kNoticesToday, QTime(9, 0))); }
    // Clearing the override once at the end is enough, since init() sets it anew for whatever runs
    // in between.
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    // Feeds documents for six notices and expects five. Offer 5 expires in seven days and would
    // give expiring-offers, but the limit is used up by then. The order of the five is checked
    // too.
    void allCandidatesAtMostFive()
    {
        const QList<QJsonObject> invoices{
            bouncedInvoice(1, "a", "b"),
            overdueInvoice(2, "a"),
            json(R"({"id":3,"status":"DRAFT","customerName":"Huber","invoiceDate":"2025-03-02"})"),
        };
        const QList<QJsonObject> offers{
            json(
                R"({"id":4,"status":"SENT","offerNumber":"A-4","latestEmailDelivery":{"status":"BOUNCED"}})"),
            QJsonObject{{"id", 5}, {"status", "SENT"}, {"offerNumber", "A-5"}, {"validUntil", noticesIso(7)}},
        };
        const QList<DashboardNotification> notices = computeDashboardNotifications(invoices, offers, true);
        // Invoice 2 counts twice, as overdue and as open, which is why both notices speak of one
        // invoice and the same amount of 100.
        QCOMPARE(noticeIds(notices),
                 (QStringList{"bounced-invoice-emails", "overdue-invoices", "draft-invoices", "open-invoices",
                              "bounced-offer-emails"}));
        QCOMPARE(notices.at(0).title, QStringLiteral("E-Mail nicht zugestellt"));
        QCOMPARE(notices.at(0).message,
                 QStringLiteral("R-1 an k@example.at wurde vom Mailserver des Empfängers abgewiesen."));
        // The key joins notice id, invoice id and a stamp. The stamp is the delivery's "b", not
        // the invoice's "a"; bouncedNoticeFollowsTheDelivery depends on that.
        QCOMPARE(notices.at(0).key, QStringLiteral("bounced-invoice-emails:1:b"));
        QCOMPARE(notices.at(0).tone, DashboardTaskTone::error);
        QCOMPARE(notices.at(0).actionLabel, QStringLiteral("Rechnungen öffnen"));
        QCOMPARE(notices.at(1).title, QStringLiteral("1 Rechnung überfällig"));
        // Due on 11 March and seen from 14 March, hence three days.
        QCOMPARE(notices.at(1).message, formatMoney(100) + " · seit 3 Tagen");
        QCOMPARE(notices.at(1).destination, DashboardNotificationDestination::dunning);
        QCOMPARE(notices.at(1).actionLabel, QStringLiteral("Mahnungen öffnen"));
        QCOMPARE(notices.at(2).title, QStringLiteral("1 Rechnungsentwurf offen"));
        QCOMPARE(notices.at(2).message, QStringLiteral("Zuletzt für Huber, 02.03.2025"));
        QCOMPARE(notices.at(2).tone, DashboardTaskTone::neutral);
        QCOMPARE(notices.at(3).title, QStringLiteral("1 Rechnung noch offen"));
        QCOMPARE(notices.at(3).message, "Zusammen " + formatMoney(100));
        // Offer 4 has a number but no recipient, so the sentence leaves out the "an ..." part that
        // the invoice message above has.
        QCOMPARE(notices.at(4).message,
                 QStringLiteral("A-4 wurde vom Mailserver des Empfängers abgewiesen."));
        QCOMPARE(notices.at(4).destination, DashboardNotificationDestination::offerList);
    }

    // The documents are passed as JSON array text, and noticeTexts() looks at the first notice
    // alone. A row may trigger further notices as long as the expected one ranks first.
    void noticeTexts_data()
    {
        QTest::addColumn<QString>("invoices");
        QTest::addColumn<QString>("offers");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("two bounced invoices")
            << R"([{"id":1,"latestEmailDelivery":{"status":"BOUNCED"}},{"id":2,"latestEmailDelivery":{"status":"BOUNCED"}},{"id":3,"status":"CANCELLED"}])"
            << "[]"
            << "bounced-invoice-emails"
            << "2 E-Mails nicht zugestellt"
            << "2 Rechnungs-E-Mails wurden vom Mailserver des Empfängers abgewiesen.";
        // Without an invoiceNumber the sentence falls back to "Die Rechnung". The status also
        // shows that a cancelled invoice still reports its bounce.
        QTest::newRow("bounced invoice without number")
            << R"([{"id":1,"status":"CANCELLED","latestEmailDelivery":{"status":"BOUNCED"}}])"
            << "[]"
            << "bounced-invoice-emails"
            << "E-Mail nicht zugestellt"
            << "Die Rechnung wurde vom Mailserver des Empfängers abgewiesen.";
        QTest::newRow("two bounced offers")
            << "[]"
            << R"([{"id":1,"status":"ACCEPTED","latestEmailDelivery":{"status":"BOUNCED"}},{"id":2,"status":"ACCEPTED","latestEmailDelivery":{"status":"BOUNCED"}}])"
            << "bounced-offer-emails"
            << "2 E-Mails nicht zugestellt"
            << "2 Angebots-E-Mails wurden vom Mailserver des Empfängers abgewiesen.";
        // The payment status is enough to make it overdue. With no due date there are no days to
        // count, so the message is the bare amount without the "seit" part.
        QTest::newRow("overdue by service status without due date")
            << R"([{"id":1,"status":"SENT","paymentStatus":"OVERDUE","grossAmount":10}])"
            << "[]"
            << "overdue-invoices"
            << "1 Rechnung überfällig" << formatMoney(10);
        // effectiveStatus wins over lifecycleStatus: invoice 1 says SENT in one and DRAFT in the
        // other and still counts, which makes two drafts.
        QTest::newRow("drafts by effective status")
            << R"([{"id":1,"lifecycleStatus":"SENT","effectiveStatus":"DRAFT"},{"id":2,"effectiveStatus":"DRAFT"}])"
            << "[]"
            << "draft-invoices"
            << "2 Rechnungsentwürfe offen"
            << "Noch nicht finalisiert";
        // 14 March plus seven days is 21 March, the last day that still falls in the window.
        QTest::newRow("expiring within 7 days")
            << "[]"
            << QStringLiteral(R"([{"id":1,"status":"SENT","offerNumber":"A-1","validUntil":"%1"}])")
                   .arg(noticesIso(7))
            << "expiring-offers"
            << "1 Angebot läuft bald ab"
            << "Innerhalb von 7 Tagen · A-1 gilt bis 21.03.2025";
    }
    void noticeTexts()
    {
        QFETCH(QString, invoices);
        QFETCH(QString, offers);
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // json() yields an object, so the array is wrapped under a key and taken out again.
        const auto list = [](const QString &text) {
            QList<QJsonObject> items;
            for (const QJsonValue &value : json(QStringLiteral(R"({"l":%1})").arg(text)).value("l").toArray())
                items.append(value.toObject());
            return items;
        };
        const QList<DashboardNotification> notices =
            computeDashboardNotifications(list(invoices), list(offers), true);
        QCOMPARE(notices.first().id, id);
        QCOMPARE(notices.first().title, title);
        QCOMPARE(notices.first().message, message);
    }

    // The window includes both ends: offsets 0 and 7 count as expiring, -1 and 8 do not. Inside it
    // the status decides; SENT and VIEWED count, while DRAFT, EXPIRED and ACCEPTED do not.
    void expiringUsesSevenDaysAndEffectiveStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("validIn");
        QTest::addColumn<bool>("expiring");
        QTest::newRow("sent, 7 days") << "SENT" << 7 << true;
        QTest::newRow("sent, 8 days") << "SENT" << 8 << false;
        QTest::newRow("sent, today") << "SENT" << 0 << true;
        QTest::newRow("sent, yesterday") << "SENT" << -1 << false;
        QTest::newRow("draft") << "DRAFT" << 3 << false;
        QTest::newRow("expired") << "EXPIRED" << 3 << false;
        QTest::newRow("accepted") << "ACCEPTED" << 3 << false;
        QTest::newRow("viewed") << "VIEWED" << 3 << true;
    }
    void expiringUsesSevenDaysAndEffectiveStatus()
    {
        QFETCH(QString, status);
        QFETCH(int, validIn);
        QFETCH(bool, expiring);
        const QJsonObject offer{{"id", 1}, {"effectiveStatus", status}, {"validUntil", noticesIso(validIn)}};
        const QList<DashboardNotification> notices = computeDashboardNotifications({}, {offer}, true);
        // An offer that isn't expiring leaves nothing to report, and the list then holds all-clear
        // instead of being empty, so first() has an element in both cases.
        QCOMPARE(notices.first().id,
                 expiring ? QStringLiteral("expiring-offers") : QStringLiteral("all-clear"));
    }

    // With no company there is no id to put in front of the read key, so the prefix is the fixed
    // word "konto" where other keys have a number, as in "1:overdue-invoices:...".
    void withoutCompanyTheFirstIsSetup()
    {
        NoticesRig r({}, {}, QJsonArray());
        const DashboardNotificationList notices = dashboardNotifications(r.controller());
        QCOMPARE(noticeIds(*notices), QStringList{"company-setup"});
        const DashboardNotification &setup = notices->first();
        QCOMPARE(setup.key, QStringLiteral("company-setup"));
        QCOMPARE(setup.actionLabel, QStringLiteral("Unternehmen anlegen"));
        QCOMPARE(setup.destination, DashboardNotificationDestination::newCompany);
        QCOMPARE(dashboardNotificationReadKey(r.controller(), setup), QStringLiteral("konto:company-setup"));
        QCOMPARE(unreadDashboardNotifications(r.controller()).size(), 1);
    }

    // all-clear is neither read nor unread: the unread list leaves it out, yet marking it stores
    // no key and it doesn't report as read afterwards.
    void allClearIsNeverRead()
    {
        NoticesRig r({});
        const DashboardNotificationList notices = dashboardNotifications(r.controller());
        QCOMPARE(noticeIds(*notices), QStringList{"all-clear"});
        QCOMPARE(notices->first().title, QStringLiteral("Alles im grünen Bereich"));
        QVERIFY(unreadDashboardNotifications(r.controller()).isEmpty());
        await(r.controller().markNotificationsRead(notificationRefs(*notices)));
        QVERIFY(r.controller().readNotificationKeys().isEmpty());
        QVERIFY(!dashboardNotificationIsRead(r.controller(), notices->first()));
    }

    // Comparing get() checks that the very same list comes back; an equal list built anew would
    // fail. The counter is used as a difference because earlier tests in this process may have
    // raised it.
    void memoComputesOncePerChange()
    {
        NoticesRig r(QJsonArray{overdueInvoice(1, "a")});
        const DashboardNotificationList first = dashboardNotifications(r.controller());
        const quint64 computed = dashboardNotificationComputations();
        // Unchanged: the same list object, nothing computed; read state is applied on top.
        QCOMPARE(dashboardNotifications(r.controller()).get(), first.get());
        await(r.controller().markNotificationRead(first->first().ref()));
        QCOMPARE(dashboardNotifications(r.controller()).get(), first.get());
        QCOMPARE(dashboardNotificationComputations(), computed);

        // A new day recomputes.
        Clock::setNowForTesting(QDateTime(kNoticesToday.addDays(1), QTime(0, 0, 1)));
        // The documents are unchanged and just the date moves, to one second past midnight.
        // Overdue days and the expiry window depend on the day, so a list kept overnight would be
        // out of date.
        const DashboardNotificationList nextDay = dashboardNotifications(r.controller());
        QVERIFY(nextDay.get() != first.get());
        QCOMPARE(dashboardNotificationComputations(), computed + 1);

        // A core load installs new lists.
        r.reload();
        // The service still answers with the same documents, so it is the load itself that retires
        // the list, not a difference in content.
        QVERIFY(dashboardNotifications(r.controller()).get() != nextDay.get());
        QCOMPARE(dashboardNotificationComputations(), computed + 2);
    }

    // The key carries the invoice's updatedAt. A newer stamp therefore gives a key that was not
    // marked, and the notice counts as unread without any explicit reset.
    void readNoticeTurnsUnreadWhenItsDocumentsChange()
    {
        NoticesRig r(QJsonArray{overdueInvoice(1, "2025-03-01T10:00:00Z")});
        QCOMPARE(noticeIds(unreadDashboardNotifications(r.controller())),
                 (QStringList{"overdue-invoices", "open-invoices"}));
        // Attached after sign-in, so signals from the first load don't enter the count.
        QSignalSpy changed(&r.controller(), &AppController::changed);
        await(r.controller().markNotificationsRead(
            notificationRefs(unreadDashboardNotifications(r.controller()))));
        // One write, one notification, both keys under company 1.
        QCOMPARE(changed.count(), 1);
        QVERIFY(unreadDashboardNotifications(r.controller()).isEmpty());
        QVERIFY(r.controller().readNotificationKeys().contains("1:overdue-invoices:1:2025-03-01T10:00:00Z"));
        QCOMPARE(r.rig.preferences->textList(AppController::kReadNotificationsKey)->size(), 2);

        // The service changed the invoice: unread again.
        r.serve(QJsonArray{overdueInvoice(1, "2025-03-02T10:00:00Z")});
        r.reload();
        // One invoice feeds both notices, so its new stamp turns both unread.
        QCOMPARE(unreadDashboardNotifications(r.controller()).size(), 2);

        // Read again; a further overdue invoice changes the key too.
        await(r.controller().markNotificationsRead(
            notificationRefs(unreadDashboardNotifications(r.controller()))));
        r.serve(QJsonArray{overdueInvoice(1, "2025-03-02T10:00:00Z"), overdueInvoice(2, "x")});
        r.reload();
        QCOMPARE(unreadDashboardNotifications(r.controller()).size(), 2);
    }

    // The read key starts as bounced-invoice-emails:1:mail-1. Moving the invoice stamp to inv-2
    // leaves it as it is, while mail-2 gives a key that was not marked yet.
    void bouncedNoticeFollowsTheDelivery()
    {
        NoticesRig r(QJsonArray{bouncedInvoice(1, "inv-1", "mail-1")});
        QCOMPARE(noticeIds(unreadDashboardNotifications(r.controller())),
                 QStringList{"bounced-invoice-emails"});
        await(
            r.controller().markNotificationRead(unreadDashboardNotifications(r.controller()).first().ref()));
        QVERIFY(unreadDashboardNotifications(r.controller()).isEmpty());

        // Editing the invoice itself keeps it read.
        r.serve(QJsonArray{bouncedInvoice(1, "inv-2", "mail-1")});
        r.reload();
        QVERIFY(unreadDashboardNotifications(r.controller()).isEmpty());

        // A new bounce makes it unread.
        r.serve(QJsonArray{bouncedInvoice(1, "inv-2", "mail-2")});
        r.reload();
        QCOMPARE(unreadDashboardNotifications(r.controller()).size(), 1);
    }

    // Stored keys begin with the company id, so marking under company 1 says nothing about company
    // 2, even for identical documents. Switching back finds the keys of company 1 again.
    void readKeysArePerCompany()
    {
        NoticesRig r(QJsonArray{overdueInvoice(1, "a")});
        await(r.controller().markNotificationsRead(
            notificationRefs(unreadDashboardNotifications(r.controller()))));
        QVERIFY(unreadDashboardNotifications(r.controller()).isEmpty());
        const DashboardNotificationList before = dashboardNotifications(r.controller());

        // The same documents in company 2 are unread there, and read again back in company 1.
        await(r.controller().setSelectedCompany(2));
        QCOMPARE(r.controller().selectedCompanyId(), std::optional<qint64>(2));
        QVERIFY(dashboardNotifications(r.controller()).get() != before.get());
        QCOMPARE(unreadDashboardNotifications(r.controller()).size(), 2);
        await(r.controller().setSelectedCompany(1));
        QVERIFY(unreadDashboardNotifications(r.controller()).isEmpty());
    }
};

QTEST_MAIN(DashboardNotificationsTest)
#include "tst_dashboard_notifications.moc"
