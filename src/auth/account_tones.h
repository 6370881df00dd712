#pragma once

#include "auth/auth_icons.h"

#include <QColor>

class QWidget;

namespace torvana {

// How much a note on the account pages stands out.
enum class AccountNoteTone { info, warning };

// Whether a status row reports something already in place.
enum class AccountStatusTone { neutral, success };

// The colours of a tone. An invalid border means none; an invalid text colour means
// the control keeps its own.
struct AccountToneColors
{
    QColor ground;
    QColor border;
    QColor text;
    QColor icon;
};

// The context's theme supplies the primary tones that the info and neutral tones use.
AccountToneColors accountNoteToneColors(AccountNoteTone tone, const QWidget *context);
AccountToneColors accountStatusToneColors(AccountStatusTone tone, const QWidget *context);

// The icon of a note that was given none.
AuthIconView::Kind accountNoteDefaultIcon(AccountNoteTone tone);

// Opacity as a fraction, turned into an alpha channel the way the theme rounds it.
int opacityAlpha(double opacity);

} // namespace torvana
