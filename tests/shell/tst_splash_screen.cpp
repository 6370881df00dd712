/*
 * Tests the splash screen, its logo and wordmark: sizes and positions, the animation and its still
 * form, colours with opacity, and drawn marks that stand in for image files. The tests change
 * state shared by the whole process, namely the reduce-motion setting and the static asset paths,
 * and cleanup puts it back after each test. Where a test checks pixels, it renders the widget into
 * an image with render and compares colours through near.
 */
#include "kit/torvana_logo.h"
#include "kit/torvana_wordmark.h"
#include "platform/display_settings.h"
#include "shell/splash_screen.h"
#include "support/screenshot.h"
#include "support/test_look.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QVariantAnimation>
#include <QtTest>

using namespace torvana;
using torvana::test::saveScreenshot;

namespace {

// Passing DrawChildren alone leaves out the window background, so pixels the widget does not paint
// stay transparent. The checks for round corners depend on that.
QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Compares the three colour channels one by one and ignores alpha. With the default tolerance a
// red of 100 matches 112 but not 113, which leaves room for smoothed edges. Transparency has to be
// checked separately.
bool near(const QColor &a, const QColor &b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestSplashScreen : public QObject
{
    Q_OBJECT

private slots:
    // Motion is left unchanged here because the tests below switch it themselves and need a
    // running animation to start from.
    void initTestCase() { torvana::test::applyTestLook(torvana::test::TestMotion::unchanged); }

    // Qt Test runs this after each test function and data row, also after a failed one, so a
    // changed setting or path cannot leak into the next.
    void cleanup()
    {
        DisplaySettings::instance().setReduceMotion(false);
        TorvanaLogo::setAssetPath(TorvanaLogo::kDefaultAsset);
        TorvanaWordmark::setAssetPath(TorvanaWordmark::kDefaultAsset);
    }

    // Height counts as well as width: the wide but low screen of 1000 by 420 gets 92, less than
    // the 94 of the narrower but taller tablet.
    void logoSizeFollowsTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("logo");
        QTest::newRow("desktop") << QSize(1280, 860) << 114;
        QTest::newRow("tablet") << QSize(600, 800) << 94;
        QTest::newRow("tiny") << QSize(300, 320) << 78;
        QTest::newRow("wide but low") << QSize(1000, 420) << 92;
        QTest::newRow("handset") << QSize(390, 844) << 86;
    }

    void logoSizeFollowsTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(int, logo);
        SplashScreen splash;
        splash.resize(screen);
        splash.show();
        QCOMPARE(splash.logoSize(), logo);
        QCOMPARE(splash.logo()->logoSize(), logo);
        // The box is 42 pixels larger than the logo, so the desktop logo of 114 stands in a box of
        // 156.
        QCOMPARE(splash.logo()->boxSize(), logo + 42);
    }

    void layoutCentresTheColumn()
    {
        SplashScreen splash;
        splash.resize(1280, 860);
        splash.show();
        QCoreApplication::processEvents();
        auto *title = splash.findChild<QWidget *>(QStringLiteral("splash-title"));
        QVERIFY(title);
        const QRect bar(splash.progressBar()->mapTo(&splash, QPoint()), splash.progressBar()->size());
        QCOMPARE(bar.size(), QSize(186, 5));
        // 640 is half the width. QRect::center rounds to whole pixels: a bar of 186 starting at
        // 547 ends at 732 and reports 639, hence the tolerance of one.
        QVERIFY(std::abs(bar.center().x() - 640) <= 1);
        // The logo's box stands centred above the title, its shadows room around it.
        const QRect logo(splash.logo()->mapTo(&splash, QPoint()), splash.logo()->size());
        QVERIFY(std::abs(logo.center().x() - 640) <= 1);
        // The logo widget is larger than its box by the shadow room, so the gap of 24 is measured
        // from the box and not from the widget's edge.
        const int boxBottom = logo.top() + SplashLogo::kShadowRoom + splash.logo()->boxSize();
        QCOMPARE(title->mapTo(&splash, QPoint()).y() - boxBottom, 24);
        QCOMPARE(splash.objectName(), QStringLiteral("splash"));
    }

    // The window's first frame shows the splash without its texts; the splash with texts
    // that follows must not move the logo or the bar.
    void roomForTheTextsKeepsEverythingInPlace()
    {
        SplashScreen withTexts;
        SplashScreen roomOnly(SplashScreen::Texts::roomOnly);
        for (SplashScreen *splash : {&withTexts, &roomOnly}) {
            splash->resize(1280, 860);
            splash->show();
        }
        QCoreApplication::processEvents();
        // The title widget does not exist in this form, so its room must be kept in some other way
        // for the positions below to match.
        QVERIFY(!roomOnly.findChild<QWidget *>(QStringLiteral("splash-title")));
        QCOMPARE(roomOnly.logo()->mapTo(&roomOnly, QPoint()), withTexts.logo()->mapTo(&withTexts, QPoint()));
        QCOMPARE(roomOnly.progressBar()->mapTo(&roomOnly, QPoint()),
                 withTexts.progressBar()->mapTo(&withTexts, QPoint()));
    }

    void animatesUntilMotionIsReduced()
    {
        SplashScreen splash;
        splash.resize(600, 800);
        splash.show();
        QVERIFY(splash.isAnimating());
        QVERIFY(!splash.isReducedMotion());
        QCOMPARE(splash.animation()->duration(), 1800);
        QCOMPARE(splash.animation()->loopCount(), -1);
        // Half of the 1800 ms cycle gives a progress of 0.5. With the formula below the segment
        // then starts at 0.5 * 260 - 74 = 56; over a full cycle it runs from -74, left of the bar,
        // to 186, its right edge.
        splash.animation()->setCurrentTime(900);
        QCOMPARE(splash.progress(), 0.5);
        QCOMPARE(splash.logo()->progress(), 0.5);
        QVERIFY(!splash.logo()->isStill());
        QCOMPARE(splash.progressBar()->segmentLeft(), 0.5 * (186 + 74) - 74);

        // The splash is already showing, so it has to react to the change itself. It settles on
        // the fixed progress 0.25 and does not stop at the 0.5 it had reached.
        DisplaySettings::instance().setReduceMotion(true);
        QVERIFY(!splash.isAnimating());
        QCOMPARE(splash.progress(), 0.25);
        QVERIFY(splash.logo()->isStill());
        QVERIFY(splash.progressBar()->isSolid());

        DisplaySettings::instance().setReduceMotion(false);
        QVERIFY(splash.isAnimating());
        QVERIFY(!splash.logo()->isStill());
        QVERIFY(!splash.progressBar()->isSolid());
    }

    void startsStillWhenMotionIsReduced()
    {
        // Set before the splash is built, to cover the start and not the switch tested above.
        DisplaySettings::instance().setReduceMotion(true);
        SplashScreen splash;
        splash.resize(390, 844);
        splash.show();
        QVERIFY(!splash.isAnimating());
        QCOMPARE(splash.progress(), 0.25);
        QVERIFY(splash.progressBar()->isSolid());
        QCoreApplication::processEvents();
        // The bar is one solid brand-blue stroke.
        const QImage bar = render(*splash.progressBar());
        // Column 93, row 2 is the middle of the 186 by 5 bar.
        QVERIFY(near(bar.pixelColor(93, 2), brandMark::blue));
    }

    // The expected alpha is the opacity times 255, rounded: 0.46 gives 117.3 and so 117, while 0.9
    // gives 229.5 and so 230, which cutting off would miss. Values outside 0 to 1 end at the
    // nearer limit.
    void brandAlphaClampsOpacity_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("alpha");
        QTest::newRow("above one") << 1.4 << 255;
        QTest::newRow("below zero") << -0.2 << 0;
        QTest::newRow("first dot") << 0.26 + 0.2 << 117;
        QTest::newRow("second dot") << 0.26 + 0.2 * (2.0 / 3) << 100;
        QTest::newRow("third dot") << 0.26 + 0.2 * (1.0 / 3) << 83;
        QTest::newRow("track") << 0.9 << 230;
    }

    void brandAlphaClampsOpacity()
    {
        QFETCH(double, opacity);
        QFETCH(int, alpha);
        const QColor color = brandAlpha(brandMark::blue, opacity);
        QCOMPARE(color.alpha(), alpha);
        QCOMPARE(color.rgb() & 0xFFFFFF, brandMark::blue.rgb() & 0xFFFFFF);
    }

    void missingAssetsFallBackToDrawnMarks()
    {
        TorvanaLogo::setAssetPath(QStringLiteral(":/nothing/here.png"));
        TorvanaWordmark::setAssetPath(QStringLiteral(":/nothing/here.png"));
        QVERIFY(TorvanaLogo::usesFallback());
        QVERIFY(TorvanaWordmark::usesFallback());

        TorvanaLogo logo(100);
        const QImage drawn = render(logo);
        // A blue ring round a white disc, the receipt in blue in the middle.
        QVERIFY(near(drawn.pixelColor(4, 50), brandMark::blue));
        QVERIFY(near(drawn.pixelColor(14, 50), Qt::white));
        QCOMPARE(drawn.pixelColor(0, 0).alpha(), 0);
        // Scans one row through the middle part for at least one bluish pixel. The wide tolerance
        // of 60 accepts smoothed strokes, and the exact shape of the receipt stays open.
        int blue = 0;
        for (int x = 30; x < 70; ++x)
            blue += near(drawn.pixelColor(x, 40), brandMark::blue, 60) ? 1 : 0;
        QVERIFY(blue > 0);

        TorvanaWordmark wordmark(96);
        QCOMPARE(wordmark.fallbackFont().pixelSize(), 56);
        QCOMPARE(wordmark.fallbackFont().weight(), QFont::Bold);
        QCOMPARE(wordmark.sizeHint().height(), 96);
        // The width is rounded up so that the last letter is not cut off.
        QCOMPARE(wordmark.sizeHint().width(),
                 int(std::ceil(
                     QFontMetricsF(wordmark.fallbackFont()).horizontalAdvance(QStringLiteral("TORVANA")))));
    }

    void presentAssetsAreShown()
    {
        QTemporaryDir dir;
        QImage square(64, 64, QImage::Format_ARGB32);
        // This fill must stay within near's tolerance of brandMark::green, as the checks below
        // compare with that colour.
        square.fill(QColor(0x0E, 0x7C, 0x43));
        QImage wide(300, 100, QImage::Format_ARGB32);
        wide.fill(QColor(0x08, 0x13, 0x31));
        QVERIFY(square.save(dir.filePath("icon.png")));
        QVERIFY(wide.save(dir.filePath("logo.png")));
        TorvanaLogo::setAssetPath(dir.filePath("icon.png"));
        TorvanaWordmark::setAssetPath(dir.filePath("logo.png"));
        QVERIFY(!TorvanaLogo::usesFallback());

        TorvanaLogo logo(100);
        const QImage drawn = render(logo);
        QVERIFY(near(drawn.pixelColor(50, 50), brandMark::green));
        // At this spot the drawn fallback has its blue ring, so green here shows that the image is
        // used up to the edge.
        QVERIFY(near(drawn.pixelColor(4, 50), brandMark::green));
        // Rounded corners.
        QCOMPARE(drawn.pixelColor(1, 1).alpha(), 0);

        TorvanaWordmark wordmark(40);
        // The 300 by 100 image keeps its ratio of three to one, so a height of 40 gives a width of
        // 120.
        QCOMPARE(wordmark.sizeHint(), QSize(120, 40));
    }

    void screenshots()
    {
        SplashScreen desktop;
        desktop.resize(1280, 860);
        desktop.show();
        // Moves the animation to a chosen point so the picture shows a known phase: 500 of 1800 ms
        // here, 1200 for the handset.
        desktop.animation()->setCurrentTime(500);
        QCoreApplication::processEvents();
        saveScreenshot(&desktop, QStringLiteral("splash-desktop"));

        SplashScreen handset;
        handset.resize(390, 844);
        handset.show();
        handset.animation()->setCurrentTime(1200);
        QCoreApplication::processEvents();
        saveScreenshot(&handset, QStringLiteral("splash-handset"));

        // The handset splash that was just animating is used again, so its still picture comes
        // from a live switch.
        DisplaySettings::instance().setReduceMotion(true);
        QCoreApplication::processEvents();
        saveScreenshot(&handset, QStringLiteral("splash-handset-still"));
        QVERIFY(!handset.isAnimating());
    }
};

QTEST_MAIN(TestSplashScreen)
#include "tst_splash_screen.moc"
