/*
 * Checks the date, text, status and amount rules for recurring invoice series against fixed
 * expected results. QtTest runs the private slots, and a slot ending in _data fills a table that
 * the slot of the same name then reads one row at a time through QFETCH. The expected dates and
 * hints depend on two pieces of process-wide state: the time zone, set once before the first test,
 * and the pinned clock, which a test sets before calling a rule that needs today and which is
 * reset after every row. Series and invoice templates are written as JSON literals, so a row can
 * leave out a field, null it or give it the wrong type.
 */
#include "core/clock.h"
#include "core/status_tone.h"
#include "recurring/recurring_rules.h"

#include <QJsonDocument>
#include <QtTest>

#include <ctime>

using namespace torvana;


namespace {

// Malformed JSON, or JSON that is not an object, comes back as an empty object with no error. A
// typo in a literal therefore shows up as a row that behaves like a series without fields.
QJsonObject seriesJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Pins the clock to 23:45 local time, so that counting elapsed hours instead of calendar days
// would show. From there to the start of the next day is only 15 minutes, yet the rows expect 19
// April to read "morgen" on 18 April.
void pinRecurringToday(QDate date)
{
    Clock::setNowForTesting(QDateTime(date, QTime(23, 45), Qt::LocalTime));
}

} // namespace

// QtTest finds the tests through the meta-object, so a new private slot runs without being
// registered. The names initTestCase and cleanup are reserved hooks, and the _data suffix marks a
// table; renaming any of them changes when it is called.
class RecurringRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The zone has to be fixed before any local time is worked
    // out, otherwise the clock-change rows would depend on the machine they run on.
    void initTestCase()
    {
        // Vienna changes to summer time on 30 March 2025 and back on 26 October 2025.
        qputenv("TZ", "Europe/Vienna");
        // Makes the C library read TZ again, as it may already have taken over the old zone.
        tzset();
    }
    // Runs after each test function and each data row, also when a QCOMPARE has failed and left
    // the test early, so a pinned date cannot carry over into the next row.
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    // An empty preset column means that no preset may match. The counts are written as 1LL because
    // QtTest checks the type of each value against its column, and a plain int would not match
    // qint64.
    void intervalTexts_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("text");
        QTest::newRow("weekly") << "WEEKLY" << 1LL << "WEEKLY-1"
                                << "Wöchentlich";
        QTest::newRow("two weeks") << "WEEKLY" << 2LL << "WEEKLY-2"
                                   << "Alle 2 Wochen";
        QTest::newRow("monthly") << "MONTHLY" << 1LL << "MONTHLY-1"
                                 << "Monatlich";
        QTest::newRow("quarterly") << "QUARTERLY" << 1LL << "QUARTERLY-1"
                                   << "Vierteljährlich";
        QTest::newRow("half-yearly") << "MONTHLY" << 6LL << "MONTHLY-6"
                                     << "Halbjährlich";
        QTest::newRow("yearly") << "YEARLY" << 1LL << "YEARLY-1"
                                << "Jährlich";
        QTest::newRow("three months") << "MONTHLY" << 3LL << ""
                                      << "Alle 3 Monate";
        QTest::newRow("four weeks") << "WEEKLY" << 4LL << ""
                                    << "Alle 4 Wochen";
        // Two quarters last as long as the half-yearly preset, but a preset is found by its exact
        // pair of interval and count. QUARTERLY with 2 therefore has no preset, while MONTHLY with
        // 6 does.
        QTest::newRow("two quarters is no preset") << "QUARTERLY" << 2LL << ""
                                                   << "Alle 2 Quartale";
        QTest::newRow("two years") << "YEARLY" << 2LL << ""
                                   << "Alle 2 Jahre";
        // An unknown interval is worded in months. With a count of 1 it still reads "Alle 1 Monat"
        // and not "Monatlich", which belongs to the preset.
        QTest::newRow("unknown, 2") << "DAILY" << 2LL << ""
                                    << "Alle 2 Monate";
        QTest::newRow("unknown, 1") << "DAILY" << 1LL << ""
                                    << "Alle 1 Monat";
        QTest::newRow("case matters") << "monthly" << 1LL << ""
                                      << "Alle 1 Monat";
    }

    void intervalTexts()
    {
        QFETCH(QString, interval);
        QFETCH(qint64, count);
        QFETCH(QString, preset);
        QFETCH(QString, text);
        const auto found = recurringRhythmPreset(interval, count);
        // A missing preset becomes a null QString, which compares equal to the empty text in the
        // table.
        QCOMPARE(found ? found->id : QString(), preset);
        QCOMPARE(recurringIntervalText(interval, count), text);
    }

    // The list comparisons cover order and length as well as content, so adding, removing or
    // moving a preset or unit means changing the expected list here.
    void presetsAndUnitsKeepTheirOrder()
    {
        QStringList ids;
        for (const RecurringRhythmPreset &preset : recurringRhythmPresets())
            ids.append(preset.id);
        QCOMPARE(ids,
                 QStringList({"WEEKLY-1", "WEEKLY-2", "MONTHLY-1", "QUARTERLY-1", "MONTHLY-6", "YEARLY-1"}));
        QStringList units;
        for (const RecurringIntervalUnit &unit : recurringIntervalUnits())
            units.append(unit.interval);
        QCOMPARE(units, QStringList({"WEEKLY", "MONTHLY", "QUARTERLY", "YEARLY"}));
        QCOMPARE(recurringModeLabel(QStringLiteral("DRAFT")), QStringLiteral("Entwurf erstellen"));
        QCOMPARE(recurringModeLabel(QStringLiteral("SEND")), QStringLiteral("Sofort versenden"));
        // Mode names are case-sensitive, and an unknown one yields no label at all instead of a
        // default.
        QVERIFY(!recurringModeLabel(QStringLiteral("send")));
        // A series with neither field reads as MONTHLY with a count of 1. A missing interval is
        // thus treated differently from an unknown one, which would give "Alle 1 Monat".
        QCOMPARE(recurringSeriesIntervalText(QJsonObject()), QStringLiteral("Monatlich"));
        QCOMPARE(recurringSeriesIntervalText(seriesJson(R"({"interval":"WEEKLY","intervalCount":3})")),
                 QStringLiteral("Alle 3 Wochen"));
    }

    // The start date anchors the schedule, from and end bound it, and limit caps the number of
    // dates returned. An empty from sets no lower bound.
    void schedules_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("from");
        QTest::addColumn<std::optional<QString>>("end");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("dates");
        // A typed empty optional is needed for the end column, since a bare std::nullopt has
        // another type and would fail the column check.
        const std::optional<QString> open;
        QTest::newRow("month ends from 31 January")
            << "MONTHLY" << 1 << "2024-01-31"
            << "2024-01-31" << open << 3 << QStringList{"2024-01-31", "2024-02-29", "2024-03-31"};
        // Each date is counted from the start, not from the date before it. Stepping on from 28
        // February would give 28 March, but the 31st has to come back in March and May.
        QTest::newRow("31st returns in long months")
            << "MONTHLY" << 1 << "2025-01-31"
            << "" << open << 5
            << QStringList{"2025-01-31", "2025-02-28", "2025-03-31", "2025-04-30", "2025-05-31"};
        QTest::newRow("quarterly from 30 November")
            << "QUARTERLY" << 1 << "2023-11-30"
            << "" << open << 3 << QStringList{"2023-11-30", "2024-02-29", "2024-05-30"};
        // In years without a leap day the date falls back to 28 February and does not move on to 1
        // March.
        QTest::newRow("yearly from a leap day")
            << "YEARLY" << 1 << "2024-02-29"
            << "" << open << 3 << QStringList{"2024-02-29", "2025-02-28", "2026-02-28"};
        QTest::newRow("half-yearly from 31 August")
            << "MONTHLY" << 6 << "2025-08-31"
            << "" << open << 3 << QStringList{"2025-08-31", "2026-02-28", "2026-08-31"};
        QTest::newRow("two weeks into summer time")
            << "WEEKLY" << 2 << "2025-03-24"
            << "" << open << 3 << QStringList{"2025-03-24", "2025-04-07", "2025-04-21"};
        // The week from 20 October holds a 25-hour day. Adding 7 times 24 hours to midnight would
        // end at 23:00 on 26 October, so the steps have to be calendar days.
        QTest::newRow("weekly out of summer time")
            << "WEEKLY" << 1 << "2025-10-20"
            << "" << open << 3 << QStringList{"2025-10-20", "2025-10-27", "2025-11-03"};
        QTest::newRow("end date included")
            << "MONTHLY" << 1 << "2025-01-10"
            << "" << std::optional<QString>("2025-02-10") << 3 << QStringList{"2025-01-10", "2025-02-10"};
        // An empty end date means the same as none, so it must not be compared as a date that lies
        // before the start.
        QTest::newRow("empty end date is open")
            << "MONTHLY" << 1 << "2025-01-10"
            << "" << std::optional<QString>("") << 2 << QStringList{"2025-01-10", "2025-02-10"};
        QTest::newRow("end before the start")
            << "MONTHLY" << 1 << "2025-01-10"
            << "" << std::optional<QString>("2025-01-09") << 3 << QStringList{};
        // The lower bound only filters. The dates keep the 15th from the start, so the first one
        // on or after 1 March is 15 March.
        QTest::newRow("from skips earlier dates")
            << "MONTHLY" << 1 << "2025-01-15"
            << "2025-03-01" << open << 3 << QStringList{"2025-03-15", "2025-04-15", "2025-05-15"};
        // 24 October 2095 is 34,993 days or 4,999 weeks after the start, which makes it the
        // 5,000th date with the start counted. A lower bound one day later finds nothing, because
        // the search ends there.
        QTest::newRow("from beyond the step cap") << "WEEKLY" << 1 << "2000-01-03"
                                                  << "2095-10-25" << open << 3 << QStringList{};
        // The same last date is still found when the bound lies before it, but it stays alone
        // although the limit allows three: skipped dates use up steps too.
        QTest::newRow("from inside the step cap") << "WEEKLY" << 1 << "2000-01-03"
                                                  << "2095-10-20" << open << 3 << QStringList{"2095-10-24"};
        QTest::newRow("limit 4") << "YEARLY" << 1 << "2025-05-01"
                                 << "" << open << 4
                                 << QStringList{"2025-05-01", "2026-05-01", "2027-05-01", "2028-05-01"};
        QTest::newRow("limit 0") << "YEARLY" << 1 << "2025-05-01"
                                 << "" << open << 0 << QStringList{};
        // A count of 0 would repeat the start date forever, so counts below 1 give an empty
        // schedule.
        QTest::newRow("count 0") << "MONTHLY" << 0 << "2025-01-10"
                                 << "" << open << 3 << QStringList{};
        QTest::newRow("negative count") << "WEEKLY" << -1 << "2025-01-10"
                                        << "" << open << 3 << QStringList{};
        // This row and the next three show that a start date must have the exact form yyyy-MM-dd.
        // Typed dates, missing leading zeros, padding and empty text give no dates.
        QTest::newRow("typed date") << "MONTHLY" << 1 << "1.2.2025"
                                    << "" << open << 3 << QStringList{};
        QTest::newRow("short pieces") << "MONTHLY" << 1 << "2025-1-5"
                                      << "" << open << 3 << QStringList{};
        QTest::newRow("padded") << "MONTHLY" << 1 << " 2025-01-05"
                                << "" << open << 3 << QStringList{};
        QTest::newRow("empty start") << "MONTHLY" << 1 << ""
                                     << "" << open << 3 << QStringList{};
        // Right form but impossible day: February 2025 has 28 days, so the 30th becomes 2 March.
        // The later dates then keep the 2nd, not the 30th.
        QTest::newRow("impossible day rolls over")
            << "MONTHLY" << 1 << "2025-02-30"
            << "" << open << 3 << QStringList{"2025-03-02", "2025-04-02", "2025-05-02"};
        QTest::newRow("unknown interval steps a month")
            << "DAILY" << 1 << "2025-01-31"
            << "" << open << 2 << QStringList{"2025-01-31", "2025-02-28"};
        QTest::newRow("stops before year 10000")
            << "YEARLY" << 1 << "9998-06-01"
            << "" << open << 5 << QStringList{"9998-06-01", "9999-06-01"};
        // 2147483647 weeks are about 15 billion days, more than a 32-bit int can hold. The start
        // date is still returned, and the schedule ends there.
        QTest::newRow("huge count") << "WEEKLY" << 2147483647 << "2025-01-06"
                                    << "" << open << 3 << QStringList{"2025-01-06"};
    }

    void schedules()
    {
        QFETCH(QString, interval);
        QFETCH(int, count);
        QFETCH(QString, start);
        QFETCH(QString, from);
        QFETCH(std::optional<QString>, end);
        QFETCH(int, limit);
        QFETCH(QStringList, dates);
        // The argument order differs from the column order. End, from, interval and start are all
        // text, so a swapped pair could easily go unnoticed by the compiler.
        QCOMPARE(recurringScheduleDates(end, from, interval, count, start, limit), dates);
    }

    void previewStart_data()
    {
        QTest::addColumn<QJsonObject>("series");
        QTest::addColumn<bool>("hasSeries");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("from");
        // Has no intervalCount. The unchanged row passes a count of 1 and expects the stored next
        // run, so a missing count has to compare equal to 1.
        const QJsonObject running = seriesJson(R"({"interval":"MONTHLY","startDate":"2025-01-10",
            "nextRunDate":"2025-06-10","generatedInvoiceCount":5})");
        QTest::newRow("new series") << QJsonObject() << false << "MONTHLY" << 1 << "2025-01-10"
                                    << "2025-01-10";
        // While no invoice has been generated, the preview begins at the start date, even though
        // the rhythm differs from the stored one and the date is already past.
        QTest::newRow("nothing produced yet")
            << seriesJson(R"({"interval":"MONTHLY","startDate":"2025-01-10","nextRunDate":"2025-01-10",
                             "generatedInvoiceCount":0})")
            << true << "WEEKLY" << 1 << "2025-01-10"
            << "2025-01-10";
        QTest::newRow("unchanged schedule") << running << true << "MONTHLY" << 1 << "2025-01-10"
                                            << "2025-06-10";
        // Once invoices exist, a changed rhythm or start makes the stored next run useless for the
        // preview, which then begins today, 18 April.
        QTest::newRow("rhythm changed") << running << true << "MONTHLY" << 2 << "2025-01-10"
                                        << "2025-04-18";
        QTest::newRow("start changed") << running << true << "MONTHLY" << 1 << "2025-01-11"
                                       << "2025-04-18";
        // The schedule is unchanged, but there is no next run to begin from, so today is used here
        // as well.
        QTest::newRow("ended series")
            << seriesJson(R"({"interval":"MONTHLY","startDate":"2025-01-10","generatedInvoiceCount":5})")
            << true << "MONTHLY" << 1 << "2025-01-10"
            << "2025-04-18";
    }

    void previewStart()
    {
        QFETCH(QJsonObject, series);
        QFETCH(bool, hasSeries);
        QFETCH(QString, interval);
        QFETCH(int, count);
        QFETCH(QString, start);
        QFETCH(QString, from);
        pinRecurringToday(QDate(2025, 4, 18));
        // Tells a new series, passed as no value, from a series whose object is merely empty.
        const std::optional<QJsonObject> given = hasSeries ? std::optional(series) : std::nullopt;
        QCOMPARE(recurringPreviewFrom(given, interval, count, start), from);
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("result");
        QTest::newRow("month and year") << "Wartung {monat} {jahr}"
                                        << "2025-01-15"
                                        << "Wartung Jänner 2025";
        QTest::newRow("date in double braces") << "Stand {{datum}}"
                                               << "2025-03-05"
                                               << "Stand 05.03.2025";
        // 30 December 2024 belongs to ISO week 1 of 2025, while {jahr} gives the calendar year of
        // the date. The two can therefore disagree around New Year.
        QTest::newRow("week 1 in the old year") << "KW {woche}/{jahr}"
                                                << "2024-12-30"
                                                << "KW 1/2024";
        // The opposite case: Sunday 3 January 2021 still belongs to week 53 of 2020.
        QTest::newRow("week 53") << "KW {{woche}}"
                                 << "2021-01-03"
                                 << "KW 53";
        QTest::newRow("week without a leading zero") << "{woche}"
                                                     << "2025-03-05"
                                                     << "10";
        // Names must match exactly, in case and without blanks inside the braces. Anything else
        // stays in the text as it was typed.
        QTest::newRow("capitalised stays") << "{Monat} {monat}"
                                           << "2025-05-02"
                                           << "{Monat} Mai";
        QTest::newRow("blanks stay") << "{ jahr } {{ jahr}}"
                                     << "2025-05-02"
                                     << "{ jahr } {{ jahr}}";
        // Double braces are replaced only when both sides are double. In "{{monat}" the inner pair
        // is used and one brace is left over, and "{{{jahr}}}" loses two of its three on each
        // side.
        QTest::newRow("unbalanced braces") << "{{monat} {monat}} {{{jahr}}}"
                                           << "2025-12-01"
                                           << "{Dezember Dezember} {2025}";
        QTest::newRow("unclosed at the end") << "Abo {jahr"
                                             << "2025-12-01"
                                             << "Abo {jahr";
        QTest::newRow("no placeholder") << "Wartung"
                                        << "2025-12-01"
                                        << "Wartung";
        // Without a readable date the placeholders stay visible. The date follows the same rules
        // as a schedule start: strict form, but an impossible day rolls over.
        QTest::newRow("empty date") << "{monat}"
                                    << ""
                                    << "{monat}";
        QTest::newRow("malformed date") << "{monat}"
                                        << "2025-1-15"
                                        << "{monat}";
        QTest::newRow("rolled-over date") << "{datum}"
                                          << "2025-02-30"
                                          << "02.03.2025";
    }

    void placeholders()
    {
        QFETCH(QString, text);
        QFETCH(QString, date);
        QFETCH(QString, result);
        QCOMPARE(previewRecurringText(text, date), result);
    }

    // The rows also fix which status wins when several could apply: archived, then error, then
    // ended, then paused or active.
    void statusAndHints_data()
    {
        QTest::addColumn<QJsonObject>("series");
        QTest::addColumn<QString>("status");
        QTest::addColumn<StatusTone>("tone");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("toggle");
        // Today is 18 April 2025.
        QTest::newRow("active, later") << seriesJson(R"({"active":true,"nextRunDate":"2025-04-25"})")
                                       << "Aktiv" << StatusTone::info << "in 7 Tagen" << true;
        QTest::newRow("active, tomorrow") << seriesJson(R"({"active":true,"nextRunDate":"2025-04-19"})")
                                          << "Aktiv" << StatusTone::info << "morgen" << true;
        QTest::newRow("active, today") << seriesJson(R"({"active":true,"nextRunDate":"2025-04-18"})")
                                       << "Aktiv" << StatusTone::info << "heute" << true;
        // An active series whose run date has passed gets a catch-up text, not a negative number
        // of days. A paused one gets the resume text whatever its date.
        QTest::newRow("active, yesterday") << seriesJson(R"({"active":true,"nextRunDate":"2025-04-17"})")
                                           << "Aktiv" << StatusTone::info << "wird nachgeholt" << true;
        QTest::newRow("paused, in the past")
            << seriesJson(R"({"active":false,"nextRunDate":"2025-01-01"})") << "Pausiert"
            << StatusTone::neutral << "nach Fortsetzen" << true;
        // Only a JSON true counts as active; the text "true" does not.
        QTest::newRow("active as text is paused")
            << seriesJson(R"({"active":"true","nextRunDate":"2025-05-01"})") << "Pausiert"
            << StatusTone::neutral << "nach Fortsetzen" << true;
        QTest::newRow("ended") << seriesJson(R"({"active":true,"nextRunDate":""})") << "Beendet"
                               << StatusTone::muted << "" << false;
        QTest::newRow("archived with an error")
            << seriesJson(R"({"active":true,"deletedAt":"2025-04-01T10:00:00Z","lastError":"Kein Kunde",
                             "nextRunDate":"2025-05-01"})")
            << "Archiviert" << StatusTone::muted << "" << false;
        // The error outranks the missing next run in the status, but without a next run there is
        // still nothing to toggle.
        QTest::newRow("error without next run")
            << seriesJson(R"({"active":true,"lastError":"Versand fehlgeschlagen"})") << "Aktion erforderlich"
            << StatusTone::danger << "" << false;
        // A lastError made of blanks counts as no error. The hint is 12 remaining days in April
        // plus 18 in May, which gives 30.
        QTest::newRow("blank error") << seriesJson(
                                            R"({"active":true,"lastError":"  ","nextRunDate":"2025-05-18"})")
                                     << "Aktiv" << StatusTone::info << "in 30 Tagen" << true;
        // Ended depends on the next run being empty, not on it being readable. With "bald" the
        // series stays active and can be toggled, and only the hint is left blank.
        QTest::newRow("unreadable next run") << seriesJson(R"({"active":true,"nextRunDate":"bald"})")
                                             << "Aktiv" << StatusTone::info << "" << true;
    }

    void statusAndHints()
    {
        QFETCH(QJsonObject, series);
        QFETCH(QString, status);
        QFETCH(StatusTone, tone);
        QFETCH(QString, hint);
        QFETCH(bool, toggle);
        pinRecurringToday(QDate(2025, 4, 18));
        QCOMPARE(recurringStatusText(series), status);
        // The tone is looked up from the status text, not from the series, so rewording a status
        // also affects its tone.
        QCOMPARE(recurringStatusTone(status), tone);
        QCOMPARE(recurringNextRunHint(series), hint);
        QCOMPARE(canToggleRecurring(series), toggle);
    }

    void hintCountsCalendarDaysAcrossSummerTime()
    {
        // Five minutes after midnight, right after the night the clock jumps forward.
        Clock::setNowForTesting(QDateTime(QDate(2025, 3, 29), QTime(0, 5)));
        // 30 March has only 23 hours, so just 70 hours and 55 minutes remain until 1 April begins.
        // Rounding that down to whole days would give 2.
        QCOMPARE(recurringNextRunHint(seriesJson(R"({"active":true,"nextRunDate":"2025-04-01"})")),
                 QStringLiteral("in 3 Tagen"));
    }

    void modeHints()
    {
        QCOMPARE(recurringModeHint(QJsonValue("SEND")), QStringLiteral("wird automatisch versendet"));
        QCOMPARE(recurringModeHint(QJsonValue("DRAFT")), QStringLiteral("wird als Entwurf erstellt"));
        // A missing mode reads as a draft, so sending is announced only when SEND is stored.
        QCOMPARE(recurringModeHint(QJsonValue()), QStringLiteral("wird als Entwurf erstellt"));
    }

    // A gross amount that is present wins, even when it is 0 or differs from net plus tax.
    // Otherwise net and tax are added, with a missing tax counted as 0.
    void templateAmounts_data()
    {
        QTest::addColumn<QJsonObject>("invoiceTemplate");
        QTest::addColumn<QString>("amount");
        QTest::newRow("gross zero") << seriesJson(R"({"grossAmount":0})") << "€ 0,00";
        QTest::newRow("gross wins") << seriesJson(R"({"grossAmount":1234.5,"netAmount":1,"taxAmount":1})")
                                    << "€ 1.234,50";
        QTest::newRow("only net") << seriesJson(R"({"netAmount":100})") << "€ 100,00";
        // A null gross counts as missing, so the amount is 100.10 + 20.02 = 120.12.
        QTest::newRow("net and tax") << seriesJson(
                                            R"({"grossAmount":null,"netAmount":100.1,"taxAmount":20.02})")
                                     << "€ 120,12";
        QTest::newRow("other currency")
            << seriesJson(R"({"currency":"CHF","netAmount":10,"taxAmount":0.5})") << "CHF 10,50";
        // With no amount at all the text stays empty, so it cannot be mistaken for a real zero,
        // which reads "€ 0,00".
        QTest::newRow("no amount") << seriesJson(R"({"currency":"EUR"})") << "";
    }

    void templateAmounts()
    {
        QFETCH(QJsonObject, invoiceTemplate);
        QFETCH(QString, amount);
        QCOMPARE(recurringTemplateAmount(invoiceTemplate), amount);
    }

    void weekdays_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("weekday");
        QTest::newRow("monday") << "2025-03-24"
                                << "Montag";
        QTest::newRow("sunday of the clock change") << "2025-03-30"
                                                    << "Sonntag";
        QTest::newRow("leap day") << "2024-02-29"
                                  << "Donnerstag";
        // Empty and unreadable dates both give an empty label instead of a guessed weekday.
        QTest::newRow("no date") << ""
                                 << "";
        QTest::newRow("unreadable") << "morgen"
                                    << "";
    }

    void weekdays()
    {
        QFETCH(QString, date);
        QFETCH(QString, weekday);
        QCOMPARE(recurringWeekdayLabel(date), weekday);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(RecurringRulesTest)
#include "tst_recurring_rules.moc"
