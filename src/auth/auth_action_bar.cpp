/*
 * Places the given button in a white strip and paints the strip's ground with a one-pixel divider
 * along its top.
 */
#include "auth/auth_action_bar.h"

#include "auth/auth_palette.h"
#include "auth/auth_primary_button.h"

#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

AuthActionBar::AuthActionBar(AuthPrimaryButton *button, QWidget *parent) : QWidget(parent), m_button(button)
{
    setObjectName(QStringLiteral("auth-action-bar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    // The layout makes the bar the button's parent, so both are destroyed together.
    layout->addWidget(button);
}

void AuthActionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Drawn after the fill, which would cover it.
    painter.fillRect(QRect(0, 0, width(), 1), authColors::divider);
}

} // namespace torvana
