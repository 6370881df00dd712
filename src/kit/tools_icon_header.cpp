/*
 * Builds a row of an icon tile and a text column, then tints the tile from the widget's palette.
 * The text colours are fixed, so a palette change recolours the tile alone.
 */
#include "kit/tools_icon_header.h"

#include "kit/accessible_button.h"
#include "kit/icon_tile.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace torvana {

ToolsIconHeader::ToolsIconHeader(Icon icon, const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The icon colour given here is provisional; applyTones replaces it at the end of the
    // constructor.
    m_icon = new IconTile(icon, 40, 22, colors::darkTone, this);
    m_icon->setObjectName(QStringLiteral("tools-icon-header-icon"));
    m_icon->setRadius(10);
    // Held at the top, so the tile stays beside the first line when the title wraps.
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    m_title = new TextLabel(title, this);
    m_title->setTextFont(17, 700);
    m_title->setTextColor(colors::ink);
    m_title->setWrapping(true);
    setHeadingRole(m_title);
    column->addWidget(m_title);
    // Without a subtitle no label is made, so the pointer stays null and the column adds no
    // spacing under the title.
    if (!subtitle.isEmpty()) {
        m_subtitle = new TextLabel(subtitle, this);
        m_subtitle->setTextFont(14, 400);
        m_subtitle->setTextColor(colors::muted);
        m_subtitle->setWrapping(true);
        column->addWidget(m_subtitle);
    }
    row->addLayout(column, 1);
    // Needs the tile to exist, and sets the first colours without waiting for a palette change.
    applyTones();
}

void ToolsIconHeader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A company's brand colours reach the tile through the palette.
    if (event->type() == QEvent::PaletteChange)
        applyTones();
}

void ToolsIconHeader::applyTones()
{
    const PrimaryTones tones = themePrimaryTones(this);
    m_icon->setFill(tones.light);
    m_icon->setIconColor(tones.dark);
}

} // namespace torvana
