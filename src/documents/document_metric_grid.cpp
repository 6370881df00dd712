/*
 * Shows document metrics as tiles in rows of equal columns, with the column count chosen by a
 * callback from the available width. The grid positions its tiles itself: heightForWidth measures
 * the rows for the parent layout, and place repeats the same arithmetic on resize to set the
 * geometry. The two must stay in step, or the height reported will not fit the tiles drawn.
 */
#include "documents/document_metric_grid.h"

#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace torvana {

namespace {

constexpr int kGap = 7;

class MetricTile : public QWidget
{
public:
    MetricTile(const DocumentEditorHeaderMetric &metric, QWidget *parent)
        : QWidget(parent), m_emphasized(metric.emphasized)
    {
        setObjectName(QStringLiteral("document-metric-") + metric.label);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(10, 8, 10, 8);
        column->setSpacing(2);
        auto *label = new TextLabel(metric.label, this);
        label->setTextFont(11, 700);
        label->setTextColor(m_emphasized ? colors::primary : colors::muted);
        label->setWrapping(false);
        auto *value = new TextLabel(metric.value, this);
        value->setTextFont(m_emphasized ? 17 : 15, 700);
        value->setTextColor(colors::ink);
        value->setMaxLines(2);
        column->addWidget(label);
        column->addWidget(value);
        setAccessibleName(metric.label + QStringLiteral(": ") + metric.value);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_emphasized ? colors::tintBorder : colors::line, 1));
        painter.setBrush(m_emphasized ? colors::lightTint : colors::tile);
        // A one-pixel pen is centred on its path, so the half-pixel inset keeps the border inside
        // the widget: at a width of 100 it runs from 0.5 to 99.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    bool m_emphasized;
};

} // namespace

int documentReviewSummaryColumns(int metricCount, int innerWidth, double textScale)
{
    // Five metrics at width 320 and scale 1.0 give three columns, and no metrics still give one. A
    // width of 299 or a scale of 1.5 falls back to a single column.
    if (innerWidth >= 300 && textScale < 1.5)
        return std::clamp(metricCount, 1, 3);
    return 1;
}

DocumentMetricGrid::DocumentMetricGrid(const QList<DocumentEditorHeaderMetric> &metrics, Columns columns,
                                       QWidget *parent)
    : QWidget(parent), m_columns(std::move(columns))
{
    for (const DocumentEditorHeaderMetric &metric : metrics)
        m_tiles.append(new MetricTile(metric, this));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask for heightForWidth only when the size policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int DocumentMetricGrid::columnsFor(int width) const
{
    // At least one column, also without a callback: the count is a divisor and the step of the row
    // loops, so zero would break both.
    return std::max(1, m_columns ? m_columns(width) : 1);
}

int DocumentMetricGrid::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    // Gaps are taken off before dividing: 300 wide with three columns gives (300 - 14) / 3 = 95,
    // and the pixel left over stays at the right edge.
    const int tileWidth = std::max(0, (width - (columns - 1) * kGap) / columns);
    int height = 0;
    for (int start = 0; start < m_tiles.size(); start += columns) {
        int rowHeight = 0;
        // A tile that reports no positive height for the width is measured by its size hint.
        for (int i = start; i < std::min<int>(start + columns, m_tiles.size()); ++i)
            rowHeight = std::max(rowHeight, m_tiles.at(i)->heightForWidth(tileWidth) > 0
                                                ? m_tiles.at(i)->heightForWidth(tileWidth)
                                                : m_tiles.at(i)->sizeHint().height());
        // The gap counts only before the second and later rows: rows of 40 and 50 give 40 + 7 + 50
        // = 97.
        height += rowHeight + (start > 0 ? kGap : 0);
    }
    return height;
}

QSize DocumentMetricGrid::sizeHint() const
{
    return {300, heightForWidth(300)};
}

QSize DocumentMetricGrid::minimumSizeHint() const
{
    // A zero minimum lets the parent layout shrink the grid below its hint, where it can change to
    // fewer columns.
    return {0, 0};
}

void DocumentMetricGrid::resizeEvent(QResizeEvent *)
{
    place(width());
}

void DocumentMetricGrid::place(int width)
{
    const int columns = columnsFor(width);
    const int tileWidth = std::max(0, (width - (columns - 1) * kGap) / columns);
    int y = 0;
    for (int start = 0; start < m_tiles.size(); start += columns) {
        int rowHeight = 0;
        const int end = std::min<int>(start + columns, m_tiles.size());
        for (int i = start; i < end; ++i) {
            const int h = m_tiles.at(i)->heightForWidth(tileWidth);
            rowHeight = std::max(rowHeight, h > 0 ? h : m_tiles.at(i)->sizeHint().height());
        }
        // Needs a second pass, since the row height is known only after all its tiles are
        // measured; each then gets the tallest one's height. With tiles 95 wide, the columns start
        // at 0, 102 and 204.
        for (int i = start; i < end; ++i)
            m_tiles.at(i)->setGeometry((i - start) * (tileWidth + kGap), y, tileWidth, rowHeight);
        y += rowHeight + kGap;
    }
    // Asks the parent layout to measure again only when the current height differs from what this
    // width needs, for instance after the column count changed.
    if (heightForWidth(width) != height())
        updateGeometry();
}

} // namespace torvana
