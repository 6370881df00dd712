/*
 * Checks how a company's JSON becomes brand colours and how those become an application theme. Hex
 * text is normalised and darkened until white text reads on it, the result fills a brand, and
 * buildTorvanaTheme turns that brand, or none, into palette, radii, tones and style sheet.
 * applyTorvanaTheme then installs the theme for the whole application, so the tests that apply one
 * share state through QApplication and currentRadii. A slot whose name ends in _data supplies the
 * rows for the slot named without it.
 */
#include "kit/button_style.h"
#include "kit/theme_tokens.h"
#include "shell/app_theme.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace torvana;

namespace {

// The flag is a QJsonValue so that a test can pass true, the string "true" or the number 1.
// Omitted colours and style arrive as empty JSON strings, so their keys are still present, unlike
// in missingColoursFallBackToTheDefaultBlue.
QJsonObject themeCompany(const QJsonValue &enabled, const QString &secondary, const QString &accent = QString(),
                    const QString &style = QString())
{
    return {{"id", 7},
            {"whiteLabelEnabled", enabled},
            {"brandSecondaryColor", secondary},
            {"brandAccentColor", accent},
            {"brandStyle", style}};
}

} // namespace

class AppThemeTest : public QObject
{
    Q_OBJECT

private slots:
    void normalizesHexColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("blanks around lower case")
            << QStringLiteral("  #a1b2c3 ") << QStringLiteral("#A1B2C3");
        // Malformed text is replaced whole by the default blue. Nothing is repaired or expanded:
        // #abc does not become #AABBCC, and a missing number sign is not added.
        QTest::newRow("no number sign") << QStringLiteral("a1b2c3") << QStringLiteral("#1463FF");
        QTest::newRow("three digits") << QStringLiteral("#abc") << QStringLiteral("#1463FF");
        QTest::newRow("empty") << QString() << QStringLiteral("#1463FF");
        QTest::newRow("not hex") << QStringLiteral("#GGGGGG") << QStringLiteral("#1463FF");
    }

    void normalizesHexColours()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        QCOMPARE(normalizeBrandHexColor(text), normalized);
    }

    void darkensUntilWhiteTextReads_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("accessible");
        // A colour that already carries white text must come back unchanged. For the default blue
        // this also decides the tones, because buildTorvanaTheme keeps the fixed ones only while
        // the primary equals it.
        QTest::newRow("default blue unchanged") << QStringLiteral("#1463FF") << QStringLiteral("#1463FF");
        QTest::newRow("green unchanged") << QStringLiteral("#0E7C43") << QStringLiteral("#0E7C43");
        // The rows fit a factor of 0.94 per step, rounded each time: 255 becomes 240, then 226,
        // which is E2. They also fit a contrast limit of 4.5 to 1 against white, since #F00000
        // reaches about 4.46 and #E20000 about 4.96.
        QTest::newRow("red, 2 steps") << QStringLiteral("#FF0000") << QStringLiteral("#E20000");
        QTest::newRow("cyan, 6 steps") << QStringLiteral("#00AEEF") << QStringLiteral("#0078A5");
        QTest::newRow("white, 13 steps") << QStringLiteral("#FFFFFF") << QStringLiteral("#727272");
        QTest::newRow("black stays") << QStringLiteral("#000000") << QStringLiteral("#000000");
    }

    void darkensUntilWhiteTextReads()
    {
        QFETCH(QString, hex);
        QFETCH(QString, accessible);
        QCOMPARE(accessibleBrandHex(hex), accessible);
    }

    void brandOfAWhiteCompany()
    {
        const auto brand =
            whiteLabelBrandFor(themeCompany(true, QStringLiteral("#FFFFFF"), QStringLiteral("#00aa00")));
        QVERIFY(brand);
        // The primary is the darkened white, 0x72 or 114, while soft stays pure white. The dark
        // tone fits three quarters of the primary: 114 * 0.75 = 85.5, rounded to 86 or 0x56.
        QCOMPARE(brand->primary, QColor(0x72, 0x72, 0x72));
        QCOMPARE(brand->soft, QColor(0xFF, 0xFF, 0xFF));
        QCOMPARE(brand->dark, QColor(0x56, 0x56, 0x56));
        // The accent is normalised but not darkened. White on #00AA00 has a contrast of only about
        // 3.1, yet the colour is kept.
        QCOMPARE(brand->accent, QColor(0x00, 0xAA, 0x00));
        QVERIFY(!brand->compact);
    }

    void whiteLabelNeedsTheJsonTrue()
    {
        QVERIFY(whiteLabelActiveFor(themeCompany(true, QStringLiteral("#FF0000"))));
        // The flag has to be a JSON boolean. A string or number that other code might read as true
        // leaves the white label off, and whiteLabelBrandFor then gives no brand.
        QVERIFY(!whiteLabelActiveFor(themeCompany(QStringLiteral("true"), QStringLiteral("#FF0000"))));
        QVERIFY(!whiteLabelActiveFor(themeCompany(1, QStringLiteral("#FF0000"))));
        QVERIFY(!whiteLabelActiveFor(std::optional<QJsonObject>()));
        QVERIFY(!whiteLabelBrandFor(themeCompany(QStringLiteral("true"), QStringLiteral("#FF0000"))));
    }

    void sameColoursGiveEqualBrands()
    {
        const auto a = TorvanaBrandTheme::fromCompany(
            themeCompany(true, QStringLiteral("#00aeef"), QStringLiteral("#123456"), QStringLiteral("compact")));
        QJsonObject other =
            themeCompany(true, QStringLiteral(" #00AEEF"), QStringLiteral("#123456"), QStringLiteral("COMPACT"));
        // The id and the name differ on purpose: neither takes part in the comparison, so two
        // companies with the same look have equal brands.
        other.insert("id", 9);
        other.insert("name", "Andere GmbH");
        const auto b = TorvanaBrandTheme::fromCompany(other);
        QVERIFY(a == b);
        // Equal values must have equal hashes, or a QHash or QSet keyed by brands would miss
        // entries.
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(a.compact);
        // The style ignores case but is not trimmed, in contrast to the colours: " #00AEEF" is
        // accepted above, " compact" is not.
        const auto c = TorvanaBrandTheme::fromCompany(
            themeCompany(true, QStringLiteral("#00aeef"), QStringLiteral("#123456"), QStringLiteral(" compact")));
        QVERIFY(!c.compact);
        QVERIFY(a != c);
    }

    void missingColoursFallBackToTheDefaultBlue()
    {
        // Here the colour and style keys are absent rather than empty, which has to give the same
        // default blue.
        const auto brand = TorvanaBrandTheme::fromCompany(QJsonObject{{"whiteLabelEnabled", true}});
        QCOMPARE(brand.primary, colors::primary);
        QCOMPARE(brand.accent, colors::primary);
        // A brand whose accessible primary is the default blue keeps the fixed tones.
        const TorvanaTheme theme = buildTorvanaTheme(brand);
        const PrimaryTones tones = themePrimaryTones(theme.palette);
        QCOMPARE(tones.dark, colors::darkTone);
        QCOMPARE(tones.light, colors::lightTint);
        QCOMPARE(tones.primary, colors::primary);
    }

    void brandReplacesPrimaryAndTones()
    {
        const auto brand = whiteLabelBrandFor(
            themeCompany(true, QStringLiteral("#FF0000"), QString(), QStringLiteral("Compact")));
        const TorvanaTheme theme = buildTorvanaTheme(brand);
        QCOMPARE(theme.primary, QColor(0xE2, 0x00, 0x00));
        QCOMPARE(theme.darkTone, brand->dark);
        QCOMPARE(theme.lightTone, brand->soft);
        QCOMPARE(theme.radii, compactRadii());
        QCOMPARE(theme.palette.color(QPalette::Highlight), QColor(0xE2, 0x00, 0x00));
        // The search is case-sensitive, so the style sheet has to write the colour in capitals.
        QVERIFY(theme.styleSheet.contains(QStringLiteral("#E20000")));
        QVERIFY(theme.styleSheet.contains(QStringLiteral("border-radius: 8px")));
        // Tones come from the primary alone: the light tone differs from the brand's soft colour.
        const PrimaryTones tones = themePrimaryTones(theme.palette);
        QCOMPARE(tones.primary, QColor(0xE2, 0x00, 0x00));
        // 0xE2 is 226, so the expected red is 226 / 255 * 0.75, about 0.665. The tolerance of
        // 0.002 just covers rounding to 8 bits, where the error is at most half of 1/255, or
        // 0.00196.
        QVERIFY(qAbs(tones.dark.redF() - 0xE2 / 255.0 * 0.75) < 0.002);
        // The primary has no green, so this channel shows the share of white directly: 0.82.
        QVERIFY(qAbs(tones.light.greenF() - 0.82) < 0.002);
        // The empty accent falls back to the default blue, not to the brand's red.
        QCOMPARE(theme.scheme.tertiary, colors::primary);
    }

    void defaultThemeUsesTheFixedPalette()
    {
        const TorvanaTheme theme = buildTorvanaTheme();
        QCOMPARE(theme.primary, colors::primary);
        QCOMPARE(theme.radii, standardRadii());
        QCOMPARE(theme.palette.color(QPalette::Window), colors::pageBackground);
        QCOMPARE(theme.palette.color(QPalette::WindowText), colors::ink);
        QCOMPARE(theme.scheme.secondary, colors::green);
        QCOMPARE(theme.scheme.error, colors::red);
        QCOMPARE(theme.scheme.surface, colors::white);
        QCOMPARE(theme.scheme.onSurface, colors::ink);
        // The derived container lies in the primary's hue, much lighter.
        QVERIFY(theme.scheme.primaryContainer.lightnessF() > 0.85);
        // A plain difference of hues is enough because blue lies near 0.61, far from the point
        // where hue wraps from 1 to 0.
        QVERIFY(qAbs(theme.scheme.primaryContainer.hueF() - colors::primary.hueF()) < 0.05);
    }

    // The theme marks a focused button with its border; the style draws no second, inner ring.
    void focusedButtonsDrawOnlyTheThemesRing_data()
    {
        QTest::addColumn<ButtonVariant>("variant");
        QTest::newRow("outlined") << ButtonVariant::outlined;
        QTest::newRow("filled") << ButtonVariant::filled;
    }

    void focusedButtonsDrawOnlyTheThemesRing()
    {
        QFETCH(ButtonVariant, variant);
        applyTorvanaTheme(buildTorvanaTheme());
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        QPushButton *button = createButton(QStringLiteral("Kunde wählen"), variant, std::nullopt, &window);
        auto *other = new QPushButton(QStringLiteral("Andere"), &window);
        row->addWidget(button);
        row->addWidget(other);
        window.show();
        // A widget gets the keyboard focus only in an active window, so the focus changes below
        // have to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus is parked on the second button so that the first picture shows the tested one
        // without it. The Tab reason makes this count as keyboard focus, which styles may draw
        // differently from focus by mouse.
        other->setFocus(Qt::TabFocusReason);
        const QImage plain = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        const QImage focused = button->grab().toImage();
        // The pixel comparison below uses the same coordinates in both pictures, so their sizes
        // must agree first.
        QCOMPARE(focused.size(), plain.size());
        // Inside the border, away from its rounded corners, focus changes nothing.
        const int radius = currentRadii().control;
        const QRect inside =
            QRect(QPoint(0, 0), focused.size() / focused.devicePixelRatio()).adjusted(radius, 4, -radius, -4);
        int changed = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x)
                changed += focused.pixel(x, y) != plain.pixel(x, y);
        }
        QCOMPARE(changed, 0);
        // The theme's own ring is there.
        QVERIFY(focused.pixel(focused.width() / 2, 0) != plain.pixel(plain.width() / 2, 0));
    }

    void applyingLoadsTheBundledFont()
    {
        QVERIFY(loadTorvanaFonts());
        // Bundled, not borrowed from the system.
        QVERIFY(QFile::exists(QStringLiteral(":/fonts/NotoSans-Regular.ttf")));
        QVERIFY(QFile::exists(QStringLiteral(":/fonts/NotoSans-Bold.ttf")));
        applyTorvanaTheme(buildTorvanaTheme());
        QLabel label(QStringLiteral("Rechnung"));
        QCOMPARE(QFontInfo(label.font()).family(), QStringLiteral("Noto Sans"));
        QCOMPARE(label.font().pixelSize(), 14);
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), colors::primary);
        QCOMPARE(currentRadii(), standardRadii());
        // The empty accent is allowed, and "COMPACT" selects the compact radii whatever its case.
        applyTorvanaTheme(
            buildTorvanaTheme(whiteLabelBrandFor(themeCompany(true, QStringLiteral("#FF0000"), {}, "COMPACT"))));
        QCOMPARE(currentRadii(), compactRadii());
        // The label was created under the default theme, so this also shows that existing widgets
        // follow a new one.
        QCOMPARE(themePrimaryTones(&label).primary, QColor(0xE2, 0x00, 0x00));
        // The theme belongs to the application, not to this test, so the default is put back.
        applyTorvanaTheme(buildTorvanaTheme());
    }
};

QTEST_MAIN(AppThemeTest)
#include "tst_app_theme.moc"
