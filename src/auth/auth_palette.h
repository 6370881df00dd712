#pragma once

#include "kit/theme_tokens.h"

namespace torvana::authColors {

// The sign-in screens' names for the theme's colours. They stay fixed: a company's
// brand colour never reaches the sign-in screens.
inline const QColor &ink = colors::ink;
inline const QColor &muted = colors::muted;
inline const QColor &link = colors::darkTone;
inline const QColor &brandBlue = colors::primary;
inline const QColor &border = colors::fieldBorder;
inline const QColor &divider = colors::line;
inline const QColor &failure = colors::destructiveRed;
inline const QColor &failureGround = colors::destructiveTint;
inline const QColor &success = colors::successInk;
inline const QColor &successGround = colors::successTint;
inline const QColor &caption = colors::caption;
inline const QColor &fieldError = colors::fieldError;
inline const QColor &disabledGround = colors::tile;
inline const QColor &disabledText = colors::hint;
inline const QColor &stepBadge = colors::lightTint;

} // namespace torvana::authColors
