/*
 * Draws small line pictograms for the overview with plain painter calls, in fixed coordinates that
 * reach from about 3 to 20.5 on both axes. The pen, the brush and any scaling are taken as the
 * caller left them on the painter. The three calendar icons share one outline and differ in the
 * mark drawn inside it.
 */
#include "dashboard/overview_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

namespace {

// The line at y 10 closes off the calendar's head, so marks belong between y 10 and the lower edge
// at y 20.
void overviewCalendarFrame(QPainter &p)
{
    QPainterPath frame;
    frame.addRoundedRect(QRectF(4, 5.5, 16, 14.5), 2, 2);
    p.drawPath(frame);
    p.drawLine(QPointF(4, 10), QPointF(20, 10));
    p.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 7));
    p.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 7));
}

} // namespace

void drawIcon(QPainter &p, OverviewIcon icon)
{
    switch (icon) {
    case OverviewIcon::trendingUp:
        p.drawPath(glyph::polyline({{3, 17}, {9, 11}, {13, 15}, {20.5, 7.5}}));
        p.drawPath(glyph::polyline({{15, 7.5}, {20.5, 7.5}, {20.5, 13}}));
        return;
    case OverviewIcon::calendarCross:
        overviewCalendarFrame(p);
        p.drawLine(QPointF(9.5, 12.5), QPointF(14.5, 17.5));
        p.drawLine(QPointF(14.5, 12.5), QPointF(9.5, 17.5));
        return;
    case OverviewIcon::calendarDay:
        overviewCalendarFrame(p);
        glyph::fill(p, [] {
            QPainterPath day;
            day.addRoundedRect(QRectF(7, 12.5, 4.5, 4.5), 1, 1);
            return day;
        }());
        return;
    case OverviewIcon::calendarMonth:
        overviewCalendarFrame(p);
        for (const double y : {13.5, 17.0}) {
            for (const double x : {8.0, 12.0, 16.0})
                glyph::dot(p, x, y, 1);
        }
        return;
    }
}

} // namespace torvana
