#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace torvana::demo {

// Counts failures per key (an e-mail address, a challenge, a caller); after too many
// within the window the key is blocked for a while.
class DemoRateLimiter
{
public:
    DemoRateLimiter(int maxFailures, int windowSeconds, int blockSeconds);

    // Seconds until the key may try again; nothing when it may try now.
    std::optional<int> blockedFor(const QString &key, const QDateTime &now) const;
    // Answers the block that this failure started, if any.
    std::optional<int> recordFailure(const QString &key, const QDateTime &now);
    void reset(const QString &key);

private:
    struct Entry
    {
        QList<QDateTime> failures;
        QDateTime blockedUntil;
    };

    int m_maxFailures;
    int m_windowSeconds;
    int m_blockSeconds;
    QHash<QString, Entry> m_entries;
};

} // namespace torvana::demo
