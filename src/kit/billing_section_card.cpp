/*
 * Fills a card's column in order: the heading if there is a title, then the children as listed. An
 * empty title adds no widget, so the first child starts right at the inset.
 */
#include "kit/billing_section_card.h"

#include "kit/billing_section_title.h"

#include <QVBoxLayout>

namespace torvana {

BillingSectionCard::BillingSectionCard(const QString &title, const QList<QWidget *> &children, int spacing,
                                       const QMargins &inset, QWidget *parent)
    : Card(parent), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("billing-section-card"));
    m_column->setContentsMargins(inset);
    m_column->setSpacing(spacing);
    if (!title.isEmpty()) {
        m_title = new BillingSectionTitle(title, std::nullopt, this);
        m_column->addWidget(m_title);
    }
    for (QWidget *child : children)
        m_column->addWidget(child);
}

} // namespace torvana
