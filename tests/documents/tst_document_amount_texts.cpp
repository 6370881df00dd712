/*
 * Checks the German texts that describe a document's lines and taxes: the line summary, the
 * quantity label, the tax label and the rows for net amount and tax. Each test is a table of
 * inputs with the exact text expected, so decimal commas, thousands marks and wording are all
 * fixed here. The functions are called directly and need no setup or order. The two texts for a
 * quantity format their numbers by different rules, so a change to one must not be carried over to
 * the other.
 */
#include "documents/document_amount_texts.h"

#include <QJsonValue>
#include <QtTest>

using namespace torvana;

using Rates = QList<double>;
Q_DECLARE_METATYPE(Rates)

class TestDocumentAmountTexts : public QObject
{
    Q_OBJECT

private slots:
    void lineSummary_data()
    {
        QTest::addColumn<bool>("smallBusiness");
        // Rates and prices are JSON values because both numbers and texts are accepted; the last
        // row gives "20" and "80" as texts and expects the same output as for numbers.
        QTest::addColumn<QJsonValue>("taxRate");
        QTest::addColumn<QString>("unitLabel");
        QTest::addColumn<QJsonValue>("unitPrice");
        QTest::addColumn<QString>("unitType");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("summary");
        QTest::newRow("hours show two decimals") << false << QJsonValue(20) << "Stunden" << QJsonValue(80)
                                                 << "HOUR" << 2.0 << "2,00 Stunden × € 80,00 · USt. 20 %";
        QTest::newRow("small business leaves the tax out")
            << true << QJsonValue(20) << "Stunden" << QJsonValue(80) << "HOUR" << 2.0
            << "2,00 Stunden × € 80,00";
        // The unit type decides the decimals: 3 pieces show none, while 2 hours show 2,00. A
        // fraction brings two decimals back for pieces, so 2.5 in the next row becomes 2,50.
        QTest::newRow("whole pieces without decimals")
            << false << QJsonValue(20) << "Stück" << QJsonValue(12.5) << "PIECE" << 3.0
            << "3 Stück × € 12,50 · USt. 20 %";
        QTest::newRow("fractional pieces with two decimals")
            << false << QJsonValue(10) << "Stück" << QJsonValue(12) << "PIECE" << 2.5
            << "2,50 Stück × € 12,00 · USt. 10 %";
        // The quantity is rounded at the fourth decimal, from 1234.56789 to 1.234,5679. The price
        // keeps its two decimals, and the rate shows only the decimals it needs, 13,5 here and 20
        // above.
        QTest::newRow("up to four decimals, thousands marks")
            << false << QJsonValue(13.5) << "Einheiten" << QJsonValue(1234.5) << "UNIT" << 1234.56789
            << "1.234,5679 Einheiten × € 1.234,50 · USt. 13,5 %";
        QTest::newRow("raw values given as text")
            << false << QJsonValue("20") << "Stunden" << QJsonValue("80") << "HOUR" << 1.0
            << "1,00 Stunden × € 80,00 · USt. 20 %";
    }

    void lineSummary()
    {
        QFETCH(bool, smallBusiness);
        QFETCH(QJsonValue, taxRate);
        QFETCH(QString, unitLabel);
        QFETCH(QJsonValue, unitPrice);
        QFETCH(QString, unitType);
        QFETCH(double, quantity);
        QFETCH(QString, summary);
        QCOMPARE(documentLineSummary(QStringLiteral("EUR"), smallBusiness, taxRate, unitLabel, unitPrice,
                                     unitType, quantity),
                 summary);
    }

    // Whole hours carry no decimals here, so one hour reads 1 and not 1,00 as in the line summary.
    // The function also finds the unit's word itself and picks Stunde for one and Stunden for 1.5.
    void quantityLabel_data()
    {
        QTest::addColumn<QString>("unitType");
        QTest::addColumn<QString>("customUnit");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("label");
        QTest::newRow("one hour") << "HOUR"
                                  << "" << 1.0 << "EUR"
                                  << "1 Stunde × € 90,00";
        QTest::newRow("hours with a fraction") << "HOUR"
                                               << "" << 1.5 << "EUR"
                                               << "1,5 Stunden × € 90,00";
        // A custom name is printed as entered, without a plural, hence 2 Seite.
        QTest::newRow("custom unit") << "CUSTOM"
                                     << "Seite" << 2.0 << "EUR"
                                     << "2 Seite × € 90,00";
        QTest::newRow("other currency") << "PIECE"
                                        << "" << 1000.0 << "CHF"
                                        << "1.000 Stück × CHF 90,00";
    }

    void quantityLabel()
    {
        QFETCH(QString, unitType);
        QFETCH(QString, customUnit);
        QFETCH(double, quantity);
        QFETCH(QString, currency);
        QFETCH(QString, label);
        QCOMPARE(documentLineQuantityLabel(currency, customUnit, unitType, quantity, QJsonValue(90)), label);
    }

    void taxLabel_data()
    {
        QTest::addColumn<Rates>("rates");
        QTest::addColumn<QString>("label");
        QTest::newRow("one rate") << Rates{20, 20} << "USt. 20 %";
        QTest::newRow("a fractional rate") << Rates{13.5} << "USt. 13,5 %";
        // Different rates cannot share one figure, so the label stays bare. Repeats do not count
        // as different: 20 and 20 in the first row still name the rate.
        QTest::newRow("several rates") << Rates{20, 10, 20} << "USt.";
        QTest::newRow("no lines") << Rates{} << "USt.";
        // The value is chosen for its format only: it rounds to 1234,57 and carries no thousands
        // mark, unlike a quantity of the same size.
        QTest::newRow("no thousands marks, two decimals") << Rates{1234.567} << "USt. 1234,57 %";
    }

    void taxLabel()
    {
        QFETCH(Rates, rates);
        QFETCH(QString, label);
        QCOMPARE(documentTaxLabel(rates), label);
    }

    void taxAmountRows_data()
    {
        QTest::addColumn<Rates>("rates");
        QTest::addColumn<bool>("smallBusiness");
        QTest::addColumn<double>("tax");
        QTest::addColumn<bool>("taxFree");
        // Packs the second row into one text as label, value and muted, parted by bars; nothing
        // follows the last bar when the row is not muted.
        QTest::addColumn<QString>("taxRow");
        QTest::newRow("small business without tax")
            << Rates{0, 0} << true << 0.0 << true << "Umsatzsteuer|entfällt (Kleinunternehmer)|muted";
        QTest::newRow("small business without lines")
            << Rates{} << true << 0.0 << true << "Umsatzsteuer|entfällt (Kleinunternehmer)|muted";
        // Being a small business is not enough: one line with a rate brings the normal row back.
        // As 0 and 20 differ, its label names no rate.
        QTest::newRow("small business, older line with tax")
            << Rates{0, 20} << true << 20.0 << false << "USt.|€ 20,00|";
        // The only rate is 0, yet a tax total of one cent is enough to show the amount, so rates
        // and total both have to be zero for the muted row.
        QTest::newRow("small business, tax total only")
            << Rates{0} << true << 0.01 << false << "USt. 0 %|€ 0,01|";
        // The same zero tax is shown as an amount for a regular company, since the muted text
        // states a small business exemption.
        QTest::newRow("regular company at 0 %") << Rates{0} << false << 0.0 << false << "USt. 0 %|€ 0,00|";
        QTest::newRow("regular company") << Rates{20} << false << 20.0 << false << "USt. 20 %|€ 20,00|";
    }

    void taxAmountRows()
    {
        QFETCH(Rates, rates);
        QFETCH(bool, smallBusiness);
        QFETCH(double, tax);
        QFETCH(bool, taxFree);
        QFETCH(QString, taxRow);
        QCOMPARE(isSmallBusinessTaxFree(rates, smallBusiness, tax), taxFree);
        const QList<DocumentAmountRow> rows =
            documentTaxAmountRows(QStringLiteral("EUR"), rates, smallBusiness, 100, tax);
        // The net row comes first and is the same in each case, as the net amount is fixed at 100;
        // only the tax row depends on the table.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0),
                 (DocumentAmountRow{QStringLiteral("Nettobetrag"), QStringLiteral("€ 100,00"), false}));
        const QString shown = rows.at(1).label + QLatin1Char('|') + rows.at(1).value + QLatin1Char('|') +
                              (rows.at(1).muted ? QStringLiteral("muted") : QString());
        QCOMPARE(shown, taxRow);
    }
};

QTEST_GUILESS_MAIN(TestDocumentAmountTexts)
#include "tst_document_amount_texts.moc"
