/*
 * Presets a text label with size 13, weight 600 and the caption colour when it is built.
 */
#include "auth/account_field_label.h"

#include "kit/theme_tokens.h"

namespace torvana {

AccountFieldLabel::AccountFieldLabel(const QString &text, QWidget *parent) : TextLabel(text, parent)
{
    setObjectName(QStringLiteral("account-field-label"));
    setTextFont(13, 600);
    setTextColor(colors::caption);
}

} // namespace torvana
