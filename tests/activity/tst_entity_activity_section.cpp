#include "activity/entity_activity_section.h"
#include "core/clock.h"
#include "kit/page_scroll_area.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "platform/navigator.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QJsonArray>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;
using namespace torvana::test;

namespace {

// The 12 in this path is the id that open() passes to the section. The two have to stay equal, or
// the rig's answers and the request log no longer see the card's loads.
const QString kActivities = QStringLiteral("/api/invoices/12/activities");

// The tone follows the id, with 5 tested ahead of 3: id 15 gives CRITICAL, id 9 SUCCESS and id 7
// INFO. The title carries the id as well, so a test can tell entries apart by the text on screen.
QJsonObject entry(int id, const QString &createdAt, const QString &type = QStringLiteral("INVOICE_UPDATED"))
{
    return QJsonObject{{"id", id},
                       {"eventType", type},
                       {"tone", id % 5 == 0   ? "CRITICAL"
                                : id % 3 == 0 ? "SUCCESS"
                                              : "INFO"},
                       {"actorType", "USER"},
                       {"actorName", "Anna Huber"},
                       {"title", QStringLiteral("Eintrag %1").arg(id)},
                       {"description", "Änderungen:\n- Netto: 100 -> 120.5\n- Status: Entwurf -> Versendet"},
                       {"createdAt", createdAt}};
}

// A page of 20 entries (ids first..first+count-1), a day apart backwards from 15 June.
QJsonObject activityPage(int first, int count, int total, int page)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i) {
        // Each id lies 7 hours further back from 08:00 UTC: id 1 is 01:00 on 15 June, id 2 is
        // 18:00 on the 14th and id 5 is 21:00 on the 13th. Vienna is two hours ahead in summer,
        // which leaves these three on the same dates, so one page spans several day headings.
        const QDateTime at =
            QDateTime(QDate(2025, 6, 15), QTime(8, 0), Qt::UTC).addSecs(-3600 * 7 * (first + i));
        // The index counts from id 1, so id 1 takes the first type and id 7 takes it again.
        // `first` must be at least 1, because 0 would ask for index -1.
        static const QStringList types{
            "INVOICE_PAYMENT_STATUS_CHANGED", "INVOICE_SENT",   "INVOICE_FINALIZED", "INVOICE_UPDATED",
            "INVOICE_DUNNING_SENT",           "INVOICE_CREATED"};
        items.append(entry(first + i, at.toString(Qt::ISODate), types[(first + i - 1) % types.size()]));
    }
    // The page count rounds up: 25 entries give (25 + 19) / 20 = 2 pages and 0 entries give 0.
    // `total` is independent of `count`, which lets an answer announce more entries than it
    // carries and so makes the card offer another page.
    return QJsonObject{{"content", items},
                       {"page", page},
                       {"size", 20},
                       {"totalElements", total},
                       {"totalPages", (total + 19) / 20}};
}

struct SectionRig : ShellWindowRig
{
    SectionRig()
    {
        // The zone has to be set before the local noon below is built, and tzset() makes the C
        // library take up the changed variable. Without it the split into days would depend on the
        // machine that runs the tests.
        qputenv("TZ", "Europe/Vienna");
        tzset();
        applyTestLook();
        // With "now" held at noon on 15 June, the fixed dates of activityPage() read as today and
        // yesterday on whatever day the tests run.
        Clock::setNowForTesting(QDateTime(QDate(2025, 6, 15), QTime(12, 0)));
        // Page 0 carries ids 1 to 20 and page 1 ids 21 to 25, out of 25. Tests that need something
        // else register the same route again, which takes the place of this answer.
        rig.service.on(GET, kActivities, [](const StandInService::Request &request) {
            const int page = request.queryValue("page").toInt();
            return StandInService::json(activityPage(1 + page * 20, page == 0 ? 20 : 5, 25, page));
        });
    }

    // The clock override is global and would outlive the rig, so it is lifted here rather than at
    // the end of each test.
    ~SectionRig() { Clock::setNowForTesting(std::nullopt); }

    // The section's newest request: the signed-in controller's own loads may still arrive after it.
    StandInService::Request lastActivityRequest() const
    {
        const QList<StandInService::Request> asked = rig.service.requests(GET, kActivities);
        // An empty log gives a default request, as last() must not be called on an empty list.
        return asked.isEmpty() ? StandInService::Request() : asked.last();
    }

    // A test that needs another first answer registers it before this call. The wait ends as soon
    // as loading stops, whether the page arrived or failed, so the error tests can use it too. A
    // failed QTRY_VERIFY returns from open() alone, and the calling test then goes on with its
    // next line.
    void open(QSize size, std::function<void()> onShowAll = {})
    {
        rig.signIn();
        // The last section of a detail page's scrolling column.
        auto *host = new PageScrollArea;
        section = new EntityActivitySection(*rig.controller, EntityActivityKind::invoice, 12, true,
                                            std::move(onShowAll));
        host->contentLayout()->addWidget(section);
        // The stretch takes the spare height below the card, which would otherwise be free to
        // spread over the whole page.
        host->contentLayout()->addStretch(1);
        showPage(host, size);
        QTRY_VERIFY(!section->isLoadingFirstPage());
    }

    // The page's scrolling column grows to the card on its next layout pass.
    void settle() const { QTRY_VERIFY(section->height() >= section->heightForWidth(section->width())); }

    // Counts what is on screen, not what is loaded: a label that exists but is hidden is left out.
    // The order is that of the widget tree, and the tests compare it with the order of the
    // entries.
    QStringList titles() const
    {
        QStringList texts;
        for (auto *label : section->findChildren<TextLabel *>("activity-entry-title")) {
            if (label->isVisible())
                texts.append(label->text());
        }
        return texts;
    }

    // Returns nullptr when no visible button has the name, so tests assert a button's absence with
    // `!rig.button(...)`. Ask again after a load instead of keeping the pointer, since the card
    // may swap its buttons.
    QAbstractButton *button(const QString &name) const
    {
        for (auto *candidate : section->findChildren<QAbstractButton *>(name)) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    // Null until open() has run. The widget tree owns the section, so the rig does not delete it.
    EntityActivitySection *section = nullptr;
};

} // namespace

class EntityActivitySectionTest : public QObject
{
    Q_OBJECT

private slots:
    void showsTheFirstPageAndLoadsMore()
    {
        SectionRig rig;
        rig.open(QSize(1280, 900));
        // open() returns after the first load, so exactly one request may be logged here. A second
        // one would mean that the card loads twice on being shown.
        const auto first = rig.rig.service.requests(GET, kActivities);
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].queryValue("page"), QStringLiteral("0"));
        QCOMPARE(first[0].queryValue("size"), QStringLiteral("20"));
        QCOMPARE(first[0].queryValue("sort"), QStringLiteral("createdAt,desc"));
        QCOMPARE(rig.titles().size(), 20);
        QCOMPARE(rig.titles().first(), QStringLiteral("Eintrag 1"));
        auto *count = rig.section->findChild<TextLabel *>("activity-total-count");
        QCOMPARE(count->text(), QStringLiteral("25"));
        // The header button carries the count as its value for assistive technology.
        QAccessibleInterface *header =
            QAccessible::queryAccessibleInterface(rig.section->findChild<QWidget *>("activity-header"));
        QCOMPARE(header->role(), QAccessible::Button);
        QCOMPARE(header->text(QAccessible::Value), QStringLiteral("25 Aktivitäten"));
        QStringList days;
        for (auto *label : rig.section->findChildren<TextLabel *>("activity-day"))
            days.append(label->text());
        // Ids 1, 2 and 5 are the first on their days, hence today, yesterday and then a written
        // date for anything older.
        QCOMPARE(days.mid(0, 3), QStringList({"Heute", "Gestern", "13.06.2025"}));
        rig.settle();
        saveScreenshot(rig.window.get(), "activity-card-desktop");

        QTest::mouseClick(rig.button("activity-load-more"), Qt::LeftButton);
        QTRY_COMPARE(rig.titles().size(), 25);
        QCOMPARE(rig.lastActivityRequest().queryValue("page"), QStringLiteral("1"));
        // Page 1 is the last of two, so the card has nothing more to offer and drops the button.
        QVERIFY(!rig.button("activity-load-more"));
    }

    void aNewReloadTokenReloadsTheFirstPage()
    {
        SectionRig rig;
        rig.open(QSize(1280, 900));
        QTest::mouseClick(rig.button("activity-load-more"), Qt::LeftButton);
        QTRY_COMPARE(rig.titles().size(), 25);
        rig.rig.service.clearLog();
        // Zero is the token the section starts with, so setting it again is no change and must not
        // send a request. The 1 that follows differs and starts a reload.
        rig.section->setReloadToken(0);
        QCOMPARE(rig.rig.service.count(GET, kActivities), 0);
        rig.section->setReloadToken(1);
        // This wait passes at once when no load is running, so it relies on setReloadToken()
        // marking the load as running before it returns.
        QTRY_VERIFY(!rig.section->isLoadingFirstPage());
        QCOMPARE(rig.rig.service.count(GET, kActivities), 1);
        QCOMPARE(rig.lastActivityRequest().queryValue("page"), QStringLiteral("0"));
        // The reload starts the list over: the 25 paged-in entries shrink to the 20 of page 0.
        QCOMPARE(rig.titles().size(), 20);
    }

    void aFailedLoadOffersRetry()
    {
        SectionRig rig;
        // Registered before open(), so that the very first load is the one that fails and the card
        // has no list to fall back on.
        rig.rig.service.on(GET, kActivities, StandInService::error(500));
        rig.open(QSize(1280, 900));
        auto *retry = rig.button("activity-retry");
        QVERIFY(retry);
        QCOMPARE(rig.section->errorText(),
                 std::optional(QStringLiteral("Der Aktivitätsverlauf konnte nicht geladen werden.")));
        rig.settle();
        saveScreenshot(rig.window.get(), "activity-card-error");

        rig.rig.service.on(GET, kActivities, StandInService::json(activityPage(1, 2, 2, 0)));
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(rig.titles(), QStringList({"Eintrag 1", "Eintrag 2"}));
        QVERIFY(!rig.button("activity-retry"));
    }

    void aFailedNextPageKeepsTheListAndRetriesItsPage()
    {
        SectionRig rig;
        rig.open(QSize(1280, 900));
        // Page 0 is already in the card, so this error meets the next page alone. The 20 entries
        // have to survive it, with the retry button standing in for the one that loads more.
        rig.rig.service.on(GET, kActivities, StandInService::error(502));
        QTest::mouseClick(rig.button("activity-load-more"), Qt::LeftButton);
        QTRY_VERIFY(rig.button("activity-retry"));
        QCOMPARE(rig.titles().size(), 20);
        QVERIFY(!rig.button("activity-load-more"));
        QCOMPARE(rig.section->errorText(),
                 std::optional(QStringLiteral("Weitere Aktivitäten konnten nicht geladen werden.")));
        rig.rig.service.clearLog();
        QTest::mouseClick(rig.button("activity-retry"), Qt::LeftButton);
        QTRY_COMPARE(rig.rig.service.count(GET, kActivities), 1);
        // Retry repeats the load that failed, page 1, and does not start over at page 0 as it does
        // after a failed refresh.
        QCOMPARE(rig.lastActivityRequest().queryValue("page"), QStringLiteral("1"));
    }

    void aFailedRefreshKeepsTheListAndRetriesTheFirstPage()
    {
        SectionRig rig;
        rig.open(QSize(1280, 900));
        rig.rig.service.on(GET, kActivities, StandInService::error(500));
        QTest::mouseClick(rig.button("activity-refresh"), Qt::LeftButton);
        QTRY_VERIFY(rig.button("activity-retry"));
        QCOMPARE(rig.titles().size(), 20);
        // Two entries instead of 20 make it visible that the retried first page replaces the kept
        // list instead of being added to it.
        rig.rig.service.on(GET, kActivities, StandInService::json(activityPage(1, 2, 2, 0)));
        rig.rig.service.clearLog();
        QTest::mouseClick(rig.button("activity-retry"), Qt::LeftButton);
        QTRY_COMPARE(rig.titles(), QStringList({"Eintrag 1", "Eintrag 2"}));
        QCOMPARE(rig.lastActivityRequest().queryValue("page"), QStringLiteral("0"));
    }

    void pollsRefetchWhatWasPagedIn()
    {
        SectionRig rig;
        rig.open(QSize(1280, 900));
        QTest::mouseClick(rig.button("activity-load-more"), Qt::LeftButton);
        QTRY_COMPARE(rig.titles().size(), 25);
        rig.rig.service.clearLog();
        // Ids from 100 on cannot be mistaken for the 25 already listed, so the titles below prove
        // that the poll's answer replaced both pages.
        rig.rig.service.on(GET, kActivities, StandInService::json(activityPage(100, 3, 3, 0)));
        rig.window->activateWindow();
        QTRY_VERIFY(rig.section->canPoll());
        rig.section->poll();
        QTRY_COMPARE(rig.titles(), QStringList({"Eintrag 100", "Eintrag 101", "Eintrag 102"}));
        QCOMPARE(rig.lastActivityRequest().queryValue("page"), QStringLiteral("0"));
        // Two pages of 20 are held, so the poll asks for 40 entries in one request from page 0.
        // Only 3 come back, which fit on one page, and page() falls from 1 to 0.
        QCOMPARE(rig.lastActivityRequest().queryValue("size"), QStringLiteral("40"));
        QCOMPARE(rig.section->page(), 0);

        // Covered by another page, the card stays quiet.
        rig.navigator->push(new QWidget);
        QVERIFY(!rig.section->canPoll());
    }

    void nextPagesAddEachIdOnce()
    {
        SectionRig rig;
        // Page 1 repeats entry 20 of page 0 (an entry that moved while paging) and carries two
        // entries without id, which are always kept.
        rig.rig.service.on(GET, kActivities, [](const StandInService::Request &request) {
            if (request.queryValue("page") == QLatin1String("0"))
                return StandInService::json(activityPage(1, 20, 24, 0));
            // Carries ids 20, 21 and 22. With the 20 already listed, the repeated one dropped and
            // two unnumbered ones added, the card ends at 20 + 2 + 2 = 24.
            QJsonObject answer = activityPage(20, 3, 24, 1);
            QJsonArray items = answer.value("content").toArray();
            for (int i = 0; i < 2; ++i) {
                QJsonObject unnamed = entry(0, QStringLiteral("2025-06-01T08:00:00Z"));
                unnamed.insert("title", QStringLiteral("Ohne Nummer %1").arg(i));
                items.append(unnamed);
            }
            answer.insert("content", items);
            return StandInService::json(answer);
        });
        rig.open(QSize(1280, 900));
        QTest::mouseClick(rig.button("activity-load-more"), Qt::LeftButton);
        QTRY_VERIFY(!rig.section->isLoadingMore());
        QStringList titles;
        // Reads the section's own entries instead of the labels, so the check covers the merged
        // list itself and not what is drawn of it.
        for (const EntityActivityEntry &listed : rig.section->entries())
            titles.append(listed.title);
        QCOMPARE(titles.size(), 24);
        QCOMPARE(titles.count(QStringLiteral("Eintrag 20")), 1);
        QCOMPARE(titles.mid(20), QStringList({"Eintrag 21", "Eintrag 22", "Ohne Nummer 0", "Ohne Nummer 1"}));
        QCOMPARE(rig.section->page(), 1);
        QVERIFY(!rig.section->hasMore());
    }

    void aNewTokenDropsTheAnswersOfOlderLoads()
    {
        SectionRig rig;
        rig.open(QSize(1280, 900));
        // The next page is held while the page reloads the timeline.
        rig.rig.service.on(GET, kActivities, [](const StandInService::Request &request) {
            // The held answer stays with the server until release(), which fixes the order: the
            // next page is asked for first and answered last.
            if (request.queryValue("page") == QLatin1String("1"))
                return StandInService::json(activityPage(21, 5, 25, 1)).held();
            return StandInService::json(activityPage(200, 2, 2, 0));
        });
        QTest::mouseClick(rig.button("activity-load-more"), Qt::LeftButton);
        QTRY_COMPARE(rig.rig.service.heldCount(), 1);
        QVERIFY(rig.section->isLoadingMore());
        rig.section->setReloadToken(1);
        QTRY_COMPARE(rig.titles(), QStringList({"Eintrag 200", "Eintrag 201"}));
        rig.rig.service.release();
        // The late next page changes nothing; neither load is left marked as running.
        QTest::qWait(200);
        QCOMPARE(rig.titles(), QStringList({"Eintrag 200", "Eintrag 201"}));
        QCOMPARE(rig.section->total(), 2);
        QVERIFY(!rig.section->isLoadingMore());
        QVERIFY(!rig.section->isLoadingFirstPage());
    }

    void pollsFailSilentlyAndClearAnErrorOnSuccess()
    {
        SectionRig rig;
        rig.open(QSize(1280, 900));
        rig.rig.service.on(GET, kActivities, StandInService::error(502));
        QTest::mouseClick(rig.button("activity-load-more"), Qt::LeftButton);
        QTRY_VERIFY(rig.button("activity-retry"));
        const std::optional<QString> error = rig.section->errorText();
        QVERIFY(error);

        rig.window->activateWindow();
        QTRY_VERIFY(rig.section->canPoll());
        rig.rig.service.clearLog();
        rig.section->poll();
        QTRY_COMPARE(rig.rig.service.count(GET, kActivities), 1);
        // The log shows the request before its answer is handled. canPoll() turning true again
        // marks the end of the poll, and only then does an unchanged error prove anything.
        QTRY_VERIFY(rig.section->canPoll());
        // A failed poll shows nothing new and keeps the list and the earlier error.
        QCOMPARE(rig.section->errorText(), error);
        QCOMPARE(rig.titles().size(), 20);

        // This answer has 20 of 25 entries, so once the error is cleared the button for the next
        // page takes the place of retry.
        rig.rig.service.on(GET, kActivities, StandInService::json(activityPage(1, 20, 25, 0)));
        rig.section->poll();
        QTRY_VERIFY(!rig.section->errorText());
        QTRY_VERIFY(rig.button("activity-load-more"));
        QVERIFY(!rig.button("activity-retry"));
    }

    void pollSizeFollowsThePagesLoaded_data()
    {
        QTest::addColumn<int>("loadedPage");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("totalPages");
        // `loadedPage` counts from 0, so page 1 means two pages and a size of 40. The size stops
        // at 100: six pages would need 120, and the 100 entries that come back end on page 4. With
        // 45 entries left the last page is 2 of 3, and with none left page() is 0 and nothing more
        // is offered.
        QTest::newRow("two pages") << 1 << 200 << "40" << 1 << 10;
        QTest::newRow("six pages, capped") << 5 << 200 << "100" << 4 << 10;
        QTest::newRow("seven pages, capped") << 6 << 200 << "100" << 4 << 10;
        QTest::newRow("fewer entries now") << 4 << 45 << "100" << 2 << 3;
        QTest::newRow("none left") << 2 << 0 << "60" << 0 << 0;
    }

    void pollSizeFollowsThePagesLoaded()
    {
        QFETCH(int, loadedPage);
        QFETCH(int, total);
        QFETCH(QString, size);
        QFETCH(int, page);
        QFETCH(int, totalPages);
        SectionRig rig;
        rig.rig.service.on(GET, kActivities, [](const StandInService::Request &request) {
            const int asked = request.queryValue("page").toInt();
            return StandInService::json(activityPage(1 + asked * 20, 20, 200, asked));
        });
        rig.open(QSize(1280, 900));
        // Closed, the card builds no entries: paging in a hundred stays quick.
        rig.section->setExpanded(false);
        // Pages are loaded strictly one after another; the wait keeps a call from coming while the
        // page before it is still on its way.
        for (int i = 0; i < loadedPage; ++i) {
            rig.section->loadNextPage();
            QTRY_VERIFY(!rig.section->isLoadingMore());
        }
        QCOMPARE(rig.section->page(), loadedPage);
        rig.rig.service.on(GET, kActivities, [total](const StandInService::Request &request) {
            const int count = std::min(request.queryValue("size").toInt(), total);
            QJsonObject answer = activityPage(1, count, total, 0);
            // The answer's own page count is that of its own size; the card counts pages of 20.
            answer.insert("totalPages", 1);
            return StandInService::json(answer);
        });
        rig.window->activateWindow();
        QTRY_VERIFY(rig.section->canPoll());
        rig.rig.service.clearLog();
        rig.section->poll();
        QTRY_VERIFY(rig.section->canPoll());
        QCOMPARE(rig.lastActivityRequest().queryValue("page"), QStringLiteral("0"));
        QCOMPARE(rig.lastActivityRequest().queryValue("size"), size);
        QCOMPARE(rig.section->page(), page);
        QCOMPARE(rig.section->hasMore(), page + 1 < totalPages);
        QCOMPARE(rig.section->total(), total);
        // "More" goes on after what the poll holds.
        if (rig.section->hasMore()) {
            rig.section->loadNextPage();
            // After a capped poll this asks for page 5 even where pages 5 and 6 had been loaded
            // before, because the poll's 100 entries hold pages 0 to 4 and the rest is gone from
            // the list.
            QTRY_COMPARE(rig.lastActivityRequest().queryValue("page"), QString::number(page + 1));
        }
    }

    void noPollWhileAnotherPageIsOnTop()
    {
        SectionRig rig;
        rig.open(QSize(1280, 900));
        rig.window->activateWindow();
        QTRY_VERIFY(rig.section->canPoll());
        rig.navigator->push(new QWidget);
        rig.rig.service.clearLog();
        // Called although canPoll() is false, to show that poll() itself declines and does not
        // leave the check to its caller.
        rig.section->poll();
        QTest::qWait(100);
        QCOMPARE(rig.rig.service.count(GET, kActivities), 0);

        // Back on top, the next tick asks again.
        rig.navigator->pop();
        QTRY_VERIFY(rig.section->canPoll());
        rig.section->poll();
        QTRY_COMPARE(rig.rig.service.count(GET, kActivities), 1);
    }

    void detailsOpenByKeyAndCloseOnReload()
    {
        SectionRig rig;
        rig.open(QSize(1280, 900));
        rig.settle();
        QWidget *toggle = rig.section->findChild<QWidget *>("activity-entry-3")
                              ->findChild<QWidget *>("activity-entry-toggle");
        QCOMPARE(toggle->accessibleDescription(), QStringLiteral("Details öffnen"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QWidget *details = nullptr;
        // Looked up from the section again on each try, as the details appear some time after the
        // click. The same fresh lookup follows the poll below, which may have rebuilt the entry.
        QTRY_VERIFY((details = rig.section->findChild<QWidget *>("activity-entry-3")
                                   ->findChild<QWidget *>("activity-entry-details")));
        QCOMPARE(details->findChild<TextLabel *>("activity-actor")->text(),
                 QStringLiteral("Ausgeführt von: Anna Huber"));
        // A poll keeps the details open; a reload of the first page closes them.
        rig.window->activateWindow();
        QTRY_VERIFY(rig.section->canPoll());
        rig.section->poll();
        QTRY_VERIFY(rig.section->canPoll());
        QVERIFY(rig.section->findChild<QWidget *>("activity-entry-3")
                    ->findChild<QWidget *>("activity-entry-details"));
        rig.section->loadFirstPage();
        QTRY_VERIFY(!rig.section->isLoadingFirstPage());
        QVERIFY(!rig.section->findChild<QWidget *>("activity-entry-details"));
    }

    void openingAndClosingMoveUnlessMotionIsReduced()
    {
        SectionRig rig;
        rig.open(QSize(1280, 900));
        rig.settle();
        // DisplaySettings is one shared instance, so this setting outlasts the rig. The test
        // switches it back to true for its last part and leaves it that way.
        DisplaySettings::instance().setReduceMotion(false);
        QWidget *header = rig.section->findChild<QWidget *>("activity-header");
        QTest::mouseClick(header, Qt::LeftButton);
        QVERIFY(!rig.section->isExpanded());
        // The closed body shrinks away, takes no clicks on its way and is gone at the end.
        QWidget *closing = rig.section->findChild<QWidget *>("activity-body-closing");
        QVERIFY(closing && closing->testAttribute(Qt::WA_TransparentForMouseEvents));
        QTRY_VERIFY(closing->isHidden());

        QTest::mouseClick(rig.section->findChild<QWidget *>("activity-header"), Qt::LeftButton);
        QWidget *opening = rig.section->findChild<QWidget *>("activity-body");
        // The body starts at a maximum height of 0 and ends at QWIDGETSIZE_MAX, which is Qt's
        // value for no limit. A smaller end value would cut off entries that are added later.
        QVERIFY(opening && opening->maximumHeight() == 0);
        QTRY_COMPARE(opening->maximumHeight(), QWIDGETSIZE_MAX);

        DisplaySettings::instance().setReduceMotion(true);
        QTest::mouseClick(rig.section->findChild<QWidget *>("activity-header"), Qt::LeftButton);
        QVERIFY(!rig.section->findChild<QWidget *>("activity-body-closing"));
        QVERIFY(!rig.section->findChild<QWidget *>("activity-body"));
    }

    void handsetShowsThreeThenAllWithoutARequest()
    {
        SectionRig rig;
        // All 5 entries arrive in one answer that is also the last page, so the narrow card holds
        // back two it already has. The button then reveals them from memory, which the count of 0
        // requests confirms.
        rig.rig.service.on(GET, kActivities, StandInService::json(activityPage(1, 5, 5, 0)));
        int showAll = 0;
        rig.open(QSize(390, 844), [&showAll] { ++showAll; });
        QCOMPARE(rig.titles().size(), 3);
        QCOMPARE(rig.section->findChild<TextLabel *>("activity-total-count")->text(),
                 QStringLiteral("5 Einträge"));
        rig.settle();
        saveScreenshot(rig.window.get(), "activity-card-handset");
        rig.rig.service.clearLog();
        QTest::mouseClick(rig.button("activity-load-more"), Qt::LeftButton);
        QTRY_COMPARE(rig.titles().size(), 5);
        QCOMPARE(rig.rig.service.count(GET, kActivities), 0);
        QVERIFY(!rig.button("activity-load-more"));

        // Details open under the entry's header; the whole history is one tap away.
        QWidget *toggle = rig.section->findChild<QWidget *>("activity-entry-1")
                              ->findChild<QWidget *>("activity-entry-toggle");
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_VERIFY(rig.section->findChild<QWidget *>("activity-entry-details"));
        rig.settle();
        saveScreenshot(rig.window.get(), "activity-card-handset-details");
        QWidget *link = rig.section->findChild<QWidget *>("activity-full-history");
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(showAll, 1);
    }
};

// QTEST_MAIN supplies main() with an application object. The moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(EntityActivitySectionTest)
#include "tst_entity_activity_section.moc"
