/*
 * Data-driven Qt Test cases that pin how loosely typed JSON values become integers, doubles,
 * strings, objects, item lists and page counts. Rows pair a JSON value with the expected result
 * and, for the scalar readers, with the fallback handed in. Qt Test calls a slot ending in _data
 * first to fill a table, then runs the slot of the same name once per row. The list test reads its
 * ids through asInt, so a break in that reader shows up there too.
 */
#include "core/json_readers.h"
#include "core/page_result.h"

#include <QtTest>

#include <limits>

using namespace torvana;

// Slots are found by name through the meta-object, so renaming a test without its _data partner
// leaves it with no rows to fetch. asMapKeepsOnlyObjects has no partner and runs once.
class TestJsonReaders : public QObject
{
    Q_OBJECT

private slots:
    void asIntReads_data();
    void asIntReads();
    void asDoubleReads_data();
    void asDoubleReads();
    void asStringReads_data();
    void asStringReads();
    void asMapKeepsOnlyObjects();
    void pageContentPicksTheList_data();
    void pageContentPicksTheList();
    void pageResultCountsPages_data();
    void pageResultCountsPages();
};

void TestJsonReaders::asIntReads_data()
{
    // Streamed values must match the column types exactly, which is why the rows spell out
    // QJsonValue(...) and qint64(...); a bare 0 would be an int and trip Qt Test's type check.
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<qint64>("fallback");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("text") << QJsonValue(QStringLiteral("42")) << qint64(0) << qint64(42);
    QTest::newRow("text with blanks") << QJsonValue(QStringLiteral(" 42 ")) << qint64(0) << qint64(42);
    QTest::newRow("signed text") << QJsonValue(QStringLiteral("-7")) << qint64(0) << qint64(-7);
    QTest::newRow("number truncated") << QJsonValue(42.9) << qint64(0) << qint64(42);
    QTest::newRow("negative truncated towards zero") << QJsonValue(-42.9) << qint64(0) << qint64(-42);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; a reader going through double
    // would return 9007199254740992.
    QTest::newRow("large id stays exact")
        << QJsonValue(qint64(9007199254740993)) << qint64(0) << qint64(9007199254740993);
    // Only numbers are truncated: 42.9 as a number gives 42, but the text "42.9" is refused and
    // gives the fallback.
    QTest::newRow("text with fraction") << QJsonValue(QStringLiteral("42.9")) << qint64(0) << qint64(0);
    QTest::newRow("bool") << QJsonValue(true) << qint64(0) << qint64(0);
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << qint64(0) << qint64(0);
    // With a fallback of 0, a refused value looks the same as one converted to 0. The rows from
    // here on use -1 to prove that the fallback itself comes back.
    QTest::newRow("text with fraction, fallback")
        << QJsonValue(QStringLiteral("42.9")) << qint64(-1) << qint64(-1);
    QTest::newRow("bool, fallback") << QJsonValue(true) << qint64(-1) << qint64(-1);
    QTest::newRow("absent, fallback") << QJsonValue(QJsonValue::Undefined) << qint64(-1) << qint64(-1);
    QTest::newRow("null, fallback") << QJsonValue(QJsonValue::Null) << qint64(-1) << qint64(-1);
    QTest::newRow("grouped text, fallback")
        << QJsonValue(QStringLiteral("1,000")) << qint64(-1) << qint64(-1);
    // 1e300 lies far beyond the qint64 range, and casting such a double is undefined behaviour in
    // C++, so the range has to be checked before the conversion.
    QTest::newRow("out of range number, fallback") << QJsonValue(1e300) << qint64(-1) << qint64(-1);
    QTest::newRow("object, fallback") << QJsonValue(QJsonObject{{"a", 1}}) << qint64(-1) << qint64(-1);
}

void TestJsonReaders::asIntReads()
{
    // QFETCH takes the column name from the variable name, so both name and type must agree with
    // addColumn.
    QFETCH(QJsonValue, value);
    QFETCH(qint64, fallback);
    QFETCH(qint64, expected);
    QCOMPARE(asInt(value, fallback), expected);
}

void TestJsonReaders::asDoubleReads_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<double>("fallback");
    QTest::addColumn<double>("expected");

    QTest::newRow("decimal comma") << QJsonValue(QStringLiteral("3,5")) << 0.0 << 3.5;
    // A comma alone is a decimal sign, but a dot and a comma together are refused: the result is
    // the fallback 0, neither 1234.5 nor 1.234.
    QTest::newRow("grouped German text") << QJsonValue(QStringLiteral("1.234,5")) << 0.0 << 0.0;
    QTest::newRow("empty text") << QJsonValue(QString()) << 0.0 << 0.0;
    QTest::newRow("blanks around") << QJsonValue(QStringLiteral(" 2.25 ")) << 0.0 << 2.25;
    QTest::newRow("number") << QJsonValue(19.99) << 0.0 << 19.99;
    QTest::newRow("integer") << QJsonValue(7) << 0.0 << 7.0;
    QTest::newRow("absent, fallback") << QJsonValue(QJsonValue::Undefined) << 1.5 << 1.5;
    QTest::newRow("null, fallback") << QJsonValue(QJsonValue::Null) << 1.5 << 1.5;
    // The fallback 1.5 shows that false is refused rather than read as 0.
    QTest::newRow("bool, fallback") << QJsonValue(false) << 1.5 << 1.5;
    QTest::newRow("word, fallback") << QJsonValue(QStringLiteral("zwölf")) << 1.5 << 1.5;
}

void TestJsonReaders::asDoubleReads()
{
    QFETCH(QJsonValue, value);
    QFETCH(double, fallback);
    QFETCH(double, expected);
    QCOMPARE(asDouble(value, fallback), expected);
}

void TestJsonReaders::asStringReads_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("expected");

    QTest::newRow("untrimmed text") << QJsonValue(QStringLiteral("  Anna ")) << QString() << "  Anna ";
    // Qt Test stores a streamed char literal as a QString, so "-" fits the QString columns without
    // a wrapper.
    QTest::newRow("absent, fallback") << QJsonValue(QJsonValue::Undefined) << "-"
                                      << "-";
    QTest::newRow("null, fallback") << QJsonValue(QJsonValue::Null) << "-"
                                    << "-";
    // Text that is present but empty counts as a value; only absent and null give way to the
    // fallback in these rows.
    QTest::newRow("empty text is no fallback") << QJsonValue(QString()) << "-"
                                               << "";
    // Qt's JSON model keeps 1.0 as the integer 1, which is what ids need.
    QTest::newRow("integral number") << QJsonValue(42) << QString() << "42";
    // A JSON document holds an array or object at its top level, so the number is wrapped in an
    // array to send it through the parser.
    QTest::newRow("parsed 1.0") << QJsonDocument::fromJson("[1.0]").array().at(0) << QString() << "1";
    QTest::newRow("fraction") << QJsonValue(12.5) << QString() << "12.5";
    QTest::newRow("bool") << QJsonValue(true) << QString() << "true";
    // Objects come out as compact JSON, without blanks or line breaks.
    QTest::newRow("object") << QJsonValue(QJsonObject{{"a", 1}}) << QString() << "{\"a\":1}";
}

void TestJsonReaders::asStringReads()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);
    QCOMPARE(asString(value, fallback), expected);
}

void TestJsonReaders::asMapKeepsOnlyObjects()
{
    const QJsonObject customer{{"id", 7}, {"name", "Berger"}};
    QCOMPARE(asMap(customer), customer);
    // An array is not unwrapped even when its single element is an object, and in the next check
    // text that spells an object is not parsed.
    QVERIFY(asMap(QJsonArray{customer}).isEmpty());
    QVERIFY(asMap(QJsonValue(QStringLiteral("{\"id\":7}"))).isEmpty());
    QVERIFY(asMap(QJsonValue(QJsonValue::Undefined)).isEmpty());
}

void TestJsonReaders::pageContentPicksTheList_data()
{
    QTest::addColumn<QJsonValue>("answer");
    QTest::addColumn<QList<int>>("ids");

    const QJsonObject a{{"id", 1}}, b{{"id", 2}}, c{{"id", 3}};
    // The 5, "x" and null entries are dropped while the order of the remaining objects is kept,
    // giving 1, 2.
    QTest::newRow("items without non-objects")
        << QJsonValue(QJsonObject{{"items", QJsonArray{a, 5, b, "x", QJsonValue::Null}}}) << QList<int>{1, 2};
    QTest::newRow("items before content")
        << QJsonValue(QJsonObject{{"items", QJsonArray{a}}, {"content", QJsonArray{b, c}}}) << QList<int>{1};
    // Having the key "items" is not enough: its value 3 is no array, so the list under "content"
    // is used.
    QTest::newRow("content when items is no list")
        << QJsonValue(QJsonObject{{"items", 3}, {"content", QJsonArray{b, c}}}) << QList<int>{2, 3};
    QTest::newRow("plain list") << QJsonValue(QJsonArray{c, a}) << QList<int>{3, 1};
    QTest::newRow("object without list") << QJsonValue(QJsonObject{{"total", 0}}) << QList<int>{};
    QTest::newRow("text") << QJsonValue(QStringLiteral("[]")) << QList<int>{};
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QList<int>{};
}

void TestJsonReaders::pageContentPicksTheList()
{
    QFETCH(QJsonValue, answer);
    QFETCH(QList<int>, ids);
    QList<int> actual;
    for (const QJsonObject &item : pageContent(answer))
        actual.append(static_cast<int>(asInt(item.value(QLatin1String("id")))));
    QCOMPARE(actual, ids);
}

void TestJsonReaders::pageResultCountsPages_data()
{
    QTest::addColumn<QJsonValue>("answer");
    QTest::addColumn<int>("totalItems");
    QTest::addColumn<int>("totalPages");

    const QJsonArray one{QJsonObject{{"id", 1}}};
    // Builds an answer that always lists one item, so the reported total can disagree with what is
    // actually present.
    const auto paged = [&one](qint64 total, int size) {
        return QJsonValue(QJsonObject{{"items", one}, {"totalElements", total}, {"size", size}});
    };
    constexpr int most = std::numeric_limits<int>::max();
    // Five items at two per page need a third, partly filled page; six fill exactly three, so
    // rounding up must not add a fourth.
    QTest::newRow("rounds up") << paged(5, 2) << 5 << 3;
    QTest::newRow("exact") << paged(6, 2) << 6 << 3;
    // The item count is raised to the one item listed, while the page count stays at 0 and so
    // follows the reported total.
    QTest::newRow("fewer than the page holds") << paged(0, 10) << 1 << 0;
    QTest::newRow("negative total") << paged(-4, 10) << 1 << 0;
    QTest::newRow("largest total, pages of one")
        << paged(std::numeric_limits<qint64>::max(), 1) << most << most;
    // Adding size - 1, here 99, to this total before dividing would overflow qint64. Narrowing the
    // total to int before dividing would give 21474837 pages instead of the int maximum.
    QTest::newRow("largest total, pages of 100")
        << paged(std::numeric_limits<qint64>::max(), 100) << most << most;
}

void TestJsonReaders::pageResultCountsPages()
{
    QFETCH(QJsonValue, answer);
    QFETCH(int, totalItems);
    QFETCH(int, totalPages);
    // The size inside the answer must win over the 100 passed here: a total of 5 with size 2 gives
    // 3 pages, where 100 per page would give 1.
    const PageResult page = PageResult::fromResponse(answer, 0, 100);
    QCOMPARE(page.totalItems, totalItems);
    QCOMPARE(page.totalPages, totalPages);
}

// Because the Q_OBJECT class is declared in a .cpp file, its generated moc code has to be included
// below, after the class definition.
QTEST_MAIN(TestJsonReaders)
#include "tst_json_readers.moc"
