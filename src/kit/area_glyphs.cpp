/*
 * Draws small line icons from fixed coordinates, one function per icon, with drawIcon choosing the
 * function for an enum value. The coordinates run from 1.8 to 22.2 with y growing downward, so the
 * caller scales and places the icon through the painter's transform. The functions here set no pen
 * or brush of their own and rely on what the painter brings. Many outlines are open paths, and
 * drawPath would also fill them if a brush were set.
 */
#include "kit/area_glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

namespace {

using namespace glyph;

void drawCalendarRepeat(QPainter &p)
{
    // The frame stops at y 11 on the right and, below, at x 11, which leaves the lower right
    // corner free for the round arrow.
    p.drawPath(polyline({{4, 20}, {4, 5.5}, {20, 5.5}, {20, 11}}));
    p.drawLine(QPointF(4, 10), QPointF(20, 10));
    p.drawLine(QPointF(8, 3.5), QPointF(8, 7));
    p.drawLine(QPointF(16, 3.5), QPointF(16, 7));
    p.drawLine(QPointF(4, 20), QPointF(11, 20));
    QPainterPath arc;
    // Qt counts angles counterclockwise from three o'clock. The arc starts at the top, (16.5, 13),
    // and runs 270 degrees over left and bottom to (20, 16.5). Without arcMoveTo, arcTo would
    // first draw a line from the path's origin at (0, 0).
    arc.arcMoveTo(QRectF(13, 13, 7, 7), 90);
    arc.arcTo(QRectF(13, 13, 7, 7), 90, 270);
    p.drawPath(arc);
    // The middle point is the arc's start, so the arrowhead sits on its end.
    p.drawPath(polyline({{14.6, 12.2}, {16.5, 13}, {15.6, 14.8}}));
}

void drawList(QPainter &p)
{
    for (double y : {6.5, 12.0, 17.5}) {
        dot(p, 5, y, 1.2);
        p.drawLine(QPointF(9, y), QPointF(20, y));
    }
}

void drawRuler(QPainter &p)
{
    p.drawPath(polyline({{3, 15}, {15, 3}, {21, 9}, {9, 21}}, true));
    // The ticks start on the upper left edge, where x + y is 18: 7 + 11, 10 + 8 and 13 + 5. Moving
    // the outline means moving them too.
    p.drawLine(QPointF(7, 11), QPointF(9, 13));
    p.drawLine(QPointF(10, 8), QPointF(13, 11));
    p.drawLine(QPointF(13, 5), QPointF(15, 7));
}

void drawChartSearch(QPainter &p)
{
    p.drawLine(QPointF(4, 20), QPointF(4, 12));
    p.drawLine(QPointF(8, 20), QPointF(8, 8));
    p.drawLine(QPointF(12, 20), QPointF(12, 13));
    p.drawPath(circle(16.5, 8.5, 3.5));
    // The handle starts 2.5 right of and below the lens centre, about 3.54 away, which is just at
    // the rim of radius 3.5.
    p.drawLine(QPointF(19, 11), QPointF(21, 13));
}

void drawCalculator(QPainter &p)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
    p.drawPath(body);
    p.drawPath(polyline({{8, 6.5}, {16, 6.5}, {16, 9.5}, {8, 9.5}}, true));
    for (double y : {13.5, 17.0})
        for (double x : {9.0, 12.0, 15.0})
            dot(p, x, y, 0.9);
}

void drawHeadset(QPainter &p)
{
    p.drawPath(circle(12, 9.5, 3.2));
    QPainterPath body;
    body.moveTo(5.5, 20.5);
    body.cubicTo(6, 17, 8.6, 15.2, 12, 15.2);
    body.cubicTo(15.4, 15.2, 18, 17, 18.5, 20.5);
    p.drawPath(body);
    QPainterPath band;
    band.arcMoveTo(QRectF(5.5, 3, 13, 13), 180);
    // The negative sweep runs clockwise, from (5.5, 9.5) over the top to (18.5, 9.5), where the
    // next line picks up. A positive one would pass under the chin.
    band.arcTo(QRectF(5.5, 3, 13, 13), 180, -180);
    p.drawPath(band);
    p.drawLine(QPointF(18.5, 9.5), QPointF(18.5, 11.5));
    p.drawPath(polyline({{18.5, 11.5}, {17, 13}, {14.5, 13}}));
}

void drawFeedback(QPainter &p)
{
    QPainterPath bubble;
    bubble.moveTo(4, 18.5);
    bubble.lineTo(4, 6);
    bubble.quadTo(4, 4, 6, 4);
    bubble.lineTo(18, 4);
    bubble.quadTo(20, 4, 20, 6);
    bubble.lineTo(20, 14);
    bubble.quadTo(20, 16, 18, 16);
    bubble.lineTo(7.5, 16);
    // Closing draws the slanted edge from (7.5, 16) back to (4, 18.5), which forms the bubble's
    // tail.
    bubble.closeSubpath();
    p.drawPath(bubble);
    p.drawLine(QPointF(12, 7), QPointF(12, 10.5));
    dot(p, 12, 13, 1.1);
}

void drawFlag(QPainter &p)
{
    p.drawLine(QPointF(5, 21), QPointF(5, 4));
    QPainterPath cloth;
    // The cloth begins and ends on the pole at x 5 and stays open, since the pole already draws
    // that edge.
    cloth.moveTo(5, 4.5);
    cloth.cubicTo(9, 2.5, 11, 6.5, 15, 4.5);
    cloth.lineTo(19, 4.5);
    cloth.lineTo(19, 13.5);
    cloth.cubicTo(15, 15.5, 11, 11.5, 5, 13.5);
    p.drawPath(cloth);
}

void drawPersonAdd(QPainter &p)
{
    p.drawPath(circle(10, 8.3, 3.6));
    QPainterPath shoulders;
    shoulders.moveTo(3, 19.8);
    shoulders.cubicTo(3.4, 15.8, 6.4, 13.9, 10, 13.9);
    // The right shoulder ends early at x 15.6, clear of the plus, whose left arm begins at x 16.
    shoulders.cubicTo(12.4, 13.9, 14.4, 14.7, 15.6, 16.2);
    p.drawPath(shoulders);
    p.drawLine(QPointF(19, 9), QPointF(19, 15));
    p.drawLine(QPointF(16, 12), QPointF(22, 12));
}

void drawQuoteRequest(QPainter &p)
{
    p.drawPath(polyline({{6, 3.5}, {14.5, 3.5}, {18.5, 7.5}, {18.5, 20.5}, {6, 20.5}}, true));
    // The fold shares both ends of the slanted corner in the outline above, (14.5, 3.5) and (18.5,
    // 7.5).
    p.drawPath(polyline({{14.5, 3.5}, {14.5, 7.5}, {18.5, 7.5}}));
    p.drawLine(QPointF(9, 11), QPointF(15.5, 11));
    p.drawLine(QPointF(9, 14.5), QPointF(15.5, 14.5));
    p.drawLine(QPointF(9, 18), QPointF(12.5, 18));
}

void drawStorefrontAdd(QPainter &p)
{
    // Awning, shop body with a door, and a plus at the top right.
    p.drawPath(polyline({{3, 9}, {4.5, 4}, {14, 4}}));
    p.drawPath(polyline({{3, 9}, {15.5, 9}}));
    // The right wall starts only at y 13, below the plus, which reaches down to 8.5.
    p.drawPath(polyline({{4.5, 9}, {4.5, 20}, {17.5, 20}, {17.5, 13}}));
    p.drawPath(polyline({{9, 20}, {9, 14.5}, {13, 14.5}, {13, 20}}));
    p.drawLine(QPointF(19, 2.5), QPointF(19, 8.5));
    p.drawLine(QPointF(16, 5.5), QPointF(22, 5.5));
}

void drawBank(QPainter &p)
{
    p.drawPath(polyline({{3, 9}, {12, 3.5}, {21, 9}}, true));
    for (double x : {6.0, 10.0, 14.0, 18.0})
        p.drawLine(QPointF(x, 11.5), QPointF(x, 17));
    p.drawLine(QPointF(3, 20), QPointF(21, 20));
}

void drawLocationPin(QPainter &p)
{
    QPainterPath pin;
    pin.moveTo(12, 21);
    pin.cubicTo(8, 16.5, 5, 13, 5, 9.5);
    // The arc starts at (5, 9.5), exactly where the curve before it ends, and leaves at (19, 9.5),
    // where the next one begins. If these points differed, arcTo would add a visible connecting
    // line.
    pin.arcTo(QRectF(5, 2.5, 14, 14), 180, -180);
    pin.cubicTo(19, 13, 16, 16.5, 12, 21);
    p.drawPath(pin);
    p.drawPath(circle(12, 9.5, 2.6));
}

void drawBanknote(QPainter &p)
{
    QPainterPath note;
    note.addRoundedRect(QRectF(2.5, 6.5, 19, 11), 1.5, 1.5);
    p.drawPath(note);
    p.drawPath(circle(12, 12, 2.6));
    dot(p, 6, 12, 0.9);
    dot(p, 18, 12, 0.9);
}

void drawPalette(QPainter &p)
{
    QPainterPath board;
    board.moveTo(12, 3);
    board.cubicTo(6.5, 3, 3, 7, 3, 12);
    board.cubicTo(3, 17, 7, 21, 12, 21);
    // This curve and the next cut the notch at the lower right; the last curve returns to the
    // starting point (12, 3), so the outline needs no closing call.
    board.cubicTo(13.5, 21, 14, 20, 13.4, 18.8);
    board.cubicTo(12.6, 17.4, 13.4, 16, 15, 16);
    board.lineTo(17, 16);
    board.cubicTo(19.5, 16, 21, 14.3, 21, 12);
    board.cubicTo(21, 7, 17, 3, 12, 3);
    p.drawPath(board);
    dot(p, 7.5, 11.5, 1.3);
    dot(p, 10, 7.5, 1.3);
    dot(p, 14.5, 7.5, 1.3);
    dot(p, 17, 11, 1.3);
}

void drawSignOut(QPainter &p)
{
    p.drawPath(polyline({{10, 4}, {5, 4}, {5, 20}, {10, 20}}));
    p.drawLine(QPointF(9.5, 12), QPointF(20, 12));
    // The tip at (20, 12) is also the end of the shaft, so both must move together.
    p.drawPath(polyline({{16, 8}, {20, 12}, {16, 16}}));
}

void drawGroup(QPainter &p)
{
    // Three people, the middle one in front: a team rather than a pair.
    p.drawPath(circle(12, 8, 3));
    QPainterPath middle;
    middle.moveTo(6.5, 20);
    middle.cubicTo(6.5, 16.2, 9, 14.2, 12, 14.2);
    middle.cubicTo(15, 14.2, 17.5, 16.2, 17.5, 20);
    p.drawPath(middle);
    p.drawPath(circle(5.5, 9.5, 2.2));
    p.drawPath(circle(18.5, 9.5, 2.2));
    // The outer shoulders mirror each other about x 12: each x here becomes 24 - x in the next
    // line, as 1.8 becomes 22.2.
    p.drawPath(polyline({{1.8, 18.5}, {2.2, 15.4}, {4, 14}, {6.8, 14.2}}));
    p.drawPath(polyline({{22.2, 18.5}, {21.8, 15.4}, {20, 14}, {17.2, 14.2}}));
}

} // namespace

void drawIcon(QPainter &painter, AreaIcon icon)
{
    // A new icon needs its own case here. There is no default, so compilers that check enum
    // switches can point out a forgotten one; a value without a case draws nothing.
    switch (icon) {
    case AreaIcon::calendarRepeat:
        return drawCalendarRepeat(painter);
    case AreaIcon::list:
        return drawList(painter);
    case AreaIcon::ruler:
        return drawRuler(painter);
    case AreaIcon::chartSearch:
        return drawChartSearch(painter);
    case AreaIcon::calculator:
        return drawCalculator(painter);
    case AreaIcon::headset:
        return drawHeadset(painter);
    case AreaIcon::feedback:
        return drawFeedback(painter);
    case AreaIcon::flag:
        return drawFlag(painter);
    case AreaIcon::personAdd:
        return drawPersonAdd(painter);
    case AreaIcon::quoteRequest:
        return drawQuoteRequest(painter);
    case AreaIcon::storefrontAdd:
        return drawStorefrontAdd(painter);
    case AreaIcon::bank:
        return drawBank(painter);
    case AreaIcon::locationPin:
        return drawLocationPin(painter);
    case AreaIcon::banknote:
        return drawBanknote(painter);
    case AreaIcon::palette:
        return drawPalette(painter);
    case AreaIcon::signOut:
        return drawSignOut(painter);
    case AreaIcon::group:
        return drawGroup(painter);
    }
}

} // namespace torvana
