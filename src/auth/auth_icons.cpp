/*
 * Draws each sign-in icon from fixed coordinates laid out around the centre (12, 12). Outlines use
 * the pen already set on the painter and solid parts go through the kit's fill; no scale or pen is
 * set here, so the caller prepares both. Icons that come in pairs share a helper, which keeps
 * their outlines identical.
 */
#include "auth/auth_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

namespace {

using glyph::circle;
using glyph::fill;
using glyph::slash;

// Four curves run from the left corner (2.5, 12) over the top (12, 5) to the right corner (21.5,
// 12) and back along the bottom (12, 19), so the eye is symmetric around the pupil's centre.
QPainterPath eyeOutline()
{
    QPainterPath path;
    path.moveTo(2.5, 12);
    path.cubicTo(4.8, 7.4, 8.2, 5, 12, 5);
    path.cubicTo(15.8, 5, 19.2, 7.4, 21.5, 12);
    path.cubicTo(19.2, 16.6, 15.8, 19, 12, 19);
    path.cubicTo(8.2, 19, 4.8, 16.6, 2.5, 12);
    path.closeSubpath();
    return path;
}

void drawTimer(QPainter &p)
{
    // The dial's top edge lies at 13.5 - 7.5 = 6, exactly where the stem below ends; moving or
    // resizing the dial means moving the stem too.
    p.drawPath(circle(12, 13.5, 7.5));
    p.drawLine(QPointF(12, 13.5), QPointF(12, 9.5));
    p.drawLine(QPointF(9.5, 2.8), QPointF(14.5, 2.8));
    p.drawLine(QPointF(12, 2.8), QPointF(12, 6));
    p.drawLine(QPointF(18.2, 6.2), QPointF(19.6, 7.6));
}

} // namespace

void drawIcon(QPainter &p, AuthIcon icon)
{
    // Without a default case the compiler can warn about an icon that was added but not drawn.
    switch (icon) {
    case AuthIcon::eye:
        p.drawPath(eyeOutline());
        p.drawPath(circle(12, 12, 3));
        break;
    case AuthIcon::eyeOff:
        p.drawPath(eyeOutline());
        p.drawPath(circle(12, 12, 3));
        slash(p);
        break;
    case AuthIcon::timer:
        drawTimer(p);
        break;
    case AuthIcon::timerOff:
        drawTimer(p);
        slash(p);
        break;
    case AuthIcon::quote:
        // Two equal marks 9 apart: the first block spans 4 to 10.5, the second 13 to 19.5.
        for (const double x : {4.0, 13.0}) {
            QPainterPath mark;
            mark.addRoundedRect(QRectF(x, 6.5, 6.5, 6.5), 1.2, 1.2);
            QPainterPath tail;
            tail.moveTo(x + 6.5, 11);
            tail.cubicTo(x + 6.5, 14.8, x + 4.8, 17, x + 1.8, 18);
            tail.lineTo(x + 1.2, 16.6);
            tail.cubicTo(x + 3, 15.6, x + 3.6, 14.2, x + 3.6, 12);
            tail.closeSubpath();
            // Block and tail overlap, so they are joined first and filled as one shape.
            fill(p, mark.united(tail));
        }
        break;
    case AuthIcon::apple: {
        QPainterPath body;
        body.moveTo(12, 7.8);
        body.cubicTo(13.6, 6.6, 16.6, 6.2, 18.4, 7.8);
        body.cubicTo(20.3, 9.5, 20.6, 12.4, 20.1, 15);
        body.cubicTo(19.5, 18, 17.6, 21.2, 15.4, 21.3);
        body.cubicTo(14.2, 21.4, 13.4, 20.7, 12, 20.7);
        body.cubicTo(10.6, 20.7, 9.8, 21.4, 8.6, 21.3);
        body.cubicTo(6.4, 21.2, 4.5, 18, 3.9, 15);
        body.cubicTo(3.4, 12.4, 3.7, 9.5, 5.6, 7.8);
        body.cubicTo(7.4, 6.2, 10.4, 6.6, 12, 7.8);
        body.closeSubpath();
        // The bite: the circle reaches left to 21.8 - 3 = 18.8, while the body's right side
        // extends to about 20.
        fill(p, body.subtracted(circle(21.8, 11.8, 3.0)));
        QPainterPath leaf;
        leaf.moveTo(12.1, 6.6);
        leaf.cubicTo(12.0, 4.6, 13.4, 2.9, 15.6, 2.6);
        leaf.cubicTo(15.7, 4.7, 14.2, 6.4, 12.1, 6.6);
        leaf.closeSubpath();
        fill(p, leaf);
        break;
    }
    case AuthIcon::lock: {
        QPainterPath body;
        body.addRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
        p.drawPath(body);
        QPainterPath shackle;
        // The shackle stays an open path that ends on the body's top edge at 10.5, so no line is
        // drawn between its feet.
        shackle.moveTo(8, 10.5);
        shackle.lineTo(8, 7.5);
        shackle.cubicTo(8, 5, 9.8, 3.5, 12, 3.5);
        shackle.cubicTo(14.2, 3.5, 16, 5, 16, 7.5);
        shackle.lineTo(16, 10.5);
        p.drawPath(shackle);
        fill(p, circle(12, 15.5, 1.4));
        break;
    }
    case AuthIcon::emptyCircle:
        p.drawPath(circle(12, 12, 9));
        break;
    }
}

} // namespace torvana
