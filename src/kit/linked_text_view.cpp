/*
 * Shows wrapped text with clickable ranges. setRuns() joins the pieces into one string and records
 * each link as a start and length in it; a link's index in that list is the number used by
 * linkActivated(), hovering and focus. Painting, hit testing and measuring share one QTextLayout,
 * which layoutAt() builds on demand for a width, and setters that alter its content mark it stale
 * with m_layoutWidth = -1. Mouse moves set the hovered link, while Tab moves the focused one.
 */
#include "kit/linked_text_view.h"

#include "kit/theme_tokens.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace torvana {

LinkedTextView::LinkedTextView(QWidget *parent)
    : QWidget(parent), m_font(kitFont(14)), m_color(colors::ink), m_linkColor(colors::primary)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Without tracking, moves would arrive just while a button is held, and hovering could not be
    // shown.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

LinkedTextView::~LinkedTextView() = default;

void LinkedTextView::setRuns(const QList<LinkedTextRun> &runs)
{
    m_text.clear();
    m_links.clear();
    for (const LinkedTextRun &run : runs) {
        // The start is the text length before the piece is added: "See " followed by the link
        // "terms" gives start 4, length 5. A link with empty text is dropped and takes no number.
        if (run.link && !run.text.isEmpty())
            m_links.append({int(m_text.size()), int(run.text.size())});
        m_text += run.text;
    }
    // The old indexes may lie beyond the new list, and paintEvent() uses them without a range
    // check.
    m_focusedLink = -1;
    m_hoveredLink = -1;
    // The view joins the Tab order just while it has links. TabFocus leaves out clicks, so a mouse
    // click does not move focus here.
    setFocusPolicy(m_links.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    setAccessibleName(m_text);
    m_layoutWidth = -1;
    updateGeometry();
    update();
}

void LinkedTextView::setTextFont(const QFont &font)
{
    m_font = font;
    m_layoutWidth = -1;
    updateGeometry();
    update();
}

void LinkedTextView::setTextColor(const QColor &color)
{
    // Plain text takes its colour from the painter's pen, so the layout stays valid. The link
    // colour is stored in the layout's formats, which is why setLinkColor() discards it.
    m_color = color;
    update();
}

void LinkedTextView::setLinkColor(const QColor &color)
{
    m_linkColor = color;
    m_layoutWidth = -1;
    update();
}

QString LinkedTextView::linkText(int index) const
{
    if (index < 0 || index >= m_links.size())
        return QString();
    return m_text.mid(m_links[index].start, m_links[index].length);
}

// Builds the layout for one width and records its height. It is const because it changes just the
// mutable cache.
void LinkedTextView::relayout(int width) const
{
    m_layout = std::make_unique<QTextLayout>(m_text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout->setTextOption(option);
    QFont linkFont = m_font;
    linkFont.setWeight(QFont::Bold);
    QList<QTextLayout::FormatRange> formats;
    for (const Link &link : m_links) {
        QTextLayout::FormatRange range;
        range.start = link.start;
        range.length = link.length;
        range.format.setFont(linkFont);
        range.format.setForeground(m_linkColor);
        formats.append(range);
    }
    // The formats must be set before the lines are made, because bold links are wider and affect
    // where lines break.
    m_layout->setFormats(formats);
    const QFontMetricsF metrics(m_font);
    double y = 0;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        // The minimum of 1 keeps a zero or negative width away from the line breaking.
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += std::max(line.height(), metrics.lineSpacing());
    }
    m_layout->endLayout();
    m_layoutWidth = width;
    m_layoutHeight = int(std::ceil(y));
}

// One width is cached at a time. The returned reference ends with the next relayout(), so don't
// hold it across a call that asks for another width.
const QTextLayout &LinkedTextView::layoutAt(int width) const
{
    if (!m_layout || m_layoutWidth != width)
        relayout(width);
    return *m_layout;
}

int LinkedTextView::heightForWidth(int width) const
{
    layoutAt(width);
    // A layout of empty text still has a line with a height, but an empty view should take no
    // space.
    return m_text.isEmpty() ? 0 : m_layoutHeight;
}

QSize LinkedTextView::sizeHint() const
{
    const int natural = int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(m_text))) + 8;
    // A short text asks for its own width plus 8, so an advance of 200.3 gives 209. Longer texts
    // stop at 480 and get the height that wrapping at 480 needs.
    const int width = std::min(natural, 480);
    return {width, heightForWidth(width)};
}

QSize LinkedTextView::minimumSizeHint() const
{
    return {40, m_text.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(m_font).lineSpacing()))};
}

void LinkedTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutAt(width());
}

// Returns the index of the link under the point, or -1 for plain text, space beside a line and
// space between or below lines.
int LinkedTextView::linkAt(const QPoint &point) const
{
    const QTextLayout &layout = layoutAt(width());
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (point.y() < line.y() || point.y() >= line.y() + line.height())
            continue;
        // Past the end of the text xToCursor() would still yield a position in the line, and a
        // link there would react to the blank space.
        if (point.x() > line.naturalTextWidth())
            return -1;
        // CursorOnCharacter picks the character under the point; the default would round to the
        // nearest gap between characters.
        const int position = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        for (int l = 0; l < m_links.size(); ++l) {
            if (position >= m_links[l].start && position < m_links[l].start + m_links[l].length)
                return l;
        }
        return -1;
    }
    return -1;
}

QRect LinkedTextView::linkRect(int index) const
{
    if (index < 0 || index >= m_links.size())
        return {};
    const QTextLayout &layout = layoutAt(width());
    const QTextLine line = layout.lineForTextPosition(m_links[index].start);
    if (!line.isValid())
        return {};
    // A wrapped link is cut at the end of its first line: start 10 and length 20 on a line
    // covering positions 0 to 17 give an end of 18.
    const int end =
        std::min<int>(m_links[index].start + m_links[index].length, line.textStart() + line.textLength());
    const double left = line.cursorToX(m_links[index].start);
    const double right = line.cursorToX(end);
    return QRectF(QPointF(left, line.y()), QPointF(right, line.y() + line.height())).toAlignedRect();
}

void LinkedTextView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_color);
    const QTextLayout &layout = layoutAt(width());
    QList<QTextLayout::FormatRange> selections;
    if (m_focusedLink >= 0 || m_hoveredLink >= 0) {
        QTextLayout::FormatRange range;
        // One link is emphasised at a time, and the focused one takes precedence over the hovered
        // one.
        const Link &link = m_links[m_focusedLink >= 0 ? m_focusedLink : m_hoveredLink];
        range.start = link.start;
        range.length = link.length;
        range.format.setFontUnderline(true);
        range.format.setForeground(m_linkColor);
        QFont linkFont = m_font;
        linkFont.setWeight(QFont::Bold);
        linkFont.setUnderline(true);
        range.format.setFont(linkFont);
        selections.append(range);
    }
    layout.draw(&painter, QPointF(0, 0), selections);
    if (m_focusedLink >= 0 && hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_linkColor, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(linkRect(m_focusedLink)).adjusted(-2, 0, 2, 0), 3, 3);
    }
}

void LinkedTextView::mouseMoveEvent(QMouseEvent *event)
{
    const int link = linkAt(event->position().toPoint());
    // Cursor and repaint are touched just when the pointer crosses into another link or out of
    // one.
    if (link != m_hoveredLink) {
        m_hoveredLink = link;
        setCursor(link >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void LinkedTextView::leaveEvent(QEvent *event)
{
    if (m_hoveredLink >= 0) {
        m_hoveredLink = -1;
        unsetCursor();
        update();
    }
    QWidget::leaveEvent(event);
}

void LinkedTextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int link = linkAt(event->position().toPoint());
        if (link >= 0) {
            emit linkActivated(link);
            return;
        }
    }
    // The base handler ignores the event, so a release on plain text can reach the parent widget.
    QWidget::mouseReleaseEvent(event);
}

void LinkedTextView::keyPressEvent(QKeyEvent *event)
{
    const bool activates =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (activates && m_focusedLink >= 0) {
        emit linkActivated(m_focusedLink);
        return;
    }
    // Other keys, or an activating key with no focused link, go on to the base handler and from
    // there to the parent.
    QWidget::keyPressEvent(event);
}

void LinkedTextView::focusInEvent(QFocusEvent *event)
{
    // Focus enters from the side it came from: with three links, Shift+Tab starts at link 2, and
    // Tab or another reason at link 0.
    if (!m_links.isEmpty())
        m_focusedLink = event->reason() == Qt::BacktabFocusReason ? int(m_links.size()) - 1 : 0;
    update();
    QWidget::focusInEvent(event);
}

void LinkedTextView::focusOutEvent(QFocusEvent *event)
{
    m_focusedLink = -1;
    update();
    QWidget::focusOutEvent(event);
}

// Tab walks through the links before it leaves the text.
bool LinkedTextView::focusNextPrevChild(bool next)
{
    if (hasFocus() && m_focusedLink >= 0) {
        // With three links and link 1 focused, Tab moves to 2 and returns true, so the widget
        // keeps focus. The next Tab gives 3, which is out of range, and the base class moves focus
        // on.
        const int target = m_focusedLink + (next ? 1 : -1);
        if (target >= 0 && target < m_links.size()) {
            m_focusedLink = target;
            update();
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

} // namespace torvana
