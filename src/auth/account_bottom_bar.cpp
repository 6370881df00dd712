/*
 * Lays out one child in a padded bar of fixed height and paints the bar's ground and top line
 * itself; without a child the bar stays empty.
 */
#include "auth/account_bottom_bar.h"

#include "kit/theme_tokens.h"

#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

AccountBottomBar::AccountBottomBar(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
{
    setObjectName(QStringLiteral("account-bottom-bar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    // The top border takes the first pixel above the 12 of room.
    layout->setContentsMargins(16, 13, 16, 16);
    layout->setSpacing(0);
    if (m_child)
        layout->addWidget(m_child);
}

void AccountBottomBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // White covers the whole bar, so the line has to be painted after it.
    painter.fillRect(rect(), colors::white);
    painter.fillRect(QRect(0, 0, width(), 1), colors::line);
}

} // namespace torvana
