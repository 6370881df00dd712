/*
 * Drives the activity card of a detail page in a shown window against a scripted service.
 * SectionRig sets up an endpoint with 25 entries in two pages, signs in, shows the card and waits
 * for its first load; the tests then click buttons found by object name and compare the visible
 * titles with the requests the service logged. Failures and new data are simulated by replacing
 * the endpoint's answer midway. Answers arrive through the event loop, so results are awaited with
 * the QTRY macros before plain checks follow.
 */
#include "core/clock.h"
#include "dashboard/entity_activity_section.h"
#include "kit/page_scroll_area.h"
#include "kit/text_label.h"
#include "platform/navigator.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QTest>
#include <QVBoxLayout>

using namespace torvana;
using namespace torvana::test;

namespace {

// Must match the kind and id that open() gives the section, invoice and 12; otherwise its requests
// would miss the handlers set for this path.
const QString kActivities = QStringLiteral("/api/invoices/12/activities");

// The tone follows from the id, which gives the screenshots a mix: multiples of 5 are CRITICAL,
// other multiples of 3 SUCCESS, the rest INFO. The test for 5 comes first, so 15 is CRITICAL.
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
        // Ids step back seven hours from 08:00 UTC on 15 June. Id 1 lands on the 15th at 01:00,
        // ids 2 to 4 on the 14th and id 5 on the 13th at 21:00, so the first five entries already
        // fill three day headings.
        const QDateTime at =
            QDateTime(QDate(2025, 6, 15), QTime(8, 0), Qt::UTC).addSecs(-3600 * 7 * (first + i));
        static const QStringList types{
            "INVOICE_PAYMENT_STATUS_CHANGED", "INVOICE_SENT",   "INVOICE_FINALIZED", "INVOICE_UPDATED",
            "INVOICE_DUNNING_SENT",           "INVOICE_CREATED"};
        // Ids start at 1, so subtracting 1 keeps the index from going negative. The six types
        // repeat, and id 7 gets the type of id 1.
        items.append(entry(first + i, at.toString(Qt::ISODate), types[(first + i - 1) % types.size()]));
    }
    // totalPages rounds up: 25 entries give 44 / 20 = 2, 20 give 1 and 0 give 0.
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
        // tzset() makes the C library pick up the new TZ, so local times don't depend on the
        // machine. This comes before the clock is set, because that QDateTime is in local time.
        qputenv("TZ", "Europe/Vienna");
        tzset();
        applyTestLook();
        Clock::setNowForTesting(QDateTime(QDate(2025, 6, 15), QTime(12, 0)));
        // Page 0 answers ids 1 to 20, page 1 answers 21 to 25. Since this is installed before
        // open(), a test can still replace it before the first request goes out.
        rig.service.on(GET, kActivities, [](const StandInService::Request &request) {
            const int page = request.queryValue("page").toInt();
            return StandInService::json(activityPage(1 + page * 20, page == 0 ? 20 : 5, 25, page));
        });
    }

    ~SectionRig() { Clock::setNowForTesting(std::nullopt); }

    // Returns once the first load has ended, whether it succeeded or failed, so error tests can
    // use it too. An answer meant for that first load has to be set before this call.
    void open(QSize size, std::function<void()> onShowAll = {})
    {
        rig.signIn();
        // The last section of a detail page's scrolling column.
        auto *host = new PageScrollArea;
        section = new EntityActivitySection(*rig.controller, EntityActivityKind::invoice, 12, true,
                                            std::move(onShowAll));
        // The layout makes the section a child of the page, so the section member is a plain
        // pointer that is valid as long as the page lives.
        host->contentLayout()->addWidget(section);
        host->contentLayout()->addStretch(1);
        showPage(host, size);
        QTRY_VERIFY(!section->isLoadingFirstPage());
    }

    // The page's scrolling column grows to the card on its next layout pass.
    void settle() const { QTRY_VERIFY(section->height() >= section->heightForWidth(section->width())); }

    // findChildren also returns hidden widgets, so the visibility check leaves out entries the
    // card holds back. Entries merely scrolled out of view still count as visible in Qt.
    QStringList titles() const
    {
        QStringList texts;
        for (auto *label : section->findChildren<TextLabel *>("activity-entry-title")) {
            if (label->isVisible())
                texts.append(label->text());
        }
        return texts;
    }

    // nullptr stands for missing or hidden alike, which lets tests check with !button(...) that an
    // action is no longer offered.
    QAbstractButton *button(const QString &name) const
    {
        for (auto *candidate : section->findChildren<QAbstractButton *>(name)) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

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
        const auto first = rig.rig.service.requests(GET, kActivities);
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].queryValue("page"), QStringLiteral("0"));
        QCOMPARE(first[0].queryValue("size"), QStringLiteral("20"));
        QCOMPARE(first[0].queryValue("sort"), QStringLiteral("createdAt,desc"));
        QCOMPARE(rig.titles().size(), 20);
        QCOMPARE(rig.titles().first(), QStringLiteral("Eintrag 1"));
        auto *count = rig.section->findChild<TextLabel *>("activity-total-count");
        QCOMPARE(count->text(), QStringLiteral("25"));
        QStringList days;
        for (auto *label : rig.section->findChildren<TextLabel *>("activity-day"))
            days.append(label->text());
        QCOMPARE(days.mid(0, 3), QStringList({"Heute", "Gestern", "13.06.2025"}));
        // A picture taken before the layout pass could show the card cut short.
        rig.settle();
        saveScreenshot(rig.window.get(), "activity-card-desktop");

        QTest::mouseClick(rig.button("activity-load-more"), Qt::LeftButton);
        QTRY_COMPARE(rig.titles().size(), 25);
        QCOMPARE(rig.rig.service.last().queryValue("page"), QStringLiteral("1"));
        // 20 plus 5 reaches the total of 25, so nothing is left to load and the button goes.
        QVERIFY(!rig.button("activity-load-more"));
    }

    void aNewReloadTokenReloadsTheFirstPage()
    {
        SectionRig rig;
        rig.open(QSize(1280, 900));
        QTest::mouseClick(rig.button("activity-load-more"), Qt::LeftButton);
        QTRY_COMPARE(rig.titles().size(), 25);
        rig.rig.service.clearLog();
        // The card starts out with token 0, so passing 0 again is no change and sends nothing.
        rig.section->setReloadToken(0);
        QCOMPARE(rig.rig.service.count(GET, kActivities), 0);
        rig.section->setReloadToken(1);
        // This wait relies on setReloadToken(1) entering the loading state before it returns;
        // otherwise it would pass at once and the count would be read too early.
        QTRY_VERIFY(!rig.section->isLoadingFirstPage());
        QCOMPARE(rig.rig.service.count(GET, kActivities), 1);
        QCOMPARE(rig.rig.service.last().queryValue("page"), QStringLiteral("0"));
        // The paged-in entries are dropped, taking the list from 25 back to 20.
        QCOMPARE(rig.titles().size(), 20);
    }

    void aFailedLoadOffersRetry()
    {
        SectionRig rig;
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

    // Retry has to repeat the request that failed, page 1, and not start over at page 0. While the
    // error shows, retry takes the place of load-more.
    void aFailedNextPageKeepsTheListAndRetriesItsPage()
    {
        SectionRig rig;
        rig.open(QSize(1280, 900));
        rig.rig.service.on(GET, kActivities, StandInService::error(502));
        QTest::mouseClick(rig.button("activity-load-more"), Qt::LeftButton);
        QTRY_VERIFY(rig.button("activity-retry"));
        QCOMPARE(rig.titles().size(), 20);
        QVERIFY(!rig.button("activity-load-more"));
        QCOMPARE(rig.section->errorText(),
                 std::optional(QStringLiteral("Weitere Aktivitäten konnten nicht geladen werden.")));
        rig.rig.service.clearLog();
        QTest::mouseClick(rig.button("activity-retry"), Qt::LeftButton);
        // The endpoint still answers 502. What matters is which page is asked for, so waiting for
        // the request is enough.
        QTRY_COMPARE(rig.rig.service.count(GET, kActivities), 1);
        QCOMPARE(rig.rig.service.last().queryValue("page"), QStringLiteral("1"));
    }

    // Here the failed request was for the first page, so retry asks for page 0 and its answer
    // replaces the list: 20 old entries give way to 2.
    void aFailedRefreshKeepsTheListAndRetriesTheFirstPage()
    {
        SectionRig rig;
        rig.open(QSize(1280, 900));
        rig.rig.service.on(GET, kActivities, StandInService::error(500));
        QTest::mouseClick(rig.button("activity-refresh"), Qt::LeftButton);
        QTRY_VERIFY(rig.button("activity-retry"));
        QCOMPARE(rig.titles().size(), 20);
        rig.rig.service.on(GET, kActivities, StandInService::json(activityPage(1, 2, 2, 0)));
        rig.rig.service.clearLog();
        QTest::mouseClick(rig.button("activity-retry"), Qt::LeftButton);
        QTRY_COMPARE(rig.titles(), QStringList({"Eintrag 1", "Eintrag 2"}));
        QCOMPARE(rig.rig.service.last().queryValue("page"), QStringLiteral("0"));
    }

    // Two pages of 20 are on the card, so the poll asks for both in one request, page 0 with size
    // 40. Asking for 20 would lose what the user had paged in. The answer holds three entries in
    // total, which leaves the card on page 0.
    void pollsRefetchWhatWasPagedIn()
    {
        SectionRig rig;
        rig.open(QSize(1280, 900));
        QTest::mouseClick(rig.button("activity-load-more"), Qt::LeftButton);
        QTRY_COMPARE(rig.titles().size(), 25);
        rig.rig.service.clearLog();
        rig.rig.service.on(GET, kActivities, StandInService::json(activityPage(100, 3, 3, 0)));
        // canPoll() needs the window to be active, and activation may arrive later through the
        // event loop, hence the wait.
        rig.window->activateWindow();
        QTRY_VERIFY(rig.section->canPoll());
        rig.section->poll();
        QTRY_COMPARE(rig.titles(), QStringList({"Eintrag 100", "Eintrag 101", "Eintrag 102"}));
        QCOMPARE(rig.rig.service.last().queryValue("page"), QStringLiteral("0"));
        QCOMPARE(rig.rig.service.last().queryValue("size"), QStringLiteral("40"));
        QCOMPARE(rig.section->page(), 0);

        // Covered by another page, the card stays quiet.
        rig.navigator->push(new QWidget);
        QVERIFY(!rig.section->canPoll());
    }

    // At this width three of the five loaded entries are shown. Load-more unfolds the other two
    // from memory, which the request count of zero confirms.
    void handsetShowsThreeThenAllWithoutARequest()
    {
        SectionRig rig;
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
        // The toggle was looked up inside entry 1, so one of the same name in another entry can't
        // be hit.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_VERIFY(rig.section->findChild<QWidget *>("activity-entry-details"));
        rig.settle();
        saveScreenshot(rig.window.get(), "activity-card-handset-details");
        // The link runs the callback given to open(), which leaves it to the page where the full
        // history opens; here it just counts.
        QWidget *link = rig.section->findChild<QWidget *>("activity-full-history");
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(showAll, 1);
    }
};

QTEST_MAIN(EntityActivitySectionTest)
#include "tst_entity_activity_section.moc"
