/*
 * Draws the document icons as strokes and shapes at fixed coordinates, one helper per icon, with
 * drawIcon() choosing the helper. No pen, brush or scale is set here, so the caller has to prepare
 * the painter first.
 */
#include "documents/document_file_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

namespace {

using namespace glyph;

void drawPrint(QPainter &p)
{
    p.drawPath(polyline({{7, 8}, {7, 3}, {17, 3}, {17, 8}}));
    p.drawPath(polyline({{7, 17}, {4, 17}, {4, 8}, {20, 8}, {20, 17}, {17, 17}}));
    p.drawRect(QRectF(7, 13, 10, 8));
}

// The lines start and end at the circles' rims: (8.2, 10.8) is about 2.5 from the centre (6, 12),
// which equals the radius. Moving a circle means moving its line ends too.
void drawShare(QPainter &p)
{
    p.drawPath(circle(18, 5, 2.5));
    p.drawPath(circle(6, 12, 2.5));
    p.drawPath(circle(18, 19, 2.5));
    p.drawLine(QPointF(8.2, 10.8), QPointF(15.8, 6.2));
    p.drawLine(QPointF(8.2, 13.2), QPointF(15.8, 17.8));
}

void drawPdf(QPainter &p)
{
    p.drawPath(polyline({{14, 3}, {6, 3}, {6, 21}, {18, 21}, {18, 7}, {14, 3}}, true));
    p.drawPath(polyline({{14, 3}, {14, 7}, {18, 7}}));
    p.drawLine(QPointF(9, 12), QPointF(15, 12));
    p.drawLine(QPointF(9, 16), QPointF(13, 16));
}

void drawList(QPainter &p)
{
    for (double y : {6.0, 12.0, 18.0}) {
        dot(p, 5, y, 1.3);
        p.drawLine(QPointF(9, y), QPointF(20, y));
    }
}

void drawSearchOff(QPainter &p)
{
    p.drawPath(circle(10, 10, 6));
    p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
    slash(p);
}

void drawSave(QPainter &p)
{
    p.drawPath(polyline({{4, 4}, {17, 4}, {20, 7}, {20, 20}, {4, 20}}, true));
    p.drawRect(QRectF(8, 4, 7, 5));
    p.drawRect(QRectF(7, 13, 10, 7));
}

void drawSkip(QPainter &p)
{
    p.drawPath(polyline({{5, 6}, {13, 12}, {5, 18}}, true));
    p.drawLine(QPointF(18, 6), QPointF(18, 18));
}

} // namespace

// There is no default branch, so compilers can warn when a new enumerator lacks a case. A value
// outside the enum draws nothing.
void drawIcon(QPainter &painter, DocumentFileIcon icon)
{
    switch (icon) {
    case DocumentFileIcon::print:
        return drawPrint(painter);
    case DocumentFileIcon::share:
        return drawShare(painter);
    case DocumentFileIcon::pdf:
        return drawPdf(painter);
    case DocumentFileIcon::list:
        return drawList(painter);
    case DocumentFileIcon::searchOff:
        return drawSearchOff(painter);
    case DocumentFileIcon::save:
        return drawSave(painter);
    case DocumentFileIcon::skip:
        return drawSkip(painter);
    }
}

} // namespace torvana
