/*
 * Keeps the read keys as a set in memory and writes the whole set back on each change. Call load
 * before markRead: otherwise the write replaces the stored keys with only the new ones.
 */
#include "core/read_notifications.h"

#include "core/preferences.h"
#include "core/storage_error.h"

#include <QStringList>

#include <algorithm>

namespace torvana {

ReadNotifications::ReadNotifications(std::shared_ptr<Preferences> preferences)
    : m_preferences(std::move(preferences))
{
}

void ReadNotifications::load()
{
    try {
        const std::optional<QStringList> stored = m_preferences->textList(kPreferencesKey);
        m_keys = stored ? QSet<QString>(stored->begin(), stored->end()) : QSet<QString>();
    } catch (const StorageError &) {
        m_keys.clear();
    }
}

void ReadNotifications::markRead(std::optional<qint64> companyId, const QList<NotificationRef> &notifications)
{
    QSet<QString> keys = m_keys;
    for (const NotificationRef &notification : notifications) {
        // The all-clear notice yields no key and is skipped.
        if (const std::optional<QString> readKey = notificationReadKey(companyId, notification))
            keys.insert(*readKey);
    }
    m_keys = keys;
    // Comes before the signal, so changed() follows only a successful write.
    store();
    emit changed();
}

void ReadNotifications::store()
{
    // A set has no fixed order; sorting stores equal sets as equal lists.
    QStringList sorted(m_keys.begin(), m_keys.end());
    std::sort(sorted.begin(), sorted.end());
    m_preferences->setTextList(kPreferencesKey, sorted);
}

} // namespace torvana
