/*
 * Lays out an icon tile beside a column that holds a title, a message and, when given, an action
 * widget. The constructor sets the fixed look, then builds the row and the viewport tracker, while
 * applyViewport() sets the measures that depend on the viewport. That method runs once at
 * construction and again from the tracker's callback, so it needs both m_row and m_viewport in
 * place.
 */
#include "kit/info_box.h"

#include "kit/icon_tile.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace torvana {

InfoBox::InfoBox(Icon icon, const QString &title, const QString &message, QWidget *action, QWidget *parent)
    : Card(parent), m_icon(new IconTile(icon, 42, 22, colors::primary, this)),
      m_title(new TextLabel(title, this)), m_message(new TextLabel(message, this)), m_action(action)
{
    setObjectName(QStringLiteral("info-box"));
    m_icon->setRadius(12);
    m_icon->setFill(colors::lightTint);
    m_icon->setBorder(withAlpha(colors::primary, 38));
    m_title->setObjectName(QStringLiteral("info-box-title"));
    m_title->setTextFont(14, 700);
    m_title->setTextColor(colors::ink);
    m_message->setObjectName(QStringLiteral("info-box-message"));
    m_message->setTextFont(14, 600);
    m_message->setTextColor(colors::muted);

    m_row = new QHBoxLayout(this);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    texts->addWidget(m_title);
    texts->addSpacing(3);
    texts->addWidget(m_message);
    // Without an action the column ends at the message, with no trailing gap, and action() returns
    // null.
    if (action) {
        action->setParent(this);
        texts->addSpacing(8);
        texts->addWidget(action, 0, Qt::AlignLeft);
    }
    // Top alignment keeps the tile level with the title when the texts are taller; the stretch of
    // 1 gives them the remaining width.
    m_row->addWidget(m_icon, 0, Qt::AlignTop);
    m_row->addLayout(texts, 1);

    m_viewport = new ViewportTracker(this, [this] { applyViewport(); });
    applyViewport();
}

void InfoBox::applyViewport()
{
    const bool desktop = m_viewport->isDesktop();
    m_row->setContentsMargins(adaptiveCardPadding(m_viewport->current()));
    m_row->setSpacing(desktop ? 12 : 10);
    m_icon->setTileSize(desktop ? 42 : 40);
    m_icon->setIconSize(desktop ? 22 : 20);
}

} // namespace torvana
