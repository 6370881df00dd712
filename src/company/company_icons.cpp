/*
 * Draws the company glyphs as strokes with the painter's current pen and brush, which the caller
 * sets. All coordinates lie between 3.5 and 21, so the painter's transform decides the final size.
 */
#include "company/company_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

void drawIcon(QPainter &painter, CompanyIcon icon)
{
    switch (icon) {
    case CompanyIcon::lock: {
        QPainterPath body;
        body.addRoundedRect(QRectF(5, 10.5, 14, 10.5), 2, 2);
        painter.drawPath(body);
        QPainterPath shackle;
        shackle.moveTo(8, 10.5);
        shackle.lineTo(8, 7.5);
        // The arc starts at the left end of its box, (8, 7.5), where the line before it stopped,
        // and the negative sweep takes it over the top to (16, 7.5).
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, 10.5);
        painter.drawPath(shackle);
        painter.drawLine(QPointF(12, 14.5), QPointF(12, 17));
        break;
    }
    case CompanyIcon::save: {
        QPainterPath body;
        body.moveTo(5, 4);
        body.lineTo(16.5, 4);
        body.lineTo(20, 7.5);
        body.lineTo(20, 20);
        body.lineTo(4, 20);
        body.lineTo(4, 4);
        body.closeSubpath();
        painter.drawPath(body);
        painter.drawPath(glyph::polyline({{8, 4}, {8, 9}, {15, 9}, {15, 4}}));
        QPainterPath label;
        label.addRect(QRectF(8, 13.5, 8, 6.5));
        painter.drawPath(label);
        break;
    }
    case CompanyIcon::image: {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(3.5, 4.5, 17, 15), 2, 2);
        painter.drawPath(frame);
        painter.drawEllipse(QPointF(9, 9.5), 1.6, 1.6);
        painter.drawPath(glyph::polyline({{4, 17.5}, {9.5, 12.5}, {13, 15.5}, {15.5, 13}, {20, 17}}));
        break;
    }
    case CompanyIcon::upload:
        painter.drawLine(QPointF(12, 15), QPointF(12, 4));
        // The arrowhead's tip is the shaft's upper end, (12, 4); move both together.
        painter.drawPath(glyph::polyline({{7.5, 8.5}, {12, 4}, {16.5, 8.5}}));
        painter.drawPath(glyph::polyline({{4.5, 15}, {4.5, 20}, {19.5, 20}, {19.5, 15}}));
        break;
    }
}

} // namespace torvana
