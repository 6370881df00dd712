#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace torvana {

// Times and day groups of the timelines (the activity card and the invoice history).

// The wall-clock reading in Vienna of an instant (its fields, carried as a UTC value): the EU
// summer-time rule applied to UTC, so the device's own zone and zone database play no part.
QDateTime viennaWallClock(const QDateTime &instant);
// "HH:mm" of the Vienna wall clock.
QString formatViennaTime(const QDateTime &instant);
// "dd.MM.yyyy HH:mm" of the Vienna wall clock.
QString formatViennaDateTime(const QDateTime &instant);
// "dd.MM.yyyy" of the Vienna wall clock.
QString viennaDayKey(const QDateTime &instant);

// A day heading and the entries under it, in list order.
template <typename Entry> struct TimelineDayGroup
{
    QString label;
    QList<Entry> entries;
};

// Groups entries in list order: an entry joins the last group when its day label equals
// that group's, else it opens a new one. Equal days that are not adjacent stay apart, so
// the list's own order is never changed.
template <typename Entry>
QList<TimelineDayGroup<Entry>> groupTimelineByDay(const QList<Entry> &entries,
                                                  const std::function<QString(const Entry &)> &dayLabel)
{
    QList<TimelineDayGroup<Entry>> groups;
    for (const Entry &entry : entries) {
        const QString label = dayLabel(entry);
        if (groups.isEmpty() || groups.last().label != label)
            groups.append(TimelineDayGroup<Entry>{label, {}});
        groups.last().entries.append(entry);
    }
    return groups;
}

} // namespace torvana
