#include "kit/app_menu_group.h"

#include "kit/app_group_label.h"
#include "kit/app_menu_row.h"
#include "kit/horizontal_divider.h"

#include <QVBoxLayout>

namespace torvana {

AppMenuGroup::AppMenuGroup(const QString &label, const QList<AppMenuRow *> &rows, QWidget *parent)
    : QWidget(parent), m_rows(rows)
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
    auto *cardColumn = new QVBoxLayout(m_card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            cardColumn->addWidget(new HorizontalDivider(1, m_card));
        rows[i]->setParent(m_card);
        rows[i]->setRoundedCorners(i == 0, i == rows.size() - 1, m_card->radius());
        cardColumn->addWidget(rows[i]);
    }
    column->addWidget(m_card);
}

} // namespace torvana
