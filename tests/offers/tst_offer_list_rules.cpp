/*
 * Checks how offer lists are filtered, sorted, counted, turned into query parameters and written
 * as CSV, by running the functions on small hand-made JSON offers. offerOf builds the records and
 * idsOf reduces a result to ids, so one comparison shows both which offers came through and in
 * what order. Each _data function fills a table that Qt Test feeds row by row to the slot of the
 * same base name. Expiry and the current year depend on the clock, which is pinned to 10 March
 * 2026 before the first test, so moving that day changes expected values.
 */
#include "core/clock.h"
#include "core/csv_export.h"
#include "offers/offer_list_csv.h"
#include "offers/offer_list_rules.h"

#include <QJsonArray>
#include <QTest>

using namespace torvana;

namespace {

// Net and tax are derived from the gross at 20 % tax: a gross of 120 gives net 100 and tax 20.
// Passing an empty date string builds an offer without that date.
QJsonObject offerOf(qint64 id, const QString &number, const QString &status, const QString &date,
                    const QString &validUntil, double gross)
{
    return QJsonObject{{"id", id},
                       {"offerNumber", number},
                       {"customerName", "Tischlerei Holz"},
                       {"status", status},
                       {"offerDate", date},
                       {"validUntil", validUntil},
                       {"grossAmount", gross},
                       {"netAmount", gross / 1.2},
                       {"taxAmount", gross - gross / 1.2},
                       {"currency", "EUR"}};
}

// Keeps the order and any duplicates of the input, so comparing ids also catches a wrong sort. An
// id that is missing or no integer would show up as 0.
QList<qint64> idsOf(const QList<QJsonObject> &offers)
{
    QList<qint64> ids;
    for (const QJsonObject &offer : offers)
        ids.append(offer.value("id").toInteger());
    return ids;
}

} // namespace

class OfferListRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test. With this day an offer valid until
    // 2026-03-01 has expired, while one valid until 2026-03-20 has ten days left.
    void initTestCase() { Clock::setNowForTesting(QDateTime(QDate(2026, 3, 10), QTime(9, 0))); }

    // Ties are broken by id in the direction of the sort: offers 1 and 3 both cost 90 and come as
    // 1, 3 ascending but as 3, 1 descending. A sort that always put ties in ascending order would
    // fail the descending rows.
    void localOrder_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QList<qint64>>("ids");
        // 1: A-9 / 90, 2: A-10 / 100, 3: A-10 / 90 (ties with 1 on amount and with 2 on number).
        QTest::newRow("amount is numeric") << "grossAmount,asc" << QList<qint64>{1, 3, 2};
        QTest::newRow("amount descending reverses the id ties")
            << "grossAmount,desc" << QList<qint64>{2, 3, 1};
        // Compared as text, the character 1 comes before 9, so both A-10 offers precede A-9.
        // Offers 2 and 3 share the number and fall back to the id.
        QTest::newRow("number is text: A-10 before A-9") << "offerNumber,asc" << QList<qint64>{2, 3, 1};
        QTest::newRow("number descending") << "offerNumber,desc" << QList<qint64>{1, 3, 2};
    }

    void localOrder()
    {
        QFETCH(QString, sort);
        QFETCH(QList<qint64>, ids);
        const QList<QJsonObject> offers{offerOf(1, "A-9", "SENT", "2026-03-01", "2026-04-01", 90),
                                        offerOf(2, "A-10", "SENT", "2026-03-02", "2026-04-01", 100),
                                        offerOf(3, "A-10", "SENT", "2026-03-03", "2026-04-01", 90)};
        OfferListFilters filters;
        // The year filter is opened so that only the sort decides the result.
        filters.year = "ALL";
        filters.sort = sort;
        QCOMPARE(idsOf(localOfferCandidates(offers, filters)), ids);
    }

    // Every row runs against the six offers built in localFilters. No sort is set there, so the
    // expected ids also fix the default order: newest offer date first, with the undated offer 6
    // last.
    void localFilters_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("validity");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("this year") << "ALL"
                                   << "ALL"
                                   << "2026"
                                   << "" << QList<qint64>{4, 3, 2, 1};
        // Offer 6 has no offer date, so it belongs to no year and appears only when the year is
        // ALL. The row for 2026 drops it along with offer 5 from 2025.
        QTest::newRow("every year keeps the undated one") << "ALL"
                                                          << "ALL"
                                                          << "ALL"
                                                          << "" << QList<qint64>{4, 3, 2, 1, 5, 6};
        QTest::newRow("2025") << "ALL"
                              << "ALL"
                              << "2025"
                              << "" << QList<qint64>{5};
        // Offers 2 and 5 are stored as SENT but ended on 2026-03-01 and 2025-12-31, before the
        // pinned day. Offer 1 is past its date as well, yet being accepted keeps it out.
        QTest::newRow("expired keeps sent offers past their date") << "EXPIRED"
                                                                   << "ALL"
                                                                   << "ALL"
                                                                   << "" << QList<qint64>{2, 5};
        // The two filters overlap: offers 2 and 5 match SENT here and EXPIRED in the row above.
        QTest::newRow("sent is the effective status") << "SENT"
                                                      << "ALL"
                                                      << "ALL"
                                                      << "" << QList<qint64>{4, 2, 5};
        // Offer 4 ends on 2026-03-20, ten days after the pinned day. Offers 3 and 6 have no end
        // date and therefore are not expiring.
        QTest::newRow("expiring within 14 days") << "ALL"
                                                 << "EXPIRING"
                                                 << "ALL"
                                                 << "" << QList<qint64>{4};
        // An offer without an end date counts as active, hence 3 and 6. Offer 4 is active and
        // expiring at once, and the accepted offer 1 is left to its own filter.
        QTest::newRow("active") << "ALL"
                                << "ACTIVE"
                                << "ALL"
                                << "" << QList<qint64>{4, 3, 6};
        QTest::newRow("accepted") << "ALL"
                                  << "ACCEPTED"
                                  << "ALL"
                                  << "" << QList<qint64>{1};
        // The search text is trimmed and compared without regard to case, and it matches the
        // German word for SENT rather than the stored code.
        QTest::newRow("search finds the status word of the effective status")
            << "ALL"
            << "ALL"
            << "ALL"
            << " VERSENDET " << QList<qint64>{4, 2, 5};
        // Offers 2 and 5 have expired but are still searched under the word for SENT, so this word
        // finds nothing.
        QTest::newRow("search does not find expired by its word") << "ALL"
                                                                  << "ALL"
                                                                  << "ALL"
                                                                  << "abgelaufen" << QList<qint64>{};
        // Amounts are searched in their German form, so 1200 has to be typed as 1.200,00.
        QTest::newRow("search finds the amount") << "ALL"
                                                 << "ALL"
                                                 << "ALL"
                                                 << "1.200,00" << QList<qint64>{3};
    }

    void localFilters()
    {
        QFETCH(QString, status);
        QFETCH(QString, validity);
        QFETCH(QString, year);
        QFETCH(QString, search);
        QFETCH(QList<qint64>, ids);
        QJsonObject undated = offerOf(6, "A-6", "DRAFT", "", "", 10);
        const QList<QJsonObject> offers{offerOf(1, "A-1", "ACCEPTED", "2026-01-05", "2026-02-05", 100),
                                        offerOf(2, "A-2", "SENT", "2026-02-01", "2026-03-01", 200),
                                        offerOf(3, "A-3", "DRAFT", "2026-03-01", "", 1200),
                                        offerOf(4, "A-4", "SENT", "2026-03-05", "2026-03-20", 300),
                                        offerOf(5, "A-5", "SENT", "2025-12-01", "2025-12-31", 50),
                                        undated};
        OfferListFilters filters;
        filters.status = status;
        filters.validity = validity;
        filters.year = year;
        filters.search = search;
        QCOMPARE(idsOf(localOfferCandidates(offers, filters)), ids);
    }

    void localTotalsAndStatusCounts()
    {
        // Offer 4 differs from offer 1 in its year only, which shows whether a count looks at the
        // year.
        const QList<QJsonObject> offers{offerOf(1, "A-1", "SENT", "2026-03-05", "2026-03-20", 1),
                                        offerOf(2, "A-2", "SENT", "2026-02-01", "2026-03-01", 1),
                                        offerOf(3, "A-3", "ACCEPTED", "2026-01-01", "2026-02-01", 1),
                                        offerOf(4, "A-4", "SENT", "2025-03-05", "2026-03-20", 1)};
        // The totals cover one year: offer 4 is from 2025 and drops out, leaving three. Offer 1
        // alone is still running, and with ten days left it counts under both ACTIVE and EXPIRING.
        const QMap<QString, int> totals = localOfferValidityTotals(offers, "2026");
        QCOMPARE(totals.value("ALL"), 3);
        QCOMPARE(totals.value("ACTIVE"), 1);
        QCOMPARE(totals.value("EXPIRING"), 1);
        // The number for ALL is the total handed in, here 23, and not the length of the list. The
        // other counts come from the four offers without a year filter, and offer 2 is counted
        // twice, as SENT and as EXPIRED.
        const QMap<QString, int> counts = offerStatusCounts(offers, 23);
        QCOMPARE(counts.value("ALL"), 23);
        QCOMPARE(counts.value("SENT"), 3);
        QCOMPARE(counts.value("EXPIRED"), 1);
        QCOMPARE(counts.value("ACCEPTED"), 1);
        // A status that does not occur reads as 0 whether or not the map holds its key, because
        // QMap::value falls back to a default value.
        QCOMPARE(counts.value("DRAFT"), 0);
    }

    void queriesLeaveOutWhatIsNotFiltered()
    {
        OfferListFilters filters;
        filters.year = "ALL";
        const QueryMap page = offerPageQuery(7, filters, 2);
        // Filters left at ALL send no parameter. The search is the exception in the page query,
        // which carries it even when empty, whereas the export query drops an empty search.
        QCOMPARE(page.keys(), (QStringList{"companyId", "page", "search", "size", "sort"}));
        QCOMPARE(page.value("search"), QString());
        QCOMPARE(page.value("page"), "2");
        QCOMPARE(page.value("size"), "10");
        QVERIFY(!offerExportQuery(7, filters).contains("search"));
        filters.search = "  Holz ";
        filters.status = "SENT";
        filters.validity = "EXPIRING";
        filters.year = "2025";
        const QueryMap exported = offerExportQuery(7, filters);
        // The blanks around the search text are removed before it is sent.
        QCOMPARE(exported.value("search"), "Holz");
        QCOMPARE(exported.value("status"), "SENT");
        QCOMPARE(exported.value("validity"), "EXPIRING");
        QCOMPARE(exported.value("year"), "2025");
        const QueryMap total = offerTotalsQuery(7, "ALL", "ALL");
        QCOMPARE(total.keys(), (QStringList{"companyId", "page", "size"}));
        QCOMPARE(offerTotalsQuery(7, "ACTIVE", "2026").value("validity"), "ACTIVE");
    }

    void yearOptions()
    {
        // The current year is offered even without any offers, so the list is never empty.
        QCOMPARE(offerYearOptions({}), QList<int>{2026});
        const QList<QJsonObject> offers{
            offerOf(1, "", "SENT", "2024-05-01", "", 1), offerOf(2, "", "SENT", "2026-01-01", "", 1),
            offerOf(3, "", "SENT", "1899-12-31", "", 1), offerOf(4, "", "SENT", "2101-01-01", "", 1),
            offerOf(5, "", "SENT", "kein Datum", "", 1)};
        // The years come newest first and without repeats. 1899 and 2101 lie outside the accepted
        // range, and a text that is no date is skipped.
        QCOMPARE(offerYearOptions(offers), (QList<int>{2026, 2024}));
    }

    void filterButtonSummary()
    {
        OfferListFilters filters;
        filters.year = "2026";
        // The current year is the normal state, so it is named in the label but neither counted in
        // the badge nor treated as an active filter.
        QCOMPARE(offerFilterSummary(filters), "Jahr 2026");
        QCOMPARE(offerFilterBadgeCount(filters), 0);
        QVERIFY(!offerFiltersActive(filters));
        filters.status = "DECLINED";
        filters.year = "ALL";
        filters.sort = "customerName,asc";
        filters.validity = "EXPIRED"; // neither in the label nor in the badge
        QCOMPARE(offerFilterSummary(filters), QString::fromUtf8("Abgelehnt · Alle Jahre · Kunde: A–Z"));
        // Status, year and sort each add one. ALL counts for the year because it departs from the
        // current year.
        QCOMPARE(offerFilterBadgeCount(filters), 3);
    }

    void csvReadsAsAGermanSpreadsheetReadsIt()
    {
        // The quotes and the leading equals sign exercise the escaping, and the semicolon in the
        // customer name collides with the column separator.
        QJsonObject formula = offerOf(1, "=HYPERLINK(\"x\")", "SENT", "2026-02-01", "2026-03-01", 1234.5);
        formula.insert("customerName", "Maier; Söhne");
        QJsonObject noCurrency = offerOf(2, "AN-2", "ACCEPTED", "2026-03-01T10:00:00", " 2026-04-01 ", 10);
        noCurrency.remove("currency");
        noCurrency.remove("netAmount");
        const QByteArray bytes = offersCsvFile({formula, noCurrency});
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        // Skips the three bytes of the UTF-8 byte order mark. The empty piece after the final line
        // break is dropped, which leaves the header and two offers.
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0),
                 QString::fromUtf8("Angebotsnummer;Datum;Gültig bis;Kunde;Netto;USt.;Brutto;Währung;Status"));
        // A value starting with an equals sign gets an apostrophe in front, so a spreadsheet shows
        // it as text instead of running it. Quotes inside a quoted value are doubled.
        QVERIFY2(lines.at(1).startsWith("\"'=HYPERLINK(\"\"x\"\")\";01.02.2026;01.03.2026;\"Maier; Söhne\";"),
                 qPrintable(lines.at(1)));
        // The stored status is SENT, but the offer ended on 2026-03-01, so the column shows the
        // word for expired.
        QVERIFY(lines.at(1).endsWith(";1234,50;EUR;Abgelaufen"));
        // The time of day and the blanks around a date disappear. The missing net amount is
        // written as 0,00 and not worked out from the gross, the tax of 1.666… is rounded to 1,67,
        // and the missing currency leaves an empty column.
        QCOMPARE(lines.at(2), "AN-2;01.03.2026;01.04.2026;Tischlerei Holz;0,00;1,67;10,00;;Angenommen");
    }

    void fileNameAndMessage()
    {
        QCOMPARE(offerCsvFileName("ALL"), "angebote-alle.csv");
        QCOMPARE(offerCsvFileName("2025"), "angebote-2025.csv");
        QCOMPARE(offerCsvExportedMessage(1), "1 Angebot exportiert.");
        // Only exactly one takes the singular, so zero reads as a plural, and large counts carry
        // no grouping dot.
        QCOMPARE(offerCsvExportedMessage(0), "0 Angebote exportiert.");
        QCOMPARE(offerCsvExportedMessage(6000), "6000 Angebote exportiert.");
    }
};

// Supplies the main function, so this test builds as its own program. The moc include has to
// follow the class because Q_OBJECT is used in a source file.
QTEST_MAIN(OfferListRulesTest)
#include "tst_offer_list_rules.moc"
