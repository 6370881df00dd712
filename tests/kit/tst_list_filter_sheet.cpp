/*
 * Checks that the filter sheet goes over to stacked rows once the window's width divided by the
 * text scale falls below 300. A coroutine opens the sheet over a window and stays suspended while
 * it is open, so a test carries on and looks for the sheet among the window's children. The
 * sheet's own isNarrow() is then held against the real positions of its buttons and sort chips.
 * The text scale belongs to a shared instance, so it has to be put back after each test.
 */
#include "kit/app_bottom_sheet.h"
#include "kit/list_filter_sheet.h"
#include "kit/sheet_choice_chip.h"
#include "platform/display_settings.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace torvana;

namespace {

ListFilterSheetContents filterSheetTestContents()
{
    ListFilterSheetContents contents;
    // The object names looked up in filterSheetLooksStacked() begin with this prefix, so the two
    // have to change together.
    contents.keyPrefix = QStringLiteral("probe");
    contents.years = {2026, 2025};
    contents.sections = {{QStringLiteral("status"),
                          QStringLiteral("Status"),
                          {{QStringLiteral("ALL"), QStringLiteral("Alle")},
                           {QStringLiteral("OPEN"), QStringLiteral("Offen")}}}};
    contents.sortGroups = {
        {QStringLiteral("Datum"),
         {{QStringLiteral("date,desc"), QStringLiteral("Neueste"), QStringLiteral("Neueste")},
          {QStringLiteral("date,asc"), QStringLiteral("Älteste"), QStringLiteral("Älteste")}}}};
    contents.defaults = {{QStringLiteral("status"), QStringLiteral("ALL")},
                         {QStringLiteral("year"), QStringLiteral("2026")},
                         {QStringLiteral("sort"), QStringLiteral("date,desc")}};
    return contents;
}

// A QCoro task starts running at the call, so the sheet is requested before the caller's next
// line. The tests drop the task and never wait for a result.
QCoro::Task<void> openFilterSheetProbe(QWidget *context)
{
    const ListFilterSheetContents contents = filterSheetTestContents();
    const QMap<QString, QString> initial{{QStringLiteral("status"), QStringLiteral("ALL")},
                                         {QStringLiteral("year"), QStringLiteral("2026")},
                                         {QStringLiteral("sort"), QStringLiteral("date,desc")}};
    AppSheetBuilder builder = [contents, initial](AppBottomSheet *sheet) -> QWidget * {
        return new ListFilterSheet(sheet, contents, initial);
    };
    co_await showAppBottomSheet<QVariantMap>(context, builder);
}

// Whether the footer stacks "Zurücksetzen" above "Anwenden" and the sort chips stand one below
// the other, as a person sees them.
bool filterSheetLooksStacked(ListFilterSheet *sheet)
{
    auto *reset = sheet->findChild<QPushButton *>(QStringLiteral("probe-filter-reset"));
    auto *apply = sheet->findChild<QPushButton *>(QStringLiteral("probe-filter-apply"));
    SheetChoiceChip *newest = sheet->chip(QStringLiteral("sort"), QStringLiteral("date,desc"));
    SheetChoiceChip *oldest = sheet->chip(QStringLiteral("sort"), QStringLiteral("date,asc"));
    // QRect::bottom() is top + height - 1, so rows that touch still count as stacked: a button at
    // y 0 with height 48 ends at 47, and one starting at 48 passes. Positions are relative to the
    // parent, which each compared pair has to share.
    const bool buttonsStacked = reset->geometry().bottom() < apply->geometry().top();
    const bool chipsStacked = newest->geometry().bottom() < oldest->geometry().top();
    return buttonsStacked && chipsStacked;
}

} // namespace

class ListFilterSheetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::applyTestLook(); }
    // Runs after each data row too, even when a check failed, so a scale of 1.3 can't leak into
    // the next row.
    void cleanup() { DisplaySettings::instance().setTextScale(1.0); }

    // The window's width divided by the text scale decides, once the sheet stands in it.
    void narrowWindowsStackTheSortRowsAndButtons_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("narrow");
        // At scale 1.0 the limit lies between 299 and 300. With larger text 389 / 1.3 is about
        // 299.2 and still narrow, while 390 / 1.3 is 300 and no longer narrow.
        QTest::newRow("299 px") << 299 << 1.0 << true;
        QTest::newRow("300 px") << 300 << 1.0 << false;
        QTest::newRow("389 px, larger text") << 389 << 1.3 << true;
        QTest::newRow("390 px, larger text") << 390 << 1.3 << false;
        QTest::newRow("handset") << 390 << 1.0 << false;
    }

    void narrowWindowsStackTheSortRowsAndButtons()
    {
        QFETCH(int, width);
        QFETCH(double, scale);
        QFETCH(bool, narrow);
        DisplaySettings::instance().setTextScale(scale);
        QWidget window;
        window.resize(width, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        openFilterSheetProbe(&window);
        ListFilterSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = window.findChild<ListFilterSheet *>()) && sheet->isVisible());
        // The two comparisons below read the state once, without retrying, so pending layout work
        // gets time to run first.
        QTest::qWait(50);
        QCOMPARE(sheet->isNarrow(), narrow);
        QCOMPARE(filterSheetLooksStacked(sheet), narrow);
        test::saveScreenshot(&window, QStringLiteral("list-filter-sheet-%1-%2").arg(width).arg(scale));
    }

    // An open sheet follows the window and the text scale.
    void anOpenSheetFollowsTheWindow()
    {
        QWidget window;
        window.resize(390, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        openFilterSheetProbe(&window);
        ListFilterSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = window.findChild<ListFilterSheet *>()) && sheet->isVisible());
        QVERIFY(!sheet->isNarrow());
        window.resize(299, 760);
        QTRY_VERIFY(sheet->isNarrow());
        QTRY_VERIFY(filterSheetLooksStacked(sheet));
        window.resize(390, 760);
        QTRY_VERIFY(!sheet->isNarrow());
        QTRY_VERIFY(!filterSheetLooksStacked(sheet));
        // The window stays at 390, so the scale alone crosses the limit: 390 / 1.4 is about 278.6.
        DisplaySettings::instance().setTextScale(1.4);
        QTRY_VERIFY(sheet->isNarrow());
        QTRY_VERIFY(filterSheetLooksStacked(sheet));
    }
};

QTEST_MAIN(ListFilterSheetTest)
#include "tst_list_filter_sheet.moc"
