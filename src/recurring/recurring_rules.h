#pragma once

#include "core/status_tone.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace torvana {

// A rhythm the screens offer by name.
struct RecurringRhythmPreset
{
    QString id;
    QString label;
    QString interval;
    int count = 1;

    bool operator==(const RecurringRhythmPreset &) const = default;
};

// The six presets, in the order every screen lists them.
const QList<RecurringRhythmPreset> &recurringRhythmPresets();
// The identifier of a rhythm that matches no preset.
inline constexpr QLatin1String customRecurringRhythmId{"CUSTOM"};

// One interval with its units; steps are weeks for "WEEKLY", else months.
struct RecurringIntervalUnit
{
    QString interval;
    QString singular;
    QString plural;
    int monthsPerStep = 1; // 0 for weeks
};

// "WEEKLY", "MONTHLY", "QUARTERLY", "YEARLY", in the order lists show them.
const QList<RecurringIntervalUnit> &recurringIntervalUnits();
// "Entwurf erstellen" for "DRAFT", "Sofort versenden" for "SEND"; nothing for other modes.
std::optional<QString> recurringModeLabel(const QString &mode);

std::optional<RecurringRhythmPreset> recurringRhythmPreset(const QString &interval, qint64 count);
// The preset's label, else "Alle 3 Monate"; an unknown interval counts in months.
QString recurringIntervalText(const QString &interval, qint64 count);
QString recurringSeriesIntervalText(const QJsonObject &series);

// The default number of dates a schedule preview shows.
inline constexpr int recurringPreviewLimit = 3;
// How many steps a schedule tries at most, whatever the limit.
inline constexpr int recurringScheduleStepCap = 5000;

// The coming dates of a schedule ("yyyy-MM-dd"), at most `limit`: every step from the start,
// skipping those before `from`, ending after `endDate` (inclusive). Month steps keep the
// start's day where the month has it, so a series of the 31st returns to the 31st.
QStringList recurringScheduleDates(const std::optional<QString> &endDate, const QString &from,
                                   const QString &interval, int count, const QString &startDate,
                                   int limit = recurringPreviewLimit);
// From the start for a series without invoices; from its next run while the schedule is
// unchanged; from today once the schedule is being changed.
QString recurringPreviewFrom(const std::optional<QJsonObject> &series, const QString &interval, int count,
                             const QString &startDate);

// Fills {monat}, {woche}, {jahr}, {datum} (also in double braces) for the date.
QString previewRecurringText(const QString &text, const QString &date);
// The ISO 8601 week of the date.
int recurringIsoWeek(QDate date);

QString recurringStatusText(const QJsonObject &series);
StatusTone recurringStatusTone(const QString &status);
QString recurringNextRunHint(const QJsonObject &series);
QString recurringModeHint(const QJsonValue &mode);
bool canToggleRecurring(const QJsonObject &series);
// The template's gross amount, else net plus tax, formatted; empty without any amount.
QString recurringTemplateAmount(const QJsonObject &invoiceTemplate);
QString recurringWeekdayLabel(const QString &date);

} // namespace torvana
