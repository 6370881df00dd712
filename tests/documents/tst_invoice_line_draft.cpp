/*
 * Checks the draft of one invoice line, which keeps what the user typed as German-formatted text
 * and turns it into numbers when asked. Most tests are tables: a `_data` slot fills rows and the
 * slot of the same name fetches one row, builds a draft and compares one result. The data path
 * under test runs from stored JSON through `fromMap` into the text fields, and from there to
 * amounts, totals, validation and the JSON of `toRequest`. Whether the seller is a small business
 * is not part of the draft; it is passed into each calculation that depends on it.
 */
#include "documents/invoice_line_amounts.h"
#include "documents/invoice_line_draft.h"
#include "documents/invoice_line_units.h"
#include "documents/invoice_line_validation.h"
#include "support/json_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace torvana;
using torvana::test::json;

namespace {

// A line that passes every check; rows change one field of it.
InvoiceLineDraft validLine()
{
    // The constructor leaves the unit at HOUR, so no custom unit name is needed for the line to be
    // valid. The values give net 180, tax 36 and gross 216, which the totals test counts on, so
    // changing them here changes the sums expected there.
    InvoiceLineDraft line(1, 20);
    line.descriptionController = QStringLiteral("Beratung");
    line.quantityController = QStringLiteral("2");
    line.unitPriceController = QStringLiteral("90,00");
    return line;
}

} // namespace

// Qt Test calls the private slots in the order declared and runs a slot once for each row of its
// `_data` partner. The pairing goes by name alone, so renaming one of the two without the other
// leaves the test without its rows.
class TestInvoiceLineDraft : public QObject
{
    Q_OBJECT

private slots:
    void newLine_data();
    void newLine();
    void defaultTaxRate();
    void fromMap_data();
    void fromMap();

    void amounts_data();
    void amounts();
    void totalsRoundEveryPartialSum();

    void toRequest_data();
    void toRequest();

    void validators_data();
    void validators();
    void isValid_data();
    void isValid();

    void unitLabels_data();
    void unitLabels();

    void serviceTemplateFillsTheServiceButKeepsTheRest();
    void duplicateAndCopyTakeValuesNotIdentity();
};

// The rate goes in as a number and is expected as field text: decimal comma, no padding zeros, so
// 20.0 becomes "20" and 10.5 becomes "10,5".
void TestInvoiceLineDraft::newLine_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("taxRate");
    QTest::addColumn<QString>("taxText");

    QTest::newRow("standard rate") << 1 << 20.0 << "20";
    QTest::newRow("small business") << 3 << 0.0 << "0";
    QTest::newRow("fraction") << 2 << 10.5 << "10,5";
}

void TestInvoiceLineDraft::newLine()
{
    QFETCH(int, position);
    QFETCH(double, taxRate);
    QFETCH(QString, taxText);
    const InvoiceLineDraft line(position, taxRate);
    // A new line carries no id until it comes from stored data. `toRequest` depends on this,
    // because it writes the id key just for lines that have one.
    QVERIFY(!line.id);
    QCOMPARE(line.positionController, QString::number(position));
    QCOMPARE(line.quantityController, QStringLiteral("1"));
    QCOMPARE(line.unitPriceController, QStringLiteral("0,00"));
    QCOMPARE(line.taxRateController, taxText);
    QCOMPARE(line.unitType, QStringLiteral("HOUR"));
    QVERIFY(line.descriptionController.isEmpty());
}

// The rate is 0 only for a real JSON `true`; a false, missing or wrongly typed flag gives the
// standard 20.
void TestInvoiceLineDraft::defaultTaxRate()
{
    QCOMPARE(defaultLineTaxRate(json(R"({"smallBusiness": true})")), 0.0);
    QCOMPARE(defaultLineTaxRate(json(R"({"smallBusiness": false})")), 20.0);
    // The text "true" is not a JSON boolean and must not switch the tax off.
    QCOMPARE(defaultLineTaxRate(json(R"({"smallBusiness": "true"})")), 20.0);
    QCOMPARE(defaultLineTaxRate(json("{}")), 20.0);
}

// The expected columns hold field text, not numbers. Quantity shows up to four decimals, the price
// at least two and up to four, and the tax rate up to two.
void TestInvoiceLineDraft::fromMap_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<qint64>("id"); // 0: none
    QTest::addColumn<QString>("serviceDate");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("unitPrice");
    QTest::addColumn<QString>("taxRate");
    QTest::addColumn<QString>("unitType");

    QTest::newRow("empty map") << "{}" << qint64(0) << ""
                               << "1"
                               << "0,00"
                               << "20"
                               << "HOUR";
    // The ISO date becomes day.month.year and the unit code loses its spaces. The same kind of
    // number is padded differently: quantity 2.5 stays "2,5", while price 12.5 becomes "12,50".
    QTest::newRow("stored values")
        << R"({"id": 12, "serviceDate": "2025-03-04", "quantity": 2.5, "unitPrice": 12.5,
               "taxRatePercent": 10, "unitType": " PIECE "})"
        << qint64(12) << "04.03.2025"
        << "2,5"
        << "12,50"
        << "10"
        << "PIECE";
    // The cut rounds instead of dropping digits: 1.23456 becomes "1,2346" and 0.123456 becomes
    // "0,1235", where plain truncation would end in 5 and 4.
    QTest::newRow("long fractions are cut")
        << R"({"quantity": 1.23456, "unitPrice": 0.123456, "taxRatePercent": 5.556})" << qint64(0) << ""
        << "1,2346"
        << "0,1235"
        << "5,56"
        << "HOUR";
    // An id of 0 counts as no id. Numbers may arrive as text with a comma, so "3,5" is read, while
    // "abc" falls back to a price of "0,00" and a blank unit to HOUR.
    QTest::newRow("id 0, text numbers, blank unit")
        << R"({"id": 0, "quantity": "3,5", "unitPrice": "abc", "unitType": "  "})" << qint64(0) << ""
        << "3,5"
        << "0,00"
        << "20"
        << "HOUR";
    // Unreadable input is treated per field: the date text is kept as it came, so `isValid` can
    // still object to it, while an unreadable quantity is replaced by "1".
    QTest::newRow("unreadable date stays")
        << R"({"serviceDate": "morgen", "quantity": "x"})" << qint64(0) << "morgen"
        << "1"
        << "0,00"
        << "20"
        << "HOUR";
}

void TestInvoiceLineDraft::fromMap()
{
    QFETCH(QString, line);
    QFETCH(qint64, id);
    QFETCH(QString, serviceDate);
    QFETCH(QString, quantity);
    QFETCH(QString, unitPrice);
    QFETCH(QString, taxRate);
    QFETCH(QString, unitType);
    const InvoiceLineDraft draft = InvoiceLineDraft::fromMap(json(line));
    // `value_or(0)` alone cannot tell a stored id of 0 from a missing one, so the next check also
    // demands that the optional is empty whenever the row says 0.
    QCOMPARE(draft.id.value_or(0), id);
    QCOMPARE(draft.id.has_value(), id != 0);
    QCOMPARE(draft.serviceDateController, serviceDate);
    QCOMPARE(draft.quantityController, quantity);
    QCOMPARE(draft.unitPriceController, unitPrice);
    QCOMPARE(draft.taxRateController, taxRate);
    QCOMPARE(draft.unitType, unitType);
}

// In each row net is quantity times price rounded to cents, tax is the rate's share rounded to
// cents, and gross is the sum of those two rounded values. That way the three printed figures add
// up.
void TestInvoiceLineDraft::amounts_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("smallBusiness");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("tax");
    QTest::addColumn<double>("gross");

    // For HOUR the quantity itself is rounded to two decimals first: 1,333 becomes 1.33, times 90
    // is 119.70, 20 % of that is 23.94, together 143.64.
    QTest::newRow("hours are rounded to cents") << "HOUR"
                                                << "1,333"
                                                << "90"
                                                << "20" << false << 119.70 << 23.94 << 143.64;
    // Same input as the row before, but UNIT keeps all decimals: 1.333 × 90 = 119.97, tax 23.994
    // rounds to 23.99. The 27 cents between the two rows come from the unit alone.
    QTest::newRow("units keep the quantity") << "UNIT"
                                             << "1,333"
                                             << "90"
                                             << "20" << false << 119.97 << 23.99 << 143.96;
    // On paper 2.5 × 19.99 is 49.975 and would round up. The double nearest to 19.99 is slightly
    // smaller, so the product ends below the half and 49.97 is expected. A stronger nudge in the
    // rounding would break this row.
    QTest::newRow("product just below the half") << "UNIT"
                                                 << "2,5"
                                                 << "19,99"
                                                 << "20" << false << 49.97 << 9.99 << 59.96;
    // The double for 1.005 is a little below it, so bare rounding would give 1.00; the nudge
    // brings it to 1.01. Tax is then 0.202, rounded to 0.20. The row also fixes how a lone point
    // is read: as a decimal separator, not as grouping.
    QTest::newRow("nudge lifts 1.005") << "UNIT"
                                       << "1"
                                       << "1.005"
                                       << "20" << false << 1.01 << 0.20 << 1.21;
    // The line still says 20, but the flag wins: no tax, and gross equals net.
    QTest::newRow("small business ignores the rate") << "UNIT"
                                                     << "2"
                                                     << "100"
                                                     << "20" << true << 200.0 << 0.0 << 200.0;
    // With the flag set, a rate that cannot be parsed must not disturb the result either.
    QTest::newRow("small business, unreadable rate") << "FLAT"
                                                     << "1"
                                                     << "49,90"
                                                     << "abc" << true << 49.90 << 0.0 << 49.90;
    // Here an unreadable quantity counts as 0 and the whole line becomes 0, unlike `fromMap`,
    // which puts "1" into the field.
    QTest::newRow("unreadable quantity counts as 0") << "UNIT"
                                                     << "x"
                                                     << "90"
                                                     << "20" << false << 0.0 << 0.0 << 0.0;
    // Once a comma is present the point is grouping: "1.234,56" is 1234.56, times 3 is 3703.68.
    // Tax at 10 % is 370.368, rounded to 370.37.
    QTest::newRow("grouped price") << "PIECE"
                                   << "3"
                                   << "1.234,56"
                                   << "10" << false << 3703.68 << 370.37 << 4074.05;
}

void TestInvoiceLineDraft::amounts()
{
    QFETCH(QString, unit);
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, rate);
    QFETCH(bool, smallBusiness);
    QFETCH(double, net);
    QFETCH(double, tax);
    QFETCH(double, gross);

    // The texts are set directly, just as typing would, so parsing is tested together with the
    // arithmetic. The constructor's defaults for unit, quantity, price and rate are all
    // overwritten.
    InvoiceLineDraft line(1, 20);
    line.unitType = unit;
    line.quantityController = quantity;
    line.unitPriceController = price;
    line.taxRateController = rate;
    // `QCOMPARE` compares doubles with a tolerance, which would hide a missing rounding step;
    // hence the plain `==` below. The 17 digits in the failure message are enough to tell two
    // neighbouring doubles apart.
    const InvoiceLineAmounts amounts = line.amounts(smallBusiness);
    // Exact: the amounts are rounded to cents, so they must be the very doubles of the literals.
    QVERIFY2(amounts.net == net && amounts.tax == tax && amounts.gross == gross,
             qPrintable(QStringLiteral("%1 %2 %3")
                            .arg(amounts.net, 0, 'g', 17)
                            .arg(amounts.tax, 0, 'g', 17)
                            .arg(amounts.gross, 0, 'g', 17)));
}

// Totals add up line amounts that are already rounded and round again after each addition, so that
// errors of binary fractions cannot pile up over a long invoice.
void TestInvoiceLineDraft::totalsRoundEveryPartialSum()
{
    // 0.1 + 0.2 + 0.3 is 0.6000000000000001 in doubles; rounded partial sums give 0.6 exactly.
    const InvoiceTotals totals = InvoiceTotals::fromAmounts({{0.1, 0, 0.1}, {0.2, 0, 0.2}, {0.3, 0, 0.3}});
    // Again `==` on purpose: a tolerant comparison would accept 0.6000000000000001 as well.
    QVERIFY(totals.gross == 0.6);
    QVERIFY(totals.net == 0.6);

    InvoiceLineDraft hours = validLine(); // 2 × 90 at 20 %
    InvoiceLineDraft piece(2, 10);
    piece.unitType = QStringLiteral("PIECE");
    piece.quantityController = QStringLiteral("3");
    piece.unitPriceController = QStringLiteral("0,07");
    // The second line is 3 × 0.07 = 0.21 net with 0.021, so 0.02, tax at 10 %. Added to 180, 36
    // and 216 this gives 180.21, 36.02 and 216.23. Each line is taxed at its own rate before the
    // sum.
    const InvoiceTotals standard = InvoiceTotals::fromLines({hours, piece}, false);
    QVERIFY(standard.net == 180.21);
    QVERIFY(standard.tax == 36.02);
    QVERIFY(standard.gross == 216.23);
    // The same two drafts give other totals by the flag alone; their tax texts stay at 20 and 10.
    const InvoiceTotals small = InvoiceTotals::fromLines({hours, piece}, true);
    QVERIFY(small.tax == 0 && small.gross == 180.21);
    // An invoice without lines has a total of zero.
    QVERIFY(InvoiceTotals::fromLines({}, false).gross == 0);
}

// Each row goes the full way from stored JSON to field texts and back to JSON, so a loss in either
// direction shows up. The custom unit name is put in after reading and replaces whatever `fromMap`
// found.
void TestInvoiceLineDraft::toRequest_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("customUnitName"); // typed after reading
    QTest::addColumn<bool>("smallBusiness");
    QTest::addColumn<QString>("expected");

    // Blank service code, details and date become null, but a blank description stays an empty
    // string. The quantity goes out as 1.33 since HOUR rounds it, and the name "Tag" is dropped
    // because the unit is not CUSTOM.
    QTest::newRow("blanks become null, id 0 is left out")
        << R"({"id": 0, "serviceCode": "  ", "description": "", "serviceDetails": " ", "quantity": 1.333,
               "unitPrice": 90, "taxRatePercent": 20, "unitType": "HOUR", "customUnitName": "Tag"})"
        << "Tag" << false
        << R"({"position": 3, "serviceCode": null, "description": "", "serviceDetails": null,
               "serviceDate": null, "quantity": 1.33, "unitType": "HOUR", "customUnitName": null,
               "unitPrice": 90, "taxRatePercent": 20})";
    // Texts are trimmed, and the date returns to ISO form after having been shown as 04.03.2025.
    // The quantity keeps 1.333 because this is no hour line, and the stored rate of 20 is sent as
    // 0 for a small business.
    QTest::newRow("saved custom line, small business")
        << R"({"id": 12, "serviceCode": " B-1 ", "description": " Wartung ", "serviceDetails": "Details",
               "serviceDate": "2025-03-04", "quantity": 1.333, "unitPrice": 10.5, "taxRatePercent": 20,
               "unitType": "CUSTOM"})"
        << "  Tag " << true << R"({"id": 12, "position": 3, "serviceCode": "B-1", "description": "Wartung",
               "serviceDetails": "Details", "serviceDate": "2025-03-04", "quantity": 1.333,
               "unitType": "CUSTOM", "customUnitName": "Tag", "unitPrice": 10.5, "taxRatePercent": 0})";
    // Missing or unreadable values go out as the defaults: quantity 1, price 0, rate 20. This line
    // has no description and no unit name, which `isValid` rejects, yet the request is still
    // built; validity has to be asked separately.
    QTest::newRow("custom line without a name")
        << R"({"unitType": "CUSTOM", "unitPrice": "abc"})"
        << " " << false << R"({"position": 3, "serviceCode": null, "description": "", "serviceDetails": null,
               "serviceDate": null, "quantity": 1, "unitType": "CUSTOM", "customUnitName": null,
               "unitPrice": 0, "taxRatePercent": 20})";
}

void TestInvoiceLineDraft::toRequest()
{
    QFETCH(QString, line);
    QFETCH(QString, customUnitName);
    QFETCH(bool, smallBusiness);
    QFETCH(QString, expected);
    InvoiceLineDraft draft = InvoiceLineDraft::fromMap(json(line));
    draft.customUnitNameController = customUnitName;
    // The position comes from the argument 3, not from the draft's own position text. Key order
    // does not matter when JSON objects are compared, but a null key and a missing key differ, so
    // the rows must list each null.
    QCOMPARE(draft.toRequest(3, smallBusiness), json(expected));
}

// Limits are tested on both sides, the last accepted value and the first refused one. The messages
// are compared word for word, so rewording one in the validators means changing it here too.
void TestInvoiceLineDraft::validators_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: valid

    // Empty text, blanks and letters in a number field all share this message; there is no
    // separate one for a missing number.
    const QString notANumber = QStringLiteral("Bitte gib eine gültige Zahl ein.");
    QTest::newRow("description blank") << "description"
                                       << "  "
                                       << "Leistung ist erforderlich.";
    // 500 letters plus two spaces make 502 characters and still pass, so the length is taken after
    // trimming.
    QTest::newRow("description 500") << "description" << QString(500, 'a') + "  "
                                     << "";
    QTest::newRow("description 501") << "description" << QString(501, 'a')
                                     << "Die Leistung darf höchstens 500 Zeichen lang sein.";
    // Unlike the description, the service code may be left out.
    QTest::newRow("service code blank") << "serviceCode"
                                        << ""
                                        << "";
    QTest::newRow("service code 81") << "serviceCode" << QString(81, 'a')
                                     << "Der Leistungscode darf höchstens 80 Zeichen lang sein.";
    QTest::newRow("details 4000") << "serviceDetails" << QString(4000, 'a') << "";
    QTest::newRow("details 4001") << "serviceDetails" << QString(4001, 'a')
                                  << "Die Beschreibung darf höchstens 4.000 Zeichen lang sein.";
    QTest::newRow("quantity empty") << "quantity"
                                    << "" << notANumber;
    QTest::newRow("quantity letters") << "quantity"
                                      << "zwei" << notANumber;
    // A quantity must be above 0, so 0 itself is refused; a price of 0 is accepted further down.
    QTest::newRow("quantity 0") << "quantity"
                                << "0"
                                << "Die Menge muss größer als 0 sein.";
    QTest::newRow("quantity -1") << "quantity"
                                 << "-1"
                                 << "Die Menge muss größer als 0 sein.";
    // Fractions below 1 are fine; the lower bound is 0, not 1.
    QTest::newRow("quantity 0,5") << "quantity"
                                  << "0,5"
                                  << "";
    QTest::newRow("price 0") << "unitPrice"
                             << "0"
                             << "";
    // One cent below zero is enough to be refused, with a message of its own instead of the one
    // for bad numbers.
    QTest::newRow("price -0,01") << "unitPrice"
                                 << "-0,01"
                                 << "Der Preis darf nicht negativ sein.";
    QTest::newRow("price grouped") << "unitPrice"
                                   << "1.234,50"
                                   << "";
    QTest::newRow("price letters") << "unitPrice"
                                   << "gratis" << notANumber;
    // The upper limit is inclusive: 100 passes and 100,5 does not.
    QTest::newRow("tax 100") << "taxRate"
                             << "100"
                             << "";
    QTest::newRow("tax 100,5") << "taxRate"
                               << "100,5"
                               << "Der Steuersatz darf höchstens 100 % betragen.";
    QTest::newRow("tax -1") << "taxRate"
                            << "-1"
                            << "Der Steuersatz darf nicht negativ sein.";
    QTest::newRow("tax blank") << "taxRate"
                               << " " << notANumber;
    // This validator sees the text alone and demands a name whatever the unit is. Asking it just
    // for CUSTOM lines is the job of `isValid`.
    QTest::newRow("own unit blank") << "customUnitName"
                                    << " "
                                    << "Bitte gib die eigene Einheit an.";
    QTest::newRow("own unit 60") << "customUnitName" << QString(60, 'a') << "";
    QTest::newRow("own unit 61") << "customUnitName" << QString(61, 'a')
                                 << "Die Einheit darf höchstens 60 Zeichen lang sein.";
}

void TestInvoiceLineDraft::validators()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The validators share one signature, so a row can choose its function by field name. A name
    // absent from this table would yield a null function pointer and the call below would crash,
    // so a new field needs an entry here first.
    const QHash<QString, std::optional<QString> (*)(const QString &)> validators = {
        {"description", validateLineDescription},       {"serviceCode", validateLineServiceCode},
        {"serviceDetails", validateLineServiceDetails}, {"quantity", validateLineQuantity},
        {"unitPrice", validateLineUnitPrice},           {"taxRate", validateLineTaxRate},
        {"customUnitName", validateLineCustomUnitName},
    };
    // No message and an empty message look the same after `value_or`, which is why the rows write
    // valid input as an empty string.
    QCOMPARE(validators.value(field)(text).value_or(QString()), message);
}

// Each row starts from the valid line and changes one thing, so a false result can be traced to
// that change. An empty field name changes nothing, and "CUSTOM" stands for setting the unit
// together with its name.
void TestInvoiceLineDraft::isValid_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("smallBusiness");
    QTest::addColumn<bool>("valid");

    QTest::newRow("complete line") << ""
                                   << "" << false << true;
    QTest::newRow("no description") << "description"
                                    << " " << false << false;
    QTest::newRow("long service code") << "serviceCode" << QString(81, 'x') << false << false;
    // The service date is optional, so a blank one does not make the line invalid.
    QTest::newRow("blank service date") << "serviceDate"
                                        << "" << false << true;
    // Day and month may be typed without leading zeros.
    QTest::newRow("typed service date") << "serviceDate"
                                        << "4.3.2025" << false << true;
    QTest::newRow("letters as service date") << "serviceDate"
                                             << "gestern" << false << false;
    // The pattern is right but February has no 31st, so the check must go by the calendar and not
    // just by the form of the text.
    QTest::newRow("impossible service date") << "serviceDate"
                                             << "31.02.2025" << false << false;
    QTest::newRow("quantity 0") << "quantity"
                                << "0" << false << false;
    QTest::newRow("negative price") << "unitPrice"
                                    << "-0,01" << false << false;
    QTest::newRow("bad tax") << "taxRate"
                             << "abc" << false << false;
    // The same bad text as in the row above is accepted here, because the typed rate plays no part
    // for a small business.
    QTest::newRow("bad tax, small business") << "taxRate"
                                             << "abc" << true << true;
    QTest::newRow("custom unit without name") << "CUSTOM"
                                              << " " << false << false;
    QTest::newRow("custom unit with name") << "CUSTOM"
                                           << "Tag" << false << true;
    // A missing own name matters for CUSTOM lines; this line is still in hours.
    QTest::newRow("own name ignored for hours") << "customUnitName"
                                                << "" << false << true;
}

void TestInvoiceLineDraft::isValid()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, smallBusiness);
    QFETCH(bool, valid);
    InvoiceLineDraft line = validLine();
    // The names must match the first column of the rows. A name without a branch here leaves the
    // line valid as it is, which the "complete line" row makes use of.
    if (field == "description")
        line.descriptionController = text;
    else if (field == "serviceCode")
        line.serviceCodeController = text;
    else if (field == "serviceDate")
        line.serviceDateController = text;
    else if (field == "quantity")
        line.quantityController = text;
    else if (field == "unitPrice")
        line.unitPriceController = text;
    else if (field == "taxRate")
        line.taxRateController = text;
    else if (field == "customUnitName")
        line.customUnitNameController = text;
    else if (field == "CUSTOM") {
        // Unit and name change together, since the name is checked for this unit and ignored for
        // hours.
        line.unitType = QStringLiteral("CUSTOM");
        line.customUnitNameController = text;
    }
    QCOMPARE(line.isValid(smallBusiness), valid);
}

// The first label stands without a number, the second follows a quantity. For built-in units the
// singular belongs to exactly 1, so 0.5 and 0 take the plural form.
void TestInvoiceLineDraft::unitLabels_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("customName");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("labelForQuantity");

    QTest::newRow("hour, 1") << "HOUR"
                             << "" << 1.0 << "Stunde"
                             << "Stunde";
    QTest::newRow("hour, 0.5") << "HOUR"
                               << "" << 0.5 << "Stunde"
                               << "Stunden";
    QTest::newRow("unit, 0") << "UNIT"
                             << "" << 0.0 << "Einheit"
                             << "Einheiten";
    // The flat rate has three forms: "Pauschal" on its own, "Pauschale" for 1 and "Pauschalen"
    // otherwise. The two labels therefore differ even at quantity 1.
    QTest::newRow("flat, 1") << "FLAT"
                             << "" << 1.0 << "Pauschal"
                             << "Pauschale";
    QTest::newRow("flat, 2") << "FLAT"
                             << "" << 2.0 << "Pauschal"
                             << "Pauschalen";
    QTest::newRow("piece, 2") << "PIECE"
                              << "" << 2.0 << "Stück"
                              << "Stück";
    // A name the user made up is trimmed but not inflected, so 2 still gives "Tag".
    QTest::newRow("custom named") << "CUSTOM"
                                  << " Tag " << 2.0 << "Tag"
                                  << "Tag";
    QTest::newRow("custom blank") << "CUSTOM"
                                  << "  " << 1.0 << "Einheit"
                                  << "Einheit";
    QTest::newRow("name ignored for other units") << "UNIT"
                                                  << "Tag" << 1.0 << "Einheit"
                                                  << "Einheit";
    // A code that is not known is shown trimmed instead of being replaced, so the line keeps a
    // readable unit.
    QTest::newRow("unknown code") << " KM "
                                  << "" << 1.0 << "KM"
                                  << "KM";
    // A blank code falls back to "Einheit" and keeps that form at 2, whereas UNIT would say
    // "Einheiten".
    QTest::newRow("blank code") << ""
                                << "" << 2.0 << "Einheit"
                                << "Einheit";
}

void TestInvoiceLineDraft::unitLabels()
{
    QFETCH(QString, unit);
    QFETCH(QString, customName);
    QFETCH(double, quantity);
    QFETCH(QString, label);
    QFETCH(QString, labelForQuantity);
    QCOMPARE(invoiceLineUnitLabel(unit, customName), label);
    QCOMPARE(invoiceLineUnitLabelForQuantity(unit, quantity, customName), labelForQuantity);

    // The draft's own label must agree with the free function when both get the same unit and
    // name.
    InvoiceLineDraft line;
    line.unitType = unit;
    line.customUnitNameController = customName;
    QCOMPARE(line.unitLabel(), label);
}

// A service template replaces what describes the service: code, description, details, unit, unit
// name and price. Id, position, date, quantity and tax rate belong to this invoice and must
// survive.
void TestInvoiceLineDraft::serviceTemplateFillsTheServiceButKeepsTheRest()
{
    // Position 2, quantity 3 and rate 10 all differ from the defaults 1, 1 and 20, so a value that
    // was reset instead of kept would be noticed.
    InvoiceLineDraft line = InvoiceLineDraft::fromMap(
        json(R"({"id": 5, "position": 2, "serviceDate": "2025-03-04", "quantity": 3, "taxRatePercent": 10,
                 "unitType": "CUSTOM", "customUnitName": "Tag"})"));
    // The keys shift by one: the template's name becomes the line's description, and its
    // description becomes the details. "Besuch" must vanish because FLAT is not an own unit.
    line.applyServiceTemplate(json(R"({"serviceCode": "W-1", "name": "Wartung", "description": "Jährlich",
                                       "unitType": "FLAT", "customUnitName": "Besuch", "unitPrice": 120.5})"));
    QCOMPARE(line.serviceCodeController, QStringLiteral("W-1"));
    QCOMPARE(line.descriptionController, QStringLiteral("Wartung"));
    QCOMPARE(line.serviceDetailsController, QStringLiteral("Jährlich"));
    QCOMPARE(line.unitType, QStringLiteral("FLAT"));
    QCOMPARE(line.customUnitNameController, QString()); // only kept for own units
    QCOMPARE(line.unitPriceController, QStringLiteral("120,50"));
    QCOMPARE(line.id.value_or(0), qint64(5));
    QCOMPARE(line.positionController, QStringLiteral("2"));
    QCOMPARE(line.serviceDateController, QStringLiteral("04.03.2025"));
    QCOMPARE(line.quantityController, QStringLiteral("3"));
    QCOMPARE(line.taxRateController, QStringLiteral("10"));

    // The second template has no price and no code. Both fields are cleared instead of keeping
    // "120,50" and "W-1", so nothing of the earlier service is left over.
    line.applyServiceTemplate(
        json(R"({"name": "Tagessatz", "unitType": "CUSTOM", "customUnitName": "Tag"})"));
    QCOMPARE(line.unitType, QStringLiteral("CUSTOM"));
    QCOMPARE(line.customUnitNameController, QStringLiteral("Tag"));
    QCOMPARE(line.unitPriceController, QStringLiteral("0,00"));
    QCOMPARE(line.serviceCodeController, QString());

    // A blank unit means HOUR, as in `fromMap`; the CUSTOM from the previous template does not
    // stay.
    line.applyServiceTemplate(json(R"({"unitType": " "})"));
    QCOMPARE(line.unitType, QStringLiteral("HOUR"));
}

// Two ways of copying are compared: `duplicate` makes a new line without an id at the given
// position, while `copyValuesFrom` fills an existing line that keeps its own id and position.
void TestInvoiceLineDraft::duplicateAndCopyTakeValuesNotIdentity()
{
    InvoiceLineDraft source =
        InvoiceLineDraft::fromMap(json(R"({"id": 9, "position": 1, "unitType": "CUSTOM"})"));
    source.serviceCodeController = QStringLiteral("C");
    source.descriptionController = QStringLiteral("Leistung");
    source.serviceDetailsController = QStringLiteral("Details");
    // "1.2.2025", "2,50", "10" and "13,0" are not the forms `fromMap` would write. If copying
    // parsed and formatted them again, the texts would change and the checks below would fail.
    source.serviceDateController = QStringLiteral("1.2.2025");
    source.quantityController = QStringLiteral("2,50");
    source.unitPriceController = QStringLiteral("10");
    source.taxRateController = QStringLiteral("13,0");
    source.customUnitNameController = QStringLiteral("Tag");

    const InvoiceLineDraft copy = source.duplicate(4);
    QVERIFY(!copy.id); // saved as a new line
    QCOMPARE(copy.positionController, QStringLiteral("4"));
    QCOMPARE(copy.taxRateController, QStringLiteral("13,0")); // as typed
    // Comparing whole requests covers every field that is sent at once. Both calls pass position
    // 1, so the differing position texts do not matter and the id is the one key to remove.
    QCOMPARE(copy.toRequest(1, false), [&] {
        QJsonObject expected = source.toRequest(1, false);
        expected.remove("id");
        return expected;
    }());

    InvoiceLineDraft target = InvoiceLineDraft::fromMap(json(R"({"id": 3, "position": 7})"));
    target.copyValuesFrom(source);
    QCOMPARE(target.id.value_or(0), qint64(3));
    QCOMPARE(target.positionController, QStringLiteral("7"));
    QCOMPARE(target.unitType, QStringLiteral("CUSTOM"));
    QCOMPARE(target.customUnitNameController, QStringLiteral("Tag"));
    QCOMPARE(target.serviceDateController, QStringLiteral("1.2.2025"));

    // A quantity set as a number is formatted like one read from JSON: decimal comma and at most
    // four decimals, rounded.
    target.setQuantity(0.25);
    QCOMPARE(target.quantityController, QStringLiteral("0,25"));
    target.setQuantity(1.23456);
    QCOMPARE(target.quantityController, QStringLiteral("1,2346"));
    QCOMPARE(source.quantityController, QStringLiteral("2,50")); // copies are independent
}

// The class with `Q_OBJECT` lives in this .cpp file, so its generated moc code has to be included
// here, after the class definition.
QTEST_MAIN(TestInvoiceLineDraft)
#include "tst_invoice_line_draft.moc"
