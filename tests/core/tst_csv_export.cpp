/*
 * Checks the CSV export from single cells up to the finished bytes. Cells are formatted by the
 * type of their value, then joined with semicolons and CRLF, and encoded as UTF-8 behind one byte
 * order mark. buildCsvBytes does the whole path in one call and is measured against csvBytes
 * applied to the text of buildCsv. The last test also watches the memory both builders reserve.
 */
#include "core/csv_export.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace torvana;

class TestCsvExport : public QObject
{
    Q_OBJECT

private slots:
    void buildCsvWritesLines();
    void buildCsvHeaderOnly();
    void formatCsvCellGuardsAndQuotes_data();
    void formatCsvCellGuardsAndQuotes();
    void formatCsvNumberUsesTwoDecimals_data();
    void formatCsvNumberUsesTwoDecimals();
    void formatCsvDateReadsServiceDates_data();
    void formatCsvDateReadsServiceDates();
    void csvBytesStartWithOneByteOrderMark_data();
    void csvBytesStartWithOneByteOrderMark();
    void buildCsvBytesAreTheTextsBytes_data();
    void buildCsvBytesAreTheTextsBytes();
    void roomFollowsTheWrittenSize();
};

void TestCsvExport::buildCsvWritesLines()
{
    // Each line ends in CRLF, the last included. The int -5 becomes -5,00, the text "2025-03-09"
    // stays as it is, and the formula is guarded first and then quoted, with its inner quotes
    // doubled.
    const QString csv = buildCsv(QStringList{"Nummer", "Kunde", "Datum", "Brutto"},
                                 {{"RE-2025-001", "Müller; Sohn", QDate(2025, 3, 7), 1234.5},
                                  {"RE-2025-002", QVariant(), QVariant(), -5},
                                  {"=HYPERLINK(\"x\")", "Anna", "2025-03-09", 0.0}});
    QCOMPARE(csv, QStringLiteral("Nummer;Kunde;Datum;Brutto\r\n"
                                 "RE-2025-001;\"Müller; Sohn\";07.03.2025;1234,50\r\n"
                                 "RE-2025-002;;;-5,00\r\n"
                                 "\"'=HYPERLINK(\"\"x\"\")\";Anna;2025-03-09;0,00\r\n"));
}

void TestCsvExport::buildCsvHeaderOnly()
{
    QCOMPARE(buildCsv(QVariantList{"A", "B"}, {}), QStringLiteral("A;B\r\n"));
}

// Two rules meet here: an apostrophe goes before text a spreadsheet could take for a formula, and
// quotes go around text with a separator, quote or line break.
void TestCsvExport::formatCsvCellGuardsAndQuotes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain text") << QVariant("Anna Berger") << "Anna Berger";
    QTest::newRow("formula") << QVariant("=SUMME(A1:A3)") << "'=SUMME(A1:A3)";
    QTest::newRow("plus") << QVariant("+43 1 234") << "'+43 1 234";
    // Text "-5" is guarded, whereas the numbers -5 and -5.25 below are not, or they would stop
    // being numbers in a spreadsheet.
    QTest::newRow("minus text") << QVariant("-5") << "'-5";
    QTest::newRow("at") << QVariant("@cmd") << "'@cmd";
    QTest::newRow("tab: guarded, not quoted") << QVariant("\tx") << "'\tx";
    // A carriage return triggers both rules; a tab, as in the row before, only the guard.
    QTest::newRow("carriage return: guarded and quoted") << QVariant("\rx") << "\"'\rx\"";
    // The apostrophe goes inside the quotes, so it is the first character of the cell once read.
    QTest::newRow("formula with separator") << QVariant("=1;2") << "\"'=1;2\"";
    QTest::newRow("separator") << QVariant("Müller; Sohn") << "\"Müller; Sohn\"";
    QTest::newRow("double quote") << QVariant("Firma \"Alpha\"") << "\"Firma \"\"Alpha\"\"\"";
    QTest::newRow("line feed") << QVariant("Zeile 1\nZeile 2") << "\"Zeile 1\nZeile 2\"";
    QTest::newRow("absent") << QVariant() << "";
    QTest::newRow("null pointer") << QVariant::fromValue(nullptr) << "";
    QTest::newRow("negative number, no guard") << QVariant(-5) << "-5,00";
    QTest::newRow("negative double, no guard") << QVariant(-5.25) << "-5,25";
    QTest::newRow("large integer, no grouping") << QVariant(qint64(1234567)) << "1234567,00";
    QTest::newRow("date") << QVariant(QDate(2025, 3, 7)) << "07.03.2025";
    // Half past eleven in UTC is already 8 March one hour further east; the date is taken in the
    // value's own zone.
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2025, 3, 7), QTime(23, 30), Qt::UTC))
                               << "07.03.2025";
    QTest::newRow("date text stays text") << QVariant("2025-03-07") << "2025-03-07";
    QTest::newRow("bool") << QVariant(true) << "true";
    // JSON values are unwrapped first and then follow the rule of their inner type, guard
    // included.
    QTest::newRow("JSON number") << QVariant::fromValue(QJsonValue(12.5)) << "12,50";
    QTest::newRow("JSON text") << QVariant::fromValue(QJsonValue(QStringLiteral("=A1"))) << "'=A1";
    QTest::newRow("JSON null") << QVariant::fromValue(QJsonValue(QJsonValue::Null)) << "";
}

void TestCsvExport::formatCsvCellGuardsAndQuotes()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(formatCsvCell(value), expected);
}

void TestCsvExport::formatCsvNumberUsesTwoDecimals_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no grouping") << 1234.5 << "1234,50";
    QTest::newRow("negative") << -5.0 << "-5,00";
    // Rounds to minus zero, whose sign must not be shown.
    QTest::newRow("negative rounding to zero") << -0.004 << "0,00";
    QTest::newRow("negative zero") << -0.0 << "0,00";
    QTest::newRow("rounded") << 2.499 << "2,50";
    QTest::newRow("million") << 1e6 << "1000000,00";
    // NaN and infinity leave the cell empty instead of writing a word.
    QTest::newRow("not a number") << std::nan("") << "";
    QTest::newRow("infinity") << -std::numeric_limits<double>::infinity() << "";
}

void TestCsvExport::formatCsvNumberUsesTwoDecimals()
{
    QFETCH(double, number);
    QFETCH(QString, expected);
    QCOMPARE(formatCsvNumber(number), expected);
}

// Unlike formatCsvCell, this reads dates out of text, but unpadded or German dates come back
// unchanged and blank text becomes empty.
void TestCsvExport::formatCsvDateReadsServiceDates_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("service date") << QVariant("2025-03-07") << "07.03.2025";
    QTest::newRow("time dropped") << QVariant("2025-03-07T10:00:00Z") << "07.03.2025";
    QTest::newRow("blanks around") << QVariant(" 2025-03-07 ") << "07.03.2025";
    QTest::newRow("German date unchanged") << QVariant("7.3.2025") << "7.3.2025";
    QTest::newRow("short pieces unchanged") << QVariant("2025-3-7") << "2025-3-7";
    QTest::newRow("blanks") << QVariant("   ") << "";
    QTest::newRow("absent") << QVariant() << "";
    QTest::newRow("date-time in its own zone")
        << QVariant(QDateTime(QDate(2025, 3, 7), QTime(23, 30), Qt::UTC)) << "07.03.2025";
    // The year is written without padding, so 999 keeps three digits.
    QTest::newRow("year as plain number") << QVariant(QDate(999, 1, 5)) << "05.01.999";
    QTest::newRow("invalid date") << QVariant(QDate()) << "";
}

void TestCsvExport::formatCsvDateReadsServiceDates()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(formatCsvDate(value), expected);
}

void TestCsvExport::csvBytesStartWithOneByteOrderMark_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    // The literal is split because a hex escape takes in all following hex digits: "\xBFa" would
    // be read as one number.
    QTest::newRow("added") << "a;b\r\n"
                           << QByteArray("\xEF\xBB\xBF"
                                         "a;b\r\n");
    QTest::newRow("not doubled") << QStringLiteral("\uFEFFa")
                                 << QByteArray("\xEF\xBB\xBF"
                                               "a");
    QTest::newRow("UTF-8") << QStringLiteral("Müller")
                           << QByteArray("\xEF\xBB\xBF"
                                         "M\xC3\xBCller");
    QTest::newRow("empty") << "" << QByteArray("\xEF\xBB\xBF");
    // Long texts are encoded in pieces; a character made of two halves must stay whole,
    // and broken halves come out as a whole-text encoding gives them.
    for (const qsizetype before : {16383, 16384, 40000}) {
        // With 16383 letters in front, the emoji's two UTF-16 halves sit at indexes 16383 and
        // 16384, so a cut after 16384 units falls between them.
        const QString text = QString(before, QLatin1Char('a')) + QStringLiteral("\U0001F600;Müller\r\n") +
                             QString(20000, QChar(0x00E4));
        QTest::addRow("long, emoji after %lld", qlonglong(before)) << text << (QChar(0xFEFF) + text).toUtf8();
    }
    // The high half at index 16383 is followed by y, and the low half comes only after that, so a
    // half held back at a cut must not be joined to the later one.
    const QString broken =
        QString(16383, QLatin1Char('x')) + QChar(0xD83D) + QLatin1Char('y') + QChar(0xDE00);
    QTest::newRow("broken halves") << broken << (QChar(0xFEFF) + broken).toUtf8();
}

void TestCsvExport::csvBytesStartWithOneByteOrderMark()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(csvBytes(text), expected);
}

void TestCsvExport::buildCsvBytesAreTheTextsBytes_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<QVariantList>>("rows");

    const QStringList header{"Nummer", "Kunde", "Datum", "Brutto"};
    QTest::newRow("header only") << header << QList<QVariantList>();
    QTest::newRow("cells of every kind")
        << header
        << QList<QVariantList>{{"RE-1", "Müller; Sohn", QDate(2025, 3, 7), 1234.5},
                               {"RE-2", QVariant(), QVariant(), -5},
                               {"=HYPERLINK(\"x\")", "Zeile 1\nZeile 2", "2025-03-09", 0.0},
                               {"RE-3", QStringLiteral("\U0001F600 Äpfel"), QVariant(), 1e9}};
    // A text that starts with the mark itself gets none in front of it.
    QTest::newRow("header starts with the mark")
        << QStringList{QStringLiteral("\uFEFFNummer"), "Kunde"} << QList<QVariantList>{{"RE-1", "Anna"}};
    // The halves lie in neighbouring cells; the separator between them must keep them from joining
    // into one character.
    QTest::newRow("broken halves") << header
                                   << QList<QVariantList>{
                                          {QString(QChar(0xD83D)), QString(QChar(0xDE00)), "x", 1}};
    // Later rows much longer than the first: the room taken from the first row runs out.
    QList<QVariantList> growing{{"a", "b", "c", 1}};
    // Row 199 holds 1393 letters x and 199 umlauts of two bytes each, against 12 bytes for the
    // whole first row.
    for (int i = 1; i < 200; ++i)
        growing.append({QString(i * 7, QLatin1Char('x')), QString(i, QChar(0x00E4)), "c", i});
    QTest::newRow("rows growing") << header << growing;
}

void TestCsvExport::buildCsvBytesAreTheTextsBytes()
{
    QFETCH(QStringList, header);
    QFETCH(QList<QVariantList>, rows);
    // The two-step result is the measure, so a changed cell rule needs no new expectation here,
    // but both paths must change together.
    QCOMPARE(buildCsvBytes(header, rows), csvBytes(buildCsv(header, rows)));
}

void TestCsvExport::roomFollowsTheWrittenSize()
{
    // One long first row over many short ones: the room taken stays near what is written.
    const QStringList header{"Nummer", "Kunde"};
    // Reserving the first row's size for all 2000 rows would take some 40 million characters; the
    // finished text has about 47,000.
    QList<QVariantList> rows{{"RE-1", QString(20000, QLatin1Char('x'))}};
    for (int i = 2; i <= 2000; ++i)
        rows.append({QStringLiteral("RE-%1").arg(i), "Anna"});
    const QByteArray bytes = buildCsvBytes(header, rows);
    // Twice the size still admits a buffer that grows by doubling.
    QVERIFY2(bytes.capacity() <= 2 * bytes.size() + 64,
             qPrintable(QStringLiteral("%1 bytes in %2").arg(bytes.size()).arg(bytes.capacity())));
    const QString text = buildCsv(header, rows);
    QVERIFY2(text.capacity() <= 2 * text.size() + 64,
             qPrintable(QStringLiteral("%1 characters in %2").arg(text.size()).arg(text.capacity())));
}

QTEST_MAIN(TestCsvExport)
#include "tst_csv_export.moc"
