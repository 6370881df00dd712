/*
 * Tests three parts of a document flow screen: the coloured alert, the bar with one or two action
 * buttons and the app bar with its close button. Colours are read from a rendered image and
 * distances from widget geometry, so the numbers here pin down the look as well as the behaviour.
 * The text scale is a setting shared by the whole process; tests set it before they build their
 * widgets, and cleanup puts it back.
 */
#include "kit/button_style.h"
#include "kit/document_email_alert.h"
#include "kit/document_flow_action_bar.h"
#include "kit/document_flow_app_bar.h"
#include "kit/feedback.h"
#include "kit/live_announcer.h"
#include "kit/text_label.h"
#include "platform/display_settings.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace torvana;

class DocumentFlowBarsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::applyTestLook(); }
    // Runs after every test row, failed ones included. Without it a row with factor 2 would pass
    // its scale on to the next.
    void cleanup() { DisplaySettings::instance().setTextScale(1.0); }

    void alertTones_data()
    {
        QTest::addColumn<FeedbackSeverity>("severity");
        QTest::addColumn<QRgb>("text");
        QTest::addColumn<QRgb>("fill");
        QTest::addColumn<bool>("live");
        // Colours are written with their alpha byte FF, because rgba() returns it too. Only the
        // warning has a text colour of its own, and only the error is a live region.
        QTest::newRow("info") << FeedbackSeverity::info << 0xFF081331u << 0xFFF5F8FFu << false;
        QTest::newRow("success") << FeedbackSeverity::success << 0xFF081331u << 0xFFE8F8EEu << false;
        QTest::newRow("warning") << FeedbackSeverity::warning << 0xFF5F4A18u << 0xFFFFF5DFu << false;
        QTest::newRow("error") << FeedbackSeverity::error << 0xFF081331u << 0xFFFFE8EAu << true;
    }

    void alertTones()
    {
        QFETCH(FeedbackSeverity, severity);
        QFETCH(QRgb, text);
        QFETCH(QRgb, fill);
        QFETCH(bool, live);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // The text looks like markup on purpose: it has to come back unchanged from the label and,
        // for errors, from the announcer.
        auto *alert = new DocumentEmailAlert(severity, QStringLiteral("<b>Hinweis</b> & Text"), &window);
        column->addWidget(alert);
        window.resize(360, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(alert->messageLabel()->text(), QStringLiteral("<b>Hinweis</b> & Text"));
        QCOMPARE(alert->messageLabel()->textColor().rgba(), text);
        QCOMPARE(alert->isLiveRegion(), live);
        // The image is measured in device pixels, so the sampling point is taken from its own size
        // and not from the widget's.
        const QImage shot = alert->grab().toImage();
        // Six pixels from the right edge at half height, where the background is expected and not
        // the message.
        QCOMPARE(QColor(shot.pixel(shot.width() - 6, shot.height() / 2)).rgba(), fill);
        if (live) {
            auto *announcer = alert->findChild<LiveAnnouncer *>();
            QVERIFY(announcer);
            QCOMPARE(announcer->lastAnnouncement(), QStringLiteral("<b>Hinweis</b> & Text"));
        }
    }

    void actionBarArrangement_data()
    {
        QTest::addColumn<bool>("withSecondary");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("stacked");
        // 532 wide leaves 500 between the side paddings.
        QTest::newRow("two at factor 1") << true << 1.0 << false;
        // Only the text scale differs from the row above, so it alone causes the stacking.
        QTest::newRow("two at factor 2") << true << 2.0 << true;
        // A single button has nothing to stack with and stays unstacked even at the large scale.
        QTest::newRow("one at factor 2") << false << 2.0 << false;
    }

    void actionBarArrangement()
    {
        QFETCH(bool, withSecondary);
        QFETCH(double, scale);
        QFETCH(bool, stacked);
        DisplaySettings::instance().setTextScale(scale);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // Without margins the bar gets the full 532, on which the expected width of 500 rests.
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch();
        auto *primary = createButton(QStringLiteral("Speichern"), ButtonVariant::filled);
        QPushButton *secondary =
            withSecondary ? createButton(QStringLiteral("Abbrechen"), ButtonVariant::outlined) : nullptr;
        auto *bar = new DocumentFlowActionBar(primary, secondary, &window);
        column->addWidget(bar);
        window.resize(532, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Polled, as the arrangement may settle only after the window has been laid out.
        QTRY_COMPARE(bar->isStacked(), stacked);
        QTRY_VERIFY(primary->width() > 0);
        if (!secondary) {
            QCOMPARE(primary->width(), 500);
        } else if (stacked) {
            // Stacked, the primary button is on top; side by side it is on the right.
            QTRY_VERIFY(primary->geometry().bottom() < secondary->geometry().top());
            // bottom() is the last row inside the button, hence the - 1. With bottom 47 and top 56
            // the gap is 56 - 47 - 1 = 8.
            QCOMPARE(secondary->geometry().top() - primary->geometry().bottom() - 1, 8);
            QCOMPARE(primary->width(), 500);
        } else {
            QTRY_VERIFY(secondary->geometry().right() < primary->geometry().left());
            QCOMPARE(primary->geometry().left() - secondary->geometry().right() - 1, 12);
            // Both share what the gap leaves, (500 - 12) / 2 = 244 each; one pixel of difference
            // is allowed for rounding.
            QVERIFY(qAbs(primary->width() - secondary->width()) <= 1);
        }
        // The row's name becomes part of the picture's name, so the rows don't overwrite each
        // other.
        test::saveScreenshot(&window,
                             QStringLiteral("document-flow-action-bar-%1").arg(QTest::currentDataTag()));
    }

    void appBarClose()
    {
        int closed = 0;
        DocumentFlowAppBar bar(QStringLiteral("Rechnung senden"),
                               QStringLiteral("RE-2025-0001 · Muster GmbH"), [&closed] { ++closed; });
        bar.resize(390, 64);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.closeButton()->toolTip(), QStringLiteral("Schließen"));
        QTest::mouseClick(bar.closeButton(), Qt::LeftButton);
        QCOMPARE(closed, 1);
        // The count must stay at 1: the callback is still there, but the disabled button no longer
        // reaches it.
        bar.setCloseEnabled(false);
        QTest::mouseClick(bar.closeButton(), Qt::LeftButton);
        QCOMPARE(closed, 1);

        // Without a callback the button starts disabled, and setCloseEnabled(true) cannot enable
        // it. Closing needs both a callback and the permission. The bar need not be shown for
        // this, as the enabled state does not depend on visibility.
        DocumentFlowAppBar without(QStringLiteral("Rechnung senden"), QString(), {});
        QVERIFY(!without.closeButton()->isEnabled());
        without.setCloseEnabled(true);
        QVERIFY(!without.closeButton()->isEnabled());
    }
};

QTEST_MAIN(DocumentFlowBarsTest)
#include "tst_document_flow_bars.moc"
