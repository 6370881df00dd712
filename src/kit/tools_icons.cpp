/*
 * Draws four outline glyphs with the pen and brush that the painter already carries. The shapes
 * are laid out in a 24 by 24 square around (12, 12) and nothing here scales them, so their size on
 * screen comes from the painter's transform. The switch has no default: an icon value without a
 * case draws nothing.
 */
#include "kit/tools_icons.h"

#include "kit/icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace torvana {

void drawIcon(QPainter &p, ToolsIcon icon)
{
    switch (icon) {
    case ToolsIcon::lock: {
        p.drawRoundedRect(QRectF(5, 10, 14, 11), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8, 10);
        shackle.lineTo(8, 7.5);
        // The arc starts at 180 degrees, the left point (8, 7.5) where the line ended, and the
        // negative sweep runs clockwise over the top to (16, 7.5).
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, 10);
        p.drawPath(shackle);
        p.drawLine(QPointF(12, 14.5), QPointF(12, 16.5));
        return;
    }
    case ToolsIcon::gavel: {
        // The head lies across the handle, which runs down to the lower left.
        p.save();
        p.translate(14, 8);
        p.rotate(45);
        p.drawRoundedRect(QRectF(-5.5, -2.5, 11, 5), 1, 1);
        p.drawLine(QPointF(-5.5, -3.8), QPointF(-5.5, 3.8));
        p.drawLine(QPointF(5.5, -3.8), QPointF(5.5, 3.8));
        p.restore();
        // Drawn after restore(), so these are unrotated coordinates.
        p.drawLine(QPointF(12, 10), QPointF(4.5, 17.5));
        p.drawLine(QPointF(12, 21), QPointF(20, 21));
        return;
    }
    case ToolsIcon::verifiedBadge: {
        // A rosette of eight points with a check mark inside.
        QPainterPath rosette;
        for (int i = 0; i < 16; ++i) {
            const double angle = M_PI * i / 8 - M_PI / 2;
            // Even steps are tips, odd ones notches: i = 0 gives (12, 2.5), i = 4 gives (21.5,
            // 12).
            const double radius = i % 2 == 0 ? 9.5 : 7.6;
            const QPointF point(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
            if (i == 0)
                rosette.moveTo(point);
            else
                rosette.lineTo(point);
        }
        rosette.closeSubpath();
        p.drawPath(rosette);
        p.drawPath(glyph::polyline({{8.5, 12.2}, {11, 14.6}, {15.7, 9.6}}));
        return;
    }
    case ToolsIcon::checklist: {
        for (double y : {6.5, 12.0, 17.5}) {
            p.drawPath(glyph::polyline({{3.5, y}, {5, y + 1.5}, {7.8, y - 1.4}}));
            p.drawLine(QPointF(11, y), QPointF(20.5, y));
        }
        return;
    }
    }
}

} // namespace torvana
