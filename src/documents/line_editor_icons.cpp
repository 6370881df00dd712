/*
 * Draws each icon of the enum as a few strokes at fixed coordinates between 2 and 22. drawIcon
 * picks the glyph and returns once it is drawn; the two person icons share one figure and add
 * their own badge to it. Pen, brush and scale are not set here, so they come from the painter as
 * the caller prepared it.
 */
#include "documents/line_editor_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

using namespace glyph;

namespace {

// The shoulder curve stops at x 14, short of a full body, which leaves the lower right free for
// the lens or plus sign that drawIcon adds.
void drawLineEditorPerson(QPainter &p)
{
    p.drawEllipse(QPointF(10, 8), 3.5, 3.5);
    QPainterPath body;
    body.moveTo(3, 20);
    body.cubicTo(3, 15, 6.5, 13.5, 10, 13.5);
    body.cubicTo(11.5, 13.5, 13, 13.8, 14, 14.4);
    p.drawPath(body);
}

} // namespace

void drawIcon(QPainter &p, LineEditorIcon icon)
{
    switch (icon) {
    case LineEditorIcon::arrowUp:
        p.drawLine(QPointF(12, 20), QPointF(12, 5));
        p.drawPath(polyline({{6, 11}, {12, 5}, {18, 11}}));
        return;
    case LineEditorIcon::arrowDown:
        p.drawLine(QPointF(12, 4), QPointF(12, 19));
        p.drawPath(polyline({{6, 13}, {12, 19}, {18, 13}}));
        return;
    case LineEditorIcon::copy:
        p.drawRoundedRect(QRectF(8, 8, 12, 13), 2, 2);
        p.drawPath(polyline({{5, 16}, {4, 16}, {4, 3}, {15, 3}, {15, 5}}));
        return;
    case LineEditorIcon::list:
        for (const double y : {6.0, 12.0, 18.0}) {
            dot(p, 5, y, 1.3);
            p.drawLine(QPointF(9, y), QPointF(20, y));
        }
        return;
    case LineEditorIcon::sparkle: {
        QPainterPath star;
        star.moveTo(11, 3);
        star.quadTo(12, 10, 19, 11);
        star.quadTo(12, 12, 11, 19);
        star.quadTo(10, 12, 3, 11);
        star.quadTo(10, 10, 11, 3);
        p.drawPath(star);
        p.drawLine(QPointF(18.5, 16), QPointF(18.5, 21));
        p.drawLine(QPointF(16, 18.5), QPointF(21, 18.5));
        return;
    }
    case LineEditorIcon::restart: {
        QPainterPath arc;
        // Qt counts angles anticlockwise from three o'clock: the arc starts at 120 degrees, runs
        // 300 clockwise and ends at 180, so the gap is at the upper left, by the arrow head.
        // Without arcMoveTo, arcTo would first draw a line from the origin.
        arc.arcMoveTo(QRectF(4.5, 4.5, 15, 15), 120);
        arc.arcTo(QRectF(4.5, 4.5, 15, 15), 120, -300);
        p.drawPath(arc);
        p.drawPath(polyline({{5, 4}, {8.2, 5.8}, {6.8, 9.2}}));
        return;
    }
    case LineEditorIcon::personSearch:
        drawLineEditorPerson(p);
        p.drawEllipse(QPointF(17, 16), 3, 3);
        p.drawLine(QPointF(19.2, 18.2), QPointF(21.5, 20.5));
        return;
    case LineEditorIcon::personAdd:
        drawLineEditorPerson(p);
        p.drawLine(QPointF(18, 13), QPointF(18, 21));
        p.drawLine(QPointF(14, 17), QPointF(22, 17));
        return;
    case LineEditorIcon::place: {
        QPainterPath pin;
        pin.moveTo(12, 21);
        pin.cubicTo(7, 15, 5, 12, 5, 9.5);
        // Goes on from (5, 9.5), the left end of a circle of radius 7 around (12, 9.5), over the
        // top to (19, 9.5), where the last curve takes over.
        pin.arcTo(QRectF(5, 2.5, 14, 14), 180, -180);
        pin.cubicTo(19, 12, 17, 15, 12, 21);
        p.drawPath(pin);
        p.drawEllipse(QPointF(12, 9.5), 2.5, 2.5);
        return;
    }
    }
}

} // namespace torvana
