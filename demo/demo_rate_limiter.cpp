/*
 * Counts failures per key in a sliding window and blocks the key once the limit is reached; the
 * caller supplies the time and asks blockedFor() before an attempt.
 */
#include "demo/demo_rate_limiter.h"

#include <algorithm>

namespace torvana::demo {

DemoRateLimiter::DemoRateLimiter(int maxFailures, int windowSeconds, int blockSeconds)
    : m_maxFailures(maxFailures), m_windowSeconds(windowSeconds), m_blockSeconds(blockSeconds)
{
}

// With 1500 ms left the answer is (1500 + 999) / 1000 = 2 seconds.
std::optional<int> DemoRateLimiter::blockedFor(const QString &key, const QDateTime &now) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd() || !it->blockedUntil.isValid() || it->blockedUntil <= now)
        return std::nullopt;
    // Rounded up, so a client never comes back a moment too early.
    return int(std::max<qint64>(1, (now.msecsTo(it->blockedUntil) + 999) / 1000));
}

std::optional<int> DemoRateLimiter::recordFailure(const QString &key, const QDateTime &now)
{
    Entry &entry = m_entries[key];
    const QDateTime windowStart = now.addSecs(-m_windowSeconds);
    entry.failures.removeIf([&](const QDateTime &at) { return at < windowStart; });
    entry.failures.append(now);
    if (entry.failures.size() < m_maxFailures)
        return std::nullopt;
    // Cleared so that counting starts from zero after the block; the failure that reaches the
    // limit is the one that blocks.
    entry.failures.clear();
    entry.blockedUntil = now.addSecs(m_blockSeconds);
    return m_blockSeconds;
}

void DemoRateLimiter::reset(const QString &key)
{
    m_entries.remove(key);
}

} // namespace torvana::demo
