/*
 * Turns a company's stored colour texts and brand style into the colours the theme uses. A colour
 * text is first normalised to "#RRGGBB", then split into integer channels for darkening and
 * mixing, and becomes a QColor only at the end. The secondary colour feeds three of the four
 * results, while the accent is used as given.
 */
#include "shell/torvana_brand_theme.h"

#include "core/json_readers.h"

#include <QHashFunctions>
#include <QRegularExpression>

#include <array>

#include <cmath>

namespace torvana {

namespace {

// Colours of the brand arithmetic: red, green and blue as integers 0 .. 255.
using Rgb = std::array<int, 3>;

const QString kDefaultHex = QStringLiteral("#1463FF");

int clampChannel(double value)
{
    return int(std::clamp(value, 0.0, 255.0));
}

// Halves round away from zero.
int roundChannel(double value)
{
    return clampChannel(std::round(value));
}

// A pair that is missing or not hexadecimal counts as 0, so "#12" gives 18, 0, 0 instead of
// failing.
Rgb rgbFromHex(const QString &hex)
{
    QString digits = hex;
    digits.remove(QLatin1Char('#'));
    const auto channel = [&digits](int from) {
        bool ok = false;
        const int value = digits.mid(from, 2).toInt(&ok, 16);
        return ok ? value : 0;
    };
    return {channel(0), channel(2), channel(4)};
}

QString hexFromRgb(const Rgb &rgb)
{
    QString hex = QStringLiteral("#");
    for (const int channel : rgb)
        hex += QStringLiteral("%1").arg(std::clamp(channel, 0, 255), 2, 16, QLatin1Char('0'));
    return hex.toUpper();
}

// With t at 0 the result is a, at 1 it is b. A channel of 20 mixed towards 255 at 0.82 gives
// 212.7, rounded to 213.
Rgb mixRgb(const Rgb &a, const Rgb &b, double t)
{
    Rgb mixed{};
    for (std::size_t i = 0; i < 3; ++i)
        mixed[i] = roundChannel(a[i] + (b[i] - a[i]) * t);
    return mixed;
}

double relativeLuminance(const Rgb &rgb)
{
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

QColor brandColorFromRgb(const Rgb &rgb)
{
    return QColor(std::clamp(rgb[0], 0, 255), std::clamp(rgb[1], 0, 255), std::clamp(rgb[2], 0, 255));
}

QColor brandColorFromHex(const QString &hex)
{
    return brandColorFromRgb(rgbFromHex(hex));
}

// White has luminance 1, so the result runs from 1 for white itself to 21 for black.
double contrastWithWhite(const Rgb &rgb)
{
    const double luminance = relativeLuminance(rgb);
    const double lighter = std::max(luminance, 1.0);
    const double darker = std::min(luminance, 1.0);
    return (lighter + 0.05) / (darker + 0.05);
}

} // namespace

QString normalizeBrandHexColor(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const QString trimmed = text.trimmed();
    return pattern.match(trimmed).hasMatch() ? trimmed.toUpper() : kDefaultHex;
}

// Each step keeps 94 % of every channel and stops as soon as the contrast suffices, so a dark
// enough colour comes back unchanged. White, the slowest case, ends at "#727272" after 13 steps,
// well inside the limit of 24.
QString accessibleBrandHex(const QString &hex)
{
    Rgb rgb = rgbFromHex(hex);
    for (int step = 0; step < 24; ++step) {
        if (contrastWithWhite(rgb) >= 4.5)
            break;
        for (int &channel : rgb)
            channel = roundChannel(channel - channel * 0.06);
    }
    return hexFromRgb(rgb);
}

TorvanaBrandTheme TorvanaBrandTheme::fromCompany(const QJsonObject &company)
{
    const QString secondary =
        normalizeBrandHexColor(asString(company.value(QLatin1String("brandSecondaryColor"))));
    const QString accent = normalizeBrandHexColor(asString(company.value(QLatin1String("brandAccentColor"))));
    const QString primary = accessibleBrandHex(secondary);
    TorvanaBrandTheme brand;
    brand.primary = brandColorFromHex(primary);
    // Soft starts from the secondary colour as stored, not from the darkened primary, so it keeps
    // the company's own hue even when primary had to change a lot.
    brand.soft = brandColorFromRgb(mixRgb(rgbFromHex(secondary), {255, 255, 255}, 0.82));
    brand.dark = brandColorFromRgb(mixRgb(rgbFromHex(primary), {0, 0, 0}, 0.25));
    brand.accent = brandColorFromHex(accent);
    brand.compact =
        asString(company.value(QLatin1String("brandStyle"))).toUpper() == QLatin1String("COMPACT");
    return brand;
}

// TorvanaApp compares brands with this to skip restyling every widget, so a new field has to be
// added here and in qHash.
bool TorvanaBrandTheme::operator==(const TorvanaBrandTheme &other) const
{
    return primary == other.primary && soft == other.soft && dark == other.dark && accent == other.accent &&
           compact == other.compact;
}

size_t qHash(const TorvanaBrandTheme &brand, size_t seed)
{
    return qHashMulti(seed, brand.primary.rgba(), brand.soft.rgba(), brand.dark.rgba(), brand.accent.rgba(),
                      brand.compact);
}

} // namespace torvana
