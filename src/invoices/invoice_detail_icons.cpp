#include "invoices/invoice_detail_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

namespace {

using namespace glyph;

void drawEye(QPainter &p)
{
    QPainterPath lid;
    lid.moveTo(2, 12);
    lid.quadTo(12, 2, 22, 12);
    lid.quadTo(12, 22, 2, 12);
    p.drawPath(lid);
    p.drawPath(circle(12, 12, 3));
}

void drawCode(QPainter &p)
{
    p.drawPath(polyline({{8, 7}, {3, 12}, {8, 17}}));
    p.drawPath(polyline({{16, 7}, {21, 12}, {16, 17}}));
    p.drawLine(QPointF(13.5, 5), QPointF(10.5, 19));
}

void drawLockOpen(QPainter &p)
{
    p.drawRoundedRect(QRectF(5, 10, 14, 11), 2, 2);
    QPainterPath shackle;
    shackle.moveTo(8, 10);
    shackle.lineTo(8, 7.5);
    shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
    shackle.lineTo(16, 6.5);
    p.drawPath(shackle);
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
    switch (icon) {
    case InvoiceDetailIcon::eye:
        return drawEye(painter);
    case InvoiceDetailIcon::code:
        return drawCode(painter);
    case InvoiceDetailIcon::lockOpen:
        return drawLockOpen(painter);
    case InvoiceDetailIcon::circle:
        painter.drawPath(circle(12, 12, 9));
        return;
    case InvoiceDetailIcon::creditNote:
        return drawCreditNote(painter);
    }
}

} // namespace torvana
