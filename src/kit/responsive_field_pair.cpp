#include "kit/responsive_field_pair.h"

#include "kit/viewport_tracker.h"

#include <QBoxLayout>

namespace torvana {

ResponsiveFieldPair::ResponsiveFieldPair(QWidget *first, QWidget *second, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("responsive-field-pair"));
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Top-aligned, so that a field with a message under it does not push its partner down.
    m_layout->addWidget(first, 1, Qt::AlignTop);
    m_layout->addWidget(second, 1, Qt::AlignTop);
    m_viewport = new ViewportTracker(this, [this] { applyViewport(); });
    applyViewport();
}

void ResponsiveFieldPair::applyViewport()
{
    const AppViewportClass viewport = m_viewport->current();
    m_stacked = viewport == AppViewportClass::compact || viewport == AppViewportClass::mobile;
    // Stacked fields bring their own room below; side by side they keep 10 apart.
    m_layout->setDirection(m_stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_layout->setSpacing(m_stacked ? 0 : 10);
}

} // namespace torvana
