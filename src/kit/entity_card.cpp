/*
 * Builds a card whose optional parts exist from the start but stay hidden until a setter gives
 * them content. Each setter fills its own part and then shows or hides it, so an empty value gives
 * the space back to the layout. Detail lines and actions are rebuilt from scratch on every call,
 * and the widgets they replace are deleted. Sizes that depend on the viewport are set in
 * applyViewport alone, which runs after construction, from the tracker's callback and after new
 * detail lines are built.
 */
#include "kit/entity_card.h"

#include "kit/flow_layout.h"
#include "kit/horizontal_divider.h"
#include "kit/icon_tile.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace torvana {

EntityCard::EntityCard(const QString &title, const QString &subtitle, IconKind icon, QWidget *parent)
    : Card(parent), m_icon(new IconTile(icon, 42, 22, colors::primary, this)),
      m_title(new TextLabel(title, this)), m_subtitle(new TextLabel(subtitle, this))
{
    setObjectName(QStringLiteral("entity-card"));
    m_icon->setRadius(12);
    m_icon->setFill(colors::lightTint);
    m_icon->setBorder(withAlpha(colors::primary, 38));

    m_title->setObjectName(QStringLiteral("entity-card-title"));
    m_title->setTextColor(colors::ink);
    m_title->setLineHeight(1.15);
    m_subtitle->setObjectName(QStringLiteral("entity-card-subtitle"));
    m_subtitle->setTextColor(colors::muted);
    m_subtitle->setVisible(!subtitle.isEmpty());

    // Warning line: a small red triangle and the text.
    m_warningRow = new QWidget(this);
    m_warningRow->setObjectName(QStringLiteral("entity-card-warning"));
    auto *warningLayout = new QHBoxLayout(m_warningRow);
    warningLayout->setContentsMargins(0, 2, 0, 0);
    warningLayout->setSpacing(4);
    m_warningIcon = new IconTile(IconKind::warning, 14, 14, colors::red, m_warningRow);
    m_warning = new TextLabel(QString(), m_warningRow);
    m_warning->setObjectName(QStringLiteral("entity-card-warning-text"));
    m_warning->setTextFont(12, 700);
    m_warning->setTextColor(colors::red);
    m_warning->setMaxLines(2);
    warningLayout->addWidget(m_warningIcon, 0, Qt::AlignTop);
    warningLayout->addWidget(m_warning, 1);
    m_warningRow->hide();

    m_column = new QVBoxLayout(this);
    m_column->setSpacing(0);

    m_header = new QHBoxLayout;
    m_header->setContentsMargins(0, 0, 0, 0);
    m_texts = new QVBoxLayout;
    m_texts->setContentsMargins(0, 0, 0, 0);
    m_texts->setSpacing(0);
    m_texts->addWidget(m_title);
    m_texts->addWidget(m_subtitle);
    m_texts->addWidget(m_warningRow);
    m_header->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_header->addLayout(m_texts, 1);
    m_column->addLayout(m_header);

    m_details = new QWidget(this);
    m_details->setObjectName(QStringLiteral("entity-card-details"));
    m_detailRows = new QVBoxLayout(m_details);
    m_detailRows->setSpacing(0);
    m_details->hide();
    m_column->addWidget(m_details);

    // The band height of 18 is only a start value; applyViewport sets 18 or 12. The divider is
    // shown and hidden together with the actions below it.
    m_divider = new HorizontalDivider(18, this);
    m_divider->hide();
    m_column->addWidget(m_divider);
    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("entity-card-actions"));
    m_actionFlow = new FlowLayout(6, 3, m_actions);
    m_actions->hide();
    m_column->addWidget(m_actions);

    // The callback reads m_viewport and nearly every widget and layout made above, so the tracker
    // comes last and the first direct call follows its assignment.
    m_viewport = new ViewportTracker(this, [this] { applyViewport(); });
    applyViewport();
}

void EntityCard::setTitle(const QString &title)
{
    m_title->setText(title);
}

void EntityCard::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

// The card owns the control: replacing it deletes the previous one. m_trailing is a QPointer, so
// if the old control was already destroyed elsewhere it reads as null and the delete does nothing.
void EntityCard::setTrailing(QWidget *trailing)
{
    // Without this return, passing the current control again would delete it and then add the
    // dangling pointer to the header.
    if (m_trailing == trailing)
        return;
    delete m_trailing.data();
    m_trailing = trailing;
    if (trailing)
        m_header->addWidget(trailing, 0, Qt::AlignVCenter);
}

void EntityCard::setWarning(const QString &warning)
{
    const QString trimmed = warning.trimmed();
    m_warning->setText(trimmed);
    m_warningRow->setVisible(!trimmed.isEmpty());
}

// Removes the old rows, builds a label and value pair for each line, and hides the whole box when
// the list is empty.
void EntityCard::setDetailLines(const QList<DetailLine> &lines)
{
    m_lines = lines;
    while (QLayoutItem *item = m_detailRows->takeAt(0)) {
        // Deleting a layout item leaves its widget alive, so the labels are deleted one by one
        // before their items. The row layout is itself the item taken, and goes with the delete
        // below.
        if (QLayout *row = item->layout()) {
            while (QLayoutItem *inner = row->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item;
    }
    // The old pairs now point to deleted labels and must be gone before applyViewport walks the
    // list.
    m_detailLabels.clear();
    for (const DetailLine &line : lines) {
        auto *label = new TextLabel(line.label, m_details);
        label->setObjectName(QStringLiteral("entity-card-detail-label"));
        label->setWrapping(false);
        label->setTextColor(colors::muted);
        auto *value = new TextLabel(line.value, m_details);
        value->setObjectName(QStringLiteral("entity-card-detail-value"));
        value->setTextColor(line.valueColor.value_or(colors::ink));
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(label, 0, Qt::AlignTop);
        row->addWidget(value, 1);
        m_detailRows->addLayout(row);
        m_detailLabels.append(qMakePair(label, value));
    }
    m_details->setVisible(!lines.isEmpty());
    // New labels have no font or fixed width yet; this call gives them the sizes of the current
    // viewport.
    applyViewport();
}

// The previous actions are deleted before the new list is read, so the list must hold neither null
// nor a control that is already on the card.
void EntityCard::setActions(const QList<QWidget *> &actions)
{
    while (QLayoutItem *item = m_actionFlow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (QWidget *action : actions) {
        action->setParent(m_actions);
        m_actionFlow->addWidget(action);
    }
    m_actions->setVisible(!actions.isEmpty());
    m_divider->setVisible(!actions.isEmpty());
}

void EntityCard::applyViewport()
{
    const bool desktop = m_viewport->isDesktop();
    const int padding = desktop ? 14 : 10;
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_header->setSpacing(desktop ? 11 : 9);
    m_icon->setTileSize(desktop ? 42 : 34);
    m_icon->setIconSize(desktop ? 22 : 19);
    m_title->setTextFont(desktop ? 16 : 15, 700);
    m_subtitle->setTextFont(desktop ? 14 : 12, 600);

    // The gap above the lines lies inside the details box, so it disappears with the box when
    // there are no lines.
    m_detailRows->setContentsMargins(0, desktop ? 10 : 6, 0, 0);
    for (int i = 0; i < m_detailRows->count(); ++i) {
        // The cast holds because setDetailLines adds nothing but QHBoxLayout rows here.
        auto *row = static_cast<QHBoxLayout *>(m_detailRows->itemAt(i)->layout());
        row->setContentsMargins(0, 0, 0, desktop ? 4 : 2);
    }
    for (const auto &[label, value] : std::as_const(m_detailLabels)) {
        // One fixed label width lines up the values of all rows in a column.
        label->setFixedWidth(desktop ? 154 : 88);
        label->setTextFont(desktop ? 14 : 12, 600);
        value->setTextFont(desktop ? 14 : 12, 700);
        value->setLineHeight(desktop ? 0 : 1.15);
        value->setMaxLines(desktop ? 0 : 4);
    }
    static_cast<HorizontalDivider *>(m_divider)->setBandHeight(desktop ? 18 : 12);
}

} // namespace torvana
