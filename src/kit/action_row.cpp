/*
 * Lays out a tappable card as a row of icon, text column and arrow. The constructor creates
 * everything that stays the same, and applyViewport() sets the sizes that differ between desktop
 * and smaller windows. It runs once at the end of construction and again whenever the tracker
 * calls back, so it has to set both variants of each value.
 */
#include "kit/action_row.h"

#include "kit/icon_tile.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace torvana {

ActionRow::ActionRow(Icon icon, const QString &title, const QString &subtitle, std::function<void()> onTap,
                     QWidget *parent)
    : Card(parent), m_icon(new IconTile(icon, 44, 22, colors::primary, this)),
      m_title(new TextLabel(title, this)), m_subtitle(new TextLabel(subtitle, this))
{
    setObjectName(QStringLiteral("action-row"));
    setOuterMargins(QMargins(0, 0, 0, 8));
    setAccessibleName(title);
    m_icon->setRadius(12);
    m_icon->setFill(colors::lightTint);
    m_icon->setBorder(withAlpha(colors::primary, 38));
    m_title->setObjectName(QStringLiteral("action-row-title"));
    m_title->setTextColor(colors::ink);
    m_subtitle->setObjectName(QStringLiteral("action-row-subtitle"));
    m_subtitle->setTextColor(colors::muted);
    m_subtitle->setLineHeight(1.25);

    auto *arrow = new IconTile(IconKind::arrowForward, 32, 19, colors::primary, this);
    arrow->setRadius(-1);
    arrow->setFill(colors::lightTint);

    m_row = new QHBoxLayout(this);
    m_row->setSpacing(0);
    m_texts = new QVBoxLayout;
    m_texts->setContentsMargins(0, 0, 0, 0);
    m_texts->addWidget(m_title);
    m_texts->addWidget(m_subtitle);
    m_row->addWidget(m_icon, 0, Qt::AlignVCenter);
    // applyViewport() finds this gap by its index 1 in the row; an item inserted before it would
    // break that lookup.
    m_row->addSpacing(12);
    m_row->addLayout(m_texts, 1);
    m_row->addSpacing(8);
    m_row->addWidget(arrow, 0, Qt::AlignVCenter);

    setOnTap(std::move(onTap));
    // The tracker and both layouts have to exist before the first applyViewport(), which uses them
    // all.
    m_viewport = new ViewportTracker(this, [this] { applyViewport(); });
    applyViewport();
}

void ActionRow::applyViewport()
{
    const bool desktop = m_viewport->isDesktop();
    // The surface is at least 72 high; the shadow and the space below come on top.
    setMinimumHeight(72 + contentsMargins().top() + contentsMargins().bottom());
    m_row->setContentsMargins(adaptiveCardPadding(m_viewport->current()));
    // Changing a spacer that is already in a layout has no effect until the layout is invalidated,
    // which the last line of this method does.
    if (auto *gap = m_row->itemAt(1)->spacerItem())
        gap->changeSize(desktop ? 12 : 11, 0);
    m_icon->setTileSize(desktop ? 44 : 42);
    m_icon->setIconSize(desktop ? 22 : 21);
    // On desktop the title and subtitle share size 14 and differ by weight and colour; below that
    // the sizes spread to 15 and 12.
    m_title->setTextFont(desktop ? 14 : 15, 700);
    m_texts->setSpacing(desktop ? 2 : 1);
    m_subtitle->setTextFont(desktop ? 14 : 12, 600);
    m_subtitle->setMaxLines(desktop ? 0 : 4);
    m_row->invalidate();
}

} // namespace torvana
