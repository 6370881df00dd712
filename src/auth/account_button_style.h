#pragma once

#include "auth/auth_icons.h"
#include "kit/button_style.h"

#include <QColor>

#include <optional>

class QPushButton;
class QWidget;

namespace torvana {

// A look for the buttons of the account pages: one of the kit's variants, with colours
// of its own where it differs from the theme. Every such button is full width and at
// least 48 high.
struct AccountButtonStyle
{
    enum class Kind { outlined, dangerOutlined, tonal };

    Kind kind = Kind::outlined;
    ButtonVariant variant = ButtonVariant::outlined;
    // Text and icon; invalid keeps the theme's.
    QColor foreground;
    // Invalid keeps the theme's.
    QColor background;
    QColor border;

    // Dresses the button; with an icon it is drawn in the style's foreground. A tonal
    // button keeps following the theme when its primary colour changes.
    void applyTo(QPushButton *button, std::optional<AuthIconView::Kind> icon = std::nullopt) const;
    // The rules of the button's own style sheet, empty when the theme's suffice.
    QString styleSheet() const;
};

AccountButtonStyle accountOutlinedButtonStyle();
// Destructive actions: red text, icon and border, faded when disabled.
AccountButtonStyle accountDangerOutlinedButtonStyle();
// Filled with the light tone of the context's primary colour, with text in its dark tone.
AccountButtonStyle accountTonalButtonStyle(const QWidget *context);

} // namespace torvana
