#pragma once

#include "core/notification_read_key.h"
#include "dashboard/dashboard_focus.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace torvana {

class AppController;

// The pictogram of a notice by its kind.
enum class DashboardNotificationIcon { building, unreadMail, warning, notePen, receipt, clock, check };

// The page a notice opens.
enum class DashboardNotificationDestination { none, newCompany, invoiceList, dunning, offerList };

// One notice about the selected company, derived from what the controller holds.
struct DashboardNotification
{
    QString id;  // the kind of notice; "all-clear" when nothing is open
    QString key; // the content key its read state depends on
    QString title;
    QString message;
    DashboardNotificationIcon icon = DashboardNotificationIcon::check;
    DashboardTaskTone tone = DashboardTaskTone::primary;
    DashboardNotificationDestination destination = DashboardNotificationDestination::none;
    QString actionLabel; // empty without one

    NotificationRef ref() const { return {id, key}; }
};

using DashboardNotificationList = std::shared_ptr<const QList<DashboardNotification>>;

// What the notices are computed from, with the identities the memo compares: the
// owner (the controller) and the generations of the two lists by identity, the rest
// by value. The day is today's at the call.
struct DashboardNotificationSource
{
    const void *owner = nullptr;
    quint64 invoiceGeneration = 0;
    quint64 offerGeneration = 0;
    const QList<QJsonObject> *invoices = nullptr;
    const QList<QJsonObject> *offers = nullptr;
    qsizetype companyCount = 0;
    std::optional<qint64> companyId;

    static DashboardNotificationSource of(const AppController &controller);
};

// A fresh list: at most five notices, or the all-clear notice alone.
QList<DashboardNotification> computeDashboardNotifications(const QList<QJsonObject> &invoices,
                                                           const QList<QJsonObject> &offers, bool hasCompany);

// The current notices, computed once per change of the lists, the company or the day;
// the same list object until then.
DashboardNotificationList dashboardNotifications(const AppController &controller);
DashboardNotificationList dashboardNotifications(const DashboardNotificationSource &source);
// How often notices were computed in this process; lets tests see a memo hit.
quint64 dashboardNotificationComputations();

// The current notices that are neither the all-clear notice nor stored as read.
QList<DashboardNotification> unreadDashboardNotifications(const AppController &controller);
std::optional<QString> dashboardNotificationReadKey(const AppController &controller,
                                                    const DashboardNotification &notification);
bool dashboardNotificationIsRead(const AppController &controller, const DashboardNotification &notification);
QList<NotificationRef> notificationRefs(const QList<DashboardNotification> &notifications);

} // namespace torvana
