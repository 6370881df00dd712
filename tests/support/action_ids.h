#pragma once

#include <QList>
#include <QStringList>

namespace torvana::test {

// The ids of a page's actions, in order (anything with an `id`, as the detail pages' actions).
template <typename Action>
QStringList actionIds(const QList<Action> &actions)
{
    QStringList ids;
    for (const Action &action : actions)
        ids.append(action.id);
    return ids;
}

} // namespace torvana::test
