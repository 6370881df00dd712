/*
 * Draws the timelines' line icons as vector strokes on a QPainter. drawIcon picks the strokes for
 * an icon, and shapes that several icons share, such as the note, the page, the pencil or the cog,
 * come from small helpers that are combined like layers. The code here sets no pen, brush or
 * scale, so colour, line width and size come from the painter the caller has prepared. Coordinates
 * lie within a box of about 24 by 24 units with y growing downwards.
 */
#include "activity/activity_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace torvana {

using glyph::circle;
using glyph::dot;
using glyph::polyline;

namespace {

// Qt counts arc angles counter-clockwise from three o'clock, so the negative sweep runs clockwise.
// From 200 degrees a sweep of -310 ends at 250, which leaves a gap of 50 degrees at the lower
// left.
void clockWithArrow(QPainter &p)
{
    QPainterPath arc;
    arc.arcMoveTo(QRectF(4, 4, 16, 16), 200);
    arc.arcTo(QRectF(4, 4, 16, 16), 200, -310);
    p.drawPath(arc);
    p.drawPath(polyline({{2.6, 7.6}, {4.6, 10.6}, {7.6, 8.8}}));
    p.drawPath(polyline({{12, 8}, {12, 12}, {15, 14}}));
}

// The closed shackle ends on the body's top edge at y 11. The open one is moved 5.5 to the left,
// from x 8–16 to 2.5–10.5, so one leg stands beside the body and the other ends above it.
void padlock(QPainter &p, bool open)
{
    p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
    QPainterPath shackle;
    shackle.moveTo(8, 11);
    shackle.lineTo(8, 7.5);
    shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
    shackle.lineTo(16, open ? 6.5 : 11);
    if (open)
        p.drawPath(QTransform().translate(-5.5, 0).map(shackle));
    else
        p.drawPath(shackle);
    dot(p, 12, 16, 1.3);
}

// The outline is left open at the lower right, where noteAdd and notePen put their plus or pencil.
// A closed outline would run through those marks.
void note(QPainter &p)
{
    p.drawPath(polyline({{19, 11}, {19, 4}, {5, 4}, {5, 20}, {11, 20}}));
    p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 8.5));
    p.drawLine(QPointF(8.5, 12.5), QPointF(13, 12.5));
}

void drawActivityPage(QPainter &p)
{
    p.drawPath(polyline({{11, 20.5}, {5, 20.5}, {5, 3.5}, {13.5, 3.5}, {19, 9}, {19, 11}}));
    p.drawPath(polyline({{13.5, 3.5}, {13.5, 9}, {19, 9}}));
}

void plus(QPainter &p, double cx, double cy)
{
    p.drawLine(QPointF(cx - 3, cy), QPointF(cx + 3, cy));
    p.drawLine(QPointF(cx, cy - 3), QPointF(cx, cy + 3));
}

void pencil(QPainter &p)
{
    p.drawPath(polyline({{13.5, 21}, {14, 18}, {19.5, 12.5}, {22, 15}, {16.5, 20.5}}, true));
}

// The right shoulder stops at cx + 4.2 while the left one reaches cx - 7. The shorter side leaves
// the lower right to the cog of personGear.
void person(QPainter &p, double cx, double top)
{
    p.drawPath(circle(cx, top + 3.5, 3.5));
    QPainterPath shoulders;
    shoulders.moveTo(cx - 7, top + 16);
    shoulders.cubicTo(cx - 7, top + 11.5, cx - 3.5, top + 9.5, cx, top + 9.5);
    shoulders.cubicTo(cx + 1.6, top + 9.5, cx + 3, top + 9.9, cx + 4.2, top + 10.6);
    p.drawPath(shoulders);
}

void cog(QPainter &p, double cx, double cy, double r)
{
    p.drawPath(circle(cx, cy, r * 0.45));
    QPainterPath ring = circle(cx, cy, r * 0.78);
    p.drawPath(ring);
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3;
        p.drawLine(QPointF(cx + std::cos(a) * r * 0.78, cy + std::sin(a) * r * 0.78),
                   QPointF(cx + std::cos(a) * r, cy + std::sin(a) * r));
    }
}

} // namespace

// Each case returns by itself and there is no default, so an enumerator added without a case draws
// nothing. Cases that declare a path keep it in braces, because a switch must not jump past an
// initialised variable into a later case.
void drawIcon(QPainter &p, ActivityIcon icon)
{
    switch (icon) {
    case ActivityIcon::history:
        clockWithArrow(p);
        return;
    case ActivityIcon::historyOff:
        clockWithArrow(p);
        glyph::slash(p);
        return;
    case ActivityIcon::timeline:
        p.drawLine(QPointF(6, 4), QPointF(6, 20));
        for (double y : {6.0, 12.0, 18.0})
            dot(p, 6, y, 2);
        p.drawLine(QPointF(10.5, 6), QPointF(20, 6));
        p.drawLine(QPointF(10.5, 12), QPointF(18, 12));
        p.drawLine(QPointF(10.5, 18), QPointF(20, 18));
        return;
    case ActivityIcon::lockClosed:
        padlock(p, false);
        return;
    case ActivityIcon::lockOpen:
        padlock(p, true);
        return;
    case ActivityIcon::bellAlert: {
        QPainterPath bell;
        bell.moveTo(5, 17);
        bell.lineTo(6.5, 15);
        bell.lineTo(6.5, 10.5);
        bell.cubicTo(6.5, 7, 9, 4.5, 12, 4.5);
        bell.cubicTo(15, 4.5, 17.5, 7, 17.5, 10.5);
        bell.lineTo(17.5, 15);
        bell.lineTo(19, 17);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(QPointF(10.5, 20), QPointF(13.5, 20));
        p.drawLine(QPointF(12, 8), QPointF(12, 11.5));
        dot(p, 12, 14, 1.1);
        return;
    }
    case ActivityIcon::mailCheck:
        p.drawPath(polyline({{12, 19}, {3, 19}, {3, 5}, {21, 5}, {21, 12}}));
        p.drawPath(polyline({{3, 6}, {12, 12.5}, {21, 6}}));
        p.drawPath(polyline({{14.5, 18}, {16.8, 20.3}, {21.5, 15.6}}));
        return;
    case ActivityIcon::noteAdd:
        note(p);
        plus(p, 17.5, 17.5);
        return;
    case ActivityIcon::notePen:
        note(p);
        pencil(p);
        return;
    case ActivityIcon::pageAdd:
        drawActivityPage(p);
        plus(p, 17.5, 17.5);
        return;
    case ActivityIcon::pagePen:
        drawActivityPage(p);
        pencil(p);
        return;
    case ActivityIcon::personGear:
        person(p, 9.5, 3.5);
        cog(p, 17.5, 17, 4.2);
        return;
    case ActivityIcon::personCircle:
        p.drawPath(circle(12, 12, 9));
        p.drawPath(circle(12, 10, 3));
        {
            QPainterPath shoulders;
            shoulders.moveTo(6.5, 18.5);
            shoulders.cubicTo(7.5, 15.8, 9.6, 14.8, 12, 14.8);
            shoulders.cubicTo(14.4, 14.8, 16.5, 15.8, 17.5, 18.5);
            p.drawPath(shoulders);
        }
        return;
    case ActivityIcon::gear:
        cog(p, 12, 12, 8.5);
        return;
    case ActivityIcon::cancelCircle:
        p.drawPath(circle(12, 12, 9));
        p.drawLine(QPointF(9, 9), QPointF(15, 15));
        p.drawLine(QPointF(15, 9), QPointF(9, 15));
        return;
    case ActivityIcon::trayArrow:
        p.drawPath(polyline({{4, 13}, {4, 20}, {20, 20}, {20, 13}}));
        p.drawPath(polyline({{4, 14.5}, {8.5, 14.5}, {10, 16.5}, {14, 16.5}, {15.5, 14.5}, {20, 14.5}}));
        p.drawLine(QPointF(12, 3.5), QPointF(12, 12));
        p.drawPath(polyline({{8.8, 8.8}, {12, 12}, {15.2, 8.8}}));
        return;
    }
}

} // namespace torvana
