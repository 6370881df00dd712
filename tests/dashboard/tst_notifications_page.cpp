#include "company/company_editor_page.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "dashboard/dashboard_notifications.h"
#include "dashboard/notifications_page.h"
#include "dashboard/start_page_elements.h"
#include "kit/app_bar_title.h"
#include "kit/page_top_bar.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "support/await.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace torvana;
using namespace torvana::test;

namespace {

// Invoice dates below are counted from this day, and init() sets the clock to it, so "overdue by
// 12 days" means the same on whatever day the tests run.
const QDate kPageToday(2025, 3, 14);

// A negative `dueIn` puts the due date in the past: -12 gives 2025-03-02, which is overdue, while
// 14 gives 2025-03-28. The id is padded to three digits in the number, so 1 becomes RE-2025-001,
// and it also scales the amount: id 2 is 2401.
QJsonObject pageInvoice(qint64 id, const QString &status, int dueIn, const QString &customer)
{
    return QJsonObject{{"id", id},
                       {"status", status},
                       {"paymentStatus", "OPEN"},
                       {"invoiceNumber", QStringLiteral("RE-2025-%1").arg(id, 3, 10, QLatin1Char('0'))},
                       {"customerName", customer},
                       {"invoiceDate", kPageToday.addDays(-20).toString(Qt::ISODate)},
                       {"grossAmount", 1200.5 * id},
                       {"dueDate", kPageToday.addDays(dueIn).toString(Qt::ISODate)},
                       {"updatedAt", "2025-03-10T09:00:00Z"}};
}

struct NotificationsPageRig : ShellWindowRig
{
    // The service's answers are set before signIn(), so whatever the sign-in loads already finds
    // them. The page goes on top of a blank one, as the app would push it, and the constructor
    // returns once the navigator has made it the current page.
    explicit NotificationsPageRig(const QJsonArray &invoices,
                                  const QJsonArray &companies = QJsonArray{company(1)},
                                  QSize size = QSize(1024, 760))
    {
        rig.serveCompanies(companies);
        rig.serveDocuments(QStringLiteral("/api/invoices"), page(invoices));
        rig.signIn();
        showPage(new QWidget, size);
        notifications = new NotificationsPage(*rig.controller);
        navigator->push(notifications);
        QTRY_COMPARE(navigator->currentPage(), notifications);
    }

    // The visible control with the name; rebuilt views leave hidden ones behind for a moment.
    template <typename T = QWidget> T *shown(const QString &name) const
    {
        for (T *widget : window->findChildren<T *>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // A missing label and an empty one both give an empty string, so a test for "no subtitle"
    // holds in either case.
    QString subtitle() const
    {
        TextLabel *label = notifications->topBar()->titleWidget()->subtitleLabel();
        return label ? label->text() : QString();
    }

    // Counts just the direct children of the visible card, so parts inside a tile, such as its
    // chevron, don't add to the number. Both name prefixes count, which lets one method serve the
    // new and the read group. A card that isn't shown gives 0.
    int tilesIn(const QString &group) const
    {
        QWidget *card = shown(group);
        if (!card)
            return 0;
        int count = 0;
        for (QWidget *child : card->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->objectName().startsWith(QLatin1String("notification-unread-")) ||
                child->objectName().startsWith(QLatin1String("notification-read-")))
                ++count;
        }
        return count;
    }

    // Null until the constructor has pushed the page; the rig itself does not delete it.
    NotificationsPage *notifications = nullptr;
};

} // namespace

class NotificationsPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyTestLook(); }
    // Runs before each test function and each data row, so the clock is fixed before a rig is
    // built.
    void init() { Clock::setNowForTesting(QDateTime(kPageToday, QTime(9, 0))); }
    // The text scale lives in a singleton. Qt Test calls this after a failed test too, so a scale
    // of 2 can't leak into the next row.
    void cleanup() { DisplaySettings::instance().setTextScale(1.0); }
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }

    void nothingToReport()
    {
        // No invoices, but the rig's default company stays: without one the page would have its
        // company setup tile, as the last test shows.
        NotificationsPageRig r({});
        QTRY_VERIFY(r.shown<StartEmptyState>("start-empty-state"));
        QCOMPARE(r.shown<StartEmptyState>("start-empty-state")->titleLabel()->text(),
                 QStringLiteral("Alles im grünen Bereich"));
        QVERIFY(!r.shown("notifications-new"));
        QVERIFY(!r.shown("notifications-read"));
        QVERIFY(!r.shown("notifications-mark-all"));
        QCOMPARE(r.subtitle(), QString());
        // Nothing to scroll.
        auto *scroll = r.notifications->findChild<QScrollArea *>();
        QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 0);
        saveScreenshot(r.window.get(), QStringLiteral("notifications-all-clear"));
    }

    void markOneThenAllRead()
    {
        // Due 12 days ago, still a draft, and due in 9 days: each invoice falls under a different
        // notice, which makes three tiles instead of one tile counting three.
        NotificationsPageRig r(QJsonArray{pageInvoice(1, "SENT", -12, "Gasthaus Alpenblick"),
                                          pageInvoice(2, "DRAFT", 14, "Tischlerei Huber"),
                                          pageInvoice(3, "SENT", 9, "Café Central")});
        // Overdue, draft and open invoices.
        QTRY_COMPARE(r.tilesIn("notifications-new"), 3);
        QCOMPARE(r.subtitle(), QStringLiteral("3 neu"));
        auto *markAll = r.shown<QPushButton>("notifications-mark-all");
        QVERIFY(markAll);
        QCOMPARE(markAll->text(), QStringLiteral("Alle gelesen"));
        QTest::qWait(50);
        saveScreenshot(r.window.get(), QStringLiteral("notifications-new"));

        auto *overdue = r.shown<UnreadNotificationTile>("notification-unread-overdue-invoices");
        QVERIFY(overdue);
        QVERIFY(overdue->actionsSideBySide());
        QCOMPARE(overdue->openButton()->text(), QStringLiteral("Mahnungen öffnen"));
        QCOMPARE(overdue->markReadButton()->accessibleName(),
                 QStringLiteral("Als gelesen markieren: 1 Rechnung überfällig"));
        // The click may rebuild the tiles, so `overdue` is not used after it; the read tile is
        // fetched by its new name, where "unread" has become "read".
        QTest::mouseClick(overdue->markReadButton(), Qt::LeftButton);
        QTRY_COMPARE(r.tilesIn("notifications-new"), 2);
        QCOMPARE(r.tilesIn("notifications-read"), 1);
        QCOMPARE(r.subtitle(), QStringLiteral("2 neu"));
        QVERIFY(r.shown("notification-read-overdue-invoices")->findChild<QWidget *>("notification-chevron"));
        QTest::qWait(50);
        saveScreenshot(r.window.get(), QStringLiteral("notifications-mixed"));

        // Everything at once: one change of the controller, all three under "Gelesen".
        QSignalSpy changed(r.rig.controller.get(), &AppController::changed);
        r.tap("notifications-mark-all");
        QTRY_VERIFY(!r.shown("notifications-new"));
        QCOMPARE(changed.count(), 1);
        QTRY_COMPARE(r.tilesIn("notifications-read"), 3);
        QVERIFY(!r.shown("notifications-mark-all"));
        QCOMPARE(r.subtitle(), QString());
        // One key came from the single click and two from marking the rest, so the earlier mark
        // was kept and not stored twice.
        QCOMPARE(r.rig.controller->readNotificationKeys().size(), 3);
        QTest::qWait(50);
        saveScreenshot(r.window.get(), QStringLiteral("notifications-all-read"));
    }

    void narrowHeaderAndTiles_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("stacked");
        // Tiles are the window less 32 wide; they stack below 280 after the text scale.
        QTest::newRow("320 wide") << QSize(320, 700) << 1.0 << false;
        // 600 less 32 is 568, which at scale 2 counts as 284: just enough to stay side by side.
        QTest::newRow("600 wide at text scale 2") << QSize(600, 800) << 2.0 << false;
        // 500 less 32 is 468, which at scale 2 counts as 234, below 280, so the buttons stack.
        QTest::newRow("500 wide at text scale 2") << QSize(500, 800) << 2.0 << true;
    }
    void narrowHeaderAndTiles()
    {
        QFETCH(QSize, size);
        QFETCH(double, scale);
        QFETCH(bool, stacked);
        // Set before the rig is built, so the page is laid out at this scale from the start;
        // cleanup() puts it back.
        DisplaySettings::instance().setTextScale(scale);
        NotificationsPageRig r(QJsonArray{pageInvoice(1, "SENT", -3, "Gasthaus Alpenblick")},
                               QJsonArray{company(1)}, size);
        // At these widths the header has a tool button with the words in its tooltip. Both forms
        // share one object name, so the type given to shown() is what tells them apart.
        QTRY_VERIFY(r.shown<QToolButton>("notifications-mark-all"));
        QCOMPARE(r.shown<QToolButton>("notifications-mark-all")->toolTip(), QStringLiteral("Alle gelesen"));
        QVERIFY(!r.shown<QPushButton>("notifications-mark-all"));
        auto *tile = r.shown<UnreadNotificationTile>("notification-unread-overdue-invoices");
        QVERIFY(tile);
        QTRY_COMPARE(tile->actionsSideBySide(), !stacked);
        if (stacked)
            QTRY_VERIFY(tile->markReadButton()->geometry().top() > tile->openButton()->geometry().bottom());
        QTest::qWait(50);
        saveScreenshot(r.window.get(), QStringLiteral("notifications-narrow-%1").arg(size.width()));
    }

    void companySetupOpensTheEditor()
    {
        // An empty company list is what brings up the setup tile.
        NotificationsPageRig r({}, QJsonArray());
        auto *tile = r.shown<UnreadNotificationTile>("notification-unread-company-setup");
        // The lookup sits inside the retried condition, so `tile` is fetched again on each try and
        // ends up on the tile that is really visible, even if the first lookup gave null.
        QTRY_VERIFY(tile = r.shown<UnreadNotificationTile>("notification-unread-company-setup"));
        QCOMPARE(tile->openButton()->text(), QStringLiteral("Unternehmen anlegen"));
        QTest::mouseClick(tile->openButton(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<CompanyEditorPage *>(r.navigator->currentPage()));
        // Leaves the editor without saving, so there is still no company and the notice still
        // applies.
        r.navigator->pop();
        QTRY_COMPARE(r.navigator->currentPage(), r.notifications);
        // Opening did not mark it read.
        QVERIFY(r.shown("notification-unread-company-setup"));
        QCOMPARE(r.subtitle(), QStringLiteral("1 neu"));
    }
};

// Gives this test a main() of its own. The class with Q_OBJECT is defined in a .cpp file, so its
// generated moc code has to be included below it.
QTEST_MAIN(NotificationsPageTest)
#include "tst_notifications_page.moc"
