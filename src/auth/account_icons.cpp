/*
 * Draws a set of line icons as vector shapes, chosen by a switch over the icon value. The
 * coordinates run from 2.8 to 21.2 around a centre near 12, so they fit a 24 by 24 grid. This code
 * sets no pen, brush or scale itself: the painter must arrive with them ready.
 */
#include "auth/account_icons.h"

#include "kit/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

namespace {

using glyph::circle;
using glyph::dot;
using glyph::polyline;

// Runs clockwise from the top tip. The two curves mirror each other about x = 12 (19.5 and 4.5 lie
// 7.5 away, 16.4 and 7.6 lie 4.4 away), so a change on one side needs its twin on the other.
QPainterPath shieldOutline()
{
    QPainterPath path;
    path.moveTo(12, 2.8);
    path.lineTo(19.5, 5.8);
    path.lineTo(19.5, 11.5);
    path.cubicTo(19.5, 16, 16.4, 19.6, 12, 21.2);
    path.cubicTo(7.6, 19.6, 4.5, 16, 4.5, 11.5);
    path.lineTo(4.5, 5.8);
    path.closeSubpath();
    return path;
}

// The handle and the body are open paths that start and end at y 6.5, on the lid line, which
// closes both of them.
void drawBin(QPainter &p)
{
    p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
    p.drawPath(polyline({{9, 6.5}, {9.5, 3.8}, {14.5, 3.8}, {15, 6.5}}));
    p.drawPath(polyline({{6, 6.5}, {7, 20.2}, {17, 20.2}, {18, 6.5}}));
}

} // namespace

// There is no default branch: a value outside the enum draws nothing.
void drawIcon(QPainter &p, AccountIcon icon)
{
    switch (icon) {
    case AccountIcon::key:
        p.drawPath(circle(7.5, 12, 4));
        // The shaft starts at 11.5, the right edge of the ring (7.5 + 4).
        p.drawLine(QPointF(11.5, 12), QPointF(21, 12));
        p.drawLine(QPointF(17, 12), QPointF(17, 15.5));
        p.drawLine(QPointF(20.5, 12), QPointF(20.5, 15));
        break;
    case AccountIcon::password:
        for (const double x : {6.0, 12.0, 18.0})
            dot(p, x, 10, 1.7);
        p.drawLine(QPointF(3.5, 16.5), QPointF(20.5, 16.5));
        break;
    case AccountIcon::verifiedUser:
        p.drawPath(shieldOutline());
        p.drawPath(polyline({{8.5, 12}, {11, 14.5}, {15.8, 9.5}}));
        break;
    case AccountIcon::qrCode: {
        // Three corners get a square; 14 + 6.5 = 20.5 mirrors the 3.5 at the other side. The
        // bottom right quarter stays free for the dots.
        for (const QPointF corner : {QPointF(3.5, 3.5), QPointF(14, 3.5), QPointF(3.5, 14)}) {
            QPainterPath square;
            square.addRoundedRect(QRectF(corner, QSizeF(6.5, 6.5)), 1, 1);
            p.drawPath(square);
        }
        for (const QPointF at :
             {QPointF(15, 15), QPointF(19, 15), QPointF(17, 17.5), QPointF(15, 20), QPointF(19.5, 20)})
            dot(p, at.x(), at.y(), 1.2);
        break;
    }
    case AccountIcon::swap:
        p.drawLine(QPointF(4, 8), QPointF(19, 8));
        p.drawPath(polyline({{15.5, 4.5}, {19, 8}, {15.5, 11.5}}));
        // The lower arrow is the upper one turned half round about (12, 12): (4, 8) becomes (20,
        // 16).
        p.drawLine(QPointF(20, 16), QPointF(5, 16));
        p.drawPath(polyline({{8.5, 12.5}, {5, 16}, {8.5, 19.5}}));
        break;
    case AccountIcon::login:
        p.drawPath(polyline({{13, 4}, {19, 4}, {19, 20}, {13, 20}}));
        p.drawLine(QPointF(4, 12), QPointF(14.5, 12));
        p.drawPath(polyline({{11, 8.5}, {14.5, 12}, {11, 15.5}}));
        break;
    case AccountIcon::save: {
        QPainterPath body = polyline({{4.5, 4}, {16.5, 4}, {20, 7.5}, {20, 20}, {4.5, 20}}, true);
        p.drawPath(body);
        p.drawPath(polyline({{8, 4}, {8, 9}, {15, 9}, {15, 4}}));
        p.drawPath(circle(12.2, 14.5, 2.3));
        break;
    }
    case AccountIcon::contacts: {
        QPainterPath card;
        card.addRoundedRect(QRectF(3.5, 5, 17, 14), 2, 2);
        p.drawPath(card);
        p.drawPath(circle(9.5, 10.5, 2));
        p.drawPath(polyline({{6.5, 16}, {7.5, 14.5}, {11.5, 14.5}, {12.5, 16}}));
        p.drawLine(QPointF(15, 10), QPointF(18, 10));
        p.drawLine(QPointF(15, 13.5), QPointF(18, 13.5));
        break;
    }
    case AccountIcon::deleteForever:
        drawBin(p);
        p.drawLine(QPointF(10, 11), QPointF(14, 15.5));
        p.drawLine(QPointF(14, 11), QPointF(10, 15.5));
        break;
    case AccountIcon::lock: {
        QPainterPath body;
        body.addRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
        p.drawPath(body);
        QPainterPath shackle;
        shackle.moveTo(8.2, 10.5);
        shackle.lineTo(8.2, 7.5);
        // With both control points at y 2.5 the arch peaks at 7.5 - 0.75 * 5 = 3.75, not at 2.5.
        shackle.cubicTo(8.2, 2.5, 15.8, 2.5, 15.8, 7.5);
        shackle.lineTo(15.8, 10.5);
        p.drawPath(shackle);
        break;
    }
    }
}

} // namespace torvana
