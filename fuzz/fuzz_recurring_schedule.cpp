/*
 * Builds a recurring schedule from generated dates, interval, count and limit, then checks the
 * resulting list. The generators favour plausible values but mix in empty, impossible and
 * free-form ones. Each returned date must be a real day inside the requested range and later than
 * the one before; weekly schedules must also keep their weekday. The clock is pinned first, so the
 * same input gives the same result on any day.
 */
#include "core/clock.h"
#include "core/formatting.h"
#include "fuzz_input.h"
#include "recurring/recurring_rules.h"

using namespace torvana;
using namespace torvana::fuzz;

namespace {

// A date text: mostly well-formed (impossible days included), sometimes any text.
QString takeScheduleDate(FuzzInput &input)
{
    // Of eight values, 0 gives free text, 1 an empty date and the other six a date-shaped text.
    const int form = input.takeByte() % 8;
    if (form == 0)
        return input.takeText();
    if (form == 1)
        return QString();
    const int year = input.takeInt(0, 9999);
    // Month and day run from 0 to 99, so a text such as "2024-02-30" or "2024-77-00" can come out.
    const int month = input.takeByte() % 100;
    const int day = input.takeByte() % 100;
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

int takeScheduleCount(FuzzInput &input)
{
    switch (input.takeByte() % 4) {
    case 0:
        return input.takeInt(-3, 60);
    case 1:
        // The largest result is 65535 * 32768 + 32767 = 2147483647, the highest 32-bit int, so the
        // sum itself cannot overflow.
        return input.takeInt(0, 65535) * 32768 + input.takeInt(0, 32767); // up to the int range
    default:
        return input.takeInt(1, 14);
    }
}

QString takeScheduleInterval(FuzzInput &input)
{
    static const QStringList known{QStringLiteral("WEEKLY"), QStringLiteral("MONTHLY"),
                                   QStringLiteral("QUARTERLY"), QStringLiteral("YEARLY")};
    const int pick = input.takeByte() % 5;
    return pick < 4 ? known.at(pick) : input.takeText();
}

bool isWellFormedScheduleDate(const QString &text)
{
    // The size is tested first because the character lookups after it need at least eight
    // characters.
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return false;
    const std::optional<QDate> date = parseIsoCalendarDate(text);
    if (!date)
        return false;
    // A real calendar day: its pieces read back unchanged, nothing rolled over. Years count
    // astronomically ("0000" is year 0; QDate has none).
    const int year = date->year() < 0 ? date->year() + 1 : date->year();
    // If "2025-02-30" were rolled over to 2 March, month 3 would not match the text's 2. For
    // "0000" QDate reports year -1, which the line above turns into 0.
    return year == text.left(4).toInt() && date->month() == text.mid(5, 2).toInt() &&
           date->day() == text.mid(8, 2).toInt();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool pinned = [] {
        Clock::setNowForTesting(QDateTime(QDate(2025, 3, 14), QTime(9, 30)));
        return true;
    }();
    (void)pinned;
    FuzzInput input(data, size);
    const QString interval = takeScheduleInterval(input);
    const int count = takeScheduleCount(input);
    const int limit = input.takeInt(-1, 800);
    const QString start = takeScheduleDate(input);
    const QString from = takeScheduleDate(input);
    const bool hasEnd = input.takeByte() % 3 != 0;
    // The end may be absent, empty or malformed; the check below treats an empty end like none.
    const std::optional<QString> end = hasEnd ? std::optional(takeScheduleDate(input)) : std::nullopt;

    const QStringList dates = recurringScheduleDates(end, from, interval, count, start, limit);
    // A limit of -1 counts as 0 and must give an empty list.
    check(dates.size() <= std::max(limit, 0), "no more dates than the limit");
    check(dates.size() <= recurringScheduleStepCap, "no more dates than steps");
    for (qsizetype i = 0; i < dates.size(); ++i) {
        const QString &date = dates.at(i);
        check(isWellFormedScheduleDate(date), "every date is a real yyyy-MM-dd day");
        // Zero-padded yyyy-MM-dd texts sort in calendar order, so comparing strings is enough.
        check(date >= from, "no date before the from date");
        if (end && !end->isEmpty())
            check(date <= *end, "no date after the end date");
        if (i > 0) {
            check(dates.at(i - 1) < date, "dates only move forward");
            check(*parseIsoCalendarDate(dates.at(i - 1)) < *parseIsoCalendarDate(date),
                  "dates only move forward in the calendar");
        }
    }
    if (!dates.isEmpty() && interval == QLatin1String("WEEKLY")) {
        // Weeks are whole: every gap is a multiple of seven days.
        for (qsizetype i = 1; i < dates.size(); ++i)
            check(parseIsoCalendarDate(dates.at(i - 1))->daysTo(*parseIsoCalendarDate(dates.at(i))) % 7 == 0,
                  "weekly dates keep their weekday");
    }
    (void)previewRecurringText(input.takeText(), start);
    return 0;
}
