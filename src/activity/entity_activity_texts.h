#pragma once

#include "activity/activity_day_groups.h"
#include "activity/entity_activity_entry.h"

#include <QList>
#include <QString>

namespace torvana {

// The German texts of the activity card, derived from its entries; times on the Vienna
// clock.

QString entityActivityEventLabel(EntityActivityEventType type);
QString entityActivityToneLabel(EntityActivityTone tone);
// The name shown for an entry without an actor name.
QString entityActivityActorName(EntityActivityActorType type);
// The label of the actor line in an entry's details.
QString entityActivityActorLineLabel(EntityActivityActorType type);
// The entry's title, or its event label when the title is blank.
QString entityActivityTitle(const EntityActivityEntry &entry);

// "dd.MM.yyyy HH:mm" in Vienna, or "Zeitpunkt unbekannt".
QString formatActivityDate(const std::optional<QDateTime> &instant);
// "Heute", "Gestern", the Vienna day, or "Ohne Datum"; `now` is the present instant.
QString entityActivityDayLabel(const EntityActivityEntry &entry, const QDateTime &now);
using EntityActivityDayGroup = TimelineDayGroup<EntityActivityEntry>;
QList<EntityActivityDayGroup> groupEntityActivitiesByDay(const QList<EntityActivityEntry> &entries,
                                                         const QDateTime &now);
// The actor (or the actor type's name), after the Vienna time when the entry has one.
QString entityActivityMetaLabel(const EntityActivityEntry &entry);
// "1 Aktivität", "n Aktivitäten".
QString activityCountLabel(int count);

enum class ActivityDescriptionLineKind { heading, item, text };

struct ActivityDescriptionLine
{
    ActivityDescriptionLineKind kind = ActivityDescriptionLineKind::text;
    QString text;

    bool operator==(const ActivityDescriptionLine &) const = default;
    // "ActivityDescriptionLine(kind, text)", for test failures.
    QString toString() const;
};

// Splits a description into headings ("…:"), list items ("- " or "• ") and text lines;
// arrows become "→" and amounts of money changes are written in euro. A description of
// exactly "-" has no lines.
QList<ActivityDescriptionLine> parseActivityDescription(const QString &description);

} // namespace torvana
