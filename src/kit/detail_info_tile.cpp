/*
 * Builds a small fact tile on a card: an icon box, the label above the value and, with a tap
 * callback, a second icon at the right. The callback decides that icon and the tap handler
 * together, so a tile shows the icon exactly when it was given an action.
 */
#include "kit/detail_info_tile.h"

#include "kit/icon_tile.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace torvana {

DetailInfoTile::DetailInfoTile(Icon icon, const QString &label, const QString &value, const QColor &color,
                               std::function<void()> onTap, QWidget *parent)
    : Card(parent), m_label(new TextLabel(label, this)), m_value(new TextLabel(value, this))
{
    setObjectName(QStringLiteral("detail-info-tile"));
    setFill(colors::tile);
    setBorder(colors::line);
    setRadius(12);
    setElevated(false);
    setMinimumHeight(62);
    // Joins both texts so that a screen reader gets the whole fact from the tile, such as "Betrag:
    // 12".
    setAccessibleName(label + QStringLiteral(": ") + value);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 9, 10, 9);
    row->setSpacing(0);
    auto *box = new IconTile(icon, 30, 17, color, this);
    box->setRadius(9);
    box->setFill(withAlpha(color, 22));
    row->addWidget(box, 0, Qt::AlignTop);
    row->addSpacing(9);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    m_label->setObjectName(QStringLiteral("detail-info-tile-label"));
    // The label stays on one line, while the value may take two.
    m_label->setWrapping(false);
    m_label->setTextFont(11, 700);
    m_label->setTextColor(colors::muted);
    m_label->setLineHeight(1.05);
    m_value->setObjectName(QStringLiteral("detail-info-tile-value"));
    m_value->setTextFont(13, 700);
    m_value->setTextColor(colors::ink);
    m_value->setLineHeight(1.18);
    m_value->setMaxLines(2);
    texts->addWidget(m_label);
    texts->addWidget(m_value);
    // Takes up spare height, so the texts stay at the top next to the icon box when the tile is
    // stretched.
    texts->addStretch(1);
    row->addLayout(texts, 1);

    if (onTap) {
        row->addSpacing(4);
        m_open = new IconTile(IconKind::openInNew, 16, 16, color, this);
        m_open->setObjectName(QStringLiteral("detail-info-tile-open"));
        row->addWidget(m_open, 0, Qt::AlignTop);
        setOnTap(std::move(onTap));
    }
}

} // namespace torvana
