/*
 * Runs busy buttons and a free-standing ring through showing, hiding, going busy and reduced
 * motion, and checks after each step whether the ring turns. It also covers the button's icon and
 * enabled state, the ring's colour and the pixels of the painted arc. The motion setting lives in
 * one shared DisplaySettings instance, so a test that changes it affects those after it until it
 * is reset. Widgets sit on the stack or under a window, and the order of declaration decides who
 * is destroyed first.
 */
#include "kit/busy_indicator.h"
#include "kit/busy_spin.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"
#include "shell/app_theme.h"

#include <QPainter>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace torvana;

namespace {

// Rounds down to the pixel that contains the point: (6.57, 6.57) reads pixel (6, 6).
QColor pixelAt(const QImage &image, QPointF point)
{
    return image.pixelColor(int(std::floor(point.x())), int(std::floor(point.y())));
}

} // namespace

class TestBusyState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyTorvanaTheme(buildTorvanaTheme()); }
    // QTest calls this after each test and each data row, also after a failure, so a row with
    // reduced motion can't keep the next ring still.
    void cleanup() { DisplaySettings::instance().setReduceMotion(false); }

    // The ring turns only while busy, shown and with motion allowed.
    void turnsOnlyWhenSeenAndAllowed_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<bool>("turning");
        QTest::newRow("shown") << true << false << true;
        QTest::newRow("hidden") << false << false << false;
        QTest::newRow("reduced motion") << true << true << false;
    }

    void turnsOnlyWhenSeenAndAllowed()
    {
        QFETCH(bool, shown);
        QFETCH(bool, reduced);
        QFETCH(bool, turning);
        DisplaySettings::instance().setReduceMotion(reduced);
        QWidget window;
        auto *button =
            createButton(QStringLiteral("Speichern"), ButtonVariant::filled, IconKind::check, &window);
        // Declared after window, so it is destroyed while the button still exists; the window
        // deletes the button afterwards.
        ButtonBusyState busy(button);
        if (shown) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        busy.setBusy(true);
        QCOMPARE(busy.spin()->isTurning(), turning);
        if (turning) {
            // A QIcon gets a new cache key when it is replaced, so a changed key means a new frame
            // was set. QTRY_VERIFY runs the event loop while it waits; a plain check would see no
            // timer fire.
            const qint64 frame = button->icon().cacheKey();
            QTRY_VERIFY(button->icon().cacheKey() != frame);
        } else {
            QCOMPARE(busy.phase(), 0.0);
        }

        // Leaving busy stops the ring at once.
        busy.setBusy(false);
        QVERIFY(!busy.spin()->isTurning());
    }

    void followsVisibilityAndTheMotionSetting()
    {
        QWidget window;
        // The ring is on the stack and has a parent. It must come after window, or the window
        // would try to delete it.
        BusyIndicator ring(36, colors::primary, 4, &window);
        QVERIFY(!ring.spin()->isTurning());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Nothing was set busy here: being visible is enough for this ring to turn.
        QVERIFY(ring.spin()->isTurning());
        DisplaySettings::instance().setReduceMotion(true);
        QVERIFY(!ring.spin()->isTurning());
        QCOMPARE(ring.spin()->phase(), 0.0);
        DisplaySettings::instance().setReduceMotion(false);
        QVERIFY(ring.spin()->isTurning());
        window.hide();
        QVERIFY(!ring.spin()->isTurning());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(ring.spin()->isTurning());
    }

    // Busy refuses clicks and shows the ring; idle brings back the icon and the
    // availability the owner set, whichever order the two changes come in.
    void busyButtonRefusesClicksAndRestoresItsIcon()
    {
        // With the ring standing still, the changed icon seen below comes from going busy and not
        // from a later frame.
        DisplaySettings::instance().setReduceMotion(true);
        QWidget window;
        auto *button =
            createButton(QStringLiteral("Speichern"), ButtonVariant::filled, std::nullopt, &window);
        const QIcon idle = kitIcon(IconKind::check, colors::white);
        ButtonBusyState busy(button);
        busy.setIdleIcon(idle);
        int clicks = 0;
        connect(button, &QPushButton::clicked, [&] { ++clicks; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        busy.setBusy(true);
        QVERIFY(!button->isEnabled());
        // Copies of a QIcon share their cache key, so comparing keys tells whether the button
        // holds the idle icon.
        QVERIFY(button->icon().cacheKey() != idle.cacheKey());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 0);

        // Unavailable while busy stays unavailable afterwards.
        busy.setAvailable(false);
        // The button is enabled only when available and not busy. Ending busy lifts one of the two
        // bars, so it stays disabled until setAvailable(true).
        busy.setBusy(false);
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->icon().cacheKey(), idle.cacheKey());
        busy.setAvailable(true);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // A window is hidden on its way out, after its button part is gone; the ring must not
    // draw into the remains then (the sanitizers catch the call).
    void busyButtonCanGoWhileShown()
    {
        auto *button =
            createButton(QStringLiteral("Exportieren"), ButtonVariant::outlined, IconKind::download);
        auto *busy = new ButtonBusyState(button);
        button->show();
        QVERIFY(QTest::qWaitForWindowExposed(button));
        busy->setBusy(true);
        // Deleting a button whose ring stands still would prove nothing, so the turning is checked
        // first.
        QVERIFY(busy->spin()->isTurning());
        delete button;
    }

    void ringColourFollowsTheVariant_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QColor>("ring");
        // A busy filled button is disabled on a light grey ground: white would vanish.
        QTest::newRow("filled") << int(ButtonVariant::filled) << colors::muted;
        QTest::newRow("outlined") << int(ButtonVariant::outlined) << colors::primary;
        QTest::newRow("text") << int(ButtonVariant::text) << colors::primary;
    }

    void ringColourFollowsTheVariant()
    {
        QFETCH(int, variant);
        QFETCH(QColor, ring);
        // The button has no parent, so the pointer owns it, and busy, declared later, goes first.
        std::unique_ptr<QPushButton> button(createButton(QStringLiteral("Los"), ButtonVariant(variant)));
        ButtonBusyState busy(button.get());
        QCOMPARE(busy.ringColor(), ring);
        // A colour set by hand wins over the one chosen from the variant.
        busy.setRingColor(colors::darkTone);
        QCOMPARE(busy.ringColor(), colors::darkTone);
    }

    // The arc leaves a quarter open; a track, where given, closes the circle beneath it.
    void ringLeavesAGapOverItsTrack()
    {
        const QRectF box(0, 0, 40, 40);
        // 0.7071 is the cosine of 45 degrees, so this point lies 19 from the centre (20, 20) on
        // the diagonal, at about (6.57, 6.57).
        const QPointF inGap(20 - 19 * 0.7071, 20 - 19 * 0.7071); // upper left at the start of the turn
        const QPointF onArc(39, 20);                             // right
        QImage plain(40, 40, QImage::Format_ARGB32_Premultiplied);
        plain.fill(Qt::transparent);
        {
            // The block ends the painter before the image is read.
            QPainter painter(&plain);
            paintBusyRing(painter, box, Qt::red, 0);
        }
        QCOMPARE(pixelAt(plain, inGap).alpha(), 0);
        QVERIFY(pixelAt(plain, onArc).red() > 200);

        QImage tracked(40, 40, QImage::Format_ARGB32_Premultiplied);
        tracked.fill(Qt::transparent);
        {
            QPainter painter(&tracked);
            BusyRingStyle style;
            style.track = Qt::blue;
            paintBusyRing(painter, box, Qt::red, 0, style);
        }
        QVERIFY(pixelAt(tracked, inGap).blue() > 200);
    }
};

QTEST_MAIN(TestBusyState)
#include "tst_busy_state.moc"
