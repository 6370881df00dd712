/*
 * Draws the designer's icons as vector paths centred on (12, 12), with x from 2.5 to 21.5 and y
 * from 3 to 21. drawIcon() sets no pen or brush itself, so the caller prepares the painter, its
 * scaling included.
 */
#include "invoices/invoice_designer_icons.h"

#include "kit/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

using glyph::circle;
using glyph::dot;
using glyph::polyline;

void drawIcon(QPainter &p, DesignerIcon icon)
{
    switch (icon) {
    case DesignerIcon::preview: {
        QPainterPath eye;
        eye.moveTo(2.5, 12);
        eye.cubicTo(4.8, 7.4, 8.2, 5, 12, 5);
        eye.cubicTo(15.8, 5, 19.2, 7.4, 21.5, 12);
        eye.cubicTo(19.2, 16.6, 15.8, 19, 12, 19);
        eye.cubicTo(8.2, 19, 4.8, 16.6, 2.5, 12);
        eye.closeSubpath();
        p.drawPath(eye);
        p.drawPath(circle(12, 12, 3));
        break;
    }
    case DesignerIcon::code:
        p.drawPath(polyline({{8, 7}, {3, 12}, {8, 17}}));
        p.drawPath(polyline({{16, 7}, {21, 12}, {16, 17}}));
        p.drawPath(polyline({{13.5, 5}, {10.5, 19}}));
        break;
    case DesignerIcon::palette: {
        // The outline runs anticlockwise from the top: down the left side to (12, 21), through the
        // thumb notch between (14, 19.2) and (15.3, 14), then over the right edge back to the
        // start.
        QPainterPath outline;
        outline.moveTo(12, 3);
        outline.cubicTo(6.5, 3, 3, 7, 3, 12);
        outline.cubicTo(3, 17, 7, 21, 12, 21);
        outline.cubicTo(13.4, 21, 14, 20.2, 14, 19.2);
        outline.cubicTo(14, 18, 13, 17.4, 13, 16.2);
        outline.cubicTo(13, 15, 14, 14, 15.3, 14);
        outline.lineTo(17, 14);
        outline.cubicTo(19.3, 14, 21, 12.3, 21, 10);
        outline.cubicTo(21, 6, 17, 3, 12, 3);
        outline.closeSubpath();
        p.drawPath(outline);
        dot(p, 7.5, 11, 1.3);
        dot(p, 10, 7.3, 1.3);
        dot(p, 14.5, 7.3, 1.3);
        break;
    }
    }
}

} // namespace torvana
