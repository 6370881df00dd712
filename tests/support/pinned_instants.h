#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>
#include <QTimeZone>
#include <QtGlobal>

#include <optional>

namespace torvana::test {

// The instants at which the tests that read dates pin the client's clock and the demo's: four
// hours of Vienna's wall clock (just after midnight, noon, late afternoon, just before midnight)
// on an ordinary weekday, on the two Sundays the clocks change, on the year's last and first day,
// in the second half of a month, on a month's last day and on 29 February. A test carries some of
// them as rows named by their instant, so a failing row says when it fails. The test programs that
// read them (the journeys and the demo's) run in Vienna's zone, so the client's day and the demo's
// are Vienna's too (`tests/test_bundle_main.cpp`).
struct PinnedInstant
{
    QByteArray name; // "2026-12-16 00:30 Wien"
    QDateTime at;    // UTC
    QDate day;       // Vienna's day at that instant
};

// The instant at which Vienna's wall clock reads `wallClock` on `day`, by the EU rule (summer time
// from 01:00 UTC of March's last Sunday to 01:00 UTC of October's), without the zone database.
inline QDateTime viennaInstant(const QDate &day, const QTime &wallClock)
{
    const auto lastSunday = [](int year, int month) {
        QDate date(year, month, QDate(year, month, 1).daysInMonth());
        return date.addDays(-(date.dayOfWeek() % 7));
    };
    const auto summer = [&](const QDateTime &utc) {
        const int year = utc.date().year();
        return utc >= QDateTime(lastSunday(year, 3), QTime(1, 0), Qt::UTC) &&
               utc < QDateTime(lastSunday(year, 10), QTime(1, 0), Qt::UTC);
    };
    const QDateTime asUtc(day, wallClock, Qt::UTC);
    const QDateTime winter = asUtc.addSecs(-3600);
    const QDateTime inSummer = asUtc.addSecs(-7200);
    // A reading the spring change skips or the autumn one repeats takes the earlier instant.
    return summer(inSummer) ? inSummer : winter;
}

inline PinnedInstant pinnedInstant(const QDate &day, const QTime &wallClock)
{
    return {(day.toString(Qt::ISODate) + QLatin1Char(' ') + wallClock.toString(QStringLiteral("HH:mm")) +
             QStringLiteral(" Wien"))
                .toUtf8(),
            viennaInstant(day, wallClock), day};
}

// The days: an ordinary Wednesday, the change to summer time, the change back, the year's end and
// the next year's start, a day in the second half of a month (the demo's series invoices of the
// month's first are due and paid by then), a month's last day and the leap day.
inline const QDate kPinnedWeekday{2026, 12, 16};
inline const QDate kPinnedSpringChange{2026, 3, 29};
inline const QDate kPinnedAutumnChange{2026, 10, 25};
inline const QDate kPinnedYearEnd{2026, 12, 31};
inline const QDate kPinnedYearStart{2027, 1, 1};
inline const QDate kPinnedMonthSecondHalf{2027, 1, 20};
inline const QDate kPinnedMonthEnd{2027, 6, 30};
inline const QDate kPinnedLeapDay{2028, 2, 29};

// The four hours of one day.
inline QList<PinnedInstant> pinnedHoursOf(const QDate &day)
{
    QList<PinnedInstant> instants;
    for (const QTime &hour : {QTime(0, 30), QTime(12, 0), QTime(16, 30), QTime(23, 30)})
        instants.append(pinnedInstant(day, hour));
    return instants;
}

// The days that are not ordinary: the clock changes, the turn of the year, a month's second half
// and its last day, the leap day.
inline QList<QDate> pinnedSpecialDayList()
{
    return {kPinnedSpringChange,    kPinnedAutumnChange, kPinnedYearEnd, kPinnedYearStart,
            kPinnedMonthSecondHalf, kPinnedMonthEnd,     kPinnedLeapDay};
}

// The four hours of each day that is not ordinary.
inline QList<PinnedInstant> pinnedSpecialDays()
{
    QList<PinnedInstant> instants;
    for (const QDate &day : pinnedSpecialDayList())
        instants += pinnedHoursOf(day);
    return instants;
}

// One instant of each day of the matrix, the hours taken in turn: a journey too long to run at
// every instant still meets every day and every hour.
inline QList<PinnedInstant> pinnedDaysInTurn()
{
    const QList<QDate> days = QList<QDate>{kPinnedWeekday} + pinnedSpecialDayList();
    const QList<QTime> hours{QTime(0, 30), QTime(12, 0), QTime(16, 30), QTime(23, 30)};
    QList<PinnedInstant> instants;
    for (int i = 0; i < int(days.size()); ++i)
        instants.append(pinnedInstant(days.at(i), hours.at(i % hours.size())));
    return instants;
}

// Every instant of the matrix.
inline QList<PinnedInstant> pinnedInstants()
{
    return pinnedHoursOf(kPinnedWeekday) + pinnedSpecialDays();
}

// The instant TORVANA_TEST_NOW names (an ISO instant, "2027-01-20T11:00:00Z"; without an offset,
// Vienna's wall clock), as an instant of the matrix; nothing when it names none. A replay of the
// suite at another day or hour (`scripts/days`) runs every pinned row there.
inline std::optional<PinnedInstant> replayedInstant()
{
    const QString named = qEnvironmentVariable("TORVANA_TEST_NOW");
    if (named.isEmpty())
        return std::nullopt;
    const QTimeZone vienna("Europe/Vienna");
    QDateTime at = QDateTime::fromString(named, Qt::ISODateWithMs);
    if (!at.isValid())
        qFatal("TORVANA_TEST_NOW names no ISO instant: %s", qPrintable(named));
    if (at.timeSpec() == Qt::LocalTime)
        at = QDateTime(at.date(), at.time(), vienna);
    const QDateTime wall = at.toTimeZone(vienna);
    return PinnedInstant{
        (wall.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" Wien (replayed)")).toUtf8(),
        at.toUTC(), wall.date()};
}

// The instants a test's rows run at: the ones given, or in a replay the replayed one alone.
inline QList<PinnedInstant> pinnedOrReplayed(const QList<PinnedInstant> &instants)
{
    if (const std::optional<PinnedInstant> replayed = replayedInstant())
        return {*replayed};
    return instants;
}

} // namespace torvana::test
