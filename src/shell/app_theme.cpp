/*
 * Turns a primary colour, or a company's brand, into a complete theme value and applies it to the
 * running application. The colour functions take hue and chroma from the seed in OKLab and search
 * for a colour of a wanted brightness that sRGB can show. buildTorvanaTheme sets the colours and
 * radii first, because the scheme, palette and style sheet are worked out from them.
 * applyTorvanaTheme then loads the fonts and changes the global state of QApplication. The
 * white-label functions decide from the selected company's JSON whether there is a brand to build
 * with.
 */
#include "shell/app_theme.h"

#include "core/app_controller.h"
#include "platform/display_settings.h"

#include <QApplication>
#include <QFontDatabase>
#include <QResource>
#include <QStyle>

#include <cmath>

// Resources of a static library must be pulled in by name.
static void initFontResources()
{
    // The macro declares the resource's initialiser at the place where it is used, so it must
    // stand outside namespace torvana; inside it, the declared name would not match the generated
    // function.
    Q_INIT_RESOURCE(fonts);
}

namespace torvana {

namespace {

// --- Tonal palettes: a tone is CIE L* (as in Material's tonal palettes); hue and chroma
// are taken in OKLab, whose hues stay put as colours get lighter or darker. ---

struct Lch
{
    // Distance from the grey axis. Near 0 the colour is a grey and its hue is no more than
    // rounding noise.
    double c;
    double h; // radians
};

// Decodes one sRGB channel from 0..1 to linear light, in which the matrices below are defined. For
// example 0.5 becomes (0.555 / 1.055)^2.4, about 0.214.
double toLinear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The inverse of toLinear: 0.214 gives back about 0.5. Small and negative inputs take the straight
// piece, so the power is not taken of a negative number.
double fromLinear(double channel)
{
    return channel <= 0.0031308 ? channel * 12.92 : 1.055 * std::pow(channel, 1 / 2.4) - 0.055;
}

// Mixes the linear channels into three cone responses, takes their cube roots and turns those into
// OKLab's two colour axes. Their polar form is the result: the length is the chroma, the angle the
// hue in -pi..pi. The lightness is left out because the callers choose their own tone.
Lch oklchOf(const QColor &color)
{
    const double r = toLinear(color.redF());
    const double g = toLinear(color.greenF());
    const double b = toLinear(color.blueF());
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    const double a = 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s;
    const double bb = 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s;
    return {std::hypot(a, bb), std::atan2(bb, a)};
}

struct LinearRgb
{
    // Linear channels. They may lie outside 0..1, which means that sRGB has no such colour.
    double r, g, b;
    // CIE Y from the linear channels. The weights add up to 1, so white has luminance 1 and the
    // result can be compared with the target in colorAtTone.
    double luminance() const { return 0.2126729 * r + 0.7151522 * g + 0.0721750 * b; }
    bool inGamut() const
    {
        // Rounding in the matrices can push a colour on the edge of sRGB slightly out: 1.00005
        // still passes, 1.0002 does not. colorAtTone clamps what passes.
        constexpr double kSlack = 1e-4;
        return r >= -kSlack && r <= 1 + kSlack && g >= -kSlack && g <= 1 + kSlack && b >= -kSlack &&
               b <= 1 + kSlack;
    }
};

// Undoes the steps of oklchOf: cubing reverses the cube roots, and the last matrix leads back to
// linear sRGB. The lightness here is OKLab's own, from 0 to 1, not a tone from 0 to 100.
LinearRgb linearOfOklab(double lightness, double a, double b)
{
    const double l = std::pow(lightness + 0.3963377774 * a + 0.2158037573 * b, 3);
    const double m = std::pow(lightness - 0.1055613458 * a - 0.0638541728 * b, 3);
    const double s = std::pow(lightness - 0.0894841775 * a - 1.2914855480 * b, 3);
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

// The colour of the hue and chroma whose CIE L* is the tone, if sRGB holds it.
std::optional<QColor> colorAtTone(double hue, double chroma, double tone)
{
    // Inverts the CIE formula L* = 116 f - 16 to find the luminance of the tone. Tone 50 gives t =
    // 66 / 116 = 0.569 and a luminance of about 0.184.
    const double t = (tone + 16) / 116;
    // Near black the curve is a straight line, which takes over below tone 8: tone 5 gives 5 /
    // 903.3, about 0.0055.
    const double targetY = t * t * t > 216.0 / 24389.0 ? t * t * t : (116 * t - 16) / (24389.0 / 27.0);
    const double a = chroma * std::cos(hue);
    const double b = chroma * std::sin(hue);
    double low = 0;
    double high = 1;
    // With hue and chroma fixed, luminance rises with OKLab lightness, so halving the interval
    // closes in on the target. After 40 halvings it is about 1e-12 wide, far finer than a colour
    // channel.
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        (linearOfOklab(mid, a, b).luminance() < targetY ? low : high) = mid;
    }
    const LinearRgb rgb = linearOfOklab((low + high) / 2, a, b);
    // Clipping such a colour would change its tone and hue, so the caller is told instead and can
    // lower the chroma.
    if (!rgb.inGamut())
        return std::nullopt;
    const auto channel = [](double v) {
        // The inner clamp removes the slack that inGamut allows, for example -0.00005 becomes 0;
        // the outer one catches rounding in the power function.
        return float(std::clamp(fromLinear(std::clamp(v, 0.0, 1.0)), 0.0, 1.0));
    };
    return QColor::fromRgbF(channel(rgb.r), channel(rgb.g), channel(rgb.b));
}

// The tone with the palette's hue and as much of its chroma as sRGB holds.
QColor themeTone(double hue, double chroma, double lightness)
{
    // The full chroma is tried first, so the search below runs just for colours that sRGB cannot
    // hold.
    if (auto exact = colorAtTone(hue, chroma, lightness))
        return *exact;
    double low = 0;
    double high = chroma;
    // Throughout the loop high is a chroma that did not fit, and low is one that did, or still 0.
    // From 0.15, 24 halvings leave a gap of about 1e-8.
    for (int i = 0; i < 24; ++i) {
        const double mid = (low + high) / 2;
        (colorAtTone(hue, mid, lightness) ? low : high) = mid;
    }
    // low is used rather than the middle because high is known not to fit. It may still be the
    // untested 0, so the result is unwrapped with a fallback.
    return colorAtTone(hue, low, lightness).value_or(QColor(Qt::gray));
}

// Derives the tinted roles from the seed's hue at fixed tones, while secondary, error, surface and
// the texts on them come from the kit's fixed colours.
ThemeColorScheme schemeFor(const QColor &primary, const std::optional<QColor> &tertiary)
{
    // Chromas of the secondary, tertiary and neutral palettes as Material sets them, in OKLab's scale.
    const Lch seed = oklchOf(primary);
    const double hue = seed.h;
    // A dull seed is lifted so that its containers still look tinted: chroma 0.04 becomes 0.15,
    // while 0.21 stays.
    const double primaryChroma = std::max(0.15, seed.c);
    // Hues are in radians, so this turns the seed's hue by 60 degrees.
    const double tertiaryHue = hue + M_PI / 3;

    ThemeColorScheme scheme;
    scheme.primary = primary;
    scheme.onPrimary = colors::white;
    // Tone fixes luminance whatever the hue, so tone 10 on tone 90 has a contrast of about 13:1
    // for every seed: (0.763 + 0.05) / (0.0113 + 0.05).
    scheme.primaryContainer = themeTone(hue, primaryChroma, 90);
    scheme.onPrimaryContainer = themeTone(hue, primaryChroma, 10);
    scheme.secondary = colors::green;
    scheme.onSecondary = colors::white;
    scheme.secondaryContainer = themeTone(hue, 0.05, 90);
    // A given colour replaces the tertiary role alone; its container below keeps the hue derived
    // from the seed.
    scheme.tertiary = tertiary.value_or(themeTone(tertiaryHue, 0.075, 40));
    scheme.onTertiary = colors::white;
    scheme.tertiaryContainer = themeTone(tertiaryHue, 0.075, 90);
    scheme.error = colors::red;
    scheme.onError = colors::white;
    scheme.surface = colors::white;
    scheme.onSurface = colors::ink;
    scheme.surfaceVariant = themeTone(hue, 0.025, 90);
    scheme.onSurfaceVariant = themeTone(hue, 0.025, 30);
    scheme.outline = themeTone(hue, 0.025, 50);
    scheme.outlineVariant = themeTone(hue, 0.025, 80);
    return scheme;
}

// Reads the theme's primary and darkTone, so both must be set before the call.
QPalette paletteFor(const TorvanaTheme &theme)
{
    QPalette palette;
    // QPalette::All writes the active, inactive and disabled groups together.
    const auto set = [&palette](QPalette::ColorRole role, const QColor &color) {
        palette.setColor(QPalette::All, role, color);
    };
    set(QPalette::Window, colors::pageBackground);
    set(QPalette::WindowText, colors::ink);
    set(QPalette::Base, colors::white);
    set(QPalette::AlternateBase, colors::tile);
    set(QPalette::Text, colors::ink);
    set(QPalette::PlaceholderText, colors::hint);
    set(QPalette::Button, colors::white);
    set(QPalette::ButtonText, colors::ink);
    set(QPalette::BrightText, colors::white);
    set(QPalette::Highlight, theme.primary);
    set(QPalette::HighlightedText, colors::white);
    set(QPalette::Link, theme.primary);
    set(QPalette::LinkVisited, theme.darkTone);
    set(QPalette::ToolTipBase, colors::ink);
    set(QPalette::ToolTipText, colors::white);
    set(QPalette::Light, colors::white);
    set(QPalette::Midlight, colors::tile);
    set(QPalette::Mid, colors::line);
    set(QPalette::Dark, colors::fieldBorder);
    set(QPalette::Shadow, withAlpha(colors::ink, 60));
    // The disabled colours must follow the calls above, which would otherwise overwrite them
    // through QPalette::All.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, colors::hint);
    palette.setColor(QPalette::Disabled, QPalette::Button, colors::line);
    palette.setColor(QPalette::Disabled, QPalette::Base, colors::tile);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, colors::line);
    return palette;
}

// Fills the @name@ marks of the template from the theme; the other colours are the same for every
// brand.
QString styleSheetFor(const TorvanaTheme &theme)
{
    // Where focus widens a border from 1 to 2 px, the padding shrinks by 1 px, so 13 + 1 and 12 +
    // 2 both put the text 14 px in and it does not jump. The error rules set no padding of their
    // own and rely on this. Selectors such as variant="filled" match dynamic properties, so a
    // widget whose property changes after it was polished must be polished again.
    QString sheet = QStringLiteral(R"(
QPushButton {
    font-weight: 700;
    min-height: 20px;
    min-width: 16px;
    padding: 13px 16px;
    border: 1px solid #D7DFEA;
    border-radius: @control@px;
    background-color: #FFFFFF;
    color: #081331;
    outline: none;
}
QPushButton:hover { background-color: #F5F8FF; }
QPushButton:pressed { background-color: #EAF1FF; }
QPushButton:focus { border-color: @primary@; }
QPushButton:disabled { color: #8A96AD; border-color: #DDE4EE; background-color: #FFFFFF; }
QPushButton[variant="filled"] { background-color: @primary@; border-color: @primary@; color: #FFFFFF; }
QPushButton[variant="filled"]:hover { background-color: @primaryHover@; border-color: @primaryHover@; }
QPushButton[variant="filled"]:pressed { background-color: @primaryPressed@; border-color: @primaryPressed@; }
QPushButton[variant="filled"]:focus { border-color: @darkTone@; }
QPushButton[variant="filled"]:disabled { background-color: #DDE4EE; border-color: #DDE4EE; color: #8A96AD; }
QPushButton[variant="text"] {
    padding: 11px 12px;
    background-color: transparent;
    border-color: transparent;
    color: @primary@;
}
QPushButton[variant="text"]:hover { background-color: @primaryWash@; }
QPushButton[variant="text"]:pressed { background-color: @lightTone@; }
QPushButton[variant="text"]:disabled { color: #8A96AD; background-color: transparent; }
QPushButton[variant="chip"] {
    min-height: 18px;
    padding: 6px 12px;
    border-radius: @chip@px;
    background-color: #F5F8FF;
    border-color: #D7DFEA;
    color: #081331;
}
QPushButton[variant="chip"]:checked { background-color: @primary@; border-color: @primary@; color: #FFFFFF; }
QPushButton[variant="chip"]:disabled { background-color: #DDE4EE; border-color: #DDE4EE; color: #8A96AD; }
QToolButton[variant="icon"] {
    min-width: 48px;
    min-height: 48px;
    padding: 0px;
    border: none;
    border-radius: 24px;
    background-color: #F5F8FF;
    color: #081331;
}
QToolButton[variant="icon"]:hover { background-color: #EAF1FF; }
QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox {
    padding: 13px;
    border: 1px solid #D7DFEA;
    border-radius: @control@px;
    background-color: #F5F8FF;
    color: #081331;
    selection-background-color: @primary@;
    selection-color: #FFFFFF;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus {
    padding: 12px;
    border: 2px solid @primary@;
}
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QAbstractSpinBox:disabled {
    border-color: #DDE4EE;
    color: #8A96AD;
}
QLineEdit[error="true"], QPlainTextEdit[error="true"], QTextEdit[error="true"], QAbstractSpinBox[error="true"] {
    border-color: #D11F35;
}
QLineEdit[error="true"]:focus, QPlainTextEdit[error="true"]:focus, QTextEdit[error="true"]:focus,
QAbstractSpinBox[error="true"]:focus {
    border: 2px solid #D11F35;
}
QComboBox {
    padding: 8px 40px 8px 13px;
    border: 1px solid #D7DFEA;
    border-radius: @control@px;
    background-color: #F5F8FF;
    color: #081331;
}
QComboBox:focus { padding: 7px 39px 7px 12px; border: 2px solid @primary@; }
QComboBox:disabled { border-color: #DDE4EE; color: #8A96AD; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 36px; border: none; }
QComboBox::down-arrow { image: none; width: 0px; height: 0px; }
QComboBox QAbstractItemView {
    padding: 4px;
    border: 1px solid #DDE4EE;
    background-color: #FFFFFF;
    color: #081331;
    selection-background-color: @lightTone@;
    selection-color: @darkTone@;
    outline: 0px;
}
QProgressBar {
    min-height: 4px;
    max-height: 4px;
    border: none;
    border-radius: 2px;
    background-color: #DDE4EE;
    text-align: center;
    color: transparent;
}
QProgressBar::chunk { border-radius: 2px; background-color: @primary@; }
QScrollBar:vertical { width: 10px; margin: 2px; background: transparent; border: none; }
QScrollBar:horizontal { height: 10px; margin: 2px; background: transparent; border: none; }
QScrollBar::handle:vertical { min-height: 32px; border-radius: 3px; background: #C9D2E0; }
QScrollBar::handle:horizontal { min-width: 32px; border-radius: 3px; background: #C9D2E0; }
QScrollBar::handle:hover { background: #AEB9CB; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QToolTip { padding: 6px 8px; border: none; background-color: #081331; color: #FFFFFF; }
QMenu { padding: 6px; border: 1px solid #DDE4EE; background-color: #FFFFFF; }
QMenu::item { padding: 8px 16px; border-radius: 8px; color: #081331; }
QMenu::item:selected { background-color: @lightTone@; color: @darkTone@; }
QMenu::item:disabled { color: #8A96AD; }
QMenu::separator { height: 1px; margin: 6px 4px; background: #DDE4EE; }
)");
    const auto hex = [](const QColor &color) { return color.name(QColor::HexRgb).toUpper(); };
    // The closing @ belongs to the mark, so this does not touch @primaryHover@ and the order of
    // the replacements is free.
    sheet.replace(QStringLiteral("@primary@"), hex(theme.primary));
    // darker(108) divides the HSV value by 1.08, taking 255 to about 236; 118 takes it to about
    // 216.
    sheet.replace(QStringLiteral("@primaryHover@"), hex(theme.primary.darker(108)));
    sheet.replace(QStringLiteral("@primaryPressed@"), hex(theme.primary.darker(118)));
    // An alpha of 20 out of 255 is about 8 %. The name needs the #AARRGGBB form, since hex() would
    // drop the alpha.
    sheet.replace(QStringLiteral("@primaryWash@"), withAlpha(theme.primary, 20).name(QColor::HexArgb));
    sheet.replace(QStringLiteral("@darkTone@"), hex(theme.darkTone));
    sheet.replace(QStringLiteral("@lightTone@"), hex(theme.lightTone));
    sheet.replace(QStringLiteral("@control@"), QString::number(theme.radii.control));
    sheet.replace(QStringLiteral("@chip@"), QString::number(theme.radii.chip));
    return sheet;
}

} // namespace

TorvanaTheme buildTorvanaTheme(const std::optional<TorvanaBrandTheme> &brand)
{
    TorvanaTheme theme;
    theme.brand = brand;
    if (brand) {
        theme.primary = brand->primary;
        theme.darkTone = brand->dark;
        theme.lightTone = brand->soft;
        theme.radii = brand->compact ? compactRadii() : standardRadii();
    } else {
        theme.primary = colors::primary;
        theme.darkTone = colors::darkTone;
        theme.lightTone = colors::lightTint;
        theme.radii = standardRadii();
    }
    // The brand's accent becomes the tertiary colour; without a brand schemeFor derives one from
    // the primary.
    theme.scheme = schemeFor(theme.primary, brand ? std::optional<QColor>(brand->accent) : std::nullopt);
    // The palette and style sheet are snapshots of the fields set above. Changing a colour or
    // radius of the finished value does not update them.
    theme.palette = paletteFor(theme);
    theme.styleSheet = styleSheetFor(theme);
    // applyTorvanaTheme asks kitFont with the same numbers instead of reading this field, so the
    // two calls have to change together.
    theme.font = kitFont(14, 400);
    return theme;
}

// Needs a running QGuiApplication, as the font database does. It may be called repeatedly.
bool loadTorvanaFonts()
{
    // The static runs the registration once per process; later calls reuse its answer.
    static const bool loaded = [] {
        // Must come before the first QResource below, which would not find the files otherwise.
        initFontResources();
        bool any = false;
        for (const char *file : {":/fonts/NotoSans-Regular.ttf", ":/fonts/NotoSans-Bold.ttf"}) {
            // Registered from the resource's own bytes: a font added by its path is copied
            // out of the resource here and again each time a face of it is opened.
            const QResource resource(QString::fromLatin1(file));
            // fromRawData refers to the resource's memory without copying, which holds because
            // compiled-in data stays in place while the program runs. Compressed data has to be
            // unpacked into an array of its own.
            const QByteArray bytes =
                resource.compressionAlgorithm() == QResource::NoCompression
                    ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                              qsizetype(resource.size()))
                    : resource.uncompressedData();
            // The call stands left of || so that a first success does not skip loading the second
            // file. A failed registration answers -1.
            any = QFontDatabase::addApplicationFontFromData(bytes) >= 0 || any;
        }
        return any;
    }();
    // Adding a font leaves the database to be filled again on its next use; it is filled
    // here, so that this work stays on the thread that loads the fonts.
    const bool known = QFontDatabase::families().contains(fontFamily);
    // An installed copy of the family is enough even when neither bundled file could be
    // registered.
    return loaded || known;
}

void applyTorvanaTheme(const TorvanaTheme &theme)
{
    loadTorvanaFonts();
    // One look on every platform; the palette and style sheet do the rest.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStringLiteral("Fusion"));
    // Radii, font and palette are set before the style sheet, because setting the sheet polishes
    // existing widgets again and they should then meet the new values.
    setCurrentRadii(theme.radii);
    QApplication::setFont(kitFont(14, 400));
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
}

bool whiteLabelActiveFor(const std::optional<QJsonObject> &selectedCompany)
{
    if (!selectedCompany)
        return false;
    // A missing key, null, the number 1 and the string "true" all count as off.
    const QJsonValue flag = selectedCompany->value(QLatin1String("whiteLabelEnabled"));
    return flag.isBool() && flag.toBool();
}

bool whiteLabelActiveFor(const AppController &controller)
{
    return whiteLabelActiveFor(controller.selectedCompany());
}

std::optional<TorvanaBrandTheme> whiteLabelBrandFor(const std::optional<QJsonObject> &selectedCompany)
{
    // This also covers the case without a company, so the dereference below has a value.
    if (!whiteLabelActiveFor(selectedCompany))
        return std::nullopt;
    return TorvanaBrandTheme::fromCompany(*selectedCompany);
}

std::optional<TorvanaBrandTheme> whiteLabelBrandFor(const AppController &controller)
{
    return whiteLabelBrandFor(controller.selectedCompany());
}

} // namespace torvana
