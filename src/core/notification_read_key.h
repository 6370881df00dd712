#pragma once

#include <QLatin1String>
#include <QString>

#include <optional>

namespace torvana {

// The notice shown when nothing needs attention; it is never stored as read.
inline constexpr QLatin1String kAllClearNotificationId("all-clear");

// What the read state of a dashboard notice depends on: its kind and its content key.
struct NotificationRef
{
    QString id;
    QString key;
};

// The key under which a notice is remembered as read: the selected company's id
// ("konto" without one), ":" and the notice's content key. Nothing for the all-clear notice.
std::optional<QString> notificationReadKey(std::optional<qint64> selectedCompanyId,
                                           const NotificationRef &notification);

} // namespace torvana
