/*
 * Draws the format glyphs as strokes and passes the matching drawing function to glyphIcon
 * together with the colour. The functions draw with the pen the painter brings; only the bold
 * glyph widens it.
 */
#include "documents/rich_notes_icons.h"

#include "kit/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace torvana {

namespace {

void widenPen(QPainter &p, double width)
{
    // The pen is copied, changed and set again, so its colour, cap and join stay.
    QPen pen = p.pen();
    pen.setWidthF(width);
    p.setPen(pen);
}

void drawBold(QPainter &p)
{
    widenPen(p, 2.6);
    QPainterPath path;
    path.moveTo(7, 4);
    path.lineTo(13, 4);
    path.cubicTo(15.8, 4, 17, 5.8, 17, 8);
    path.cubicTo(17, 10.2, 15.8, 12, 13, 12);
    path.lineTo(7, 12);
    path.moveTo(7, 12);
    path.lineTo(14, 12);
    path.cubicTo(16.8, 12, 18, 13.8, 18, 16);
    path.cubicTo(18, 18.2, 16.8, 20, 14, 20);
    path.lineTo(7, 20);
    path.closeSubpath();
    // closeSubpath drew the left edge of the lower bowl only, so the full stem is added here.
    path.moveTo(7, 4);
    path.lineTo(7, 20);
    p.drawPath(path);
}

void drawItalic(QPainter &p)
{
    p.drawLine(QPointF(10, 4), QPointF(18, 4));
    p.drawLine(QPointF(6, 20), QPointF(14, 20));
    p.drawLine(QPointF(14, 4), QPointF(10, 20));
}

void drawUnderline(QPainter &p)
{
    QPainterPath path;
    path.moveTo(7, 4);
    path.lineTo(7, 11);
    path.cubicTo(7, 14, 9, 16, 12, 16);
    path.cubicTo(15, 16, 17, 14, 17, 11);
    path.lineTo(17, 4);
    p.drawPath(path);
    p.drawLine(QPointF(5, 20), QPointF(19, 20));
}

void drawBulletList(QPainter &p)
{
    // The rows lie 5.5 units apart around 12, the middle of the grid.
    for (double y : {6.5, 12.0, 17.5}) {
        glyph::dot(p, 5, y, 1.4);
        p.drawLine(QPointF(9.5, y), QPointF(20, y));
    }
}

} // namespace

QIcon richNotesIcon(RichNotesIcon icon, const QColor &color)
{
    switch (icon) {
    case RichNotesIcon::bold:
        return glyphIcon(drawBold, color);
    case RichNotesIcon::italic:
        return glyphIcon(drawItalic, color);
    case RichNotesIcon::underline:
        return glyphIcon(drawUnderline, color);
    case RichNotesIcon::bulletList:
        return glyphIcon(drawBulletList, color);
    }
    // A value outside the enum gives a null icon.
    return {};
}

} // namespace torvana
