/*
 * Checks how activity entries are read from JSON and turned into German text: Vienna times, day
 * groups, titles, meta labels and description lines. Most tests are tables whose rows feed one
 * short check, with two small helpers building instants and entries from ISO strings. Every date
 * expectation is in Vienna time, while the process itself runs in a New York zone.
 */
#include "activity/entity_activity_entry.h"
#include "activity/entity_activity_texts.h"
#include "support/json_fixture.h"

#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// The text's own suffix decides the offset: "Z" gives UTC, and "+02:00" is kept as that offset. An
// empty text gives an invalid date.
QDateTime utc(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

// An empty createdAt leaves the key out altogether, which is how the tests get an entry without a
// date.
EntityActivityEntry entryAt(const QString &createdAt, qint64 id = 1)
{
    QJsonObject map{{QStringLiteral("id"), id}};
    if (!createdAt.isEmpty())
        map.insert(QStringLiteral("createdAt"), createdAt);
    return EntityActivityEntry::fromMap(map);
}

} // namespace

// Needs no window or service, as everything under test is a plain function on values.
class ActivityTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The Vienna clock must not lean on the device's zone.
        qputenv("TZ", "America/New_York");
        // Makes the C library take up the TZ value set just before, so the order of the two calls
        // matters.
        tzset();
    }

    // Vienna changes its clocks at 01:00 UTC. In spring 00:59Z shows 01:59 and a minute later
    // 03:00; in autumn 02:59 is followed by 02:00, so that hour is shown twice.
    void viennaClock_data()
    {
        QTest::addColumn<QString>("instant");
        QTest::addColumn<QString>("shown");
        QTest::newRow("before spring change") << "2025-03-30T00:59:00Z"
                                              << "30.03.2025 01:59";
        QTest::newRow("after spring change") << "2025-03-30T01:00:00Z"
                                             << "30.03.2025 03:00";
        QTest::newRow("before autumn change") << "2025-10-26T00:59:00Z"
                                              << "26.10.2025 02:59";
        QTest::newRow("after autumn change") << "2025-10-26T01:00:00Z"
                                             << "26.10.2025 02:00";
        QTest::newRow("new year") << "2024-12-31T23:30:00Z"
                                  << "01.01.2025 00:30";
        // 08:05 at +02:00 is 06:05 UTC and 08:05 again in Vienna's summer time, so the offset must
        // be neither ignored nor added twice.
        QTest::newRow("offset given") << "2025-07-01T08:05:00+02:00"
                                      << "01.07.2025 08:05";
        QTest::newRow("spring change 2024") << "2024-03-31T01:00:00Z"
                                            << "31.03.2024 03:00";
        QTest::newRow("last hour of summer time 2024") << "2024-10-27T00:30:00Z"
                                                       << "27.10.2024 02:30";
        QTest::newRow("winter midday") << "2025-01-15T11:00:00Z"
                                       << "15.01.2025 12:00";
    }

    void viennaClock()
    {
        QFETCH(QString, instant);
        QFETCH(QString, shown);
        QCOMPARE(formatViennaDateTime(utc(instant)), shown);
    }

    // Entry 2 is from 23:30 UTC on 3 March, which is 00:30 on 4 March in Vienna. It therefore
    // joins entry 1 under "Heute", although its UTC date is the day before.
    void groupsByViennaDay()
    {
        const QDateTime now = utc("2025-03-04T09:00:00Z");
        const QList<EntityActivityEntry> entries{
            entryAt("2025-03-04T08:00:00Z", 1), entryAt("2025-03-03T23:30:00Z", 2),
            entryAt("2025-03-03T10:00:00Z", 3), entryAt("2025-03-02T10:00:00Z", 4), entryAt(QString(), 5)};
        QStringList labels;
        // Label and group size are joined into one text, so a single comparison covers names,
        // sizes and order.
        for (const EntityActivityDayGroup &group : groupEntityActivitiesByDay(entries, now))
            labels.append(group.label + QLatin1Char('/') + QString::number(group.entries.size()));
        QCOMPARE(labels, QStringList({"Heute/2", "Gestern/1", "02.03.2025/1", "Ohne Datum/1"}));
    }

    void dayLabelsFollowTheViennaDay_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("label");
        // 22:30 UTC on 15 June is already 16 June in Vienna.
        QTest::newRow("today after Vienna midnight") << "2025-06-15T22:30:00Z"
                                                     << "2025-06-15T22:10:00Z"
                                                     << "Heute";
        QTest::newRow("yesterday before Vienna midnight") << "2025-06-15T22:30:00Z"
                                                          << "2025-06-15T21:00:00Z"
                                                          << "Gestern";
        // 21:00 UTC is 23:00 in Vienna on 14 June, two calendar days before the 16th, so the date
        // itself is shown.
        QTest::newRow("two days back") << "2025-06-15T22:30:00Z"
                                       << "2025-06-14T21:00:00Z"
                                       << "14.06.2025";
        // 00:30 on 30 March 2026 in Vienna, the night after the clocks went forward: the day
        // before began 23.5 hours ago, not 24.
        QTest::newRow("yesterday after a short night") << "2026-03-29T22:30:00Z"
                                                       << "2026-03-28T23:10:00Z"
                                                       << "Gestern";
        // 22:50 UTC is 23:50 in Vienna on 28 March. That is only 23 hours and 40 minutes before
        // now, yet two calendar days back, so counting hours would wrongly give "Gestern".
        QTest::newRow("two days back after a short night") << "2026-03-29T22:30:00Z"
                                                           << "2026-03-28T22:50:00Z"
                                                           << "28.03.2026";
        QTest::newRow("no date") << "2025-06-15T22:30:00Z" << QString() << "Ohne Datum";
    }

    void dayLabelsFollowTheViennaDay()
    {
        QFETCH(QString, now);
        QFETCH(QString, createdAt);
        QFETCH(QString, label);
        QCOMPARE(entityActivityDayLabel(entryAt(createdAt), utc(now)), label);
    }

    // The first entry holds awkward input: numbers as strings, stray blanks, mixed case and an
    // unusable related id. The second leaves most fields out to show the fallbacks.
    void readsEntries()
    {
        const EntityActivityEntry read = EntityActivityEntry::fromMap(json(
            R"({"id":"9","eventType":" invoice_sent ","tone":"ERROR","actorType":"system","actorName":"  ",
                     "title":" Versendet ","relatedEntityType":"offer","relatedEntityId":"-3"})"));
        QCOMPARE(read.id, 9);
        QCOMPARE(read.eventType, EntityActivityEventType::invoiceSent);
        // The tone "ERROR" falls back to neutral instead of failing the whole entry.
        QCOMPARE(read.tone, EntityActivityTone::neutral);
        QCOMPARE(read.actorType, EntityActivityActorType::system);
        // A name made only of blanks counts as no name, so the meta label below falls back to the
        // actor type.
        QVERIFY(!read.actorName);
        QCOMPARE(read.title, QStringLiteral("Versendet"));
        QCOMPARE(read.relatedKind, std::optional(EntityActivityKind::offer));
        // Related ids must be positive: -3 is dropped here and 0 in the second entry, even though
        // the kind of the first is kept.
        QVERIFY(!read.relatedId);
        QVERIFY(!read.createdAt);
        QCOMPARE(entityActivityMetaLabel(read), QStringLiteral("System"));

        const EntityActivityEntry anna = EntityActivityEntry::fromMap(
            json(R"({"actorName":"Anna","createdAt":"2025-01-10T07:05:00Z","relatedEntityId":0})"));
        // 07:05 UTC is 08:05 in Vienna in January. Time and name are joined by a dot, and a
        // missing part leaves no dot behind, as "System" above shows.
        QCOMPARE(entityActivityMetaLabel(anna), QStringLiteral("08:05 · Anna"));
        QCOMPARE(entityActivityTitle(anna), QStringLiteral("Aktivität"));
        QVERIFY(!anna.relatedId);
    }

    void parsesDescriptions_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("lines");
        // Blank lines vanish, indents are trimmed, a closing colon makes a heading and loses the
        // colon, and "->" becomes an arrow.
        QTest::newRow("heading and money items")
            << "Änderungen:\r\n- Netto: 100 -> 120.5\n\n  - Status: Entwurf -> Versendet  "
            << QStringList{"heading|Änderungen", "item|Netto: € 100,00 → € 120,50",
                           "item|Status: Entwurf → Versendet"};
        QTest::newRow("money words end at a word boundary")
            << "USt: 20 → 24\nnetto: 5 → 6\nSteuersatz: 20 → 10\nNotiz: a → b"
            << QStringList{"text|USt: € 20,00 → € 24,00", "text|netto: € 5,00 → € 6,00",
                           "text|Steuersatz: 20 → 10", "text|Notiz: a → b"};
        // "1.234,50" is already formatted and stays as it is, while the plain 1300 on the other
        // side becomes € 1.300,00. Each side is judged by itself.
        QTest::newRow("only plain numbers become money")
            << "Gesamtbetrag: 1.234,50 → 1300" << QStringList{"text|Gesamtbetrag: 1.234,50 → € 1.300,00"};
        QTest::newRow("bullets need a blank")
            << "• Zahlung erfasst\n-Zahlung" << QStringList{"item|Zahlung erfasst", "text|-Zahlung"};
        QTest::newRow("a dash alone") << "-" << QStringList{};
        // The minus goes before the euro sign, and values such as "1.5.0" or "12 €" are left
        // alone.
        QTest::newRow("money formats")
            << "Betrag: -5 -> 1234.5\nUSt.: 0.5 -> 20\nUmsatzsteuer: 10 -> 1.5.0\nBrutto: 12 € -> 14"
            << QStringList{"text|Betrag: -€ 5,00 → € 1.234,50", "text|USt.: € 0,50 → € 20,00",
                           "text|Umsatzsteuer: € 10,00 → 1.5.0", "text|Brutto: 12 € → € 14,00"};
        // The closing colon wins over the money word, so neither the amounts nor the arrow are
        // changed.
        QTest::newRow("a heading is not formatted")
            << "Netto: 1 -> 2:" << QStringList{"heading|Netto: 1 -> 2"};
    }

    void parsesDescriptions()
    {
        QFETCH(QString, description);
        QFETCH(QStringList, lines);
        QStringList parsed;
        for (const ActivityDescriptionLine &line : parseActivityDescription(description)) {
            // Indexed by the numeric value of the line kind, so the names must stay in the order
            // of that enum.
            static const char *const kinds[] = {"heading", "item", "text"};
            parsed.append(QLatin1String(kinds[int(line.kind)]) + QLatin1Char('|') + line.text);
        }
        QCOMPARE(parsed, lines);
    }
};

// Creates only a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(ActivityTextsTest)
#include "tst_activity_texts.moc"
