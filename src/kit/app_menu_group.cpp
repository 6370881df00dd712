/*
 * Stacks rows in a card and keeps dividers and rounded corners right as rows are appended. Both
 * constructors end up with the same empty card, and addRow does the rest, using the last row added
 * to decide what the next one changes.
 */
#include "kit/app_menu_group.h"

#include "kit/app_group_label.h"
#include "kit/app_menu_row.h"
#include "kit/horizontal_divider.h"

#include <QVBoxLayout>

namespace torvana {

AppMenuGroup::AppMenuGroup(const QString &label, const QList<AppMenuRow *> &rows, QWidget *parent)
    : AppMenuGroup(label, parent)
{
    for (AppMenuRow *row : rows)
        addRow(row);
}

AppMenuGroup::AppMenuGroup(const QString &label, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("app-menu-group"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!label.isEmpty()) {
        m_label = new AppGroupLabel(label, this);
        column->addWidget(m_label);
    }
    m_card = new Card(this);
    m_card->setObjectName(QStringLiteral("app-menu-group-card"));
    m_cardColumn = new QVBoxLayout(m_card);
    m_cardColumn->setContentsMargins(0, 0, 0, 0);
    m_cardColumn->setSpacing(0);
    column->addWidget(m_card);
}

void AppMenuGroup::addRow(QWidget *row)
{
    if (!row)
        return;
    // Null when there is no row yet or the last one is of another kind; such a row gets no corner
    // changes here.
    auto *previous = qobject_cast<AppMenuRow *>(m_lastRow);
    if (m_lastRow)
        m_cardColumn->addWidget(new HorizontalDivider(1, m_card));
    row->setParent(m_card);
    m_cardColumn->addWidget(row);
    // Only the first and the last row follow the card's rounded corners.
    if (previous)
        previous->setRoundedCorners(previous == m_cardColumn->itemAt(0)->widget(), false, m_card->radius());
    // The newest row is the bottom one for now. With A, B and C added in turn, A goes from both
    // ends rounded to top only, B from bottom only to none, and C ends with the bottom. Only menu
    // rows enter m_rows, while m_lastRow takes every kind, so that dividers stay complete.
    if (auto *menuRow = qobject_cast<AppMenuRow *>(row)) {
        menuRow->setRoundedCorners(m_lastRow == nullptr, true, m_card->radius());
        m_rows.append(menuRow);
    }
    m_lastRow = row;
}

} // namespace torvana
