/*
 * Stacks a title over a subtitle and sizes both for the window's width. The constructor sets what
 * stays the same, such as colours, line heights and the heading role, while `applyViewport` sets
 * fonts, spacing and the bottom margin, once at construction and again when the tracker calls
 * back.
 */
#include "kit/page_header.h"

#include "kit/accessible_button.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"

#include <QVBoxLayout>

namespace torvana {

PageHeader::PageHeader(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent), m_title(new TextLabel(title, this)), m_subtitle(new TextLabel(subtitle, this)),
      m_column(new QVBoxLayout(this))
{
    m_title->setObjectName(QStringLiteral("page-header-title"));
    m_title->setTextColor(colors::ink);
    m_title->setLineHeight(1.08);
    setHeadingRole(m_title);
    m_subtitle->setObjectName(QStringLiteral("page-header-subtitle"));
    m_subtitle->setTextColor(colors::muted);
    m_subtitle->setLineHeight(1.3);
    m_column->addWidget(m_title);
    m_column->addWidget(m_subtitle);
    m_viewport = new ViewportTracker(this, [this] { applyViewport(); });
    // Gives the labels their first fonts and margins; it reads `m_viewport`, so it must come after
    // the assignment.
    applyViewport();
}

void PageHeader::setTitle(const QString &title)
{
    m_title->setText(title);
}

void PageHeader::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
}

void PageHeader::applyViewport()
{
    const bool desktop = m_viewport->isDesktop();
    m_title->setTextFont(desktop ? 30 : 24, 700);
    m_subtitle->setTextFont(desktop ? 15 : 14, 600);
    m_column->setSpacing(desktop ? 5 : 4);
    m_column->setContentsMargins(0, 0, 0, desktop ? 18 : 14);
}

} // namespace torvana
