/*
 * Turns instants into Vienna wall-clock time by the EU's summer-time rule and formats the result
 * as a time, a day or both, with viennaWallClock as the common step, so the day and the time of
 * one instant share an offset.
 */
#include "activity/activity_day_groups.h"

namespace torvana {

namespace {

// Midnight UTC of the month's last Sunday.
QDateTime lastSundayUtc(int year, int month)
{
    // dayOfWeek() runs from Monday 1 to Sunday 7, so % 7 gives the days back to Sunday: 31 October
    // 2024 is a Thursday, and 4 days back is the 27th.
    const QDate last = QDate(year, month, 1).addMonths(1).addDays(-1);
    return QDateTime(last.addDays(-(last.dayOfWeek() % 7)), QTime(0, 0), Qt::UTC);
}

bool isEuSummerTime(const QDateTime &utc)
{
    const int year = utc.date().year();
    // Both changes happen at 01:00 UTC, hence the added 3600 seconds; the end instant itself
    // already counts as winter time.
    const QDateTime begins = lastSundayUtc(year, 3).addSecs(3600);
    const QDateTime ends = lastSundayUtc(year, 10).addSecs(3600);
    return utc >= begins && utc < ends;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QDateTime viennaWallClock(const QDateTime &instant)
{
    const QDateTime utc = instant.toUTC();
    const QDateTime shifted = utc.addSecs(isEuSummerTime(utc) ? 7200 : 3600);
    // Kept in UTC terms: a local time of the device could fall into its own clock change.
    return shifted;
}

QString formatViennaTime(const QDateTime &instant)
{
    const QDateTime wall = viennaWallClock(instant);
    return twoDigits(wall.time().hour()) + QLatin1Char(':') + twoDigits(wall.time().minute());
}

QString viennaDayKey(const QDateTime &instant)
{
    const QDate day = viennaWallClock(instant).date();
    return twoDigits(day.day()) + QLatin1Char('.') + twoDigits(day.month()) + QLatin1Char('.') +
           QString::number(day.year());
}

QString formatViennaDateTime(const QDateTime &instant)
{
    return viennaDayKey(instant) + QLatin1Char(' ') + formatViennaTime(instant);
}

} // namespace torvana
