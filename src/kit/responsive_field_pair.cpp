/*
 * Puts two widgets into one box layout and switches it between a row and a column. Until
 * followWidth() sets a breakpoint above 0, the window's width class decides; after that the pair's
 * own width does, checked on viewport changes and on each resize. Both rules end in setStacked(),
 * which also picks the gap for the chosen direction.
 */
#include "kit/responsive_field_pair.h"

#include "kit/viewport_tracker.h"
#include "platform/display_settings.h"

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
    // The rule is chosen at call time: applyViewport() would overwrite the gaps that followWidth()
    // stored.
    m_viewport = new ViewportTracker(this, [this] {
        if (m_breakpoint > 0)
            applyWidth();
        else
            applyViewport();
    });
    applyViewport();
}

void ResponsiveFieldPair::followWidth(int breakpoint, bool scaled, int across, int below)
{
    m_breakpoint = breakpoint;
    m_scaled = scaled;
    m_across = across;
    m_below = below;
    applyWidth();
}

void ResponsiveFieldPair::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_breakpoint > 0)
        applyWidth();
}

void ResponsiveFieldPair::applyViewport()
{
    const AppViewportClass viewport = m_viewport->current();
    // Stacked fields bring their own room below; side by side they keep 10 apart.
    m_across = 10;
    m_below = 0;
    setStacked(viewport == AppViewportClass::compact || viewport == AppViewportClass::mobile);
}

void ResponsiveFieldPair::applyWidth()
{
    // With a breakpoint of 400 and a text scale of 1.5, a width of 480 counts as 320 and stacks;
    // exactly 400 stays side by side.
    const double available = m_scaled ? DisplaySettings::instance().scaledWidth(width()) : width();
    setStacked(available < m_breakpoint);
}

void ResponsiveFieldPair::setStacked(bool stacked)
{
    m_stacked = stacked;
    m_layout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    const int spacing = stacked ? m_below : m_across;
    if (m_layout->spacing() != spacing)
        m_layout->setSpacing(spacing);
}

} // namespace torvana
