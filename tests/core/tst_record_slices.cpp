#include "core/list_page_loading.h"
#include "support/await.h"

#include <QJsonObject>
#include <QTest>

#include <chrono>

using namespace torvana;
using namespace torvana::test;

namespace {

// Few distinct names and amounts: most records tie with many others, so a sort that is not
// stable shows.
QList<QJsonObject> sliceTestRecords(int count)
{
    static const QStringList names{"Berger", "anna", "Huber", "", "Gruber"};
    QList<QJsonObject> records;
    for (int i = 0; i < count; ++i)
        records.append(QJsonObject{{"id", (i * 7919) % 10007},
                                   {"name", names.at(i % names.size())},
                                   {"amount", double((i * 37) % 11)}});
    return records;
}

std::function<int(const QJsonObject &, const QJsonObject &)> sliceTestOrder(const QString &field,
                                                                            bool descending)
{
    // Ties by the field alone, without the id: the order of equal records is the stable one.
    return [field, descending](const QJsonObject &a, const QJsonObject &b) {
        int result = 0;
        if (field == QLatin1String("amount")) {
            const double x = a.value(field).toDouble();
            const double y = b.value(field).toDouble();
            result = x < y ? -1 : (x > y ? 1 : 0);
        } else {
            result = a.value(field).toString().toLower().compare(b.value(field).toString().toLower());
        }
        return descending ? -result : result;
    };
}

} // namespace

class RecordSlicesTest : public QObject
{
    Q_OBJECT

private slots:
    void slicedWorkGivesTheOrderOfOneGo_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("descending");
        QTest::newRow("none") << 0 << "name" << false;
        QTest::newRow("one") << 1 << "name" << false;
        QTest::newRow("one run and a bit") << 17 << "amount" << true;
        QTest::newRow("names, uneven pairs of runs") << 301 << "name" << false;
        QTest::newRow("names descending") << 1000 << "name" << true;
        QTest::newRow("amounts") << 2500 << "amount" << false;
    }

    void slicedWorkGivesTheOrderOfOneGo()
    {
        QFETCH(int, count);
        QFETCH(QString, field);
        QFETCH(bool, descending);
        const QList<QJsonObject> records = sliceTestRecords(count);
        const std::function<bool(const QJsonObject &)> keep = [](const QJsonObject &record) {
            return record.value("id").toInt() % 3 != 0;
        };
        const auto order = sliceTestOrder(field, descending);
        const QList<QJsonObject> inOneGo = filterAndSortRecords(records, keep, order);

        // A slice of no time at all: a turn of the event loop at every point where one may come.
        int turns = 0;
        const std::optional<QList<QJsonObject>> sliced = await(filterAndSortRecordsInSlices(
            records, keep, order, [&turns] { return ++turns > 0; }, std::chrono::milliseconds(0)));
        QVERIFY(sliced.has_value());
        QCOMPARE(*sliced, inOneGo);
        if (count >= 301)
            QVERIFY2(turns > 10, qPrintable(QString::number(turns)));
    }

    // A page worked out alone is the same page of the whole sorted list, equal records in their
    // order, with the same counts; a page beyond the end is the last one.
    void onePageIsThatPageOfTheWholeOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("page");
        QTest::newRow("none") << 0 << "name" << 0;
        QTest::newRow("fewer than a page") << 7 << "amount" << 0;
        QTest::newRow("first page, ties") << 2500 << "amount" << 0;
        QTest::newRow("a middle page, names") << 1000 << "name" << 17;
        QTest::newRow("page 20 of 301 records") << 301 << "name" << 20;
        QTest::newRow("beyond the end") << 301 << "amount" << 99;
        QTest::newRow("before the start") << 50 << "amount" << -3;
    }

    void onePageIsThatPageOfTheWholeOrder()
    {
        QFETCH(int, count);
        QFETCH(QString, field);
        QFETCH(int, page);
        const QList<QJsonObject> records = sliceTestRecords(count);
        const std::function<bool(const QJsonObject &)> keep = [](const QJsonObject &record) {
            return record.value("id").toInt() % 3 != 0;
        };
        const auto order = sliceTestOrder(field, false);
        const PageResult whole = PageResult::fromItems(filterAndSortRecords(records, keep, order), page);
        const PageResult alone = filteredRecordsPage(records, keep, order, page);
        QCOMPARE(alone.items, whole.items);
        QCOMPARE(alone.page, whole.page);
        QCOMPARE(alone.totalItems, whole.totalItems);
        QCOMPARE(alone.totalPages, whole.totalPages);
        QCOMPARE(alone.size, whole.size);
    }

    void aShortListIsDoneAtOnceAndAnUnwantedRunStops()
    {
        const QList<QJsonObject> records = sliceTestRecords(12);
        const std::function<bool(const QJsonObject &)> keepAll = [](const QJsonObject &) { return true; };
        QCoro::Task<std::optional<QList<QJsonObject>>> quick = filterAndSortRecordsInSlices(
            records, keepAll, sliceTestOrder("name", false), [] { return true; });
        QVERIFY(quick.isReady());
        QCOMPARE(await(std::move(quick))->size(), 12);

        // Replaced after its first turn (a newer filter, or the page went): nothing comes back,
        // and it asks no more.
        bool wanted = true;
        int asked = 0;
        QCoro::Task<std::optional<QList<QJsonObject>>> replaced = filterAndSortRecordsInSlices(
            sliceTestRecords(3000), keepAll, sliceTestOrder("amount", false),
            [&wanted, &asked] {
                ++asked;
                return wanted;
            },
            std::chrono::milliseconds(0));
        QVERIFY(!replaced.isReady());
        wanted = false;
        QVERIFY(!await(std::move(replaced)).has_value());
        QCOMPARE(asked, 1);
    }
};

QTEST_MAIN(RecordSlicesTest)
#include "tst_record_slices.moc"
