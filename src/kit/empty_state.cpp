/*
 * Stacks an icon, a title and a message in one centred column and sizes them for desktop or
 * smaller viewports. The constructor sets the fixed looks and builds the column; applyViewport
 * then sets the margins and icon sizes, once at the end of construction and again whenever the
 * tracker runs its callback.
 */
#include "kit/empty_state.h"

#include "kit/icon_tile.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"

#include <QVBoxLayout>

namespace torvana {

EmptyState::EmptyState(Icon icon, const QString &title, const QString &message, QWidget *parent)
    : Card(parent), m_icon(new IconTile(icon, 58, 32, colors::primary, this)),
      m_title(new TextLabel(title, this)), m_message(new TextLabel(message, this))
{
    setObjectName(QStringLiteral("empty-state"));
    m_icon->setRadius(12);
    m_icon->setFill(colors::lightTint);
    m_icon->setBorder(withAlpha(colors::primary, 38));
    m_title->setObjectName(QStringLiteral("empty-state-title"));
    m_title->setTextFont(18, 700);
    m_title->setTextColor(colors::ink);
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setObjectName(QStringLiteral("empty-state-message"));
    m_message->setTextFont(14, 600);
    m_message->setTextColor(colors::muted);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    m_column = new QVBoxLayout(this);
    m_column->setSpacing(0);
    m_column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_column->addSpacing(12);
    m_column->addWidget(m_title);
    m_column->addSpacing(4);
    m_column->addWidget(m_message);

    // applyViewport reads both m_column and m_viewport, so the first direct call has to come after
    // the two assignments.
    m_viewport = new ViewportTracker(this, [this] { applyViewport(); });
    applyViewport();
}

// Overrides the 58 and 32 pixel sizes given to the icon at construction.
void EmptyState::applyViewport()
{
    const bool desktop = m_viewport->isDesktop();
    m_column->setContentsMargins(desktop ? QMargins(22, 28, 22, 28) : QMargins(18, 24, 18, 24));
    m_icon->setTileSize(desktop ? 58 : 52);
    m_icon->setIconSize(desktop ? 32 : 28);
}

} // namespace torvana
