/*
 * Holds the rules for recurring series that need no widgets: rhythm names, the dates a schedule
 * produces, placeholder texts, and the status and hints derived from a series' JSON. The functions
 * keep no state; they work on their arguments, constant tables and, in two cases, today's date.
 * Schedule dates are handled as "yyyy-MM-dd" text of fixed width, which makes comparing the text
 * the same as comparing the dates. For a preview, recurringPreviewFrom() supplies the date from
 * which recurringScheduleDates() collects. The status text is also the key by which
 * recurringStatusTone() finds its colour, so the two must be changed together.
 */
#include "recurring/recurring_rules.h"

#include "core/clock.h"
#include "core/formatting.h"
#include "core/json_readers.h"

#include <algorithm>
#include <array>

namespace torvana {

namespace {

const QString weeklyInterval = QStringLiteral("WEEKLY");

// Exactly "yyyy-MM-dd" in ASCII digits; the ISO reader alone would also take "2025-1-5".
bool isRecurringDateForm(const QString &text)
{
    // The length is checked first because the loop reads positions 0 to 9 without further tests.
    if (text.size() != 10)
        return false;
    for (qsizetype i = 0; i < 10; ++i) {
        const QChar c = text.at(i);
        const bool dash = i == 4 || i == 7;
        // Compares with '0' to '9' directly, since QChar::isDigit() would also accept the digits
        // of other scripts.
        if (dash ? c != QLatin1Char('-') : (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return false;
    }
    return true;
}

// A date as read, with the calendar's rollover already applied; nothing for any other form.
std::optional<QDate> readRecurringDate(const QString &text)
{
    if (!isRecurringDateForm(text))
        return std::nullopt;
    return parseIsoCalendarDate(text);
}

// Years counted astronomically, so that "0000" stays year 0 (QDate has no year 0).
int astronomicalYear(QDate date)
{
    // QDate goes from year -1 straight to 1, so -1 becomes 0 here and -2 becomes -1; positive
    // years stay as they are.
    return date.year() < 0 ? date.year() + 1 : date.year();
}

bool isRecurringLeapYear(qint64 year)
{
    // 2024 passes the first part; 1900 fails both, and 2000 passes only through the second.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int recurringDaysInMonth(qint64 year, int month)
{
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `month` must be 1 to 12, as it is used as an index unchecked.
    return month == 2 && isRecurringLeapYear(year) ? 29 : days[month - 1];
}

// Fills exactly `width` places from the right, with leading zeros: 7 in width 2 gives "07". The
// value must not be negative, and digits beyond the width are lost.
void writeRecurringDigits(QChar *out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QLatin1Char(char('0' + value % 10));
        value /= 10;
    }
}

// Only years with four digits can be written, and so compared, as "yyyy-MM-dd".
QString recurringIso(qint64 year, int month, int day)
{
    // Starts as ten dashes; the digits then overwrite all places but 4 and 7, which remain as
    // separators.
    QString text(10, QLatin1Char('-'));
    QChar *out = text.data();
    writeRecurringDigits(out, int(year), 4);
    writeRecurringDigits(out + 5, month, 2);
    writeRecurringDigits(out + 8, day, 2);
    return text;
}

// The reference points into the static unit list and so stays valid after the call.
const RecurringIntervalUnit &recurringUnitOf(const QString &interval)
{
    const QList<RecurringIntervalUnit> &units = recurringIntervalUnits();
    for (const RecurringIntervalUnit &unit : units)
        if (unit.interval == interval)
            return unit;
    return units.at(1); // anything else steps by one month
}

QString recurringField(const QJsonObject &map, const char *key)
{
    return asString(map.value(QLatin1String(key)));
}

// Only a JSON true counts as running; a missing field, a number or the text "true" does not.
bool recurringIsActive(const QJsonObject &series)
{
    const QJsonValue active = series.value(QLatin1String("active"));
    return active.isBool() && active.toBool();
}

const QStringList &recurringMonthNames()
{
    static const QStringList names{
        QStringLiteral("Jänner"),  QStringLiteral("Februar"),  QStringLiteral("März"),
        QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
        QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
    return names;
}

// Starts with Monday to match QDate::dayOfWeek(), whose 1 to 7 becomes the index 0 to 6.
const QStringList &recurringWeekdayNames()
{
    static const QStringList names{QStringLiteral("Montag"),   QStringLiteral("Dienstag"),
                                   QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"),
                                   QStringLiteral("Freitag"),  QStringLiteral("Samstag"),
                                   QStringLiteral("Sonntag")};
    return names;
}

} // namespace

// Each id is the interval and the count joined by a dash. A preset is found by that exact pair and
// not by equal length, so MONTHLY with 3 is not "Vierteljährlich" but reads "Alle 3 Monate".
const QList<RecurringRhythmPreset> &recurringRhythmPresets()
{
    static const QList<RecurringRhythmPreset> presets{
        {QStringLiteral("WEEKLY-1"), QStringLiteral("Wöchentlich"), QStringLiteral("WEEKLY"), 1},
        {QStringLiteral("WEEKLY-2"), QStringLiteral("Alle 2 Wochen"), QStringLiteral("WEEKLY"), 2},
        {QStringLiteral("MONTHLY-1"), QStringLiteral("Monatlich"), QStringLiteral("MONTHLY"), 1},
        {QStringLiteral("QUARTERLY-1"), QStringLiteral("Vierteljährlich"), QStringLiteral("QUARTERLY"), 1},
        {QStringLiteral("MONTHLY-6"), QStringLiteral("Halbjährlich"), QStringLiteral("MONTHLY"), 6},
        {QStringLiteral("YEARLY-1"), QStringLiteral("Jährlich"), QStringLiteral("YEARLY"), 1},
    };
    return presets;
}

// The order matters: recurringUnitOf() falls back to index 1, which must remain MONTHLY. The last
// value is the number of months in one step; it is 0 for weeks, whose dates are counted in days.
const QList<RecurringIntervalUnit> &recurringIntervalUnits()
{
    static const QList<RecurringIntervalUnit> units{
        {QStringLiteral("WEEKLY"), QStringLiteral("Woche"), QStringLiteral("Wochen"), 0},
        {QStringLiteral("MONTHLY"), QStringLiteral("Monat"), QStringLiteral("Monate"), 1},
        {QStringLiteral("QUARTERLY"), QStringLiteral("Quartal"), QStringLiteral("Quartale"), 3},
        {QStringLiteral("YEARLY"), QStringLiteral("Jahr"), QStringLiteral("Jahre"), 12},
    };
    return units;
}

std::optional<QString> recurringModeLabel(const QString &mode)
{
    if (mode == QLatin1String("DRAFT"))
        return QStringLiteral("Entwurf erstellen");
    if (mode == QLatin1String("SEND"))
        return QStringLiteral("Sofort versenden");
    return std::nullopt;
}

std::optional<RecurringRhythmPreset> recurringRhythmPreset(const QString &interval, qint64 count)
{
    for (const RecurringRhythmPreset &preset : recurringRhythmPresets())
        if (preset.interval == interval && preset.count == count)
            return preset;
    return std::nullopt;
}

QString recurringIntervalText(const QString &interval, qint64 count)
{
    if (const std::optional<RecurringRhythmPreset> preset = recurringRhythmPreset(interval, count))
        return preset->label;
    const RecurringIntervalUnit &unit = recurringUnitOf(interval);
    return QStringLiteral("Alle ") + QString::number(count) + QLatin1Char(' ') +
           (count == 1 ? unit.singular : unit.plural);
}

// A series without these fields is read as MONTHLY with count 1, which gives "Monatlich".
QString recurringSeriesIntervalText(const QJsonObject &series)
{
    return recurringIntervalText(asString(series.value(QLatin1String("interval")), QStringLiteral("MONTHLY")),
                                 asInt(series.value(QLatin1String("intervalCount")), 1));
}

// Collects up to `limit` dates, none before `from` and none after the end. Each is computed from
// the start and not from the date before it, so a short month does not shift the later ones:
// monthly from 2025-01-31 gives 2025-02-28 and then 2025-03-31. An unreadable start or a count
// below 1 gives an empty list.
QStringList recurringScheduleDates(const std::optional<QString> &endDate, const QString &from,
                                   const QString &interval, int count, const QString &startDate, int limit)
{
    QStringList dates;
    const std::optional<QDate> start = readRecurringDate(startDate);
    if (!start || count < 1)
        return dates;
    const bool weekly = interval == weeklyInterval;
    const qint64 monthsPerStep = recurringUnitOf(interval).monthsPerStep;
    const qint64 startYear = astronomicalYear(*start);
    const int startMonth = start->month();
    const int startDay = start->day();
    const bool hasEnd = endDate && !endDate->isEmpty();
    // The cap limits the steps tried, not the dates found; steps skipped because they lie before
    // `from` use it up too.
    for (int i = 0; dates.size() < limit && i < recurringScheduleStepCap; ++i) {
        qint64 year = 0;
        int month = 0;
        int day = 0;
        if (weekly) {
            // Calendar days, never 24-hour steps: a change of summer time cannot move a date.
            const qint64 offset = 7 * qint64(count) * i;
            if (offset > 4'000'000) // beyond year 9999 from any start
                break;
            const QDate date = QDate::fromJulianDay(start->toJulianDay() + offset);
            year = astronomicalYear(date);
            month = date.month();
            day = date.day();
        } else {
            // Months counted from January of the start year, with January as 0. Quarterly from
            // 2025-11-30, the first step gives 10 + 3 = 13, so year 2025 + 1, month index 1, and
            // day 28 as the smaller of 30 and 28.
            const qint64 m = (startMonth - 1) + qint64(count) * i * monthsPerStep;
            year = startYear + m / 12;
            month = int(m % 12) + 1;
            if (year <= 9999)
                day = std::min(startDay, recurringDaysInMonth(year, month));
        }
        // Dates keep growing, so once they cannot be written none after them can either.
        if (year > 9999)
            break;
        if (year < 0) // only a start that rolled back before year 0 reaches here
            continue;
        const QString text = recurringIso(year, month, day);
        // The end day itself still belongs to the series, as only a later text stops the loop.
        // Dates grow with every step, so nothing after it could fit.
        if (hasEnd && text > *endDate)
            break;
        if (text >= from)
            dates.append(text);
    }
    return dates;
}

// Chooses where the preview begins. As long as no invoice was generated it is the start date.
// After that, an unchanged interval, count and start date lead to the stored next run, and a
// change to one of them, or a missing next run, to today.
QString recurringPreviewFrom(const std::optional<QJsonObject> &series, const QString &interval, int count,
                             const QString &startDate)
{
    if (!series || asInt(series->value(QLatin1String("generatedInvoiceCount"))) == 0)
        return startDate;
    const QString seriesInterval =
        asString(series->value(QLatin1String("interval")), QStringLiteral("MONTHLY"));
    const qint64 seriesCount = asInt(series->value(QLatin1String("intervalCount")), 1);
    const QString nextRun = recurringField(*series, "nextRunDate");
    if (interval == seriesInterval && count == seriesCount &&
        startDate == recurringField(*series, "startDate") && !nextRun.isEmpty())
        return nextRun;
    return todayIso();
}

int recurringIsoWeek(QDate date)
{
    // The week belongs to the year of its Thursday.
    const QDate thursday = date.addDays(4 - date.dayOfWeek());
    // 2024-12-30 is a Monday, so its Thursday is 2025-01-02, day 2 of the year: (2 - 1) / 7 + 1 =
    // week 1.
    return (thursday.dayOfYear() - 1) / 7 + 1;
}

// Replaces {monat}, {woche}, {jahr} and {datum}, in single or double braces, with the values for
// `date`. For 2025-03-05, "Miete {monat} {{jahr}}" becomes "Miete März 2025". The text is read
// once from left to right, so inserted values are not searched again. With an unreadable date it
// comes back unchanged.
QString previewRecurringText(const QString &text, const QString &date)
{
    const std::optional<QDate> read = readRecurringDate(date);
    if (!read)
        return text;
    const QString year = QString::number(astronomicalYear(*read));
    const std::array<std::pair<QLatin1String, QString>, 4> values{{
        {QLatin1String("monat"), recurringMonthNames().at(read->month() - 1)},
        {QLatin1String("woche"), QString::number(recurringIsoWeek(*read))},
        {QLatin1String("jahr"), year},
        {QLatin1String("datum"), QStringLiteral("%1.%2.%3")
                                     .arg(read->day(), 2, 10, QLatin1Char('0'))
                                     .arg(read->month(), 2, 10, QLatin1Char('0'))
                                     .arg(year)},
    }};
    QString result;
    result.reserve(text.size() + 16);
    const QStringView view(text);
    qsizetype i = 0;
    while (i < view.size()) {
        bool replaced = false;
        if (view.at(i) == QLatin1Char('{')) {
            // Both widths are tried at the same brace, so a double pair is consumed whole and
            // leaves no outer braces behind.
            for (const int braces : {2, 1}) {
                for (const auto &[name, value] : values) {
                    const qsizetype length = name.size() + 2 * braces;
                    if (i + length > view.size())
                        continue;
                    const QStringView candidate = view.mid(i, length);
                    // Names must match in case and without spaces; "{Monat}" stays as written.
                    if (candidate.first(braces).count(QLatin1Char('{')) == braces &&
                        candidate.mid(braces, name.size()) == name &&
                        candidate.last(braces).count(QLatin1Char('}')) == braces) {
                        result += value;
                        i += length;
                        replaced = true;
                        break;
                    }
                }
                if (replaced)
                    break;
            }
        }
        // Without a match one character is copied, so unknown placeholders survive and the loop
        // moves on in every round.
        if (!replaced)
            result += view.at(i++);
    }
    return result;
}

// The first matching rule wins, so the order is the priority: a paused series with an error reads
// "Aktion erforderlich", and an archived one reads "Archiviert" whatever else is set. An error of
// mere spaces counts as none.
QString recurringStatusText(const QJsonObject &series)
{
    if (!recurringField(series, "deletedAt").isEmpty())
        return QStringLiteral("Archiviert");
    if (!recurringField(series, "lastError").trimmed().isEmpty())
        return QStringLiteral("Aktion erforderlich");
    if (recurringField(series, "nextRunDate").isEmpty())
        return QStringLiteral("Beendet");
    return recurringIsActive(series) ? QStringLiteral("Aktiv") : QStringLiteral("Pausiert");
}

StatusTone recurringStatusTone(const QString &status)
{
    if (status == QLatin1String("Aktiv"))
        return StatusTone::info;
    if (status == QLatin1String("Pausiert"))
        return StatusTone::neutral;
    if (status == QLatin1String("Aktion erforderlich"))
        return StatusTone::danger;
    // "Archiviert", "Beendet" and any unknown text end up here.
    return StatusTone::muted;
}

QString recurringNextRunHint(const QJsonObject &series)
{
    const std::optional<QDate> next = parseIsoCalendarDate(recurringField(series, "nextRunDate"));
    if (!next || !recurringField(series, "deletedAt").isEmpty())
        return QString();
    // Tested before the days, so a paused series whose date has passed does not promise "wird
    // nachgeholt".
    if (!recurringIsActive(series))
        return QStringLiteral("nach Fortsetzen");
    const qint64 days = Clock::today().daysTo(*next);
    if (days < 0)
        return QStringLiteral("wird nachgeholt");
    if (days == 0)
        return QStringLiteral("heute");
    if (days == 1)
        return QStringLiteral("morgen");
    // Only 2 or more days get this far, so the plural is right.
    return QStringLiteral("in ") + QString::number(days) + QStringLiteral(" Tagen");
}

// Everything other than SEND reads as a draft, whereas recurringModeLabel() gives nothing for an
// unknown mode.
QString recurringModeHint(const QJsonValue &mode)
{
    return asString(mode) == QLatin1String("SEND") ? QStringLiteral("wird automatisch versendet")
                                                   : QStringLiteral("wird als Entwurf erstellt");
}

// Pausing or resuming needs a next run, so an ended series is out, as is an archived one. A stored
// error does not prevent it.
bool canToggleRecurring(const QJsonObject &series)
{
    return !recurringField(series, "nextRunDate").isEmpty() && recurringField(series, "deletedAt").isEmpty();
}

QString recurringTemplateAmount(const QJsonObject &invoiceTemplate)
{
    const QString currency =
        asString(invoiceTemplate.value(QLatin1String("currency")), QStringLiteral("EUR"));
    const QJsonValue gross = invoiceTemplate.value(QLatin1String("grossAmount"));
    // A gross amount takes precedence over net and tax, which are then not looked at.
    if (!isAbsent(gross))
        return formatMoney(gross, currency);
    const QJsonValue net = invoiceTemplate.value(QLatin1String("netAmount"));
    const QJsonValue tax = invoiceTemplate.value(QLatin1String("taxAmount"));
    if (isAbsent(net) && isAbsent(tax))
        return QString();
    // One of the two is enough to show an amount. The sum is rounded because adding doubles can
    // leave a tiny remainder; net 100 and tax 20 give 120.
    return formatMoney(roundMoney(asDouble(net) + asDouble(tax)), currency);
}

QString recurringWeekdayLabel(const QString &date)
{
    const std::optional<QDate> read = parseIsoCalendarDate(date);
    return read ? recurringWeekdayNames().at(read->dayOfWeek() - 1) : QString();
}

} // namespace torvana
