/*
 * Checks the formatting helpers for dates, money, numbers, file sizes and initials, mostly through
 * tables of input and expected text. Time matters twice: the process zone is set to Vienna before
 * the first row is built, and tests that need a fixed today pin the Clock, which is released after
 * each run. The date tables show a missing result as an invalid or null value. They also set two
 * readers apart: the one for ISO text rolls an impossible day over, the one for typed text refuses
 * it.
 */
#include "core/clock.h"
#include "core/formatting.h"

#include <QtTest>
#include <QRandomGenerator>

#include <cmath>
#include <ctime>
#include <limits>

using namespace torvana;

namespace {

// The instant depends on the process zone, so this may be called only after initTestCase has set
// it; data slots run later than that.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

QDateTime utc(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// Full messages are compared, so a row also tells a blank required field from a wrongly written
// date.
const QString kWrongFormat = QStringLiteral("Bitte verwende das Format TT.MM.JJJJ.");
const QString kMissingDate = QStringLiteral("Bitte gib ein Datum im Format TT.MM.JJJJ ein.");

} // namespace

// initTestCase runs once before all other slots, cleanup after each test and each data row.
class TestFormatting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void parseIsoDateReads_data();
    void parseIsoDateReads();
    void formatDateShowsServiceDates_data();
    void formatDateShowsServiceDates();
    void formatDateTimeShowsTheNamedZone_data();
    void formatDateTimeShowsTheNamedZone();
    void typedDates_data();
    void typedDates();
    void validateDateInputRejects_data();
    void validateDateInputRejects();
    void todayIsTheLocalDateOfTheClock();
    void addDaysIsoCountsCalendarDays_data();
    void addDaysIsoCountsCalendarDays();
    void daysUntilCountsCalendarDays_data();
    void daysUntilCountsCalendarDays();

    void formatMoneyShowsAmounts_data();
    void formatMoneyShowsAmounts();
    void formatWholeMoneyRoundsToUnits_data();
    void formatWholeMoneyRoundsToUnits();
    void formatCurrencySumsPerCurrency_data();
    void formatCurrencySumsPerCurrency();
    void roundMoneyRoundsHalfUp_data();
    void roundMoneyRoundsHalfUp();
    void normalizeQuantityRoundsHoursOnly();
    void parseDecimalInputReadsBothMarks_data();
    void parseDecimalInputReadsBothMarks();
    void formatDecimalShowsFractions_data();
    void formatDecimalShowsFractions();
    void formatDecimalMatchesQtDigits();
    void thousandsGroups_data();
    void thousandsGroups();
    void fileSizeLabelPicksTheUnit_data();
    void fileSizeLabelPicksTheUnit();
    void initialsSkipTitles_data();
    void initialsSkipTitles();
};

void TestFormatting::initTestCase()
{
    // Vienna changes to summer time on 30 March 2025 and back on 26 October 2025.
    qputenv("TZ", "Europe/Vienna");
    // Makes the C library read TZ again; without it an earlier zone could stay in force.
    tzset();
    // A system without this zone's rules fails here, which stops the whole run rather than
    // scattering failures over later tests.
    QCOMPARE(local(2025, 1, 15).offsetFromUtc(), 3600);
    QCOMPARE(local(2025, 7, 15).offsetFromUtc(), 7200);
}

void TestFormatting::cleanup()
{
    // A pinned time would otherwise leak into the next test.
    Clock::setNowForTesting(std::nullopt);
}

void TestFormatting::parseIsoDateReads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: absent

    QTest::newRow("plain date") << "2025-01-15" << local(2025, 1, 15);
    QTest::newRow("short pieces") << "2025-1-5" << local(2025, 1, 5);
    // February 2025 has 28 days, so day 30 is two days past its end: 2 March.
    QTest::newRow("day rolls over") << "2025-02-30" << local(2025, 3, 2);
    QTest::newRow("month rolls over") << "2025-13-01" << local(2026, 1, 1);
    QTest::newRow("day zero is the month before") << "2025-03-00" << local(2025, 2, 28);
    QTest::newRow("blanks around") << "  2025-01-15 " << local(2025, 1, 15);
    QTest::newRow("local time") << "2025-01-15T08:00:00" << local(2025, 1, 15, 8);
    // A date-time holds milliseconds, so .123456 comes back as 123.
    QTest::newRow("fraction of seconds")
        << "2025-01-15T08:00:00.123456" << local(2025, 1, 15, 8).addMSecs(123);
    QTest::newRow("UTC") << "2025-01-15T08:00:00Z" << utc(2025, 1, 15, 8);
    // 09:30 at one hour ahead is 08:30 UTC; the result is kept in UTC, not with its offset.
    QTest::newRow("offset gives UTC") << "2025-01-15T09:30:00+01:00" << utc(2025, 1, 15, 8, 30);
    // 02:30 does not exist on that day; it is read with the winter offset.
    QTest::newRow("summer time gap") << "2025-03-30T02:30:00" << local(2025, 3, 30, 3, 30);
    QTest::newRow("fourth number piece ignored") << "2025-01-15-07" << local(2025, 1, 15);
    QTest::newRow("German date") << "15.01.2025" << QDateTime();
    // Beyond what a date-time can hold.
    QTest::newRow("year 300 million") << "300000000-01-01" << QDateTime();
    QTest::newRow("missing day") << "2025-01" << QDateTime();
    QTest::newRow("word piece") << "2025-01-xx" << QDateTime();
    QTest::newRow("blank") << "   " << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void TestFormatting::parseIsoDateReads()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const std::optional<QDateTime> parsed = parseIsoDate(text);
    QCOMPARE(parsed.has_value(), expected.isValid());
    // The calendar-date reader agrees with the date of the full reading.
    const std::optional<QDate> day = parseIsoCalendarDate(text);
    // Both readers must refuse the same texts, so day may be dereferenced below wherever parsed is
    // set.
    QCOMPARE(day.has_value(), expected.isValid());
    if (!parsed)
        return;
    QCOMPARE(*day, parsed->date());
    QVERIFY(parsed->isValid());
    // Comparing two date-times compares instants only, so 09:30 in Vienna would equal 08:30 UTC.
    // The spec is checked separately because the shown hour depends on it.
    QCOMPARE(parsed->timeSpec(), expected.timeSpec());
    QCOMPARE(*parsed, expected);
}

void TestFormatting::formatDateShowsServiceDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("service date") << "2025-03-07"
                                  << "07.03.2025";
    QTest::newRow("short pieces") << "2025-1-5"
                                  << "05.01.2025";
    // Rolls over as in parseIsoDate, where 30 February is read as 2 March.
    QTest::newRow("rolled over") << "2025-02-30"
                                 << "02.03.2025";
    // In Vienna it is already 00:30 on the 16th; the date is taken in the zone the text names.
    QTest::newRow("UTC late evening stays that day") << "2025-01-15T23:30:00Z"
                                                     << "15.01.2025";
    QTest::newRow("empty") << ""
                           << "-";
    QTest::newRow("no date") << "gestern"
                             << "-";
    QTest::newRow("year 300 million") << "300000000-01-01"
                                      << "-";
}

void TestFormatting::formatDateShowsServiceDates()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(formatDate(text), expected);
}

void TestFormatting::formatDateTimeShowsTheNamedZone_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("local") << "2025-01-15T08:05:00"
                           << "15.01.2025 08:05";
    // Local time in Vienna would be 09:05; the hour written in the text is kept.
    QTest::newRow("UTC is not converted") << "2025-01-15T08:05:00Z"
                                          << "15.01.2025 08:05";
    // An offset is resolved to UTC first, so 08:05 minus one hour is shown.
    QTest::newRow("offset shown in UTC") << "2025-01-15T08:05:00+01:00"
                                         << "15.01.2025 07:05";
    QTest::newRow("date only") << "2025-01-15"
                               << "15.01.2025 00:00";
    // Unpadded pieces give the date alone, without the 00:00 that the padded form above gets.
    QTest::newRow("falls back to the date") << "2025-1-5"
                                            << "05.01.2025";
    QTest::newRow("no date") << ""
                             << "-";
}

void TestFormatting::formatDateTimeShowsTheNamedZone()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(formatDateTime(text), expected);
}

// One row drives three functions: parseFlexibleDate, formatDateInput and dateInputToIso. Where the
// first finds no date, the second gives back the trimmed text, so typing is not lost, and the
// third its fallback.
void TestFormatting::typedDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected"); // invalid: not a date
    QTest::addColumn<QString>("shown");  // formatDateInput
    QTest::addColumn<QString>("iso");    // dateInputToIso with the fallback "fb"

    QTest::newRow("short typed") << "1.2.2025" << QDate(2025, 2, 1) << "01.02.2025"
                                 << "2025-02-01";
    QTest::newRow("full typed") << " 01.02.2025 " << QDate(2025, 2, 1) << "01.02.2025"
                                << "2025-02-01";
    QTest::newRow("ISO") << "2025-02-01" << QDate(2025, 2, 1) << "01.02.2025"
                         << "2025-02-01";
    QTest::newRow("leap day") << "29.2.2024" << QDate(2024, 2, 29) << "29.02.2024"
                              << "2024-02-29";
    // Both outputs pad the year to four digits, unlike formatCsvDate, which leaves 999 as it is.
    QTest::newRow("year padded to four digits") << "1.2.999" << QDate(999, 2, 1) << "01.02.0999"
                                                << "0999-02-01";
    QTest::newRow("ISO date-time") << "2025-02-01T10:00:00" << QDate(2025, 2, 1) << "01.02.2025"
                                   << "2025-02-01";
    QTest::newRow("day beyond month") << "31.02.2025" << QDate() << "31.02.2025"
                                      << "fb";
    QTest::newRow("no leap day") << "29.2.2025" << QDate() << "29.2.2025"
                                 << "fb";
    QTest::newRow("month 13") << "1.13.2025" << QDate() << "1.13.2025"
                              << "fb";
    QTest::newRow("day zero") << "0.1.2025" << QDate() << "0.1.2025"
                              << "fb";
    // parseIsoDate would roll this to 2 March; typed input is refused instead, in ISO form too.
    QTest::newRow("ISO day beyond month") << "2025-02-30" << QDate() << "2025-02-30"
                                          << "fb";
    QTest::newRow("ISO month 13") << " 2025-13-01 " << QDate() << "2025-13-01"
                                  << "fb";
    QTest::newRow("slashes") << "13/01/2025" << QDate() << "13/01/2025"
                             << "fb";
    QTest::newRow("empty") << "  " << QDate() << ""
                           << "fb";
}

void TestFormatting::typedDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QFETCH(QString, shown);
    QFETCH(QString, iso);

    const std::optional<QDate> parsed = parseFlexibleDate(text);
    // An invalid QDate equals another invalid one, so value_or lets refused rows use the same
    // comparison.
    QCOMPARE(parsed.value_or(QDate()), expected);
    QCOMPARE(formatDateInput(text), shown);
    QCOMPARE(dateInputToIso(text, QStringLiteral("fb")), iso);
}

void TestFormatting::validateDateInputRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("expected"); // null: valid

    QTest::newRow("valid") << "1.2.2025" << true << QString();
    // The required flag matters only for blank text; the optional row with 31 February still
    // fails.
    QTest::newRow("blank, optional") << "   " << false << QString();
    QTest::newRow("blank, required") << "   " << true << kMissingDate;
    QTest::newRow("slashes") << "13/01/2025" << true << kWrongFormat;
    QTest::newRow("impossible day, optional") << "31.02.2025" << false << kWrongFormat;
    QTest::newRow("impossible ISO day") << "2025-02-30" << true << kWrongFormat;
    // Years the client could not send and read back as typed.
    QTest::newRow("year 0") << "1.1.0" << true << kWrongFormat;
    QTest::newRow("ISO year 0") << "0000-01-01" << true << kWrongFormat;
    QTest::newRow("year 400 million") << "1.1.400049049" << true << kWrongFormat;
}

void TestFormatting::validateDateInputRejects()
{
    QFETCH(QString, text);
    QFETCH(bool, required);
    QFETCH(QString, expected);
    // No message turns into a null string, which is what the valid rows expect.
    QCOMPARE(validateDateInput(text, required).value_or(QString()), expected);
}

void TestFormatting::todayIsTheLocalDateOfTheClock()
{
    Clock::setNowForTesting(local(2025, 6, 10, 23, 30));
    QCOMPARE(todayIso(), QStringLiteral("2025-06-10"));
    // 22:30 UTC is already the next day in Vienna.
    Clock::setNowForTesting(utc(2025, 6, 10, 22, 30));
    QCOMPARE(todayIso(), QStringLiteral("2025-06-11"));
    // Unpinned, the remembered day is the system's, also after a pinned one.
    Clock::setNowForTesting(std::nullopt);
    // Midnight may pass between the calls, so the system's date is accepted as read before or
    // after Clock::today().
    const QDate before = QDate::currentDate();
    const QDate today = Clock::today();
    QVERIFY(today == before || today == QDate::currentDate());
    QCOMPARE(Clock::today(), today);
}

void TestFormatting::addDaysIsoCountsCalendarDays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("expected");

    // 26 October has 25 hours: 48 hours from midnight on the 25th reach only 23:00 on the 26th, so
    // days must be counted on the calendar.
    QTest::newRow("across the change to winter time") << "2025-10-25" << 2 << "2025-10-27";
    QTest::newRow("across the change to summer time") << "2025-03-29" << 2 << "2025-03-31";
    QTest::newRow("back across the change") << "2025-10-27" << -2 << "2025-10-25";
    // 28 days of February and 2 of March make up the 30.
    QTest::newRow("over a short month") << "2025-01-31" << 30 << "2025-03-02";
    QTest::newRow("rolled-over base") << "2025-02-30" << 1 << "2025-03-03";
    QTest::newRow("no date counts from today") << "bald" << 1 << "2025-10-27";
}

void TestFormatting::addDaysIsoCountsCalendarDays()
{
    QFETCH(QString, text);
    QFETCH(int, days);
    QFETCH(QString, expected);
    // Only the row without a date uses the pinned day; 26 October plus one gives its 27th.
    Clock::setNowForTesting(local(2025, 10, 26, 23, 30));
    QCOMPARE(addDaysIso(text, days), expected);
}

void TestFormatting::daysUntilCountsCalendarDays_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("yesterday") << local(2025, 6, 10, 9) << "2025-06-09" << -1;
    QTest::newRow("today, late") << local(2025, 6, 10, 23, 59) << "2025-06-10" << 0;
    // Only half an hour remains until the 11th begins, yet it counts as a full day.
    QTest::newRow("tomorrow, late evening") << local(2025, 6, 10, 23, 30) << "2025-06-11" << 1;
    // From 23:30 to the start of the 31st are 23.5 hours, since one hour is skipped; dividing
    // hours by 24 would give too few days.
    QTest::newRow("two days across summer time") << local(2025, 3, 29, 23, 30) << "2025-03-31" << 2;
    QTest::newRow("two days across winter time") << local(2025, 10, 25, 23, 30) << "2025-10-27" << 2;
    // The time of the target is dropped: 39 hours and 59 minutes still count as one day.
    QTest::newRow("date-time counts its day") << local(2025, 6, 10, 8) << "2025-06-11T23:59:00" << 1;
    // The result is a plain int, so a missing date gives 99999 and cannot be mistaken for 0,
    // today.
    QTest::newRow("no date") << local(2025, 6, 10) << "demnächst" << 99999;
    QTest::newRow("empty") << local(2025, 6, 10) << "" << 99999;
}

void TestFormatting::daysUntilCountsCalendarDays()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, text);
    QFETCH(int, expected);
    Clock::setNowForTesting(now);
    QCOMPARE(daysUntil(text), expected);
}

void TestFormatting::formatMoneyShowsAmounts_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("expected");

    QTest::newRow("grouping") << QJsonValue(1234.5) << "EUR"
                              << "€ 1.234,50";
    QTest::newRow("millions") << QJsonValue(1234567.89) << "EUR"
                              << "€ 1.234.567,89";
    // The minus goes before the currency sign, not before the digits.
    QTest::newRow("negative") << QJsonValue(-3) << "EUR"
                              << "-€ 3,00";
    // EUR is shown as a sign, the other codes here trimmed and in capitals.
    QTest::newRow("other currency") << QJsonValue(10) << "usd"
                                    << "USD 10,00";
    QTest::newRow("currency with blanks") << QJsonValue(5) << " chf "
                                          << "CHF 5,00";
    QTest::newRow("text with comma") << QJsonValue(QStringLiteral("12,5")) << "EUR"
                                     << "€ 12,50";
    // An absent amount counts as 0 and an empty currency as EUR.
    QTest::newRow("absent, empty currency") << QJsonValue(QJsonValue::Undefined) << ""
                                            << "€ 0,00";
    QTest::newRow("unreadable") << QJsonValue(QStringLiteral("viel")) << "EUR"
                                << "€ 0,00";
    // As a double, 1.005 lies slightly below the half cent; the result must still follow the
    // decimal reading.
    QTest::newRow("half cent up") << QJsonValue(1.005) << "EUR"
                                  << "€ 1,01";
    // The sign is decided after rounding, or this would read -€ 0,00.
    QTest::newRow("negative that shows as zero") << QJsonValue(-0.004) << "EUR"
                                                 << "€ 0,00";
}

void TestFormatting::formatMoneyShowsAmounts()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, currency);
    QFETCH(QString, expected);
    QCOMPARE(formatMoney(value, currency), expected);
}

void TestFormatting::formatWholeMoneyRoundsToUnits_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("expected");

    QTest::newRow("rounds down") << 1234.4 << "EUR"
                                 << "€ 1.234";
    QTest::newRow("rounds up") << 1234.6 << "EUR"
                               << "€ 1.235";
    QTest::newRow("negative") << -1500.0 << "EUR"
                              << "-€ 1.500";
    QTest::newRow("other currency") << 99.0 << "gbp"
                                    << "GBP 99";
    // The same rule for whole units: -0.4 rounds to zero and loses its minus.
    QTest::newRow("small negative") << -0.4 << "EUR"
                                    << "€ 0";
}

void TestFormatting::formatWholeMoneyRoundsToUnits()
{
    QFETCH(double, amount);
    QFETCH(QString, currency);
    QFETCH(QString, expected);
    QCOMPARE(formatWholeMoney(amount, currency), expected);
}

void TestFormatting::formatCurrencySumsPerCurrency_data()
{
    QTest::addColumn<QJsonArray>("documents");
    QTest::addColumn<QString>("expected");

    QTest::newRow("none") << QJsonArray() << "€ 0,00";
    // Sums are ordered by code, not by first appearance, so CHF comes before EUR.
    QTest::newRow("two currencies in code order")
        << QJsonArray{QJsonObject{{"currency", "eur"}, {"grossAmount", 10}},
                      QJsonObject{{"currency", "CHF"}, {"grossAmount", 5}}}
        << "CHF 5,00 · € 10,00";
    // 10.5 + 2.25 + 1 = 13.75: codes are normalised before grouping, text amounts are read, and a
    // document without currency counts as EUR.
    QTest::newRow("one currency summed")
        << QJsonArray{QJsonObject{{"currency", "EUR"}, {"grossAmount", 10.5}},
                      QJsonObject{{"currency", " eur "}, {"grossAmount", "2,25"}},
                      QJsonObject{{"grossAmount", 1}}}
        << "€ 13,75";
    QTest::newRow("three currencies") << QJsonArray{QJsonObject{{"currency", "USD"}, {"grossAmount", 1}},
                                                    QJsonObject{{"currency", "EUR"}, {"grossAmount", 2}},
                                                    QJsonObject{{"currency", "CHF"}, {"grossAmount", 3}}}
                                      << "CHF 3,00 · € 2,00 · USD 1,00";
}

void TestFormatting::formatCurrencySumsPerCurrency()
{
    QFETCH(QJsonArray, documents);
    QFETCH(QString, expected);
    QList<QJsonObject> list;
    for (const QJsonValue &document : documents)
        list.append(document.toObject());
    QCOMPARE(formatCurrencySums(list), expected);
}

void TestFormatting::roundMoneyRoundsHalfUp_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");

    QTest::newRow("0.125") << 0.125 << 0.13;
    QTest::newRow("1.0049") << 1.0049 << 1.0;
    // Multiplied by 100 this gives slightly less than 100.5, so plain rounding would yield 1.00.
    QTest::newRow("1.005 despite binary") << 1.005 << 1.01;
    QTest::newRow("2.675 despite binary") << 2.675 << 2.68;
    // Halves go towards plus infinity, not away from zero: -100.5 cents become -100.
    QTest::newRow("negative half towards plus") << -1.005 << -1.0;
    QTest::newRow("negative beyond half") << -1.006 << -1.01;
    QTest::newRow("large amount") << 1234567.891 << 1234567.89;
    QTest::newRow("not a number") << std::nan("") << std::nan("");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity()
                              << std::numeric_limits<double>::infinity();
    // Multiplying this by 100 would overflow to infinity; it has to come back unchanged.
    QTest::newRow("largest finite stays finite")
        << std::numeric_limits<double>::max() << std::numeric_limits<double>::max();
}

void TestFormatting::roundMoneyRoundsHalfUp()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    // QCOMPARE on doubles allows a tiny relative difference, so the last binary digits do not
    // matter, while a whole cent in these small amounts does.
    QCOMPARE(roundMoney(value), expected);
    QCOMPARE(roundToCents(value), expected);
}

// Hours are rounded to two decimals, but the code must match exactly: "hour" in small letters
// keeps 1.005, just as PIECE keeps 1.2345.
void TestFormatting::normalizeQuantityRoundsHoursOnly()
{
    QCOMPARE(normalizeQuantityForUnit(QStringLiteral("HOUR"), 1.005), 1.01);
    QCOMPARE(normalizeQuantityForUnit(QStringLiteral("hour"), 1.005), 1.005);
    QCOMPARE(normalizeQuantityForUnit(QStringLiteral("PIECE"), 1.2345), 1.2345);
}

void TestFormatting::parseDecimalInputReadsBothMarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("expected");

    // When both marks occur, the last one is the decimal mark, so 1.234,56 and 1,234.56 give the
    // same number.
    QTest::newRow("German grouping") << "1.234,56" << true << 1234.56;
    QTest::newRow("English grouping") << "1,234.56" << true << 1234.56;
    QTest::newRow("decimal comma") << "12,5" << true << 12.5;
    // Three digits after a single point do not make it a grouping point; the result is not 1234.
    QTest::newRow("single point is a decimal point") << "1.234" << true << 1.234;
    // A mark that repeats can only be grouping, as a number has one decimal mark.
    QTest::newRow("several points group") << "1.234.567" << true << 1234567.0;
    QTest::newRow("several commas group") << "1,234,567" << true << 1234567.0;
    QTest::newRow("trailing comma") << "12," << true << 12.0;
    QTest::newRow("leading comma") << ",5" << true << 0.5;
    QTest::newRow("negative") << "-3,5" << true << -3.5;
    QTest::newRow("plus sign") << "+2" << true << 2.0;
    QTest::newRow("apostrophes") << "1'000" << true << 1000.0;
    // Blanks go from the inside too, no-break and narrow ones included, which leaves 1234567,5.
    QTest::newRow("blanks and no-break spaces")
        << QStringLiteral(" 1\u00A0234\u202F567 ,5 ") << true << 1234567.5;
    // The comma appears on both sides of the point, so no single decimal mark can be chosen.
    QTest::newRow("mixed marks") << "1,2.3,4" << false << 0.0;
    // Refused although a plain number conversion would accept it as 100000.
    QTest::newRow("exponent") << "1e5" << false << 0.0;
    QTest::newRow("word") << "zehn" << false << 0.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
    QTest::newRow("mark only") << "," << false << 0.0;
    QTest::newRow("blank") << "  " << false << 0.0;
    // A 1 with 400 zeros exceeds the double range, which ends near 1.8e308, and must not come back
    // as infinity.
    QTest::newRow("too large") << QStringLiteral("1").append(QString(400, QLatin1Char('0'))) << false << 0.0;
}

void TestFormatting::parseDecimalInputReadsBothMarks()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(double, expected);
    const std::optional<double> parsed = parseDecimalInput(text);
    QCOMPARE(parsed.has_value(), readable);
    if (parsed)
        QCOMPARE(*parsed, expected);
}

void TestFormatting::formatDecimalShowsFractions_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("grouping");
    QTest::addColumn<int>("maxDigits");
    QTest::addColumn<int>("minDigits");
    QTest::addColumn<QString>("expected");

    QTest::newRow("grouped") << true << 1234.5 << true << 2 << 0 << "1.234,5";
    QTest::newRow("whole") << true << 2.0 << true << 2 << 0 << "2";
    QTest::newRow("minimum digits") << true << 2.0 << true << 2 << 2 << "2,00";
    // Where the two limits contradict each other, the minimum wins: three digits although the
    // maximum is one.
    QTest::newRow("minimum above maximum") << true << 1.5 << true << 1 << 3 << "1,500";
    QTest::newRow("rounded to maximum") << true << 1.23456 << true << 3 << 0 << "1,235";
    QTest::newRow("ungrouped") << true << 1234567.5 << false << 2 << 0 << "1234567,5";
    QTest::newRow("negative") << true << -1234.25 << true << 2 << 0 << "-1.234,25";
    QTest::newRow("negative shown as zero") << true << -0.001 << true << 2 << 0 << "0";
    QTest::newRow("absent") << false << 0.0 << true << 2 << 0 << "0";
    // Exact binary ties round up, values just below a tie round down.
    QTest::newRow("exact tie rounds up") << true << 0.125 << true << 2 << 0 << "0,13";
    QTest::newRow("exact whole tie") << true << 2.5 << true << 0 << 0 << "3";
    // The double nearest 1.115 lies just below it, and the digits follow that stored value;
    // roundMoney, by contrast, turns 1.005 into 1.01.
    QTest::newRow("just below a tie") << true << 1.115 << true << 2 << 0 << "1,11";
    // Beyond the range of a 64-bit integer, so the digits cannot come from such a conversion.
    QTest::newRow("huge") << true << 1e21 << true << 2 << 0 << "1.000.000.000.000.000.000.000";
    QTest::newRow("grouping at every third digit") << true << 123456789.0 << true << 0 << 0 << "123.456.789";
}

void TestFormatting::formatDecimalShowsFractions()
{
    QFETCH(bool, present);
    QFETCH(double, value);
    QFETCH(bool, grouping);
    QFETCH(int, maxDigits);
    QFETCH(int, minDigits);
    QFETCH(QString, expected);
    const std::optional<double> input = present ? std::optional<double>(value) : std::nullopt;
    QCOMPARE(formatDecimal(input, DecimalFormat{grouping, maxDigits, minDigits}), expected);
    // formatDecimalInput is the ungrouped form, so only rows without grouping apply to it.
    if (!grouping)
        QCOMPARE(formatDecimalInput(input, maxDigits, minDigits), expected);
}

// The fast digit writer must give Qt's digits for every value, ties and near-ties included.
void TestFormatting::formatDecimalMatchesQtDigits()
{
    // The fixed seed repeats the same values in each run, so a failure can be reproduced.
    QRandomGenerator random(20261215);
    for (int i = 0; i < 20000; ++i) {
        const int digits = int(random.bounded(5));
        const double scale = std::pow(10.0, digits);
        double value = 0;
        switch (i % 3) {
        case 0: value = random.bounded(1e7); break;
        // With two digits and a drawn 123 this is 1.235, halfway between 1.23 and 1.24 in decimal,
        // though often not exactly so in binary.
        case 1: value = (double(random.bounded(1000000)) + 0.5) / scale; break; // ties
        // The next double towards zero, so the value lies one smallest step below such a half.
        default: value = std::nextafter((double(random.bounded(100000)) + 0.5) / scale, 0.0); break;
        }
        // QString::number writes a point whatever the locale, so swapping the mark is enough.
        const QString expected = QString::number(value, 'f', digits).replace(QLatin1Char('.'), QLatin1Char(','));
        // Equal minimum and maximum keep trailing zeros, as Qt's 'f' format does.
        QCOMPARE(formatDecimal(value, DecimalFormat{false, digits, digits}), expected);
    }
}

void TestFormatting::thousandsGroups_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("expected");

    QTest::newRow("4000") << qint64(4000) << "4.000";
    QTest::newRow("1234567") << qint64(1234567) << "1.234.567";
    QTest::newRow("999") << qint64(999) << "999";
    QTest::newRow("0") << qint64(0) << "0";
    QTest::newRow("-1500") << qint64(-1500) << "-1.500";
    // The minus must not count as a digit, or this would become -.999.
    QTest::newRow("-999") << qint64(-999) << "-999";
    // This value has no positive counterpart in qint64, so the sign cannot simply be flipped
    // before writing digits.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-9.223.372.036.854.775.808";
}

void TestFormatting::thousandsGroups()
{
    QFETCH(qint64, number);
    QFETCH(QString, expected);
    QCOMPARE(thousands(number), expected);
}

void TestFormatting::fileSizeLabelPicksTheUnit_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << qint64(0) << "0,0 KB";
    QTest::newRow("half a kilobyte") << qint64(512) << "0,5 KB";
    // The unit is chosen from the bytes before rounding: 1048575 is below 1024 * 1024, and
    // 1023.999 KB then rounds to 1024,0.
    QTest::newRow("just below a megabyte") << qint64(1048575) << "1024,0 KB";
    QTest::newRow("one megabyte") << qint64(1048576) << "1,0 MB";
    QTest::newRow("5.5 megabytes") << qint64(5767168) << "5,5 MB";
}

void TestFormatting::fileSizeLabelPicksTheUnit()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(fileSizeLabel(bytes), expected);
}

void TestFormatting::initialsSkipTitles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("expected");

    QTest::newRow("titles skipped") << "Dr. Anna Berger"
                                    << "TO"
                                    << "AB";
    QTest::newRow("first two words") << "Max Mustermann GmbH"
                                     << "TO"
                                     << "MM";
    QTest::newRow("one word") << "berger"
                              << "TO"
                              << "B";
    // With nothing but a title, its own letter is used before the fallback.
    QTest::newRow("only a title") << "Ing."
                                  << "TO"
                                  << "I";
    // A dash on its own is skipped, and the double blank must not produce an empty word.
    QTest::newRow("dash word skipped") << "– Anna  Maria"
                                       << "TO"
                                       << "AM";
    QTest::newRow("other scripts") << QStringLiteral("élise žáková") << "TO" << QStringLiteral("ÉŽ");
    QTest::newRow("empty") << ""
                           << "TO"
                           << "TO";
    QTest::newRow("blanks") << "   "
                            << "TO"
                            << "TO";
    // Dashes leave no word at all, so the fallback is used as for an empty name.
    QTest::newRow("dashes only") << "-- -"
                                 << "TO"
                                 << "TO";
    QTest::newRow("own fallback") << ""
                                  << "?"
                                  << "?";
}

void TestFormatting::initialsSkipTitles()
{
    QFETCH(QString, name);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);
    QCOMPARE(initials(name, fallback), expected);
}

QTEST_MAIN(TestFormatting)
#include "tst_formatting.moc"
