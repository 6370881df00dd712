/*
 * Checks the parts a tools page is built from: the bottom action bar, the panel title, the page
 * padding and the status note. The layout tests show a real window and poll for the result,
 * because a layout may settle only after the window appears. The note tests find child widgets by
 * object name and read the alerts recorded for assistive technology.
 */
#include "kit/text_label.h"
#include "kit/tools_bottom_action_bar.h"
#include "kit/tools_panel.h"
#include "kit/tools_status_note.h"
#include "support/accessibility_events.h"
#include "support/test_look.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace torvana;

class TestToolsKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::applyTestLook(); }

    void bottomBarStretchesBelow600_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("actionWidth");
        // Below 600 the button takes the window's width less 16 pixels on each side: 599 - 32 =
        // 567.
        QTest::newRow("599 stretches") << 599 << 599 - 32;
        QTest::newRow("600 at most 420, right") << 600 << 420;
        QTest::newRow("wide stays at 420") << 1280 << 420;
    }

    void bottomBarStretchesBelow600()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, actionWidth);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        auto *button = new QPushButton(QStringLiteral("Speichern"));
        auto *bar = new ToolsBottomActionBar(button, &window);
        column->addWidget(bar);
        window.resize(windowWidth, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(button->width(), actionWidth);
        QCOMPARE(bar->isStretched(), windowWidth < 600);
        // QRect::right() is left + width - 1, hence the extra 1 beside the gap of 16. In a window
        // 600 wide the button covers pixels 164 to 583.
        QCOMPARE(button->geometry().right(), bar->width() - 16 - 1);
    }

    void panelTitleMovesTrailingTextUnderWhenNarrow()
    {
        ToolsPanelTitle title(QStringLiteral("Eigene Einheiten"), QStringLiteral("Untertitel"),
                              QStringLiteral("1.200 Einheiten"));
        title.resize(600, title.heightForWidth(600));
        title.show();
        QVERIFY(QTest::qWaitForWindowExposed(&title));
        QVERIFY(!title.isTrailingWrapped());
        // Kept before narrowing, as the height with title and trailing text side by side.
        const int wide = title.heightForWidth(600);
        title.resize(140, title.heightForWidth(140));
        QTRY_VERIFY(title.isTrailingWrapped());
        QVERIFY(title.heightForWidth(140) > wide);
        QVERIFY(title.trailingLabel()->geometry().top() >= title.titleLabel()->geometry().bottom());
    }

    void pagePaddingNarrowsOnCompactWindows()
    {
        // Only the sides shrink for compact windows, from 16 to 12; top and bottom stay at 16 and
        // 24.
        QCOMPARE(toolsPagePadding(AppViewportClass::compact), QMargins(12, 16, 12, 24));
        QCOMPARE(toolsPagePadding(AppViewportClass::mobile), QMargins(16, 16, 16, 24));
        QCOMPARE(toolsPagePadding(AppViewportClass::desktop), QMargins(16, 16, 16, 24));
    }

    void noteShowsSpinnerWhileBusy()
    {
        ToolsStatusNote busy(ToolsNoteTone::info, QString(), QStringLiteral("Prüfe …"), true);
        QVERIFY(busy.findChild<QWidget *>(QStringLiteral("tools-note-busy")));
        // An empty title creates no label, so titleLabel() is null for such a note.
        QVERIFY(!busy.titleLabel());
        ToolsStatusNote warning(ToolsNoteTone::warning, QStringLiteral("Kein Unternehmen aktiv"),
                                QStringLiteral("Text"));
        QVERIFY(warning.findChild<QWidget *>(QStringLiteral("tools-note-symbol")));
        QCOMPARE(warning.titleLabel()->textColor(), toolsNoteLook(ToolsNoteTone::warning).foreground);
        QVERIFY(warning.property("liveRegion").toBool());
    }

    void noteIsAnnouncedWhenShown()
    {
        // The log must exist before the note, or an early alert would be missed.
        test::AccessibilityEventLog events;
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        page.show();
        auto *note = new ToolsStatusNote(ToolsNoteTone::error, QStringLiteral("Export fehlgeschlagen"),
                                         QStringLiteral("Bitte erneut versuchen."));
        column->addWidget(note);
        // Title and text arrive as one alert, joined by a comma and a blank.
        QTRY_COMPARE(events.alerts(note),
                     QStringList{QStringLiteral("Export fehlgeschlagen, Bitte erneut versuchen.")});
    }
};

QTEST_MAIN(TestToolsKit)
#include "tst_tools_kit.moc"
