#pragma once

#include "kit/icons.h"

#include <QColor>
#include <QString>

#include <optional>

class QPushButton;
class QWidget;

namespace torvana {

// The looks of push buttons; the theme's style sheet draws them by the "variant" property.
enum class ButtonVariant { filled, outlined, text };

void setButtonVariant(QPushButton *button, ButtonVariant variant);
// A push button of the variant with an optional icon before its label.
QPushButton *createButton(const QString &label, ButtonVariant variant,
                          std::optional<IconKind> icon = std::nullopt, QWidget *parent = nullptr);
// Paints a filled button in another colour than the primary (a dialog's tone), with
// white text; its shape still comes from the theme.
void setButtonFillColor(QPushButton *button, const QColor &fill);
// Gives a text or outlined button's label another colour (a destructive action's red); the
// application's style sheet would win over a palette.
void setButtonTextColor(QPushButton *button, const QColor &text);

} // namespace torvana
