#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>

namespace torvana::test {

// The instants at which the tests that read dates pin the client's clock and the demo's: four
// hours of Vienna's wall clock (just after midnight, noon, late afternoon, just before midnight)
// on an ordinary weekday, on the two Sundays the clocks change and on the year's last day. A test
// carries some of them as rows named by their instant, so a failing row says when it fails.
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

// The days: an ordinary Wednesday, the change to summer time, the change back, the year's end.
inline const QDate kPinnedWeekday{2026, 12, 16};
inline const QDate kPinnedSpringChange{2026, 3, 29};
inline const QDate kPinnedAutumnChange{2026, 10, 25};
inline const QDate kPinnedYearEnd{2026, 12, 31};

// The four hours of one day.
inline QList<PinnedInstant> pinnedHoursOf(const QDate &day)
{
    QList<PinnedInstant> instants;
    for (const QTime &hour : {QTime(0, 30), QTime(12, 0), QTime(16, 30), QTime(23, 30)})
        instants.append(pinnedInstant(day, hour));
    return instants;
}

// The four hours of the clock changes and the year's end: the days that are not ordinary.
inline QList<PinnedInstant> pinnedSpecialDays()
{
    QList<PinnedInstant> instants;
    for (const QDate &day : {kPinnedSpringChange, kPinnedAutumnChange, kPinnedYearEnd})
        instants += pinnedHoursOf(day);
    return instants;
}

// Every instant of the matrix.
inline QList<PinnedInstant> pinnedInstants()
{
    return pinnedHoursOf(kPinnedWeekday) + pinnedSpecialDays();
}

} // namespace torvana::test
