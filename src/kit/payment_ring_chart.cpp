/*
 * Draws two counts as shares of a ring, with the open count written in the middle. `arcs` turns
 * the counts into angles and `paintEvent` converts these to Qt's units, so the split can be read
 * without painting. Changed data updates the accessible name along with the picture, which keeps
 * both in step.
 */
#include "kit/payment_ring_chart.h"

#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QPainter>

#include <algorithm>

namespace torvana {

namespace {

const QColor trackColor{0xEA, 0xF1, 0xFF};

} // namespace

PaymentRingChart::PaymentRingChart(int openCount, int paidCount, bool compact, QWidget *parent)
    : QWidget(parent), m_open(openCount), m_paid(paidCount), m_compact(compact)
{
    setObjectName(QStringLiteral("payment-ring-chart"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    updateAccessibleName();
    // The text scale is read at each paint and not stored, so a repaint is enough to follow a
    // changed setting.
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] { update(); });
}

void PaymentRingChart::setData(int openCount, int paidCount, bool compact)
{
    if (openCount == m_open && paidCount == m_paid && compact == m_compact)
        return;
    m_open = openCount;
    m_paid = paidCount;
    m_compact = compact;
    updateAccessibleName();
    update();
}

QList<PaymentRingChart::Arc> PaymentRingChart::arcs() const
{
    // Negative counts are taken as 0, and the early return below keeps a total of 0 out of the
    // divisions.
    const int total = std::max(0, m_open) + std::max(0, m_paid);
    if (total <= 0)
        return {{colors::blueGrey, 0, 360}};
    QList<Arc> result;
    // With 3 open and 1 paid the total is 4: the open arc spans 270 degrees from 0, the paid one
    // 90 degrees from 270.
    const double openSpan = 360.0 * std::max(0, m_open) / total;
    if (openSpan > 0)
        result.append({colors::amber, 0, openSpan});
    const double paidSpan = 360.0 * std::max(0, m_paid) / total;
    if (paidSpan > 0)
        result.append({colors::green, openSpan, paidSpan});
    return result;
}

double PaymentRingChart::diameter(double width, double height)
{
    return std::max(1.0, std::min(width, height) - 12);
}

QSize PaymentRingChart::sizeHint() const
{
    return {180, 160};
}

QSize PaymentRingChart::minimumSizeHint() const
{
    return {80, 80};
}

void PaymentRingChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double d = diameter(width(), height());
    const QRectF circle(width() / 2.0 - d / 2, height() / 2.0 - d / 2, d, d);
    // The ring is inset by half of this, 9 or 11 pixels, so its outer edge stays within the
    // circle.
    const double stroke = m_compact ? 18 : 22;
    // The stroke is centred on the circle's line.
    const QRectF ring = circle.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    // Round caps reach past the ends of an arc, so the paid arc, drawn last, overlaps the open one
    // at both joints.
    QPen pen(trackColor, stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.drawEllipse(ring);
    // For 3 open and 1 paid, the open arc starts at 1440 with span -4320 and the paid one at -2880
    // with span -1440; negative spans run clockwise.
    for (const Arc &arc : arcs()) {
        pen.setColor(arc.color);
        painter.setPen(pen);
        // Qt counts degrees anticlockwise from three o'clock in sixteenths.
        painter.drawArc(ring, qRound((90 - arc.start) * 16), -qRound(arc.span * 16));
    }

    const double scale = DisplaySettings::instance().textScale();
    QFont number(fontFamily);
    // A pixel size must be above 0, hence the lower limit of 1 for small scales.
    number.setPixelSize(std::max(1, qRound((m_compact ? 24 : 30) * scale)));
    number.setBold(true);
    QFont word(fontFamily);
    word.setPixelSize(std::max(1, qRound(12 * scale)));
    const QFontMetricsF numberMetrics(number);
    const QFontMetricsF wordMetrics(word);
    // Number and word are centred as one block, so the number alone sits above the middle.
    const double block = numberMetrics.height() + wordMetrics.height();
    const double top = height() / 2.0 - block / 2;
    painter.setPen(colors::ink);
    painter.setFont(number);
    painter.drawText(QRectF(0, top, width(), numberMetrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                     QString::number(m_open));
    painter.setPen(colors::muted);
    painter.setFont(word);
    painter.drawText(QRectF(0, top + numberMetrics.height(), width(), wordMetrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("offen"));
}

void PaymentRingChart::updateAccessibleName()
{
    setAccessibleName(QStringLiteral("%1 offen, %2 bezahlt").arg(m_open).arg(m_paid));
}

} // namespace torvana
