#pragma once

#include "core/vienna_time.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace torvana {

// Day groups of the timelines (the activity card and the invoice history); their times are
// Vienna's (core/vienna_time.h), as every time the client shows.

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
