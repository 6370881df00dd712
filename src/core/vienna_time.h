#pragma once

#include <QDateTime>
#include <QString>

namespace torvana {

// The client is Austrian: every time it shows is Vienna's, whatever zone the machine is set to.

// The wall-clock reading in Vienna of an instant (its fields, carried as a UTC value): the EU
// summer-time rule applied to UTC, so the device's own zone and zone database play no part.
QDateTime viennaWallClock(const QDateTime &instant);
// "HH:mm" of the Vienna wall clock.
QString formatViennaTime(const QDateTime &instant);
// "dd.MM.yyyy HH:mm" of the Vienna wall clock.
QString formatViennaDateTime(const QDateTime &instant);
// "dd.MM.yyyy" of the Vienna wall clock.
QString viennaDayKey(const QDateTime &instant);

// A service timestamp to show: "dd.MM.yyyy HH:mm" in Vienna when the text names its zone (Z or
// an offset); a text without a zone, or no date-time at all, as formatDateTime shows it.
QString formatServiceDateTime(const QString &timestamp);
// The Vienna day of a service timestamp, "dd.MM.yyyy"; a text without a zone is read as written,
// and one that is no date gives "-".
QString formatServiceDate(const QString &timestamp);

} // namespace torvana
