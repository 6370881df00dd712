/*
 * Prefixes a notice's content key with its scope, so a notice read for company 7 ("7:key") stays
 * unread for company 8.
 */
#include "core/notification_read_key.h"

namespace torvana {

std::optional<QString> notificationReadKey(std::optional<qint64> selectedCompanyId,
                                           const NotificationRef &notification)
{
    if (notification.id == kAllClearNotificationId)
        return std::nullopt;
    const QString scope = selectedCompanyId ? QString::number(*selectedCompanyId) : QStringLiteral("konto");
    return scope + QLatin1Char(':') + notification.key;
}

} // namespace torvana
