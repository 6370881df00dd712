/*
 * Places items from left to right and starts a new row when the next one does not fit. The arrange
 * method does the work for measuring, counting rows and placing alike, so the height reported for
 * a width matches the rows later laid out. Empty items, such as hidden widgets, take neither room
 * nor spacing there.
 */
#include "kit/flow_layout.h"

#include <QWidget>

namespace torvana {

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : QLayout(parent), m_horizontal(horizontalSpacing), m_vertical(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items but not their widgets. takeAt returns null once the list is empty,
    // which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

// The largest width and height of single items, since each item can have a row to itself: 80x30
// and 50x40 give 80x40 plus margins.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// Prefers one unwrapped row: widths 40 and 60 with spacing 6 give 106 plus margins.
QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? m_horizontal : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::rowCount(int width) const
{
    int rows = 0;
    arrange(QRect(0, 0, width, 0), false, &rows);
    return rows;
}

// With width 100, no margins, spacings 6 and 3 and items 40x20, 50x20 and 30x24, the second ends
// at 96 and fits; the third would start at 102 and wraps to y 23, giving two rows and height 47.
int FlowLayout::arrange(const QRect &rect, bool apply, int *rows) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    int rowsUsed = 0;
    // The row being filled, placed once it is known how wide it is.
    QList<std::pair<QLayoutItem *, QRect>> row;
    const auto place = [&] {
        if (row.isEmpty())
            return;
        // QRect::right() is one less than x plus width, hence the + 1.
        const int used = row.last().second.right() + 1 - area.x();
        const int shift = m_centered ? std::max(0, (area.width() - used) / 2) : 0;
        for (const auto &[item, geometry] : std::as_const(row))
            item->setGeometry(geometry.translated(shift, 0));
        row.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        const int width = std::min(hint.width(), area.width());
        // The first test keeps an item at the row's start from wrapping, so one as wide as the
        // area leaves no empty row before it.
        if (x > area.x() && x + width > area.x() + area.width()) {
            if (apply)
                place();
            x = area.x();
            y += rowHeight + m_vertical;
            rowHeight = 0;
        }
        if (x == area.x())
            ++rowsUsed;
        if (apply)
            row.append({item, QRect(QPoint(x, y), QSize(width, hint.height()))});
        x += width + m_horizontal;
        rowHeight = std::max(rowHeight, hint.height());
    }
    if (apply)
        place();
    if (rows)
        *rows = rowsUsed;
    const QMargins margins = contentsMargins();
    // y already includes the top margin, so only the bottom one is added after the last row.
    return (rowsUsed > 0 ? y + rowHeight - rect.y() : margins.top()) + margins.bottom();
}

} // namespace torvana
