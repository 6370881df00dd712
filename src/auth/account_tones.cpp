/*
 * Turns note and status tones into sets of colours, and a note tone into its default icon. Warning
 * and success use fixed palette colours, while info and neutral ask the context's theme. Nothing
 * is cached, so a caller that asks again while painting gets the current theme.
 */
#include "auth/account_tones.h"

#include "kit/theme_tokens.h"

#include <algorithm>
#include <cmath>

namespace torvana {

// Out-of-range input is clamped first: 0.28 gives 71 (71.4 rounded), and 1.5 gives 255.
int opacityAlpha(double opacity)
{
    return int(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
}

AccountToneColors accountNoteToneColors(AccountNoteTone tone, const QWidget *context)
{
    switch (tone) {
    case AccountNoteTone::warning:
        return {colors::warningGround, withAlpha(colors::warningEdge, opacityAlpha(0.28)), colors::warningInk,
                colors::warningIcon};
    case AccountNoteTone::info:
        break;
    }
    return {colors::tile, colors::infoEdge, colors::ink, themePrimaryTones(context).primary};
}

AccountToneColors accountStatusToneColors(AccountStatusTone tone, const QWidget *context)
{
    switch (tone) {
    case AccountStatusTone::success:
        return {withAlpha(colors::calmGreen, opacityAlpha(0.10)),
                withAlpha(colors::calmGreen, opacityAlpha(0.24)), QColor(), colors::calmGreenInk};
    case AccountStatusTone::neutral:
        break;
    }
    // Neutral leaves border and text invalid on purpose.
    const PrimaryTones tones = themePrimaryTones(context);
    return {tones.light, QColor(), QColor(), tones.dark};
}

AuthIconView::Kind accountNoteDefaultIcon(AccountNoteTone tone)
{
    return tone == AccountNoteTone::warning ? IconKind::warning : IconKind::info;
}

} // namespace torvana
