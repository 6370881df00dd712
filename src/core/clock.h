#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

namespace torvana {

// The one source of "now" and "today" of the client. Tests pin it so that no
// test depends on the real date or waits in real time.
class Clock
{
public:
    static QDateTime now();
    static QDate today();

    // Pins the current local time; nothing restores the system clock.
    static void setNowForTesting(std::optional<QDateTime> now);
};

} // namespace torvana
