/*
 * Draws three line icons on a grid whose strokes here lie between 3 and 21, centred on 12. It sets
 * no pen, brush or scale, so the painter must arrive with those prepared.
 */
#include "invoices/invoice_detail_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

namespace {

using namespace glyph;

void drawCode(QPainter &p)
{
    p.drawPath(polyline({{8, 7}, {3, 12}, {8, 17}}));
    p.drawPath(polyline({{16, 7}, {21, 12}, {16, 17}}));
    p.drawLine(QPointF(13.5, 5), QPointF(10.5, 19));
}

// A returned document: a sheet with an arrow turning back.
void drawCreditNote(QPainter &p)
{
    p.drawPath(polyline({{13, 3}, {5, 3}, {5, 21}, {17, 21}, {17, 13}}));
    p.drawPath(polyline({{15, 4}, {12, 7}, {15, 10}}));
    QPainterPath back;
    back.moveTo(12, 7);
    back.lineTo(17, 7);
    back.quadTo(21, 7, 21, 11);
    p.drawPath(back);
}

} // namespace

void drawIcon(QPainter &painter, InvoiceDetailIcon icon)
{
    // Without a default case the compiler can warn about an icon added to the enum but not drawn
    // here.
    switch (icon) {
    case InvoiceDetailIcon::code:
        return drawCode(painter);
    case InvoiceDetailIcon::circle:
        painter.drawPath(circle(12, 12, 9));
        return;
    case InvoiceDetailIcon::creditNote:
        return drawCreditNote(painter);
    }
}

} // namespace torvana
