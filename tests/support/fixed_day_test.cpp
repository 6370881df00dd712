/*
 * Sets the client clock before each test function and clears the setting after it, in the slots Qt
 * Test calls around every case.
 */
#include "support/fixed_day_test.h"

#include "core/clock.h"

#include <QDateTime>

namespace torvana::test {

void FixedDayTest::init()
{
    Clock::setNowForTesting(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
}

void FixedDayTest::cleanup()
{
    Clock::setNowForTesting(std::nullopt);
}

} // namespace torvana::test
