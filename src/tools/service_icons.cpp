#include "tools/service_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace torvana {

namespace {

void drawServiceArchive(QPainter &p)
{
    p.drawRoundedRect(QRectF(3, 4, 18, 5), 1.2, 1.2);
    QPainterPath box;
    box.moveTo(4.5, 9);
    box.lineTo(4.5, 18.5);
    box.quadTo(4.5, 20, 6, 20);
    box.lineTo(18, 20);
    box.quadTo(19.5, 20, 19.5, 18.5);
    box.lineTo(19.5, 9);
    p.drawPath(box);
    p.drawLine(QPointF(10, 13), QPointF(14, 13));
}

void drawServiceBug(QPainter &p)
{
    p.drawRoundedRect(QRectF(8, 8, 8, 12), 4, 4);
    p.drawLine(QPointF(12, 12), QPointF(12, 20));
    p.drawArc(QRectF(9.5, 4.5, 5, 5), 0, 180 * 16);
    p.drawLine(QPointF(8, 11), QPointF(4.5, 9.5));
    p.drawLine(QPointF(16, 11), QPointF(19.5, 9.5));
    p.drawLine(QPointF(8, 14.5), QPointF(4, 14.5));
    p.drawLine(QPointF(16, 14.5), QPointF(20, 14.5));
    p.drawLine(QPointF(8.5, 18), QPointF(5, 20));
    p.drawLine(QPointF(15.5, 18), QPointF(19, 20));
}

void drawServiceStar(QPainter &p, bool filled)
{
    QPainterPath star;
    const QPointF centre(12, 12.6);
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 9.2 : 4.0;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    if (filled)
        p.fillPath(star, p.pen().color());
    p.drawPath(star);
}

} // namespace

void drawIcon(QPainter &painter, ServiceIcon icon, IconForm form)
{
    switch (icon) {
    case ServiceIcon::archive:
        return drawServiceArchive(painter);
    case ServiceIcon::bug:
        return drawServiceBug(painter);
    case ServiceIcon::star:
        return drawServiceStar(painter, form == IconForm::filled);
    }
}

} // namespace torvana
