/*
 * Measures and places two widgets in one row or one column. The measuring is in place(), which
 * moves nothing; heightForWidth() and setGeometry() both use it, so the height promised for a
 * width matches the placement made there. Hidden or removed items are skipped throughout. Only
 * setGeometry() records the arrangement and reports a change of it.
 */
#include "kit/billing_split_layout.h"

#include "platform/display_settings.h"

#include <QWidget>

#include <algorithm>

namespace torvana {

namespace {

// Wrapping items are asked for their height at this exact width, others give their hint; neither
// falls below the item's minimum.
int splitItemHeight(const QLayoutItem *item, int width)
{
    const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    return std::max(height, item->minimumSize().height());
}

int splitNaturalWidth(const QLayoutItem *item, int available)
{
    // The inner max keeps the upper bound from dropping below 0, which std::clamp requires.
    return std::clamp(item->sizeHint().width(), 0, std::max(0, available));
}

} // namespace

BillingSplitLayout::BillingSplitLayout(QWidget *leading, QWidget *trailing, const Rule &rule, QWidget *parent)
    : QLayout(parent), m_rule(rule)
{
    setContentsMargins(0, 0, 0, 0);
    addChildWidget(leading);
    addChildWidget(trailing);
    // The layout owns these two items and deletes them itself; the widgets belong to the parent
    // widget.
    m_items = {new QWidgetItem(leading), new QWidgetItem(trailing)};
    // A new text scale can change the arrangement at an unchanged width, so cached sizes are
    // dropped and the outer layout is asked to measure again.
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] {
        invalidate();
        if (QWidget *owner = parentWidget())
            owner->updateGeometry();
    });
}

BillingSplitLayout::~BillingSplitLayout()
{
    for (QLayoutItem *item : m_items)
        delete item;
}

void BillingSplitLayout::setArrangementChanged(std::function<void(bool stacked)> changed)
{
    m_arrangementChanged = std::move(changed);
    // A callback set after the first placement is told the current arrangement at once, as it
    // would otherwise wait for the next change.
    if (m_arrangementChanged && m_placed)
        m_arrangementChanged(m_stacked);
}

bool BillingSplitLayout::isSideBySideAt(int width) const
{
    const double scaled = DisplaySettings::instance().scaledWidth(width);
    // Written so that a width that is not a number counts as wide.
    return !(scaled < m_rule.threshold);
}

void BillingSplitLayout::addItem(QLayoutItem *item)
{
    // The two items are fixed at construction.
    delete item;
}

int BillingSplitLayout::count() const
{
    return int(std::count_if(m_items.begin(), m_items.end(), [](QLayoutItem *item) { return item; }));
}

// Indexes count only the items still present: once the leading one is taken, the trailing one has
// index 0.
QLayoutItem *BillingSplitLayout::itemAt(int index) const
{
    int seen = 0;
    for (QLayoutItem *item : m_items)
        if (item && seen++ == index)
            return item;
    return nullptr;
}

QLayoutItem *BillingSplitLayout::takeAt(int index)
{
    int seen = 0;
    for (QLayoutItem *&item : m_items) {
        if (item && seen++ == index) {
            QLayoutItem *taken = item;
            // The caller now owns the item; the null slot keeps the destructor from deleting it
            // again.
            item = nullptr;
            invalidate();
            return taken;
        }
    }
    return nullptr;
}

// The rects are relative to the area inside the margins and filled in the order of the visible
// items, not of the slots.
BillingSplitLayout::Placement BillingSplitLayout::place(int width) const
{
    Placement placement;
    std::array<QLayoutItem *, 2> shown{};
    int shownCount = 0;
    for (QLayoutItem *item : m_items)
        if (item && !item->isEmpty())
            shown[shownCount++] = item;
    width = std::max(0, width);
    placement.stacked = !isSideBySideAt(width);
    if (shownCount == 0)
        return placement;

    // A lone item takes this branch at every width, so stackedFill decides its width even when the
    // stacked flag is false.
    if (shownCount == 1 || placement.stacked) {
        int y = 0;
        for (int i = 0; i < shownCount; ++i) {
            const int itemWidth = m_rule.stackedFill ? width : splitNaturalWidth(shown[i], width);
            const int height = splitItemHeight(shown[i], itemWidth);
            placement.rects[i] = QRect(0, y, itemWidth, height);
            y += height + (i + 1 < shownCount ? m_rule.stackedSpacing : 0);
        }
        placement.height = y;
        return placement;
    }

    const int room = std::max(0, width - m_rule.wideSpacing);
    int leadingWidth = 0;
    switch (m_rule.share) {
    case WideShare::halves:
        leadingWidth = room / 2;
        break;
    case WideShare::leadingFills:
        leadingWidth = room - splitNaturalWidth(shown[1], room);
        break;
    case WideShare::leadingCapped:
        // The cap applies to the full width, not to the room left after the gap; a shorter label
        // keeps its natural width.
        leadingWidth = std::min(splitNaturalWidth(shown[0], room), int(width * m_rule.leadingCap));
        break;
    }
    const int trailingWidth = room - leadingWidth;
    const std::array<int, 2> widths{leadingWidth, trailingWidth};
    const std::array<int, 2> heights{splitItemHeight(shown[0], leadingWidth),
                                     splitItemHeight(shown[1], trailingWidth)};
    placement.height = std::max(heights[0], heights[1]);
    int x = 0;
    for (int i = 0; i < 2; ++i) {
        int y = 0;
        // With neither flag set y stays 0, the top. Centred items 40 and 60 high start at 10 and
        // 0.
        if (m_rule.wideAlignment & Qt::AlignBottom)
            y = placement.height - heights[i];
        else if (m_rule.wideAlignment & Qt::AlignVCenter)
            y = (placement.height - heights[i]) / 2;
        placement.rects[i] = QRect(x, y, widths[i], heights[i]);
        x += widths[i] + m_rule.wideSpacing;
    }
    return placement;
}

QSize BillingSplitLayout::sizeHint() const
{
    int width = 0;
    int shown = 0;
    for (QLayoutItem *item : m_items) {
        if (item && !item->isEmpty()) {
            width += item->sizeHint().width();
            ++shown;
        }
    }
    if (shown == 2)
        width += m_rule.wideSpacing;
    const QMargins margins = contentsMargins();
    width += margins.left() + margins.right();
    // Margins are already in the width, since heightForWidth() takes them off again. If the sum is
    // below the threshold, this is the stacked height.
    return {width, heightForWidth(width)};
}

QSize BillingSplitLayout::minimumSize() const
{
    // The wider item alone sets the minimum, because the two can stack. The height holds just the
    // margins; the real one depends on the width.
    int width = 0;
    for (QLayoutItem *item : m_items)
        if (item && !item->isEmpty())
            width = std::max(width, item->minimumSize().width());
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), margins.top() + margins.bottom()};
}

Qt::Orientations BillingSplitLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

int BillingSplitLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return place(width - margins.left() - margins.right()).height + margins.top() + margins.bottom();
}

void BillingSplitLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const Placement placement = place(inner.width());
    int index = 0;
    for (QLayoutItem *item : m_items) {
        if (!item || item->isEmpty())
            continue;
        // The index moves on only for visible items, the same test as in place(), so each gets its
        // own rect.
        item->setGeometry(placement.rects[index++].translated(inner.topLeft()));
    }
    const bool changed = !m_placed || placement.stacked != m_stacked;
    // Stored before the callback runs, so isStacked() already gives the new answer inside it.
    m_stacked = placement.stacked;
    m_placed = true;
    if (changed && m_arrangementChanged)
        m_arrangementChanged(m_stacked);
}

} // namespace torvana
