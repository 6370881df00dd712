/*
 * Paints amounts as vertical bars, with the layout worked out afresh at each paint. geometry()
 * turns the widget's size and the bucket count into a plot area, slots and a bar width. maxValue()
 * gives the amount at the top of the plot; the scale labels and the bar heights both use it, so
 * they agree. setData() renews the accessible name along with the picture.
 */
#include "kit/revenue_bar_chart.h"

#include "core/compact_money_label.h"
#include "core/formatting.h"
#include "kit/rounded_path.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace torvana {

namespace {

const QColor gridColor{0xD9, 0xE2, 0xEC};
const QColor baseColor{0xCB, 0xD5, 0xE1};
const QColor labelColor{0x5F, 0x6F, 0x8F};
const QColor barChartTrackColor{0xEA, 0xF1, 0xFF};
const QColor barColor{0x14, 0x63, 0xFF};

// A text scale of 1.3 gives 13 pixels. The floor of 1 is there because QFont does not accept a
// pixel size of 0 or less.
QFont labelFont()
{
    QFont font(fontFamily);
    font.setPixelSize(std::max(1, qRound(10 * DisplaySettings::instance().textScale())));
    font.setBold(true);
    return font;
}

} // namespace

RevenueBarChart::RevenueBarChart(QList<ChartBucket> buckets, QString currency, bool compact, QWidget *parent)
    : QWidget(parent), m_buckets(std::move(buckets)), m_currency(std::move(currency)), m_compact(compact)
{
    setObjectName(QStringLiteral("revenue-bar-chart"));
    setAccessibleDescription(QStringLiteral("Balkendiagramm"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    updateAccessibleName();
    // The label font is built anew in paintEvent(), so a repaint is enough to follow a new text
    // scale.
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] { update(); });
}

void RevenueBarChart::setData(QList<ChartBucket> buckets, QString currency, bool compact)
{
    if (buckets == m_buckets && currency == m_currency && compact == m_compact)
        return;
    m_buckets = std::move(buckets);
    m_currency = std::move(currency);
    m_compact = compact;
    updateAccessibleName();
    update();
}

// Amounts of 50 and 100 give 118. With no buckets, or none above 0, the result is 1, which keeps
// the division in paintEvent() away from zero.
double RevenueBarChart::maxValue() const
{
    double largest = 0;
    for (const ChartBucket &bucket : m_buckets)
        largest = std::max(largest, bucket.amount);
    return std::max(1.0, largest * 1.18);
}

// A normal chart of 356 x 238 with 6 buckets has left 56, right 350 and base 206, so each slot is
// 49 wide and the bar takes the cap of 22, as 0.48 * 49 is 23.52. The lower limits on right and
// base keep the plot at least 1 wide and 1 high in a tiny widget.
RevenueBarChart::Geometry RevenueBarChart::geometry(double width, double height, int bucketCount,
                                                    bool compact)
{
    Geometry g;
    g.left = compact ? 46 : 56;
    g.right = std::max(g.left + 1, width - 6);
    g.base = std::max(height - 32, 13.0);
    g.top = 12;
    g.slot = bucketCount > 0 ? (g.right - g.left) / bucketCount : 0;
    g.barWidth = std::max(5.0, std::min(compact ? 14.0 : 22.0, 0.48 * g.slot));
    return g;
}

QList<int> RevenueBarChart::labelledBuckets(int bucketCount, bool compact)
{
    QList<int> shown;
    for (int i = 0; i < bucketCount; ++i) {
        // A compact chart with 8 buckets labels 0, 2, 4, 6 and 7: the last one is kept even beside
        // a labelled neighbour.
        if (!compact || bucketCount <= 6 || i % 2 == 0 || i == bucketCount - 1)
            shown.append(i);
    }
    return shown;
}

QStringList RevenueBarChart::scaleLabels() const
{
    const double top = maxValue();
    return {compactMoneyLabel(m_currency, 0), compactMoneyLabel(m_currency, 0.5 * top),
            compactMoneyLabel(m_currency, top)};
}

QSize RevenueBarChart::sizeHint() const
{
    return {360, 238};
}

QSize RevenueBarChart::minimumSizeHint() const
{
    return {120, 120};
}

void RevenueBarChart::paintEvent(QPaintEvent *)
{
    if (m_buckets.isEmpty() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry g = geometry(width(), height(), int(m_buckets.size()), m_compact);
    const QFont font = labelFont();
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double textHeight = metrics.height();

    const QStringList scale = scaleLabels();
    // Paired by index with scaleLabels(); a change to the number or order of one needs the same in
    // the other.
    const double fractions[] = {0, 0.5, 1};
    for (int i = 0; i < 3; ++i) {
        // y grows downwards, so a higher value is taken off the base: with base 206 and top 12 the
        // middle line lies at 109.
        const double y = g.base - (g.base - g.top) * fractions[i];
        painter.setPen(QPen(gridColor, 1));
        painter.drawLine(QPointF(g.left, y), QPointF(g.right, y));
        const double columnWidth = std::max(0.0, g.left - 8);
        painter.setPen(labelColor);
        painter.drawText(QRectF(0, y - 8, columnWidth, textHeight), Qt::AlignRight | Qt::AlignTop,
                         metrics.elidedText(scale.at(i), Qt::ElideRight, columnWidth));
    }
    // Drawn after the grid, so that this darker line covers the lowest grid line.
    painter.setPen(QPen(baseColor, 1));
    painter.drawLine(QPointF(g.left, g.base), QPointF(g.right, g.base));

    const double radius = m_compact ? 4 : 5;
    const double top = maxValue();
    const QList<int> labelled = labelledBuckets(int(m_buckets.size()), m_compact);
    for (int i = 0; i < m_buckets.size(); ++i) {
        // Bars are centred in their slots: with left 56 and slot 49, bucket 1 has its centre at
        // 129.5.
        const double centre = g.left + i * g.slot + g.slot / 2;
        const double x = centre - g.barWidth / 2;
        // The track fills the whole plot height and comes first, so the bar covers its lower part.
        QPainterPath track;
        track.addRoundedRect(QRectF(x, g.top, g.barWidth, g.base - g.top), radius, radius);
        painter.fillPath(track, barChartTrackColor);
        // A negative amount is held at 0 and shows only its track.
        const double ratio = std::clamp(m_buckets.at(i).amount / top, 0.0, 1.0);
        const double barHeight = (g.base - g.top) * ratio;
        if (barHeight > 0) {
            // Only the top corners are round: the bar stands on the base line.
            const QRectF bar(x, g.base - barHeight, g.barWidth, barHeight);
            painter.fillPath(topRoundedBarPath(bar, radius), barColor);
        }
        if (labelled.contains(i)) {
            painter.setPen(labelColor);
            painter.drawText(QRectF(g.left + i * g.slot, g.base + 8, g.slot, textHeight),
                             Qt::AlignHCenter | Qt::AlignTop,
                             metrics.elidedText(m_buckets.at(i).label, Qt::ElideRight, g.slot));
        }
    }
}

// The bars are only painted, so this text carries their labels and amounts to assistive
// technology. It reads the members and has to run after they change.
void RevenueBarChart::updateAccessibleName()
{
    QStringList parts;
    for (const ChartBucket &bucket : m_buckets)
        parts.append(bucket.label + QLatin1Char(' ') + formatMoney(bucket.amount, m_currency));
    setAccessibleName(parts.join(QStringLiteral(", ")));
}

} // namespace torvana
