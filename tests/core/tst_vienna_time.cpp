/*
 * Feeds service timestamps to the two formatting functions and compares the German date and time
 * texts they return. The process is first moved to another time zone, so a conversion that used
 * the machine's zone would show. The rows cover both offsets of Vienna, the change between them,
 * and input without a zone, without a time or without any date.
 */
#include "core/vienna_time.h"

#include <QTest>

#include <ctime>

using namespace torvana;

// Service times are shown on Vienna's clock on a machine set to any zone.
class TestViennaTime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs before the rows; tzset makes the C library read the new value. New York is six
        // hours behind Vienna on these summer dates, so 15:01 UTC would show as 11:01 there, not
        // 17:01.
        qputenv("TZ", "America/New_York");
        tzset();
    }

    void serviceTimes_data()
    {
        QTest::addColumn<QString>("timestamp");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("date");
        QTest::newRow("summer, UTC") << "2025-06-03T15:01:00Z"
                                     << "03.06.2025 17:01"
                                     << "03.06.2025";
        // 23:30 UTC plus one hour is 00:30 on the 11th, so the date cannot be cut from the text.
        // The spaces and the milliseconds must be tolerated too.
        QTest::newRow("winter, late UTC evening is the next day") << " 2025-01-10T23:30:00.250Z "
                                                                  << "11.01.2025 00:30"
                                                                  << "11.01.2025";
        // 09:01 at six hours behind UTC is 15:01 UTC, the same moment as the first row.
        QTest::newRow("an offset of its own") << "2025-06-03T09:01:00-06:00"
                                              << "03.06.2025 17:01"
                                              << "03.06.2025";
        // One minute separates this row from the next, yet the clock goes from 02:59 back to
        // 02:00, because the offset drops from two hours to one at 01:00 UTC.
        QTest::newRow("last hour of summer time") << "2025-10-26T00:59:00Z"
                                                  << "26.10.2025 02:59"
                                                  << "26.10.2025";
        QTest::newRow("first hour of winter time") << "2025-10-26T01:00:00Z"
                                                   << "26.10.2025 02:00"
                                                   << "26.10.2025";
        // Vienna's clock skips 02:30 on this day. A time without a zone must not pass through a
        // zone conversion, which could shift it.
        QTest::newRow("no zone: as written") << "2025-03-30T02:30:00"
                                             << "30.03.2025 02:30"
                                             << "30.03.2025";
        QTest::newRow("a date only") << "2025-06-03"
                                     << "03.06.2025 00:00"
                                     << "03.06.2025";
        // Text that holds no date gives a dash from both functions.
        QTest::newRow("no date") << "gestern"
                                 << "-"
                                 << "-";
    }

    void serviceTimes()
    {
        QFETCH(QString, timestamp);
        QFETCH(QString, dateTime);
        QFETCH(QString, date);
        QCOMPARE(formatServiceDateTime(timestamp), dateTime);
        QCOMPARE(formatServiceDate(timestamp), date);
    }
};

QTEST_MAIN(TestViennaTime)
#include "tst_vienna_time.moc"
