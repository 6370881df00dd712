/*
 * Paints an optional rounded box and, over it, a centred icon. The setters store a value and
 * request a repaint, so paintEvent works everything out from the fields each time.
 */
#include "kit/icon_tile.h"

#include <QPainter>

namespace torvana {

IconTile::IconTile(Icon icon, int tileSize, int iconSize, const QColor &iconColor, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_tileSize(tileSize), m_iconSize(iconSize), m_iconColor(iconColor)
{
    setFixedSize(tileSize, tileSize);
}

void IconTile::setIcon(Icon icon)
{
    m_icon = icon;
    update();
}

void IconTile::setTileSize(int size)
{
    m_tileSize = size;
    setFixedSize(size, size);
    update();
}

void IconTile::setIconSize(int size)
{
    m_iconSize = size;
    update();
}

void IconTile::setIconColor(const QColor &color)
{
    m_iconColor = color;
    update();
}

void IconTile::setRadius(double radius)
{
    m_radius = radius;
    update();
}

void IconTile::setFill(const QColor &fill)
{
    m_fill = fill;
    update();
}

void IconTile::setBorder(const QColor &color, double width)
{
    m_border = color;
    m_borderWidth = width;
    update();
}

void IconTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    // A negative radius means half the width: a 40-pixel tile gets 20, a circle.
    const double radius = m_radius < 0 ? box.width() / 2 : m_radius;
    if (m_fill.alpha() > 0 || m_border.isValid()) {
        // A stroke lies half on each side of its path, so the frame moves in by half the border to
        // stay inside the widget. With a border of 2, a 40-pixel tile's frame runs from 1 to 39
        // and radius 20 becomes 19.
        const double inset = m_border.isValid() ? m_borderWidth / 2 : 0;
        const QRectF frame = box.adjusted(inset, inset, -inset, -inset);
        painter.setPen(m_border.isValid() ? QPen(m_border, m_borderWidth) : QPen(Qt::NoPen));
        painter.setBrush(m_fill);
        painter.drawRoundedRect(frame, std::max(0.0, radius - inset), std::max(0.0, radius - inset));
    }
    const QRectF iconRect(box.center().x() - m_iconSize / 2.0, box.center().y() - m_iconSize / 2.0,
                          m_iconSize, m_iconSize);
    paintIcon(painter, m_icon, iconRect, m_iconColor);
}

} // namespace torvana
