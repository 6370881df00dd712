#include "auth/account_choice_box.h"

#include "kit/icons.h"
#include "kit/theme_tokens.h"

#include <QPainter>

namespace torvana {

AccountChoiceBox::AccountChoiceBox(QWidget *parent) : AppComboBox(parent)
{
    setMinimumHeight(48);
    setStyleSheet(QStringLiteral("QComboBox { background: %1; border: 1px solid %2; border-radius: 12px;"
                                 " padding: 0 34px 0 14px; color: %3; font-size: 15px; }"
                                 "QComboBox:focus { border: 2px solid %4; }"
                                 "QComboBox:disabled { color: %5; }"
                                 "QComboBox::drop-down { border: none; width: 30px; }"
                                 "QComboBox QAbstractItemView { background: white; color: %3; }")
                      .arg(colors::tile.name(), colors::fieldBorder.name(), colors::ink.name(),
                           colors::primary.name(), colors::hint.name()));
}

void AccountChoiceBox::paintEvent(QPaintEvent *event)
{
    AppComboBox::paintEvent(event);
    // The style sheet hides the platform's arrow; the kit's chevron takes its place.
    QPainter painter(this);
    const QRect slot(width() - 32, (height() - 20) / 2, 20, 20);
    kitIcon(IconKind::chevronDown, isEnabled() ? colors::muted : colors::hint).paint(&painter, slot);
}

} // namespace torvana
