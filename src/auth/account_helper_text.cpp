/*
 * Presets a text label with a small muted font and a top margin of 6 that makes the gap above it.
 */
#include "auth/account_helper_text.h"

#include "kit/theme_tokens.h"

namespace torvana {

AccountHelperText::AccountHelperText(const QString &text, QWidget *parent) : TextLabel(text, parent)
{
    setObjectName(QStringLiteral("account-helper-text"));
    setTextFont(13, 400);
    setTextColor(colors::muted);
    setContentsMargins(0, 6, 0, 0);
}

} // namespace torvana
