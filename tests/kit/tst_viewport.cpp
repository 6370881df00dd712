/*
 * Checks how a width becomes a window class and how widgets answer to it. The limits are tested on
 * plain numbers first, then through helpers that take a widget and judge the window it stands in.
 * The tracker tests resize windows, change the text scale or move a widget to another window, and
 * count the callbacks. A last test covers the replacement for blank texts.
 */
#include "kit/empty_string.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/display_settings.h"

#include <QTest>

#include <cmath>

using namespace torvana;

class ViewportTest : public QObject
{
    Q_OBJECT

private slots:
    void widthClasses_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<AppViewportClass>("viewport");
        QTest::addColumn<bool>("handset");
        // The rows stand in pairs around each limit, and a limit belongs to the wider class: 360
        // is already mobile, 600 tablet and 900 desktop.
        QTest::newRow("359.9") << 359.9 << AppViewportClass::compact << true;
        QTest::newRow("360") << 360.0 << AppViewportClass::mobile << true;
        QTest::newRow("599.9") << 599.9 << AppViewportClass::mobile << true;
        QTest::newRow("600") << 600.0 << AppViewportClass::tablet << false;
        QTest::newRow("899.9") << 899.9 << AppViewportClass::tablet << false;
        QTest::newRow("900") << 900.0 << AppViewportClass::desktop << false;
        // Comparisons such as less-than are false for not-a-number, so the order of the checks
        // decides its class; it must come out as desktop.
        QTest::newRow("not a number") << std::nan("") << AppViewportClass::desktop << false;
    }

    void widthClasses()
    {
        QFETCH(double, width);
        QFETCH(AppViewportClass, viewport);
        QFETCH(bool, handset);
        QCOMPARE(viewportClassForWidth(width), viewport);
        const bool isHandset = viewport == AppViewportClass::compact || viewport == AppViewportClass::mobile;
        QCOMPARE(isHandset, handset);
    }

    void predicatesReadTheWindowNotTheWidget_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("handset");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<QMargins>("page");
        QTest::addColumn<QMargins>("card");
        // Compact windows are handsets too, so code that handles both must ask for compact first.
        QTest::newRow("359") << 359 << true << true << false << QMargins(10, 10, 10, 16)
                             << QMargins(10, 10, 10, 10);
        QTest::newRow("360") << 360 << false << true << false << QMargins(12, 12, 12, 18)
                             << QMargins(12, 12, 12, 12);
        QTest::newRow("599") << 599 << false << true << false << QMargins(12, 12, 12, 18)
                             << QMargins(12, 12, 12, 12);
        // Tablet has no flag in this table; it shows as all three being false.
        QTest::newRow("600") << 600 << false << false << false << QMargins(20, 18, 20, 22)
                             << QMargins(14, 14, 14, 14);
        QTest::newRow("899") << 899 << false << false << false << QMargins(20, 18, 20, 22)
                             << QMargins(14, 14, 14, 14);
        QTest::newRow("900") << 900 << false << false << true << QMargins(24, 20, 24, 20)
                             << QMargins(16, 16, 16, 16);
    }

    void predicatesReadTheWindowNotTheWidget()
    {
        QFETCH(int, windowWidth);
        QFETCH(bool, compact);
        QFETCH(bool, handset);
        QFETCH(bool, desktop);
        QFETCH(QMargins, page);
        QFETCH(QMargins, card);
        QWidget window;
        window.resize(windowWidth, 500);
        auto *narrow = new QWidget(&window);
        // The widget is 200 wide in each row. Judged by its own width it would be compact
        // throughout, and the rows from 360 up would fail.
        narrow->resize(200, 100);
        QCOMPARE(isCompactLayout(narrow), compact);
        QCOMPARE(isHandsetLayout(narrow), handset);
        QCOMPARE(isDesktopLayout(narrow), desktop);
        QCOMPARE(adaptivePagePadding(narrow), page);
        QCOMPARE(adaptiveCardPadding(narrow), card);
    }

    void trackerReportsOnlyClassChanges()
    {
        QWidget window;
        window.resize(1000, 600);
        auto *child = new QWidget(&window);
        int calls = 0;
        auto *tracker = new ViewportTracker(child, [&calls] { ++calls; });
        // Qt holds back the resize events of a hidden widget until it is shown, so the window must
        // be visible for the steps below.
        window.show();
        QCOMPARE(tracker->current(), AppViewportClass::desktop);
        window.resize(950, 600);
        // 1000 and 950 are both desktop, so neither showing nor resizing has caused a call.
        QCOMPARE(calls, 0);
        window.resize(899, 600);
        QCOMPARE(calls, 1);
        QCOMPARE(tracker->current(), AppViewportClass::tablet);
        window.resize(390, 600);
        QCOMPARE(calls, 2);
        QCOMPARE(tracker->current(), AppViewportClass::mobile);

        // A new text scale causes a call too, although the window keeps its 390 pixels.
        DisplaySettings::instance().setTextScale(1.5);
        QCOMPARE(calls, 3);
        // Also puts the shared settings back, so the tests that follow do not run with the larger
        // scale.
        DisplaySettings::instance().setTextScale(1.0);
        QCOMPARE(calls, 4);
    }

    void trackerFollowsTheWidgetIntoAnotherWindow()
    {
        QWidget wide;
        wide.resize(1200, 600);
        QWidget narrow;
        narrow.resize(400, 600);
        auto *child = new QWidget(&wide);
        int calls = 0;
        auto *tracker = new ViewportTracker(child, [&calls] { ++calls; });
        QCOMPARE(tracker->current(), AppViewportClass::desktop);
        child->setParent(&narrow);
        // The new window is 400 wide, so the class changes with the parent alone, without a
        // resize, and is reported once.
        QCOMPARE(tracker->current(), AppViewportClass::mobile);
        QCOMPARE(calls, 1);
        narrow.show();
        narrow.resize(300, 600);
        QCOMPARE(tracker->current(), AppViewportClass::compact);
    }

    void ifEmptyKeepsTextWithContent()
    {
        // A text of blanks only counts as empty.
        QCOMPARE(ifEmpty(QStringLiteral("   "), QStringLiteral("-")), QStringLiteral("-"));
        QCOMPARE(ifEmpty(QString(), QStringLiteral("-")), QStringLiteral("-"));
        // Blanks are ignored when judging the text but kept in the result.
        QCOMPARE(ifEmpty(QStringLiteral(" a "), QStringLiteral("-")), QStringLiteral(" a "));
    }
};

QTEST_MAIN(ViewportTest)
#include "tst_viewport.moc"
