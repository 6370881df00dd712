/*
 * Draws the mark from four arcs on one ring, a bar and a smaller inner arc, all scaled from the
 * area's width.
 */
#include "auth/google_logo_mark.h"

#include <QPainter>
#include <QPainterPath>

namespace torvana {

namespace {

const QColor kBlue(0x42, 0x85, 0xF4);
const QColor kGreen(0x34, 0xA8, 0x53);
const QColor kYellow(0xFB, 0xBC, 0x05);
const QColor kRed(0xEA, 0x43, 0x35);

// Angles run clockwise from the right; Qt's run counter-clockwise.
void strokeArc(QPainter &painter, const QRectF &ring, double start, double sweep, const QColor &color,
               double width)
{
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    QPainterPath arc;
    // Both angles are negated to turn clockwise into Qt's direction: a start of 90, the bottom,
    // becomes -90.
    arc.arcMoveTo(ring, -start);
    arc.arcTo(ring, -start, -sweep);
    painter.drawPath(arc);
}

} // namespace

GoogleLogoMark::GoogleLogoMark(int size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setObjectName(QStringLiteral("google-logo-mark"));
    setFixedSize(size, size);
}

void GoogleLogoMark::paint(QPainter &painter, const QSizeF &area)
{
    const double w = area.width();
    const double h = area.height();
    const double s = 0.18 * w;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the ring is inset by half its width. At 20 by 20, s is
    // 3.6 and the ring spans 1.8 to 18.2.
    const QRectF ring(s / 2, s / 2, w - s, h - s);
    // Blue runs on to 400, which is 40, so green, starting at 38 and drawn later, covers its last
    // 2 degrees.
    strokeArc(painter, ring, 300, 100, kBlue, s);
    strokeArc(painter, ring, 38, 86, kGreen, s);
    strokeArc(painter, ring, 124, 76, kYellow, s);
    strokeArc(painter, ring, 200, 100, kRed, s);

    painter.setPen(QPen(kBlue, s, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(w / 2, h / 2), QPointF(w - 0.45 * s, h / 2));
    const double inner = (w - s) / 2;
    const QRectF small(w / 2 - inner / 2, h / 2 - inner / 2, inner, inner);
    strokeArc(painter, small, 0, 90, kBlue, s);
    painter.restore();
}

void GoogleLogoMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, size());
}

} // namespace torvana
