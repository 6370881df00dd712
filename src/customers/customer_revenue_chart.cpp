/*
 * Draws one stacked bar per entry, paid below and open above, with a label under each. All bars
 * share the scale of the largest total, and `barHeights` turns amounts into pixels that
 * `paintEvent` stacks upwards from the base line. `sizeHint` and painting use the same gaps and
 * `labelHeight`, so the label row fits the fixed height.
 */
#include "customers/customer_revenue_chart.h"

#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace torvana {

namespace {

constexpr double kRevenueChartGap = 4;
constexpr double kLabelGap = 6;

// Line height of a label at full size under the current text scale. The floor of 1 is there
// because a QFont pixel size must be positive.
double labelHeight()
{
    QFont font(fontFamily);
    font.setPixelSize(std::max(1, qRound(11 * DisplaySettings::instance().textScale())));
    return QFontMetricsF(font).height();
}

QPainterPath topRounded(const QRectF &rect, double radius)
{
    // At most half the shorter side, so the arcs never overlap: a bar 12 wide and 2 high gets a
    // radius of 1 instead of 3.
    const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    QPainterPath path;
    path.moveTo(rect.bottomLeft());
    path.lineTo(rect.left(), rect.top() + r);
    // Qt counts angles anticlockwise from three o'clock, so 180 with -90 runs from the left edge
    // up to the top.
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(rect.right() - r, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(rect.bottomRight());
    path.closeSubpath();
    return path;
}

} // namespace

QColor customerOpenTone(const QColor &primary)
{
    return blend(primary, colors::white, 0.62);
}

CustomerRevenueChart::CustomerRevenueChart(QList<CustomerRevenueBar> bars, const QString &semanticLabel,
                                           std::optional<int> highlightIndex, int height, QWidget *parent)
    : QWidget(parent), m_bars(std::move(bars)), m_highlight(highlightIndex), m_barAreaHeight(height)
{
    setObjectName(QStringLiteral("customer-revenue-chart"));
    setAccessibleName(semanticLabel);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The text scale changes the label height and with it the size hint, so the layout must be
    // asked again before the repaint.
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] {
        updateGeometry();
        update();
    });
}

double CustomerRevenueChart::scale() const
{
    double largest = 0;
    for (const CustomerRevenueBar &bar : m_bars)
        largest = std::max(largest, bar.total());
    return largest;
}

// Pixel heights for one bar. With a scale of 1000 and an area of 120, a total of 500 with 200 paid
// gives 60 and 24, leaving 36 for the open part. Amounts above 0 get at least 2 pixels to stay
// visible.
CustomerRevenueChart::BarHeights CustomerRevenueChart::barHeights(const CustomerRevenueBar &bar, double scale,
                                                                  double areaHeight)
{
    BarHeights heights;
    // Without a positive total there is nothing to scale by, and the divisions below are avoided.
    if (scale <= 0)
        return heights;
    if (bar.total() > 0)
        heights.total = std::max(2.0, bar.total() * areaHeight / scale);
    if (bar.paid > 0)
        heights.paid = std::max(2.0, bar.paid * areaHeight / scale);
    // The 2 pixel floor must not lift the paid part above the whole bar.
    heights.paid = std::min(heights.paid, heights.total);
    return heights;
}

QSize CustomerRevenueChart::sizeHint() const
{
    // Bar area, 1 pixel for the base line, the gap and the label, rounded up so that nothing is
    // cut off.
    return {300, qCeil(m_barAreaHeight + 1 + kLabelGap + labelHeight())};
}

QSize CustomerRevenueChart::minimumSizeHint() const
{
    return {100, sizeHint().height()};
}

void CustomerRevenueChart::paintEvent(QPaintEvent *)
{
    if (m_bars.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PrimaryTones tones = themePrimaryTones(this);
    const QColor paidColor = tones.primary;
    const QColor openColor = customerOpenTone(tones.primary);
    const int n = int(m_bars.size());
    // Equal slots after taking off the gaps: 284 wide with 12 bars gives (284 - 44) / 12 = 20. Too
    // narrow a widget gives 0, not a negative width.
    const double slot = std::max(0.0, (width() - kRevenueChartGap * (n - 1)) / n);
    const double h = m_barAreaHeight;
    const double top = scale();

    painter.setPen(QPen(colors::line, 1));
    // The half pixel centres the line on the pixel row just below the bars.
    painter.drawLine(QPointF(0, h + 0.5), QPointF(width(), h + 0.5));

    QFont font(fontFamily);
    const double textScale = DisplaySettings::instance().textScale();
    for (int i = 0; i < n; ++i) {
        const double slotLeft = i * (slot + kRevenueChartGap);
        const double barWidth = slot * 0.62;
        const double x = slotLeft + (slot - barWidth) / 2;
        const BarHeights heights = barHeights(m_bars.at(i), top, h);
        const double openHeight = heights.total - heights.paid;
        if (heights.paid > 0) {
            const QRectF paid(x, h - heights.paid, barWidth, heights.paid);
            // A paid part with an open part on top stays square so the two join without notches;
            // on its own it forms the top and is rounded.
            if (openHeight > 0)
                painter.fillRect(paid, paidColor);
            else
                painter.fillPath(topRounded(paid, 3), paidColor);
        }
        if (openHeight > 0)
            painter.fillPath(topRounded(QRectF(x, h - heights.total, barWidth, openHeight), 3), openColor);

        const bool highlighted = m_highlight && *m_highlight == i;
        // Set before measuring, since bold text can be wider.
        font.setBold(highlighted);
        // Shrunk to fit the slot on one line.
        double size = 11 * textScale;
        // Starts each label at full size again, as the previous one may have shrunk the shared
        // font.
        font.setPixelSize(std::max(1, qRound(size)));
        // At text scale 1 this goes from 11 down in half steps and stops at 6, even if the label
        // is still wider than its slot.
        while (size > 6 && QFontMetricsF(font).horizontalAdvance(m_bars.at(i).label) > slot) {
            size -= 0.5;
            font.setPixelSize(std::max(1, qRound(size)));
        }
        painter.setFont(font);
        painter.setPen(highlighted ? colors::ink : colors::muted);
        painter.drawText(QRectF(slotLeft, h + 1 + kLabelGap, slot, labelHeight()),
                         Qt::AlignHCenter | Qt::AlignTop, m_bars.at(i).label);
    }
}

} // namespace torvana
