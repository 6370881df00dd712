/*
 * Paints the two notice icons as open strokes and a dot; drawIcon itself sets no pen, brush or
 * scale, so these come from the caller.
 */
#include "dashboard/notification_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

void drawIcon(QPainter &p, NotificationIcon icon)
{
    switch (icon) {
    case NotificationIcon::unreadMail: {
        // The envelope leaves room at its upper right for the dot.
        QPainterPath frame;
        // The outline starts on the top edge at x 14, runs anticlockwise and stops on the right
        // edge at y 12, which keeps the corner around 19, 5.5 open.
        frame.moveTo(14, 6);
        frame.lineTo(5.5, 6);
        frame.quadTo(3.5, 6, 3.5, 8);
        frame.lineTo(3.5, 17);
        frame.quadTo(3.5, 19, 5.5, 19);
        frame.lineTo(18.5, 19);
        frame.quadTo(20.5, 19, 20.5, 17);
        frame.lineTo(20.5, 12);
        p.drawPath(frame);
        p.drawPath(glyph::polyline({{4.2, 7.5}, {12, 13}, {15, 11}}));
        glyph::dot(p, 19, 5.5, 2.8);
        return;
    }
    case NotificationIcon::doneAll:
        p.drawPath(glyph::polyline({{1.8, 12.8}, {6.2, 17.2}, {15.5, 7.8}}));
        // The first mark shifted right by about 6, its short arm cut to a stub because the full
        // arm would cross the first mark.
        p.drawPath(glyph::polyline({{11.2, 16.6}, {11.8, 17.2}, {21.5, 7.8}}));
        return;
    }
}

} // namespace torvana
