/*
 * Draws the three action icons as plain line work, with drawIcon() choosing the shape. Pen, brush
 * and scale are left as the caller set them. The coordinates are fixed and lie around the centre
 * (12, 12), so the caller has to map them to the wanted size.
 */
#include "recurring/recurring_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

namespace {

void drawRecurringPause(QPainter &p)
{
    p.drawLine(QPointF(9, 5), QPointF(9, 19));
    p.drawLine(QPointF(15, 5), QPointF(15, 19));
}

void drawRecurringPlay(QPainter &p)
{
    QPainterPath triangle;
    triangle.moveTo(8, 5);
    triangle.lineTo(19, 12);
    triangle.lineTo(8, 19);
    triangle.closeSubpath();
    p.drawPath(triangle);
}

// A box with a lid and a slot.
void drawRecurringArchive(QPainter &p)
{
    p.drawRoundedRect(QRectF(3, 4, 18, 5), 1, 1);
    QPainterPath box;
    // The path stays open at the top, because the lid's lower edge at 4 + 5 = 9 closes it.
    box.moveTo(5, 9);
    box.lineTo(5, 20);
    box.lineTo(19, 20);
    box.lineTo(19, 9);
    p.drawPath(box);
    p.drawLine(QPointF(10, 13), QPointF(14, 13));
}

} // namespace

void drawIcon(QPainter &painter, RecurringIcon icon)
{
    switch (icon) {
    case RecurringIcon::pause:
        return drawRecurringPause(painter);
    case RecurringIcon::play:
        return drawRecurringPlay(painter);
    case RecurringIcon::archive:
        return drawRecurringArchive(painter);
    }
}

} // namespace torvana
