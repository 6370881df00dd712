/*
 * Supplies the theme's derived values: tones computed from a primary colour, the corner radii in
 * use, and fonts with their line heights. The tone overloads for a widget and a palette lead to
 * the one for a colour, and the text styles take size, weight and line height from one table. The
 * radii are the one piece of shared state that changes here.
 */
#include "kit/theme_tokens.h"

#include "platform/display_settings.h"

#include <QPalette>
#include <QWidget>

#include <cmath>

namespace torvana {

namespace {

// A local static is built at its first use, so it is ready even for callers that run during static
// initialisation. It starts with the standard radii.
ThemeRadii &radiiInUse()
{
    static ThemeRadii radii;
    return radii;
}

struct StyleMetrics
{
    int size;
    int weight;
    double lineHeight;
};

StyleMetrics metricsOf(TextStyle style)
{
    switch (style) {
    case TextStyle::display:
        return {34, 700, 1.05};
    case TextStyle::headline:
        return {26, 700, 1.08};
    case TextStyle::title:
        return {20, 700, 1.15};
    case TextStyle::titleSmall:
        return {16, 700, 1.2};
    case TextStyle::bodyLarge:
        return {15, 400, 1.35};
    case TextStyle::body:
        return {14, 400, 1.32};
    case TextStyle::label:
        return {14, 700, 1.1};
    }
    // Reached just for a value outside the enum, which is treated as body.
    return {14, 400, 1.32};
}

} // namespace

QColor withAlpha(const QColor &color, int alpha)
{
    QColor result = color;
    result.setAlpha(std::clamp(alpha, 0, 255));
    return result;
}

// t is not clamped, so callers keep it between 0 and 1.
QColor blend(const QColor &a, const QColor &b, double t)
{
    const auto mix = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

PrimaryTones themePrimaryTones(const QColor &primary)
{
    // rgb() ignores alpha, so a translucent default primary also gets the fixed tones instead of
    // computed ones.
    if (primary.rgb() == colors::primary.rgb())
        return {colors::darkTone, colors::lightTint, colors::primary};
    const QColor opaque = QColor::fromRgbF(primary.redF(), primary.greenF(), primary.blueF());
    // The dark tone keeps 75% of each channel (200 becomes 150); the light one goes 82% of the way
    // to white (100 becomes about 227).
    return {blend(opaque, QColor(0, 0, 0), 0.25), blend(opaque, colors::white, 0.82), opaque};
}

PrimaryTones themePrimaryTones(const QPalette &palette)
{
    // Reading the active group keeps the tones the same when the window loses activation.
    return themePrimaryTones(palette.color(QPalette::Active, QPalette::Highlight));
}

PrimaryTones themePrimaryTones(const QWidget *context)
{
    return context ? themePrimaryTones(context->palette()) : themePrimaryTones(colors::primary);
}

ThemeRadii standardRadii()
{
    return {};
}

ThemeRadii compactRadii()
{
    // In the order control, card, chip, dialog, sheet; the last two equal the standard ones.
    return {8, 12, 8, 20, 24};
}

const ThemeRadii &currentRadii()
{
    return radiiInUse();
}

void setCurrentRadii(const ThemeRadii &radii)
{
    radiiInUse() = radii;
}

QFont kitFont(double pixelSize, int weight, bool followsTextScale)
{
    QFont font(fontFamily);
    const double scale = followsTextScale ? DisplaySettings::instance().textScale() : 1.0;
    // Rounded to whole pixels, at least 1: 14 at a scale of 1.3 is 18.2, so 18. The scale is read
    // now, and a font made earlier keeps its size.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize * scale))));
    font.setWeight(QFont::Weight(weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return font;
}

QFont textStyleFont(TextStyle style)
{
    const StyleMetrics metrics = metricsOf(style);
    return kitFont(metrics.size, metrics.weight);
}

double textStyleLineHeight(TextStyle style)
{
    return metricsOf(style).lineHeight;
}

} // namespace torvana
