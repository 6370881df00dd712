#include "dashboard/dashboard_notifications.h"

namespace torvana {

QList<DashboardNotification> unreadDashboardNotifications(const AppController &)
{
    // No notices are derived from the core data yet, so none is unread.
    return {};
}

} // namespace torvana
