#pragma once

#include "kit/icons.h"

#include <QColor>
#include <QWidget>

namespace torvana {

// A square (or round) tile holding an icon: the icon boxes of cards, rows and tiles.
// With a transparent fill and no border it is the bare icon.
class IconTile : public QWidget
{
    Q_OBJECT

public:
    IconTile(Icon icon, int tileSize, int iconSize, const QColor &iconColor, QWidget *parent = nullptr);

    void setIcon(Icon icon);
    Icon icon() const { return m_icon; }
    void setTileSize(int size);
    void setIconSize(int size);
    void setIconColor(const QColor &color);
    QColor iconColor() const { return m_iconColor; }
    // Corner radius; -1 makes the tile round.
    void setRadius(double radius);
    void setFill(const QColor &fill);
    QColor fill() const { return m_fill; }
    // No border without a valid colour.
    void setBorder(const QColor &color, double width = 1.0);

    QSize sizeHint() const override { return {m_tileSize, m_tileSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon m_icon;
    int m_tileSize;
    int m_iconSize;
    QColor m_iconColor;
    QColor m_fill = Qt::transparent;
    QColor m_border;
    double m_borderWidth = 1.0;
    double m_radius = 0;
};

} // namespace torvana
