/*
 * Positions two optional fields by hand, without a Qt layout, in one row or stacked. place() is
 * the single source of geometry: the size hints take its height and resizeEvent() applies its
 * rectangles. Changes that leave the pair's width alone, such as new shares, text scale or field
 * visibility, call updateGeometry() for the parent and then resizeEvent() directly.
 */
#include "documents/document_field_pair.h"

#include "platform/display_settings.h"

#include <QEvent>

#include <algorithm>

namespace torvana {

namespace {

constexpr int kGap = 12;

int heightAt(const QWidget *widget, int width)
{
    // isHidden() looks at the field's own flag, so heights can be worked out before the pair is on
    // screen, when isVisible() would still be false. A missing or hidden field counts as 0 high.
    if (!widget || widget->isHidden())
        return 0;
    const int h = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    // A negative height-for-width falls back to the size hint. The minimums can raise the result,
    // but the maximum height is applied last and wins.
    const int wanted = std::max({h >= 0 ? h : widget->sizeHint().height(), widget->minimumSizeHint().height(),
                                 widget->minimumHeight()});
    return std::min(wanted, widget->maximumHeight());
}

} // namespace

DocumentFieldPair::DocumentFieldPair(QWidget *first, QWidget *second, int breakpoint, QWidget *parent)
    : QWidget(parent), m_first(first), m_second(second), m_breakpoint(breakpoint)
{
    setObjectName(QStringLiteral("document-field-pair"));
    for (QWidget *field : {first, second}) {
        if (!field)
            continue;
        field->setParent(this);
        // A field that changes its size asks again through the pair.
        field->installEventFilter(this);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this, [this] {
        updateGeometry();
        resizeEvent(nullptr);
    });
}

void DocumentFieldPair::setShares(int first, int second)
{
    m_firstShare = std::max(1, first);
    m_secondShare = std::max(1, second);
    updateGeometry();
    resizeEvent(nullptr);
}

bool DocumentFieldPair::isStackedAt(int width) const
{
    return DisplaySettings::instance().scaledWidth(width) < m_breakpoint;
}

DocumentFieldPair::Placement DocumentFieldPair::place(int width) const
{
    Placement p;
    const int w = std::max(1, width);
    if (isStackedAt(w)) {
        const int firstHeight = heightAt(m_first, w);
        const int secondHeight = heightAt(m_second, w);
        p.first = QRect(0, 0, w, firstHeight);
        p.second = QRect(0, firstHeight + kGap, w, secondHeight);
        p.height = firstHeight + kGap + secondHeight;
        return p;
    }
    // Width 301 with shares 2:1 gives 289 * 2 / 3 = 192 and 301 - 12 - 192 = 97. The second field
    // takes the remainder, so no pixel is lost to integer division.
    const int firstWidth = std::max(1, (w - kGap) * m_firstShare / (m_firstShare + m_secondShare));
    const int secondWidth = std::max(1, w - kGap - firstWidth);
    const int firstHeight = heightAt(m_first, firstWidth);
    const int secondHeight = heightAt(m_second, secondWidth);
    p.first = QRect(0, 0, firstWidth, firstHeight);
    p.second = QRect(firstWidth + kGap, 0, secondWidth, secondHeight);
    p.height = std::max(firstHeight, secondHeight);
    return p;
}

QSize DocumentFieldPair::sizeHint() const
{
    const int first = m_first ? m_first->sizeHint().width() : 0;
    const int second = m_second ? m_second->sizeHint().width() : 0;
    // Doubling the wider hint suits equal shares: hints of 100 and 140 give 292, which is 140 per
    // field plus the gap.
    const int width = std::max(first, second) * 2 + kGap;
    return {width, heightForWidth(width)};
}

QSize DocumentFieldPair::minimumSizeHint() const
{
    return {80, heightForWidth(80)};
}

int DocumentFieldPair::heightForWidth(int width) const
{
    return place(width).height;
}

// Never reads its argument, which is why the other methods may pass nullptr.
void DocumentFieldPair::resizeEvent(QResizeEvent *)
{
    const Placement p = place(width());
    if (m_first)
        m_first->setGeometry(p.first);
    if (m_second)
        m_second->setGeometry(p.second);
    // Asks the parent for another height only on a mismatch, so the exchange ends once the height
    // fits.
    if (p.height != height())
        updateGeometry();
}

bool DocumentFieldPair::event(QEvent *event)
{
    // A field whose size hint changed posts this to the pair, which has no layout.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        resizeEvent(nullptr);
    }
    return QWidget::event(event);
}

bool DocumentFieldPair::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        updateGeometry();
        resizeEvent(nullptr);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace torvana
