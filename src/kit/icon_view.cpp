/*
 * Shows one icon through paintIcon, which centres it in the widget. Changes of icon or colour only
 * repaint, while a new size also resizes the widget.
 */
#include "kit/icon_view.h"

#include <QPainter>

namespace torvana {

IconView::IconView(Icon icon, int size, const QColor &color, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_size(size), m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(size, size);
}

void IconView::setIcon(Icon icon)
{
    // Setting the same icon again costs no repaint.
    if (m_icon == icon)
        return;
    m_icon = icon;
    update();
}

void IconView::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void IconView::setIconSize(int size)
{
    m_size = size;
    // Moves the minimum and maximum size along with m_size, which sizeHint reports.
    setFixedSize(size, size);
    update();
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintIcon(painter, m_icon, rect(), m_color);
}

} // namespace torvana
