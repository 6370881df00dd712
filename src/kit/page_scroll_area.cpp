/*
 * Sets up a scroll area around one column layout, whose margins come from a padding rule applied
 * to the current width class, at construction and on each tracker callback.
 */
#include "kit/page_scroll_area.h"

#include "kit/viewport_tracker.h"

#include <QVBoxLayout>

namespace torvana {

PageScrollArea::PageScrollArea(QWidget *parent, PaddingRule padding)
    : QScrollArea(parent), m_content(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content follows the viewport's width, which matters because no horizontal bar could
    // bring hidden parts into view.
    setWidgetResizable(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_content->setObjectName(QStringLiteral("page-content"));
    m_content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(m_content);
    m_column->setSpacing(0);
    setWidget(m_content);
    m_viewport = new ViewportTracker(
        this, [this, padding] { m_column->setContentsMargins(padding(m_viewport->current())); });
    m_column->setContentsMargins(padding(m_viewport->current()));
}

} // namespace torvana
