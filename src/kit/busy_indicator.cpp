/*
 * Draws the progress ring through one function, used for both the button icon and the widget. The
 * icon is a still picture of one phase, so a turning icon has to be made anew for each step. The
 * widget takes its phase from a BusySpin, whose signal asks for each repaint.
 */
#include "kit/busy_indicator.h"

#include "kit/busy_spin.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace torvana {

void paintBusyRing(QPainter &painter, const QRectF &rect, const QColor &color, double phase,
                   const BusyRingStyle &style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A pen straddles its path, so half its width is taken off each side to keep the stroke inside
    // the rect.
    const double inset = style.lineWidth / 2;
    const QRectF ring = rect.adjusted(inset, inset, -inset, -inset);
    if (style.track.alpha() > 0) {
        painter.setPen(QPen(style.track, style.lineWidth));
        painter.drawEllipse(ring);
    }
    painter.setPen(QPen(color, style.lineWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles counter-clockwise in 1/16 degree; the arc turns clockwise from the top.
    const int start = int(std::lround((90.0 - phase * 360.0) * 16));
    painter.drawArc(ring, start, -int(std::lround(style.sweep * 16)));
    painter.restore();
}

QIcon busyRingIcon(int size, const QColor &color, double phase, double ratio)
{
    QPixmap pixmap(int(std::ceil(size * ratio)), int(std::ceil(size * ratio)));
    // With ratio 2 a size of 16 has 32 real pixels, yet is still painted in 16 units.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintBusyRing(painter, QRectF(0, 0, size, size), color, phase);
    painter.end();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

BusyIndicator::BusyIndicator(int size, const QColor &color, double lineWidth, QWidget *parent)
    : QWidget(parent), m_size(size), m_color(color), m_lineWidth(lineWidth), m_spin(new BusySpin(this))
{
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Wird geladen"));
    connect(m_spin, &BusySpin::advanced, this, qOverload<>(&QWidget::update));
    // The spin turns only while the widget is visible and motion is not reduced; otherwise its
    // phase is 0.
    m_spin->setActive(true);
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    BusyRingStyle style;
    style.lineWidth = m_lineWidth;
    paintBusyRing(painter, QRectF(rect()), m_color, m_spin->phase(), style);
}

} // namespace torvana
