/*
 * Checks the export button's texts and icon, when a press gets through, and how it behaves while
 * an export runs. A press is observed both through the callback and through the exportRequested
 * signal, and the two must agree. Busy and enabled are separate inputs, and a press needs the
 * button to be enabled and not busy. Each test shows its own button and waits for it to be exposed
 * before acting on it.
 */
#include "kit/csv_export_button.h"
#include "support/screenshot.h"

#include <QtTest>

using namespace torvana;

class TestCsvExportButton : public QObject
{
    Q_OBJECT

private slots:
    void showsLabelTooltipAndIcon();
    void pressesOnlyWhenEnabledAndIdle_data();
    void pressesOnlyWhenEnabledAndIdle();
    void exportStartedByAPressBlocksTheNext();
    void spinsWhileBusy();
};

void TestCsvExportButton::showsLabelTooltipAndIcon()
{
    CsvExportButton button;
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QCOMPARE(button.text(), QStringLiteral("Exportieren"));
    QCOMPARE(button.toolTip(), QStringLiteral("Als CSV exportieren"));
    QCOMPARE(button.iconSize(), QSize(18, 18));
    QVERIFY(!button.icon().isNull());
    test::saveScreenshot(&button, QStringLiteral("csv_export_button_idle"));
}

void TestCsvExportButton::pressesOnlyWhenEnabledAndIdle_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("presses");

    QTest::newRow("enabled and idle") << false << true << 1;
    QTest::newRow("busy although enabled") << true << true << 0;
    QTest::newRow("disabled") << false << false << 0;
    QTest::newRow("busy and disabled") << true << false << 0;
}

// Counts callback and signal separately for one click, so a button that fires only one of the two,
// or fires twice, fails the row.
void TestCsvExportButton::pressesOnlyWhenEnabledAndIdle()
{
    QFETCH(bool, busy);
    QFETCH(bool, enabled);
    QFETCH(int, presses);

    int pressed = 0;
    CsvExportButton button(busy, enabled, [&pressed] { ++pressed; });
    QSignalSpy requested(&button, &CsvExportButton::exportRequested);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    QTest::mouseClick(&button, Qt::LeftButton);

    QCOMPARE(pressed, presses);
    QCOMPARE(requested.count(), presses);
    // Busy has to disable the widget itself: "busy although enabled" expects isEnabled() to be
    // false although true was passed in.
    QCOMPARE(button.isEnabled(), presses > 0);
}

// The list page marks itself busy in onPressed; a second click must not start
// a second export, and the button works again once the export finished.
void TestCsvExportButton::exportStartedByAPressBlocksTheNext()
{
    int exports = 0;
    CsvExportButton button;
    // Busy is set inside the callback, before the first click returns, so the second click already
    // meets a blocked button.
    button.setOnPressed([&] {
        ++exports;
        button.setBusy(true);
    });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(exports, 1);
    QVERIFY(button.isBusy());

    button.setBusy(false);
    button.setFocus();
    // The second export is started by keyboard, which covers that way of pressing too and brings
    // the count from 1 to 2.
    QTest::keyClick(&button, Qt::Key_Space);
    QCOMPARE(exports, 2);
}

void TestCsvExportButton::spinsWhileBusy()
{
    CsvExportButton button;
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // The cache key identifies an icon's content, so comparing keys shows a change without
    // comparing pixels.
    const qint64 downloadIcon = button.icon().cacheKey();

    button.setBusy(true);
    const qint64 firstFrame = button.icon().cacheKey();
    QVERIFY(firstFrame != downloadIcon);
    // A first busy frame alone could be a still picture; waiting for yet another key proves that
    // the animation advances.
    QTRY_VERIFY(button.icon().cacheKey() != firstFrame);
    test::saveScreenshot(&button, QStringLiteral("csv_export_button_busy"));

    button.setBusy(false);
    QVERIFY(button.isEnabled());
}

QTEST_MAIN(TestCsvExportButton)
#include "tst_csv_export_button.moc"
