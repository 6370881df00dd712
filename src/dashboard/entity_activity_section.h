#pragma once

#include "dashboard/entity_activity_kind.h"

#include <QWidget>

#include <functional>

namespace torvana {

class AppController;

// The card "Aktivitätsverlauf" of a detail page: the entity's activity timeline. A new
// reload token reloads its first page; the show-all action, when given, sits behind the
// link "Gesamten Verlauf anzeigen".
class EntityActivitySection : public QWidget
{
    Q_OBJECT

public:
    EntityActivitySection(AppController &controller, EntityActivityKind kind, qint64 entityId,
                          bool initiallyExpanded, std::function<void()> onShowAll = {},
                          QWidget *parent = nullptr);

    void setReloadToken(int token);
    int reloadToken() const { return m_reloadToken; }

private:
    AppController &m_controller;
    EntityActivityKind m_kind;
    qint64 m_entityId;
    std::function<void()> m_onShowAll;
    int m_reloadToken = 0;
};

} // namespace torvana
