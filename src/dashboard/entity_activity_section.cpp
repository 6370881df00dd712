/*
 * Lays out a card titled "Aktivitätsverlauf" and, if the caller passed a callback, a button in it
 * that runs the callback on a click.
 */
#include "dashboard/entity_activity_section.h"

#include "kit/section_card.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

// Interim: the card with its title and the show-all link; the timeline itself follows.
EntityActivitySection::EntityActivitySection(AppController &controller, EntityActivityKind kind,
                                             qint64 entityId, bool, std::function<void()> onShowAll,
                                             QWidget *parent)
    : QWidget(parent), m_controller(controller), m_kind(kind), m_entityId(entityId),
      m_onShowAll(std::move(onShowAll))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *card = new SectionCard(QStringLiteral("Aktivitätsverlauf"));
    column->addWidget(card);
    // An empty callback means no button at all, so the lambda below can call m_onShowAll without
    // testing it again.
    if (m_onShowAll) {
        auto *showAll = new QPushButton(QStringLiteral("Gesamten Verlauf anzeigen"));
        showAll->setObjectName(QStringLiteral("activity-full-history"));
        // The lambda drops the checked flag that clicked carries.
        connect(showAll, &QPushButton::clicked, this, [this] { m_onShowAll(); });
        card->addWidget(showAll);
    }
}

void EntityActivitySection::setReloadToken(int token)
{
    m_reloadToken = token;
}

} // namespace torvana
