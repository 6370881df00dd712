#pragma once

#include "kit/icons.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace torvana {

// One entry of an action sheet. An entry with a disabled reason cannot be chosen and
// shows the reason in place of its subtitle.
struct AppSheetAction
{
    // Any icon of the catalogue, so that areas can use their own sets.
    Icon icon = IconKind::moreHorizontal;
    QString label;
    QString subtitle;
    // Runs after the sheet has closed with this entry.
    std::function<void()> onSelected;
    bool destructive = false;
    QString disabledReason;
    QString key;
};

// Shows the groups of actions in a sheet with the title and subtitle; empty groups are
// left out. Completes once the sheet has closed; the chosen entry's callback runs then,
// not awaited. A dismissed sheet runs nothing.
QCoro::Task<void> showAppActionSheet(QWidget *context, QString title, QString subtitle,
                                     QList<QList<AppSheetAction>> groups);

} // namespace torvana
