/*
 * Draws the line icons of a document's recipient section as vector paths, one switch case for each
 * icon. The coordinates lie between about 3 and 21 around a centre at 12, so the painter must
 * arrive already scaled to that grid. Pen and brush are used as the caller set them; the shapes
 * bring no colour or line width of their own.
 */
#include "documents/document_context_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

using glyph::circle;
using glyph::polyline;

void drawIcon(QPainter &p, DocumentContextIcon icon)
{
    // Without a default case a compiler can warn when a new enumerator has no drawing here.
    switch (icon) {
    case DocumentContextIcon::atSign: {
        p.drawPath(circle(12, 12, 3.6));
        QPainterPath ring;
        // The outer ring opens into the tail that joins the inner circle.
        ring.moveTo(15.6, 9);
        // 15.6 is the right edge of the inner circle, 12 + 3.6, so this stroke runs down along it.
        ring.lineTo(15.6, 13.4);
        ring.cubicTo(15.6, 15.4, 17, 16.4, 18.4, 16.4);
        ring.cubicTo(20, 16.4, 20.8, 14.6, 20.8, 12);
        // From here the curves follow a circle of radius 8.8 around (12, 12). Control points 4.9
        // from the axes, about 0.55 of the radius, make a cubic curve look round. The path stays
        // open at the lower right.
        ring.cubicTo(20.8, 7.1, 16.9, 3.2, 12, 3.2);
        ring.cubicTo(7.1, 3.2, 3.2, 7.1, 3.2, 12);
        ring.cubicTo(3.2, 16.9, 7.1, 20.8, 12, 20.8);
        ring.cubicTo(13.9, 20.8, 15.5, 20.3, 16.8, 19.4);
        p.drawPath(ring);
        break;
    }
    case DocumentContextIcon::badge: {
        QPainterPath card;
        card.addRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
        p.drawPath(card);
        p.drawPath(circle(8.5, 11, 1.8));
        QPainterPath shoulders;
        shoulders.moveTo(5.8, 16);
        shoulders.cubicTo(6.3, 14.4, 7.3, 13.8, 8.5, 13.8);
        shoulders.cubicTo(9.7, 13.8, 10.7, 14.4, 11.2, 16);
        p.drawPath(shoulders);
        p.drawLine(QPointF(14, 10), QPointF(18, 10));
        p.drawLine(QPointF(14, 14), QPointF(17, 14));
        break;
    }
    case DocumentContextIcon::bank:
        p.drawPath(polyline({{3.5, 9}, {12, 4}, {20.5, 9}}, true));
        // The pillars stand at 1.5 and 5.5 to either side of the centre at 12.
        for (double x : {6.5, 10.5, 13.5, 17.5})
            p.drawLine(QPointF(x, 11.5), QPointF(x, 16.5));
        p.drawLine(QPointF(3.5, 19.5), QPointF(20.5, 19.5));
        break;
    case DocumentContextIcon::locationPin: {
        QPainterPath pin;
        pin.moveTo(12, 21);
        // The first control point lies on the tip itself, which gives the pin a sharp end; the
        // last curve mirrors this about x = 12.
        pin.cubicTo(12, 21, 5.5, 14.8, 5.5, 9.8);
        pin.cubicTo(5.5, 6.1, 8.4, 3.2, 12, 3.2);
        pin.cubicTo(15.6, 3.2, 18.5, 6.1, 18.5, 9.8);
        pin.cubicTo(18.5, 14.8, 12, 21, 12, 21);
        p.drawPath(pin);
        p.drawPath(circle(12, 9.8, 2.4));
        break;
    }
    case DocumentContextIcon::notes: {
        QPainterPath sheet;
        sheet.moveTo(14.5, 3.5);
        sheet.lineTo(6, 3.5);
        sheet.cubicTo(5.2, 3.5, 4.5, 4.2, 4.5, 5);
        sheet.lineTo(4.5, 19);
        sheet.cubicTo(4.5, 19.8, 5.2, 20.5, 6, 20.5);
        sheet.lineTo(18, 20.5);
        sheet.cubicTo(18.8, 20.5, 19.5, 19.8, 19.5, 19);
        sheet.lineTo(19.5, 8.5);
        // Closing draws the slanted edge from (19.5, 8.5) back to (14.5, 3.5); the polyline below
        // adds the inner corner of the fold.
        sheet.closeSubpath();
        p.drawPath(sheet);
        p.drawPath(polyline({{14.5, 3.5}, {14.5, 8.5}, {19.5, 8.5}}));
        p.drawLine(QPointF(8, 13), QPointF(16, 13));
        p.drawLine(QPointF(8, 16.5), QPointF(14, 16.5));
        break;
    }
    case DocumentContextIcon::phone: {
        QPainterPath handset;
        handset.moveTo(6.6, 3.5);
        handset.lineTo(9.2, 3.5);
        handset.lineTo(10.6, 7.8);
        handset.lineTo(8.6, 9.6);
        handset.cubicTo(9.7, 11.9, 12.1, 14.3, 14.4, 15.4);
        handset.lineTo(16.2, 13.4);
        handset.lineTo(20.5, 14.8);
        handset.lineTo(20.5, 17.4);
        handset.cubicTo(20.5, 19.1, 19.1, 20.5, 17.4, 20.5);
        handset.cubicTo(9.7, 20.1, 3.9, 14.3, 3.5, 6.6);
        handset.cubicTo(3.5, 4.9, 4.9, 3.5, 6.6, 3.5);
        handset.closeSubpath();
        p.drawPath(handset);
        break;
    }
    }
}

} // namespace torvana
