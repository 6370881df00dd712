/*
 * Sets up a TextLabel as a small hint; an invalid colour, the default argument, selects the muted
 * one.
 */
#include "kit/billing_hint_text.h"

#include "kit/theme_tokens.h"

namespace torvana {

BillingHintText::BillingHintText(const QString &text, const QColor &color, QWidget *parent)
    : TextLabel(text, parent)
{
    setObjectName(QStringLiteral("billing-hint-text"));
    setTextFont(12.5, 400);
    setTextColor(color.isValid() ? color : colors::muted);
}

} // namespace torvana
