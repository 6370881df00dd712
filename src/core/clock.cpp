#include "core/clock.h"

namespace torvana {

namespace {
std::optional<QDateTime> &pinnedNow()
{
    static std::optional<QDateTime> value;
    return value;
}

// The local day of the pinned time, worked out once per pin: converting to local time reads the
// zone rules, and lists ask for today once per row.
QDate &pinnedToday()
{
    static QDate value;
    return value;
}
} // namespace

QDateTime Clock::now()
{
    return pinnedNow() ? *pinnedNow() : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    if (pinnedNow()) {
        if (!pinnedToday().isValid())
            pinnedToday() = pinnedNow()->toLocalTime().date();
        return pinnedToday();
    }
    // A local-time lookup checks the zone file on every call, and lists ask for today once
    // per row; the day holds until its local midnight, which the UTC clock tells cheaply.
    struct Day
    {
        QDate date;
        qint64 startMs = 0;
        qint64 endMs = 0;
    };
    thread_local Day day;
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    if (!day.date.isValid() || nowMs < day.startMs || nowMs >= day.endMs) {
        day.date = QDateTime::fromMSecsSinceEpoch(nowMs).date();
        day.startMs = day.date.startOfDay().toMSecsSinceEpoch();
        day.endMs = day.date.addDays(1).startOfDay().toMSecsSinceEpoch();
    }
    return day.date;
}

void Clock::setNowForTesting(std::optional<QDateTime> now)
{
    pinnedNow() = std::move(now);
    pinnedToday() = QDate();
}

} // namespace torvana
