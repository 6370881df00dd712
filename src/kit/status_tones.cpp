/*
 * Maps each status tone to its plain colour and its four pill colours. Both lookups by tone read
 * the same entry, so the two looks of a tone are kept together; an accent colour gets its pill
 * colours computed instead.
 */
#include "kit/status_tones.h"

#include "kit/theme_tokens.h"

namespace torvana {

namespace {

// Reads 0xAARRGGBB with its alpha: 0x2E0F2334 is 0F2334 at alpha 46 of 255. The QColor constructor
// that takes a QRgb would ignore the alpha.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

struct ToneLook
{
    QColor color;
    StatusPillTone pill;
};

// The one place that gives each status tone its colours.
const ToneLook &lookOf(StatusTone tone)
{
    // Built on first use and kept for the whole run, so the returned reference stays valid. Pill
    // values stand in the order border, dot, fill, text.
    static const ToneLook neutral{colors::blueGrey,
                                  {argb(0x2E0F2334), argb(0xFF5A6A7C), argb(0x120F2334), argb(0xFF17324D)}};
    static const ToneLook muted{colors::muted,
                                {argb(0x38636C7A), argb(0xFF6B7280), argb(0x14636C7A), argb(0xFF3E4856)}};
    static const ToneLook info{colors::primary,
                               {argb(0x38083F78), argb(0xFF0E5EA8), argb(0x14083F78), argb(0xFF083F78)}};
    static const ToneLook success{colors::green,
                                  {argb(0x3D2D6A5B), argb(0xFF2D6A5B), argb(0x1A2D6A5B), argb(0xFF1F5C4C)}};
    static const ToneLook warning{colors::amber,
                                  {argb(0x47C29A45), argb(0xFFB8871D), argb(0x1FC29A45), argb(0xFF5F4A18)}};
    static const ToneLook danger{colors::red,
                                 {argb(0x42B43E3A), argb(0xFFB43E3A), argb(0x1AB43E3A), argb(0xFF923432)}};
    switch (tone) {
    case StatusTone::neutral:
        return neutral;
    case StatusTone::muted:
        return muted;
    case StatusTone::info:
        return info;
    case StatusTone::success:
        return success;
    case StatusTone::warning:
        return warning;
    case StatusTone::danger:
        return danger;
    }
    // Reached only by a value that is none of the listed tones.
    return neutral;
}

} // namespace

QColor statusToneColor(StatusTone tone)
{
    return lookOf(tone).color;
}

StatusPillTone statusPillTone(StatusTone tone)
{
    return lookOf(tone).pill;
}

StatusPillTone accentPillTone(const QColor &accent)
{
    return {withAlpha(accent, 66), accent, withAlpha(accent, 24), accent};
}

} // namespace torvana
