/*
 * Paints a one-pixel line across a widget that stretches sideways and keeps a fixed height.
 */
#include "kit/horizontal_divider.h"

#include "kit/theme_tokens.h"

#include <QPainter>

namespace torvana {

HorizontalDivider::HorizontalDivider(int height, QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setBandHeight(height);
}

void HorizontalDivider::setBandHeight(int height)
{
    // A band below 1 would leave the line no row.
    setFixedHeight(std::max(1, height));
}

void HorizontalDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A height of 8 gives row 3.
    painter.fillRect(QRect(0, (height() - 1) / 2, width(), 1), colors::line);
}

} // namespace torvana
