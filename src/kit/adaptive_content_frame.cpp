/*
 * Positions a single child by hand, without a layout, each time the frame is resized or the
 * viewport tracker calls back. The frame passes on the child's size hints as its own.
 */
#include "kit/adaptive_content_frame.h"

#include "kit/viewport_tracker.h"

namespace torvana {

AdaptiveContentFrame::AdaptiveContentFrame(QWidget *child, int maximumWidth, QWidget *parent)
    : QWidget(parent), m_child(child), m_maximumWidth(maximumWidth)
{
    setObjectName(QStringLiteral("adaptive-content-frame"));
    if (child)
        child->setParent(this);
    m_viewport = new ViewportTracker(this, [this] { place(); });
    place();
}

QSize AdaptiveContentFrame::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QSize();
}

QSize AdaptiveContentFrame::minimumSizeHint() const
{
    return m_child ? m_child->minimumSizeHint() : QSize();
}

void AdaptiveContentFrame::place()
{
    // The guarded pointer turns null if the child is deleted elsewhere.
    if (!m_child)
        return;
    if (!m_viewport->isDesktop()) {
        m_child->setGeometry(rect());
        return;
    }
    // With a maximum of 800, a frame 1200 wide puts the child at x = 200, and one 700 wide gives
    // it all 700 at x = 0.
    const int width = std::min(m_maximumWidth, this->width());
    m_child->setGeometry((this->width() - width) / 2, 0, width, height());
}

void AdaptiveContentFrame::resizeEvent(QResizeEvent *)
{
    place();
}

} // namespace torvana
