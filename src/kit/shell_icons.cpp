/*
 * Draws a fixed set of icons as vector paths, outlined or filled. The coordinates lie between 3
 * and 22 on both axes, and no scaling happens here, so size and place come from the painter's
 * transform. Outlined parts are stroked with the pen the painter arrives with, except where a
 * thinner one is set for a moment. In the filled form the body is drawn first and the inner
 * details then go to the knock-out helpers, so that order has to stay.
 */
#include "kit/shell_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

namespace {

using glyph::dot;
using glyph::knockOut;
using glyph::knockOutFill;
using glyph::polyline;
using glyph::shape;

QPainterPath bellBody()
{
    QPainterPath bell;
    bell.moveTo(4.6, 17.4);
    bell.lineTo(19.4, 17.4);
    bell.cubicTo(18.0, 16.0, 17.4, 14.6, 17.4, 12.6);
    bell.lineTo(17.4, 10.6);
    bell.cubicTo(17.4, 7.4, 15.0, 5.0, 12.0, 5.0);
    bell.cubicTo(9.0, 5.0, 6.6, 7.4, 6.6, 10.6);
    bell.lineTo(6.6, 12.6);
    bell.cubicTo(6.6, 14.6, 6.0, 16.0, 4.6, 17.4);
    bell.closeSubpath();
    return bell;
}

void drawBell(QPainter &p, bool filled, bool important)
{
    shape(p, bellBody(), filled);
    p.drawPath(polyline({{12, 3.2}, {12, 5.0}}));
    QPainterPath clapper;
    // The control point at 21.6 pulls the curve down half as far as it lies, so the clapper's
    // lowest point is at y = 20.8.
    clapper.moveTo(10.0, 20.0);
    clapper.quadTo(12.0, 21.6, 14.0, 20.0);
    p.drawPath(clapper);
    // The plain bell ends here; the important one goes on to get an exclamation mark, a stroke
    // above a dot.
    if (!important)
        return;
    const QPainterPath mark = polyline({{12, 8.4}, {12, 11.6}});
    if (filled) {
        knockOut(p, mark, 2.0);
        QPainterPath point;
        point.addEllipse(QPointF(12, 14.4), 1.2, 1.2);
        knockOutFill(p, point);
    } else {
        p.drawPath(mark);
        dot(p, 12, 14.4, 1.1);
    }
}

} // namespace

void drawIcon(QPainter &p, ShellIcon icon, IconForm form)
{
    const bool filled = form == IconForm::filled;
    switch (icon) {
    case ShellIcon::house: {
        const QPainterPath body = polyline(
            {{12, 3.6}, {20.2, 10.6}, {18.6, 10.6}, {18.6, 20}, {5.4, 20}, {5.4, 10.6}, {3.8, 10.6}}, true);
        const QPainterPath door = polyline({{10, 20}, {10, 14.6}, {14, 14.6}, {14, 20}});
        if (filled) {
            shape(p, body, true);
            QPainterPath cut;
            // The cut runs to y = 20.2, a little past the foot of the body at 20, so that no thin
            // line is left under the door.
            cut.addRect(QRectF(10.2, 14.8, 3.6, 5.4));
            knockOutFill(p, cut);
        } else {
            p.drawPath(polyline({{3.2, 11.2}, {12, 3.6}, {20.8, 11.2}}));
            // The walls start at y = 9.4, just under the roof line, which passes x = 5.6 at about
            // 9.1; the roof reaches further out as eaves.
            p.drawPath(polyline({{5.6, 9.4}, {5.6, 20}, {18.4, 20}, {18.4, 9.4}}));
            p.drawPath(door);
        }
        break;
    }
    case ShellIcon::receipt: {
        // The foot is a zigzag, its points alternating between y = 20.8 and 19.4 like a torn-off
        // slip.
        const QPainterPath paper = polyline({{5.6, 3.2},
                                             {18.4, 3.2},
                                             {18.4, 20.8},
                                             {16.3, 19.4},
                                             {14.2, 20.8},
                                             {12, 19.4},
                                             {9.8, 20.8},
                                             {7.7, 19.4},
                                             {5.6, 20.8}},
                                            true);
        shape(p, paper, filled);
        QPainterPath lines = polyline({{9, 8}, {15, 8}});
        lines.addPath(polyline({{9, 11.5}, {15, 11.5}}));
        lines.addPath(polyline({{9, 15}, {12.6, 15}}));
        if (filled)
            knockOut(p, lines, 1.8);
        else
            p.drawPath(lines);
        break;
    }
    case ShellIcon::requestQuote: {
        const QPainterPath page =
            polyline({{5.8, 3.2}, {14, 3.2}, {18.4, 7.6}, {18.4, 20.8}, {5.8, 20.8}}, true);
        shape(p, page, filled);
        QPainterPath euro;
        const QRectF ring(9.4, 10.6, 7.0, 7.0);
        // Moving to the start of the arc first avoids a stray line from the path's origin. The arc
        // runs 260 degrees counter-clockwise from 50 to 310, which leaves an opening of 100
        // degrees on the right.
        euro.arcMoveTo(ring, 50);
        euro.arcTo(ring, 50, 260);
        euro.addPath(polyline({{8.4, 13.4}, {12.6, 13.4}}));
        euro.addPath(polyline({{8.4, 15.2}, {12.6, 15.2}}));
        if (filled) {
            knockOut(p, euro, 1.6);
        } else {
            p.drawPath(polyline({{14, 3.2}, {14, 7.6}, {18.4, 7.6}}));
            QPen pen = p.pen();
            // The two bars lie 1.8 apart, so a 1.6 pen leaves a gap of 0.2 between them; a pen of
            // 1.8 or more would merge them. Saving and restoring gives the painter its own pen
            // back.
            pen.setWidthF(1.6);
            p.save();
            p.setPen(pen);
            p.drawPath(euro);
            p.restore();
        }
        break;
    }
    case ShellIcon::notificationImportant:
        drawBell(p, filled, true);
        break;
    case ShellIcon::bell:
        drawBell(p, filled, false);
        break;
    case ShellIcon::statistics: {
        QPainterPath bars;
        // The bars share the foot y = 20, so a bar's top and height must add up to that: 12.6 +
        // 7.4, 7.8 + 12.2, 3.8 + 16.2. The gaps between them are 2.1 wide.
        bars.addRoundedRect(QRectF(4.2, 12.6, 3.8, 7.4), 1, 1);
        bars.addRoundedRect(QRectF(10.1, 7.8, 3.8, 12.2), 1, 1);
        bars.addRoundedRect(QRectF(16.0, 3.8, 3.8, 16.2), 1, 1);
        shape(p, bars, filled);
        break;
    }
    case ShellIcon::designTools: {
        const QPainterPath square = polyline({{4, 20}, {4, 6.4}, {17.6, 20}}, true);
        const QPainterPath inner = polyline({{7.4, 16.6}, {7.4, 13.2}, {10.8, 16.6}}, true);
        // A pencil lying parallel to the square's long edge.
        const QPainterPath pencil =
            polyline({{10.4, 3.6}, {18.0, 11.2}, {20.6, 15.6}, {16.2, 13.0}, {8.6, 5.4}}, true);
        if (filled) {
            shape(p, square, true);
            knockOutFill(p, inner);
            shape(p, pencil, true);
        } else {
            p.drawPath(square);
            QPen thin = p.pen();
            thin.setWidthF(1.5);
            p.save();
            p.setPen(thin);
            p.drawPath(inner);
            p.restore();
            p.drawPath(pencil);
            // Both ends lie on the pencil's long sides, so this line crosses the shaft squarely
            // and marks off its point end.
            p.drawPath(polyline({{16.6, 9.8}, {14.8, 11.6}}));
        }
        break;
    }
    }
}

} // namespace torvana
