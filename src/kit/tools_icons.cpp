#include "kit/tools_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

void drawIcon(QPainter &p, ToolsIcon icon)
{
    switch (icon) {
    case ToolsIcon::lock: {
        p.drawRoundedRect(QRectF(5, 10, 14, 11), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8, 10);
        shackle.lineTo(8, 7.5);
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, 10);
        p.drawPath(shackle);
        p.drawLine(QPointF(12, 14.5), QPointF(12, 16.5));
        return;
    }
    }
}

} // namespace torvana
