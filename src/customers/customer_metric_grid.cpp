/*
 * Builds one card per metric and arranges the cards by hand instead of through a layout, because
 * the column count and row heights depend on the width. The constructor creates the tiles and
 * their labels once; place then does all the arithmetic, both for measuring in heightForWidth and
 * for moving tiles in resizeEvent. Sharing that one method keeps the height promised to the parent
 * equal to the height the tiles take.
 */
#include "customers/customer_metric_grid.h"

#include "kit/card.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace torvana {

namespace {

constexpr int kDesktopSpacing = 10;
constexpr int kHandsetSpacing = 8;

} // namespace

CustomerMetricGrid::CustomerMetricGrid(const QList<CustomerMetric> &metrics, Look look, QWidget *parent)
    : QWidget(parent), m_look(look)
{
    setObjectName(QStringLiteral("customer-metric-grid"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    const bool handset = look == Look::handset;
    for (const CustomerMetric &metric : metrics) {
        auto *tile = new Card(this);
        tile->setElevated(false);
        tile->setRadius(handset ? 14 : 12);
        if (!handset)
            tile->setFill(colors::tile);
        tile->setBorder(colors::line);
        auto *column = new QVBoxLayout(tile);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(4);
        TileTexts texts;
        texts.label = new TextLabel(metric.label, tile);
        texts.label->setTextFont(13, 600);
        texts.label->setTextColor(colors::muted);
        texts.label->setMaxLines(1);
        texts.value = new TextLabel(metric.value, tile);
        texts.value->setTextFont(handset ? 19 : 21, 700);
        texts.value->setTextColor(metric.color.value_or(colors::ink));
        texts.value->setMaxLines(1);
        column->addWidget(texts.label);
        column->addWidget(texts.value);
        // Desktop tiles get a detail label even when its text is empty. A handset tile without
        // detail has none, so its entry in tiles() keeps a null detail pointer.
        if (!handset || !metric.detail.isEmpty()) {
            texts.detail = new TextLabel(metric.detail, tile);
            texts.detail->setTextFont(12, 400);
            texts.detail->setTextColor(colors::muted);
            texts.detail->setMaxLines(1);
            column->addWidget(texts.detail);
        }
        column->addStretch(1);
        tile->setAccessibleName(
            QStringList{metric.label, metric.value, metric.detail}.join(QStringLiteral(", ")));
        m_tiles.append(tile);
        m_texts.append(texts);
    }
    // The text scale decides the handset column count, so a change can alter the height; this
    // makes the parent layout ask for it again.
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] { updateGeometry(); });
}

int CustomerMetricGrid::columnsAt(int width) const
{
    if (m_look == Look::handset)
        return DisplaySettings::instance().scaledWidth(width) >= 260 ? 2 : 1;
    // From 720 pixels the columns follow the number of tiles: three tiles give 3, six give 4. The
    // lower bound of 1 keeps the divisor in place from being zero.
    if (width >= 720)
        return std::clamp(int(m_tiles.size()), 1, 4);
    return width >= 280 ? 2 : 1;
}

int CustomerMetricGrid::place(int width, bool move) const
{
    if (m_tiles.isEmpty() || width <= 0)
        return 0;
    const int columns = columnsAt(width);
    const int spacing = m_look == Look::handset ? kHandsetSpacing : kDesktopSpacing;
    // Four columns at 720 pixels leave 720 - 30 = 690 for tiles, 172.5 each. The floor of zero
    // guards widths smaller than the gaps.
    const double tileWidth = std::max(0.0, (width - spacing * (columns - 1)) / double(columns));
    int y = 0;
    for (int start = 0; start < m_tiles.size(); start += columns) {
        const int end = std::min(int(m_tiles.size()), start + columns);
        int rowHeight = 0;
        if (m_look == Look::desktop) {
            const double ratio = width >= 720 ? 2.6 : 1.7;
            // The proportion, but never cutting the tile's own texts.
            rowHeight = int(std::ceil(tileWidth / ratio));
            for (int i = start; i < end; ++i)
                rowHeight = std::max(rowHeight, m_tiles.at(i)->minimumSizeHint().height());
        } else {
            // heightForWidth answers -1 for a widget that has no such height, so the size hint
            // serves then.
            for (int i = start; i < end; ++i)
                rowHeight = std::max(rowHeight, m_tiles.at(i)->heightForWidth(int(tileWidth)) > 0
                                                    ? m_tiles.at(i)->heightForWidth(int(tileWidth))
                                                    : m_tiles.at(i)->sizeHint().height());
        }
        if (move) {
            for (int i = start; i < end; ++i) {
                const int column = i - start;
                // Rounded from the exact position, so fractions do not add up along the row: tiles
                // 172.5 wide start at 0, 183, 365 and 548.
                const int x = qRound(column * (tileWidth + spacing));
                m_tiles.at(i)->setGeometry(x, y, int(tileWidth), rowHeight);
            }
        }
        y += rowHeight + spacing;
    }
    // Each row added a gap below itself, and the last one is taken off again.
    return y - spacing;
}

int CustomerMetricGrid::heightForWidth(int width) const
{
    return place(width, false);
}

QSize CustomerMetricGrid::sizeHint() const
{
    // The height is measured at the same sample width of 480, so the two values fit together.
    return {480, heightForWidth(480)};
}

QSize CustomerMetricGrid::minimumSizeHint() const
{
    return {120, 0};
}

void CustomerMetricGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(width(), true);
}

} // namespace torvana
