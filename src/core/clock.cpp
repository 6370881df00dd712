#include "core/clock.h"

namespace torvana {

namespace {
std::optional<QDateTime> &pinnedNow()
{
    static std::optional<QDateTime> value;
    return value;
}
} // namespace

QDateTime Clock::now()
{
    return pinnedNow() ? *pinnedNow() : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().toLocalTime().date();
}

void Clock::setNowForTesting(std::optional<QDateTime> now)
{
    pinnedNow() = std::move(now);
}

} // namespace torvana
