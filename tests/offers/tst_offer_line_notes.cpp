/*
 * Checks how an offer becomes invoice line drafts, either from its stored lines or from the
 * numbered block in its notes. The drafts table sends each offer through offerLineDraftsFromOffer
 * and visibleOfferNotes, so a row pins both the parsed lines and the text left for the reader. The
 * remaining slots feed stored lines, numbers, units, dates and amounts directly to the functions,
 * mostly with edge cases.
 */
#include "offers/offer_line_notes.h"

#include <QJsonArray>
#include <QTest>

using namespace torvana;

namespace {

// One line per draft: position|description|quantity|unit|custom unit|price|date|details|tax rate.
QStringList offerNotesRows(const QList<InvoiceLineDraft> &drafts)
{
    QStringList rows;
    // Empty fields keep their place between the bars, so "HOUR||90,00" reads as no custom unit
    // name and a failing comparison shows which field moved.
    for (const InvoiceLineDraft &d : drafts)
        rows << QStringList{d.positionController,       d.descriptionController,
                            d.quantityController,       d.unitType,
                            d.customUnitNameController, d.unitPriceController,
                            d.serviceDateController,    d.serviceDetailsController,
                            d.taxRateController}
                    .join('|');
    return rows;
}

QJsonObject offerWithNotes(const QString &notes, double net = 0, double tax = 0)
{
    return QJsonObject{{"notes", notes}, {"netAmount", net}, {"taxAmount", tax}};
}

} // namespace

class OfferLineNotesTest : public QObject
{
    Q_OBJECT

private slots:
    void storedLinesComeInPositionOrder()
    {
        // The positions arrive as 3, none, 1, 2 and the notes hold a numbered item too. One
        // comparison thus shows the sorting, that an empty map adds no draft, and that stored
        // lines win over the notes.
        const QJsonObject offer{
            {"lines", QJsonArray{QJsonObject{{"position", 3}, {"description", "C"}}, QJsonObject{},
                                 QJsonObject{{"position", 1}, {"description", "A"}},
                                 QJsonObject{{"position", 2}, {"description", "B"}}}},
            {"notes", "Leistungsumfang:\n1. Alt"}};
        QStringList order;
        for (const InvoiceLineDraft &line : offerLineDraftsFromOffer(offer, 20))
            order << line.descriptionController + line.positionController;
        QCOMPARE(order, (QStringList{"A1", "B2", "C3"}));
    }

    void drafts_data()
    {
        QTest::addColumn<QJsonObject>("offer");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("visible");

        // The rate of 20 comes from 118 / 590, not from the fallback of 10 that drafts() passes.
        QTest::newRow("two items, CR LF")
            << offerWithNotes(
                   "Bitte rasch antworten.\r\nLeistungsumfang:\r\n1. Planung\r\n2 Stunde zu 90,00 EUR\r\n"
                   "Leistungsdetails:  Entwurf und Abstimmung \r\n2. Montage\r\n1 pauschal zu 500 EUR\r\n"
                   "Datum: 03.04.2024",
                   590, 118)
            << QStringList{"1|Planung|2|HOUR||90,00||Entwurf und Abstimmung|20",
                           "2|Montage|1|FLAT||500,00|2024-04-03||20"}
            << "Bitte rasch antworten.";
        // The only line is both description and amount line. It names no quantity, so that becomes
        // 1, and the words before "zu" become a custom unit.
        QTest::newRow("head read as its own amount line")
            << offerWithNotes("Leistungsumfang:\n1. Beratung zu 50 EUR")
            << QStringList{"1|Beratung zu 50 EUR|1|CUSTOM|Beratung|50,00|||10"} << "";
        // Numbering stays at 7 and 8. With a comma present the dot in 1.234,5 groups thousands,
        // while the lone dot in 1.5 is a decimal point.
        QTest::newRow("no amount line, grouped numbers, no calendar check")
            << offerWithNotes("Hinweis\n  Leistungsumfang:  7. Prüfung\nDatum: 31.02.2024\n"
                              "8. Transport\n1.234,5 Stunden zu 1.5 EUR")
            << QStringList{"7|Prüfung|1|HOUR||0,00|2024-02-31||10",
                           "8|Transport|1234,5|CUSTOM|Stunden|1,50|||10"}
            << "Hinweis";
        // The block is cut from the visible text even though no item could be read from it; the
        // net amount becomes the price of one flat line.
        QTest::newRow("items without numbered heads give the flat line")
            << offerWithNotes("Leistungsumfang:\n- Planung\n- Montage", 100, 20)
            << QStringList{"1|Angebotsleistung|1|FLAT||100,00|||20"} << "";
        QTest::newRow("no block, nothing charged: default rate")
            << offerWithNotes(" Danke für die Anfrage. ", 0, 0)
            << QStringList{"1|Angebotsleistung|1|FLAT||0,00|||10"} << "Danke für die Anfrage.";
        QTest::newRow("word in the middle of a line starts nothing")
            << offerWithNotes("Unser Leistungsumfang: 1. Alles", 250, 25)
            << QStringList{"1|Angebotsleistung|1|FLAT||250,00|||10"} << "Unser Leistungsumfang: 1. Alles";
        // The price keeps its third decimal. The rate is 0 and not the fallback of 10, because
        // there is a net amount and the missing tax reads as 0.
        QTest::newRow("list of empty maps counts as no lines")
            << QJsonObject{{"lines", QJsonArray{QJsonObject{}}}, {"netAmount", 80.125}}
            << QStringList{"1|Angebotsleistung|1|FLAT||80,125|||0"} << "";
    }
    void drafts()
    {
        QFETCH(QJsonObject, offer);
        QFETCH(QString, visible);
        QTEST(offerNotesRows(offerLineDraftsFromOffer(offer, 10)), "rows");
        QCOMPARE(visibleOfferNotes(offer.value("notes").toString()), visible);
    }

    void numbersUnitsAndDates()
    {
        QCOMPARE(parseOfferFlexibleNumber("1.234,50"), 1234.5);
        QCOMPARE(parseOfferFlexibleNumber("1.5"), 1.5);
        QCOMPARE(parseOfferFlexibleNumber(" 1,5 "), 1.5);
        QCOMPARE(parseOfferFlexibleNumber(""), 0.0);
        QCOMPARE(parseOfferFlexibleNumber("viel"), 0.0);

        // Labels are trimmed and matched without regard to case or umlaut spelling; an unknown
        // label keeps its own spelling as a custom unit.
        QCOMPARE(offerUnitFromLabel(" Stück "), (OfferLineUnit{"PIECE", ""}));
        QCOMPARE(offerUnitFromLabel("stueck"), (OfferLineUnit{"PIECE", ""}));
        QCOMPARE(offerUnitFromLabel("Pauschale"), (OfferLineUnit{"FLAT", ""}));
        QCOMPARE(offerUnitFromLabel("Freitext"), (OfferLineUnit{"CUSTOM", "Freitext"}));
        QCOMPARE(offerUnitFromLabel(" Lfm "), (OfferLineUnit{"CUSTOM", "Lfm"}));

        // A two-digit year is padded to four digits, not moved into this century. A missing or
        // non-numeric part gives an empty string.
        QCOMPARE(isoDateFromAustrianDate("3.4.24"), QStringLiteral("0024-04-03"));
        QCOMPARE(isoDateFromAustrianDate("03.04"), QString());
        QCOMPARE(isoDateFromAustrianDate("aa.04.2024"), QString());
    }

    void taxRateFromAmounts()
    {
        QCOMPARE(offerTaxRateFromAmounts(offerWithNotes("", 100, 20), 0), 20.0);
        // A net amount of 0 cannot be divided by, so the fallback is returned.
        QCOMPARE(offerTaxRateFromAmounts(offerWithNotes("", 0, 5), 0), 0.0);
        // Shown with at most two decimals.
        const QList<InvoiceLineDraft> flat = offerLineDraftsFromOffer(offerWithNotes("", 300, 39), 20);
        QCOMPARE(flat.first().taxRateController, QStringLiteral("13"));
        // 1 / 3 is 33.333… percent, cut to 33,33, while 39 / 300 above drops its zero decimals.
        const QList<InvoiceLineDraft> odd = offerLineDraftsFromOffer(offerWithNotes("", 3, 1), 20);
        QCOMPARE(odd.first().taxRateController, QStringLiteral("33,33"));
    }
};

QTEST_MAIN(OfferLineNotesTest)
#include "tst_offer_line_notes.moc"
