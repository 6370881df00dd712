/*
 * Feeds typed text to the tax, VAT, invoice and UID calculators and compares the result structs
 * they return. Many amounts pass through formatMoney or percentLabel first, so the expected values
 * are display texts and rounding is tested along with the arithmetic. A test with a _data partner
 * runs once per table row: the partner declares typed columns, and the test takes its inputs with
 * QFETCH and compares its results with the other columns through QTEST. No test leaves state
 * behind for another one.
 */
#include "core/formatting.h"
#include "customers/vat_id.h"
#include "tools/tools_rules.h"

#include <QtTest>

#include <cmath>

using namespace torvana;

// Qt Test stores table cells by meta type, so the enum must be registered before a column can hold
// it. The macro specialises a template at global scope, hence its place outside the namespace and
// the qualified name.
Q_DECLARE_METATYPE(torvana::StatusTone)

class TestToolsRules : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the profit as typed, the allowance switch and five results. Net is profit
    // less contributions and tax; taxable is profit less contributions and allowance, and stops at
    // 0.
    void svEstimate_data()
    {
        QTest::addColumn<QString>("profit");
        QTest::addColumn<bool>("allowance");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("taxable");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("burden");
        QTest::addColumn<StatusTone>("tone");
        // Contributions are 8.204,40 and the allowance is 4.500, so 17.295,60 is taxable. The part
        // above 13.308 is 3.987,60, taxed at 20 % = 797,52. The burden is (8.204,40 + 797,52) /
        // 30.000 = 30,0 %.
        QTest::newRow("30000 with allowance") << "30000" << true << "€ 20.998,08"
                                              << "€ 17.295,60"
                                              << "€ 797,52"
                                              << "30,0 %" << StatusTone::success;
        // Same contributions, but the 4.500 stay taxable: 17.295,60 + 4.500 = 21.795,60. The
        // switch must change only the tax side, which costs 917,86 of net here.
        QTest::newRow("30000 without allowance") << "30000" << false << "€ 20.080,22"
                                                 << "€ 21.795,60"
                                                 << "€ 1.715,38"
                                                 << "33,1 %" << StatusTone::success;
        // Contributions of 1.824,57 are due even without profit, so net is negative while taxable
        // stays at 0. The burden would divide by a profit of 0; it is shown as 0,0 % with the
        // success tone instead.
        QTest::newRow("0 pays the minimum") << "0" << true << "-€ 1.824,57"
                                            << "€ 0,00"
                                            << "€ 0,00"
                                            << "0,0 %" << StatusTone::success;
        QTest::newRow("empty counts as 0") << "" << true << "-€ 1.824,57"
                                           << "€ 0,00"
                                           << "€ 0,00"
                                           << "0,0 %" << StatusTone::success;
        QTest::newRow("letters count as 0") << "abc" << true << "-€ 1.824,57"
                                            << "€ 0,00"
                                            << "€ 0,00"
                                            << "0,0 %" << StatusTone::success;
        // The minimum contributions still apply: 5.000 − 1.824,57 = 3.175,43. A 15 % allowance of
        // 750 leaves 2.425,43 taxable, below the first taxed amount. The burden is 1.824,57 /
        // 5.000 = 36,5 %, so the warning tone starts somewhere above the 33,1 % of the second row.
        QTest::newRow("5000 amber") << "5000" << true << "€ 3.175,43"
                                    << "€ 2.425,43"
                                    << "€ 0,00"
                                    << "36,5 %" << StatusTone::warning;
        // The allowance is capped at 5.460 here: 120.000 − 32.351,40 − 5.460 = 82.188,60. At 49,3
        // % the burden has passed from warning to danger.
        QTest::newRow("120000 red") << "120000" << true << "€ 60.857,93"
                                    << "€ 82.188,60"
                                    << "€ 26.790,67"
                                    << "49,3 %" << StatusTone::danger;
    }

    void svEstimate()
    {
        QFETCH(QString, profit);
        QFETCH(bool, allowance);
        const SvEstimate e = computeSvEstimate(profit, allowance);
        // QTEST needs the result and the column to have the same type, so amounts are compared as
        // QString and the tone as StatusTone. The first mismatch ends the row.
        QTEST(formatMoney(e.net), "net");
        QTEST(formatMoney(e.taxable), "taxable");
        QTEST(formatMoney(e.incomeTax), "tax");
        QTEST(percentLabel(e.burden), "burden");
        QTEST(e.burdenTone, "tone");
    }

    // Looks at the single parts behind the first table row, then at the edges of the allowance and
    // of the tax brackets.
    void svEstimateParts()
    {
        const SvEstimate e = computeSvEstimate(QStringLiteral("30000"), true);
        // 15 % of 30.000, still below the cap. It is compared as a raw number, unlike the
        // formatted amounts that follow.
        QCOMPARE(e.allowance, 4500.0);
        // The three parts checked next add up to 8.049,00; the remaining 155,40 of the total has
        // no check of its own here.
        QCOMPARE(formatMoney(e.contributions), QStringLiteral("€ 8.204,40"));
        QCOMPARE(formatMoney(e.pension), QStringLiteral("€ 5.550,00"));
        QCOMPARE(formatMoney(e.health), QStringLiteral("€ 2.040,00"));
        QCOMPARE(formatMoney(e.provision), QStringLiteral("€ 459,00"));
        // A twelfth of the yearly net: 20.998,08 / 12 = 1.749,84.
        QCOMPARE(formatMoney(e.net / 12), QStringLiteral("€ 1.749,84"));
        // The cap is reached at 36400 and holds beyond.
        QCOMPARE(computeSvEstimate(QStringLiteral("36400"), true).allowance, 5460.0);
        // 15 % of 36.401 would be 5.460,15, so this value only holds if the cap cuts in.
        QCOMPARE(computeSvEstimate(QStringLiteral("36401"), true).allowance, 5460.0);
        // The decimal comma is read as such; the parsed profit is returned unrounded.
        QCOMPARE(computeSvEstimate(QStringLiteral("30000,50"), true).profit, 30000.5);
        // Bracket bounds belong to the lower bracket.
        QCOMPARE(incomeTax2026(13308), 0.0);
        // The pair around one million pins the top rate: 100 more profit adds exactly 55,00 of
        // tax.
        QCOMPARE(formatMoney(incomeTax2026(1000000)), QStringLiteral("€ 485.477,74"));
        QCOMPARE(formatMoney(incomeTax2026(1000100)), QStringLiteral("€ 485.532,74"));
        QCOMPARE(percentLabel(0), QStringLiteral("0,0 %"));
    }

    // The rows walk across both bounds, 55.000 and the 10 % tolerance at 60.500, with values on
    // each bound and one cent above it. Both bounds belong to the milder state.
    void smallBusiness_data()
    {
        QTest::addColumn<QString>("revenue");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<StatusTone>("tone");
        QTest::addColumn<QString>("room"); // empty: no room row
        QTest::addColumn<double>("slider");
        // Room is what is left up to the limit: 55.000 − 42.000 = 13.000.
        QTest::newRow("start value") << "42000"
                                     << "Du bleibst Kleinunternehmer"
                                     << "Kleinunternehmer" << StatusTone::success << "€ 13.000,00" << 42000.0;
        // On the limit the room is 0,00 but still present. Zero room and no room are different
        // results.
        QTest::newRow("limit stays small")
            << "55000"
            << "Du bleibst Kleinunternehmer"
            << "Kleinunternehmer" << StatusTone::success << "€ 0,00" << 55000.0;
        QTest::newRow("a cent above") << "55000,01"
                                      << "Toleranzbereich"
                                      << "Toleranz" << StatusTone::warning << QString() << 55000.01;
        QTest::newRow("tolerance limit") << "60500"
                                         << "Toleranzbereich"
                                         << "Toleranz" << StatusTone::warning << QString() << 60500.0;
        // This row types a point as the decimal mark where an earlier one types a comma; both must
        // read as cents, not as a thousands separator.
        QTest::newRow("above tolerance") << "60500.01"
                                         << "Umsatzsteuerpflichtig"
                                         << "USt.-pflichtig" << StatusTone::danger << QString() << 60500.01;
        // The slider ends at 80.000, so its position is clamped while headline and badge still
        // follow the typed 95.000.
        QTest::newRow("beyond the slider") << "95000"
                                           << "Umsatzsteuerpflichtig"
                                           << "USt.-pflichtig" << StatusTone::danger << QString() << 80000.0;
        QTest::newRow("empty is 0") << ""
                                    << "Du bleibst Kleinunternehmer"
                                    << "Kleinunternehmer" << StatusTone::success << "€ 55.000,00" << 0.0;
    }

    void smallBusiness()
    {
        QFETCH(QString, revenue);
        QFETCH(QString, room);
        const SmallBusinessCheck check = computeSmallBusiness(revenue);
        QTEST(check.headline, "headline");
        QTEST(check.badge, "badge");
        QTEST(check.tone, "tone");
        // The presence of the optional is compared first, so a missing room fails here rather than
        // passing silently through the guarded comparison below.
        QCOMPARE(check.room.has_value(), !room.isEmpty());
        if (check.room)
            QCOMPARE(formatMoney(*check.room), room);
        // Qt compares doubles with a small relative tolerance, which is still fine enough to tell
        // 55.000,01 from 55.000.
        QTEST(check.sliderPosition, "slider");
    }

    // Covers the texts that the table leaves out: one message under the limit and one inside the
    // tolerance.
    void smallBusinessTexts()
    {
        QCOMPARE(computeSmallBusiness(QStringLiteral("1")).message,
                 QStringLiteral("Unter der Grenze von € 55.000 brutto."));
        QCOMPARE(computeSmallBusiness(QStringLiteral("56000")).message,
                 QStringLiteral("Einmalige 10-%-Toleranz bis € 60.500."));
        // The slider's value becomes plain digits without grouping or decimals, in the form that
        // the revenue rows use as typed input.
        QCOMPARE(revenueTextForSlider(43500), QStringLiteral("43500"));
    }

    // Each row fills in the side that netToGross selects as input and expects the rate used plus
    // all three amounts.
    void netAndGross_data()
    {
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("netToGross");
        QTest::addColumn<double>("expectedRate");
        QTest::addColumn<QString>("expectedNet");
        QTest::addColumn<QString>("expectedTax");
        QTest::addColumn<QString>("expectedGross");
        QTest::newRow("net 1000 at 20") << "1000"
                                        << ""
                                        << "20" << true << 20.0 << "€ 1.000,00"
                                        << "€ 200,00"
                                        << "€ 1.200,00";
        // Backwards the gross is divided, not reduced by a percentage: 1.200 / 1,20 = 1.000.
        // Taking 20 % off would give 960.
        QTest::newRow("gross 1200 back") << ""
                                         << "1200"
                                         << "20" << false << 20.0 << "€ 1.000,00"
                                         << "€ 200,00"
                                         << "€ 1.200,00";
        QTest::newRow("gross 113 at 13") << ""
                                         << "113"
                                         << "13" << false << 13.0 << "€ 100,00"
                                         << "€ 13,00"
                                         << "€ 113,00";
        QTest::newRow("7,5 %") << "1000"
                               << ""
                               << "7,5" << true << 7.5 << "€ 1.000,00"
                               << "€ 75,00"
                               << "€ 1.075,00";
        // The rate column holds the text as typed, while expectedRate shows the fallback: an empty
        // or unreadable rate counts as 20.
        QTest::newRow("empty rate is 20") << "100"
                                          << ""
                                          << "" << true << 20.0 << "€ 100,00"
                                          << "€ 20,00"
                                          << "€ 120,00";
        QTest::newRow("unreadable rate is 20") << "100"
                                               << ""
                                               << "x" << true << 20.0 << "€ 100,00"
                                               << "€ 20,00"
                                               << "€ 120,00";
        // The gross of 500 must be ignored in this direction; the empty net alone decides and
        // gives 0 everywhere.
        QTest::newRow("empty net is 0") << ""
                                        << "500"
                                        << "20" << true << 20.0 << "€ 0,00"
                                        << "€ 0,00"
                                        << "€ 0,00";
        // −100 % would divide by zero; it counts as no rate.
        QTest::newRow("minus 100 is no rate") << ""
                                              << "120"
                                              << "-100" << false << 20.0 << "€ 100,00"
                                              << "€ 20,00"
                                              << "€ 120,00";
    }

    void netAndGross()
    {
        QFETCH(QString, net);
        QFETCH(QString, gross);
        QFETCH(QString, rate);
        QFETCH(bool, netToGross);
        const VatCalculation vat = computeVat(net, gross, rate, netToGross);
        QTEST(vat.rate, "expectedRate");
        QTEST(formatMoney(vat.net), "expectedNet");
        QTEST(formatMoney(vat.tax), "expectedTax");
        QTEST(formatMoney(vat.gross), "expectedGross");
        // percentLabel takes percentage points, 7.5 and not 0.075, and so does the rate field. The
        // fixed call does not depend on the row.
        QCOMPARE(percentLabel(computeVat("1", "", "7,5", true).rate), QStringLiteral("7,5 %"));
    }

    // Guards the number reader and the formulas against inputs with hundreds of digits, where a
    // double could turn infinite.
    void hugeAndTinyNumbersStayFinite()
    {
        // 300 nines are about 1e300, which a double could still hold. The reader must refuse them
        // all the same and return no value.
        const QString huge = QString(300, QLatin1Char('9'));
        // Builds 1e-321 as text. It must read as a present 0, so too small is treated differently
        // from too large.
        const QString tiny = QStringLiteral("0,") + QString(320, QLatin1Char('0')) + QLatin1Char('1');
        QVERIFY(!readCalculatorNumber(huge).has_value());
        QCOMPARE(readCalculatorNumber(tiny), std::optional<double>(0.0));
        // With both numbers taken as typed the tax would be near 1e22, far inside the range of a
        // double.
        const VatCalculation vat =
            computeVat(QStringLiteral("999999999999"), QString(), QStringLiteral("999999999999"), true);
        QVERIFY(std::isfinite(vat.gross));
        // A profit of a fraction of a cent would make the burden quote infinite.
        const SvEstimate e =
            computeSvEstimate(QStringLiteral("0,") + QString(300, QLatin1Char('0')) + '1', true);
        QVERIFY(std::isfinite(e.burden));
    }

    // Starts from a complete checklist and removes ticks one at a time, watching the summary
    // change from complete to singular to plural.
    void invoiceCheck()
    {
        // The list arrives with all eight items ticked, so the untouched default already counts as
        // complete. The test relies on this order for its indexes.
        QList<InvoiceCheckItem> items = defaultInvoiceCheckItems();
        QCOMPARE(items.size(), 8);
        InvoiceCheckSummary summary = summarizeInvoiceCheck(items);
        QCOMPARE(summary.headline, QStringLiteral("Pflichtangaben vollständig"));
        QCOMPARE(summary.message, QStringLiteral("Die wichtigsten Angaben sind vorhanden."));
        QCOMPARE(summary.badge, QStringLiteral("OK"));
        QCOMPARE(summary.tone, StatusTone::success);
        items[6].ticked = false; // Entgelt
        summary = summarizeInvoiceCheck(items);
        QCOMPARE(summary.headline, QStringLiteral("1 Pflichtangabe fehlt"));
        // The later item was unticked first, yet the message must read "Leistungsdatum, Entgelt":
        // missing items are named in list order, not in the order of the changes.
        items[4].ticked = false; // Leistungsdatum
        summary = summarizeInvoiceCheck(items);
        QCOMPARE(summary.headline, QStringLiteral("2 Pflichtangaben fehlen"));
        QCOMPARE(summary.message, QStringLiteral("Leistungsdatum, Entgelt"));
        QCOMPARE(summary.badge, QStringLiteral("Fehlt"));
        QCOMPARE(summary.tone, StatusTone::warning);
    }

    // The number is sent without its country code. Blanks and hyphens go and letters become upper
    // case before the prefix is compared, or "atu 1234-5678" would keep its "at".
    void uidNumber_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("with prefix") << "AT"
                                     << "ATU12345678"
                                     << "U12345678";
        QTest::newRow("lower case, blanks, hyphen") << "AT"
                                                    << "atu 1234-5678"
                                                    << "U12345678";
        // Only "AT" is the prefix; the U belongs to the number and must survive.
        QTest::newRow("start text") << "AT"
                                    << "ATU"
                                    << "U";
        QTest::newRow("german digits") << "DE"
                                       << "123456789"
                                       << "123456789";
        QTest::newRow("german with prefix and blanks") << "DE"
                                                       << "DE 123 456 789"
                                                       << "123456789";
        // Only the selected country's own prefix is cut. A mismatch stays in the text instead of
        // being turned into a plausible number.
        QTest::newRow("other country's prefix stays") << "DE"
                                                      << "ATU12345678"
                                                      << "ATU12345678";
        // Nothing but the prefix leaves an empty number.
        QTest::newRow("only the prefix") << "AT"
                                         << " at "
                                         << "";
    }

    void uidNumber()
    {
        QFETCH(QString, country);
        QFETCH(QString, typed);
        QTEST(vatNumberForCountry(country, typed), "sent");
    }

    // Runs the three possible outcomes through the same struct: confirmed, not confirmed, and
    // failed request.
    void uidAnswer()
    {
        // The answer names no number, so the shown one is put together from the country and number
        // that were asked for.
        UidCheckResult result = uidCheckResultFromAnswer(QJsonObject{{"valid", true}}, "AT", "U12345678");
        QVERIFY(result.valid);
        QCOMPARE(result.message, QStringLiteral("VIES hat die UID bestätigt."));
        QCOMPARE(result.vatNumber, QStringLiteral("ATU12345678"));
        QCOMPARE(uidCheckHeadline(result), QStringLiteral("UID gültig"));

        // Only the boolean true is valid.
        result = uidCheckResultFromAnswer(
            QJsonObject{{"valid", "true"}, {"countryCode", "DE"}, {"vatNumber", "1"}}, "AT", "U1");
        QVERIFY(!result.valid);
        QCOMPARE(result.message, QStringLiteral("VIES hat die UID nicht bestätigt."));
        // The answer's own countryCode and vatNumber take precedence over the "AT" and "U1" that
        // were asked for.
        QCOMPARE(result.vatNumber, QStringLiteral("DE1"));
        QCOMPARE(uidCheckHeadline(result), QStringLiteral("UID ungültig"));

        // An answer that is not even an object counts as not confirmed, not as a failed request;
        // the two lead to different headlines.
        result = uidCheckResultFromAnswer(QJsonValue(QStringLiteral("kaputt")), "AT", "U1");
        QVERIFY(!result.valid && !result.failed);

        // A failure still carries the number that was asked for.
        result = uidCheckFailure("AT", "U99999999");
        QCOMPARE(uidCheckHeadline(result), QStringLiteral("VIES-Abfrage fehlgeschlagen"));
        QCOMPARE(result.message,
                 QStringLiteral("VIES-Abfrage fehlgeschlagen. Bitte später erneut versuchen."));
        QCOMPARE(result.vatNumber, QStringLiteral("ATU99999999"));
    }

    // Covers a readable date, other text and the two forms of nothing.
    void uidRequestDateText_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("shown");
        // The day is shown as written; the offset after it must neither appear nor shift the date.
        QTest::newRow("date with offset") << QJsonValue("2026-01-15+01:00") << "15.01.2026";
        QTest::newRow("no date") << QJsonValue(" gestern ") << "gestern";
        // A default QJsonValue is JSON null and gives the dash, just like a text of blanks.
        QTest::newRow("none") << QJsonValue() << "-";
        QTest::newRow("blank") << QJsonValue("  ") << "-";
    }

    void uidRequestDateText()
    {
        QFETCH(QJsonValue, value);
        QTEST(uidRequestDate(value), "shown");
    }
};

// The class is declared in a source file, so the moc output has to be included after it for the
// test slots to be found.
QTEST_MAIN(TestToolsRules)
#include "tst_tools_rules.moc"
