/*
 * Builds push buttons whose look the style sheet picks by their "variant" property, and recolours
 * single ones. createButton() sets the property through setButtonVariant() and gives the icon a
 * colour to match. The two colour setters each replace the button's whole own style sheet, so the
 * last call wins.
 */
#include "kit/button_style.h"

#include "kit/theme_tokens.h"

#include <QPushButton>
#include <QStyle>

namespace torvana {

namespace {

const char *variantName(ButtonVariant variant)
{
    switch (variant) {
    case ButtonVariant::filled:
        return "filled";
    case ButtonVariant::outlined:
        return "outlined";
    case ButtonVariant::text:
        return "text";
    }
    return "outlined";
}

QColor iconColorFor(ButtonVariant variant, const QPushButton *button)
{
    switch (variant) {
    case ButtonVariant::filled:
        return colors::white;
    case ButtonVariant::outlined:
        return colors::ink;
    case ButtonVariant::text:
        return themePrimaryTones(button).primary;
    }
    return colors::ink;
}

} // namespace

void setButtonVariant(QPushButton *button, ButtonVariant variant)
{
    button->setProperty("variant", QString::fromLatin1(variantName(variant)));
    // Property selectors are evaluated at polish time; a button not yet polished is polished
    // with its variant when it is first shown.
    if (button->testAttribute(Qt::WA_WState_Polished)) {
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

QPushButton *createButton(const QString &label, ButtonVariant variant, std::optional<IconKind> icon,
                          QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    // In a QDialog an auto-default button can become the default one and be clicked by Enter
    // pressed in an input; this leaves Enter to the input's own handler.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    setButtonVariant(button, variant);
    if (icon) {
        // The colour is fixed in the icon here; a later setButtonVariant() does not change it.
        button->setIcon(kitIcon(*icon, iconColorFor(variant, button)));
        button->setIconSize(QSize(18, 18));
    }
    return button;
}

void setButtonFillColor(QPushButton *button, const QColor &fill)
{
    // name() gives #RRGGBB, so an alpha value in the fill is dropped.
    const QString base = fill.name();
    // darker(108) divides the brightness by 1.08, so a value of 216 becomes 200 on hover;
    // darker(118) brings it to 183 while pressed.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; border-color: %1; color: #FFFFFF; }"
                       "QPushButton:hover { background-color: %2; border-color: %2; }"
                       "QPushButton:pressed { background-color: %3; border-color: %3; }"
                       "QPushButton:disabled { background-color: #DDE4EE; border-color: #DDE4EE;"
                       " color: #8A96AD; }")
            .arg(base, fill.darker(108).name(), fill.darker(118).name()));
}

void setButtonTextColor(QPushButton *button, const QColor &text)
{
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; } QPushButton:disabled { color: #8A96AD; }")
                              .arg(text.name()));
}

} // namespace torvana
