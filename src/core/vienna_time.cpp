/*
 * Works out Vienna wall-clock time by rule and formats it as text. The formatters go through
 * viennaWallClock, which adds one or two hours to the UTC value and leaves it marked as UTC, so
 * its result is for reading fields and must not be converted again. The two service functions try
 * the text as a zoned instant first and fall back to the general formatting helpers.
 */
#include "core/vienna_time.h"

#include "core/formatting.h"

#include <optional>

namespace torvana {

namespace {

// Midnight UTC of the month's last Sunday.
QDateTime viennaLastSundayUtc(int year, int month)
{
    // The day before the next month's first, so month lengths need no table.
    const QDate last = QDate(year, month, 1).addMonths(1).addDays(-1);
    // dayOfWeek is 1 for Monday to 7 for Sunday, so the remainder is the days since Sunday: 31
    // March 2024, a Sunday, gives 0 and stays, while 31 March 2025, a Monday, gives 1 and leads to
    // the 30th.
    return QDateTime(last.addDays(-(last.dayOfWeek() % 7)), QTime(0, 0), Qt::UTC);
}

bool isEuSummerTime(const QDateTime &utc)
{
    const int year = utc.date().year();
    // Both changes fall at 01:00 UTC; the first instant of summer counts as summer, the closing
    // one no longer does.
    const QDateTime begins = viennaLastSundayUtc(year, 3).addSecs(3600);
    const QDateTime ends = viennaLastSundayUtc(year, 10).addSecs(3600);
    return utc >= begins && utc < ends;
}

QString viennaTwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The instant of a service text that names its zone; none for a text without one.
std::optional<QDateTime> zonedServiceInstant(const QString &timestamp)
{
    const std::optional<QDateTime> parsed = parseIsoDate(timestamp.trimmed());
    if (!parsed || !parsed->isValid() || parsed->timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return parsed;
}

} // namespace

QDateTime viennaWallClock(const QDateTime &instant)
{
    const QDateTime utc = instant.toUTC();
    // Kept in UTC terms: a local time of the device could fall into its own clock change.
    return utc.addSecs(isEuSummerTime(utc) ? 7200 : 3600);
}

QString formatViennaTime(const QDateTime &instant)
{
    const QDateTime wall = viennaWallClock(instant);
    return viennaTwoDigits(wall.time().hour()) + QLatin1Char(':') + viennaTwoDigits(wall.time().minute());
}

QString viennaDayKey(const QDateTime &instant)
{
    const QDate day = viennaWallClock(instant).date();
    return viennaTwoDigits(day.day()) + QLatin1Char('.') + viennaTwoDigits(day.month()) + QLatin1Char('.') +
           QString::number(day.year());
}

QString formatViennaDateTime(const QDateTime &instant)
{
    return viennaDayKey(instant) + QLatin1Char(' ') + formatViennaTime(instant);
}

QString formatServiceDateTime(const QString &timestamp)
{
    if (const std::optional<QDateTime> instant = zonedServiceInstant(timestamp))
        return formatViennaDateTime(*instant);
    return formatDateTime(timestamp.trimmed());
}

QString formatServiceDate(const QString &timestamp)
{
    if (const std::optional<QDateTime> instant = zonedServiceInstant(timestamp))
        return viennaDayKey(*instant);
    if (!parseIsoDate(timestamp.trimmed()))
        return QStringLiteral("-");
    return formatDate(timestamp.trimmed());
}

} // namespace torvana
