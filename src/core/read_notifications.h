#pragma once

#include "core/notification_read_key.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace torvana {

class Preferences;

// The dashboard notices the user has read, kept in the preferences across runs.
class ReadNotifications : public QObject
{
    Q_OBJECT

public:
    static inline const QString kPreferencesKey = QStringLiteral("torvana.readDashboardNotifications");

    explicit ReadNotifications(std::shared_ptr<Preferences> preferences);

    const QSet<QString> &keys() const { return m_keys; }

    // Reads the stored keys; unreadable preferences count as nothing read.
    void load();
    // Stores the keys at once; a failing write reaches the caller after the keys changed in memory.
    void markRead(std::optional<qint64> companyId, const QList<NotificationRef> &notifications);

Q_SIGNALS:
    void changed();

private:
    void store();

    std::shared_ptr<Preferences> m_preferences;
    QSet<QString> m_keys;
};

} // namespace torvana
