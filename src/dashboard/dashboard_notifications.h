#pragma once

#include <QList>
#include <QString>

namespace torvana {

class AppController;

// One notice of the dashboard.
struct DashboardNotification
{
    QString id;         // the kind of notice; "all-clear" when nothing is open
    QString contentKey; // what its read state depends on
};

// The current notices that are neither the all-clear notice nor stored as read.
QList<DashboardNotification> unreadDashboardNotifications(const AppController &controller);

} // namespace torvana
