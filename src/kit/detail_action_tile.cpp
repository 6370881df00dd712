/*
 * Builds an action tile whose look is settled once, in the constructor. The callback and the
 * options first decide accent, foreground and fill, and the card, label and icon then take their
 * colours from these. A stacked tile gets a column and returns early; otherwise the same parts go
 * into a row.
 */
#include "kit/detail_action_tile.h"

#include "kit/icon_tile.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace torvana {

DetailActionTile::DetailActionTile(Icon icon, const QString &label, std::function<void()> onTap,
                                   Options options, QWidget *parent)
    : Card(parent)
{
    setObjectName(QStringLiteral("detail-action-tile"));
    // Has to be read before onTap is moved into the card below.
    const bool enabled = bool(onTap);
    m_accent = options.destructive ? colors::red : options.color;
    // m_foreground turns muted without an action, while m_accent keeps the tile's own colour.
    m_foreground = enabled ? m_accent : colors::muted;
    // A primary tile without an action is not filled and looks like a plain muted one.
    m_filled = options.primary && enabled;

    setElevated(false);
    setRadius(12);
    setFill(m_filled ? m_accent : colors::tile);
    setBorder(m_filled ? m_accent : withAlpha(m_foreground, enabled ? 46 : 24));
    setAccessibleName(label);
    setOnTap(std::move(onTap));
    // A tile without an action stays visible but is announced and treated as disabled.
    setProperty("kitButton", true);
    setEnabled(enabled);

    const QColor labelColor = m_filled ? colors::white : (options.destructive ? m_foreground : colors::ink);
    m_label = new TextLabel(label, this);
    m_label->setObjectName(QStringLiteral("detail-action-tile-label"));
    m_label->setTextFont(13, 700);
    m_label->setTextColor(labelColor);
    m_label->setMaxLines(2);

    if (options.stacked) {
        setMinimumHeight(76);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(6, 10, 6, 10);
        column->setSpacing(6);
        // On a filled tile the icon would vanish in its own colour: it is white there.
        m_icon = new IconTile(icon, 22, 22, m_filled ? colors::white : m_foreground, this);
        m_label->setLineHeight(1.2);
        m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addStretch(1);
        column->addWidget(m_icon, 0, Qt::AlignHCenter);
        column->addWidget(m_label);
        column->addStretch(1);
        // A widget can hold only one layout, so the row below must not be built as well.
        return;
    }

    setMinimumHeight(58);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(11, 9, 11, 9);
    row->setSpacing(0);
    m_icon = new IconTile(icon, 34, 19, m_filled ? colors::white : m_foreground, this);
    m_icon->setRadius(10);
    m_icon->setFill(m_filled ? withAlpha(colors::white, 34) : withAlpha(m_foreground, 20));
    m_label->setLineHeight(1.15);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addSpacing(9);
    // The stretch gives the label all spare width, which puts the arrow of a filled tile at the
    // right edge.
    row->addWidget(m_label, 1);
    if (m_filled) {
        row->addSpacing(4);
        row->addWidget(new IconTile(IconKind::arrowForward, 18, 18, colors::white, this), 0,
                       Qt::AlignVCenter);
    }
}

} // namespace torvana
