/*
 * Checks the rules that turn a public offer's JSON into what is shown: status and tone, allowed
 * decision, remaining days, tax labels, line details, dates, fallback names and logo data.
 * Table-driven checks come in pairs: a slot ending in _data declares typed columns and rows, and
 * Qt Test runs the slot with the same base name once per row. There QFETCH copies a cell into a
 * local variable, and QTEST compares a result with the named column of the current row. The
 * expected values are literal German texts and number formats, so changed wording in the rules has
 * to be changed here as well.
 */
#include "documents/offer_status_rules.h"
#include "offers/public_offer_rules.h"
#include "support/status_tone_text.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QTest>

#include <time.h>

using namespace torvana;

// The tone column keeps its cells as Qt meta types, and this makes the enum known to that system.
// The macro has to stand at global scope, after the using directive that lets the short name
// resolve.
Q_DECLARE_METATYPE(StatusTone)

class PublicOfferRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void statusAndTone_data()
    {
        QTest::addColumn<QJsonObject>("offer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<StatusTone>("tone");
        QTest::addColumn<QString>("notice");
        // The text is trimmed and upper-cased, and effectiveStatus goes before status, so SENT has
        // no effect here.
        QTest::newRow("lower-case accepted with blanks")
            << QJsonObject{{"effectiveStatus", "  accepted "}, {"status", "SENT"}} << "ACCEPTED"
            << "Angenommen" << StatusTone::success << "Dieses Angebot wurde als angenommen markiert.";
        QTest::newRow("no effective status: status read")
            << QJsonObject{{"status", "sent"}} << "SENT"
            << "Zur Prüfung" << StatusTone::info << "Dieses Angebot liegt zur Prüfung vor.";
        // A JSON null counts as absent, so the value falls through to status.
        QTest::newRow("null effective status: status read")
            << QJsonObject{{"effectiveStatus", QJsonValue::Null}, {"status", "declined"}} << "DECLINED"
            << "Abgelehnt" << StatusTone::danger << "Dieses Angebot wurde als abgelehnt markiert.";
        // A blank string is still a present value: it trims to an empty status and ACCEPTED is not
        // consulted. The empty status then gets the same texts as an offer under review.
        QTest::newRow("blank effective status wins over status")
            << QJsonObject{{"effectiveStatus", " "}, {"status", "ACCEPTED"}} << ""
            << "Zur Prüfung" << StatusTone::info << "Dieses Angebot liegt zur Prüfung vor.";
        QTest::newRow("cancelled") << QJsonObject{{"effectiveStatus", "CANCELLED"}} << "CANCELLED"
                                   << "Storniert" << StatusTone::danger << "Dieses Angebot wurde storniert.";
        QTest::newRow("expired") << QJsonObject{{"effectiveStatus", "EXPIRED"}} << "EXPIRED"
                                 << "Abgelaufen" << StatusTone::warning << "Dieses Angebot ist abgelaufen.";
        QTest::newRow("draft") << QJsonObject{{"status", "Draft"}} << "DRAFT"
                               << "Entwurf" << StatusTone::neutral
                               << "Dieses Angebot ist noch als Entwurf gespeichert.";
        // An unknown status keeps its own name, while label, tone and notice fall back to those
        // for review.
        QTest::newRow("unknown") << QJsonObject{{"status", "ARCHIVED"}} << "ARCHIVED"
                                 << "Zur Prüfung" << StatusTone::info
                                 << "Dieses Angebot liegt zur Prüfung vor.";
        // A number is converted to text instead of being dropped, so 7 becomes "7" and is then
        // treated like an unknown status.
        QTest::newRow("number as status")
            << QJsonObject{{"status", 7}} << "7"
            << "Zur Prüfung" << StatusTone::info << "Dieses Angebot liegt zur Prüfung vor.";
    }

    void statusAndTone()
    {
        QFETCH(QJsonObject, offer);
        QFETCH(QString, status);
        // A failed QCOMPARE leaves the slot, so the three checks below only run with a status that
        // the offer really produced.
        QCOMPARE(publicOfferStatus(offer), status);
        QTEST(publicOfferToneLabel(status), "label");
        QTEST(publicOfferTone(status), "tone");
        QTEST(publicOfferStatusNotice(status), "notice");
    }

    // The field has to be the JSON boolean true. The text "true", the number 1 and a missing field
    // all refuse the decision, so loose conversion to bool would break this.
    void onlyTrueAllowsADecision()
    {
        QVERIFY(publicOfferDecisionAllowed(QJsonObject{{"decisionAllowed", true}}));
        QVERIFY(!publicOfferDecisionAllowed(QJsonObject{{"decisionAllowed", "true"}}));
        QVERIFY(!publicOfferDecisionAllowed(QJsonObject{{"decisionAllowed", 1}}));
        QVERIFY(!publicOfferDecisionAllowed(QJsonObject{}));
    }

    void daysLeftHint_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("validUntil");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("near");
        // Today is 10 March 2026.
        QTest::newRow("today") << "SENT"
                               << "2026-03-10"
                               << "läuft heute ab" << true;
        QTest::newRow("tomorrow") << "SENT"
                                  << "2026-03-11"
                                  << "noch 1 Tag" << true;
        // Seven days still count as near and ten do not. The rows leave open where between them
        // the change happens.
        QTest::newRow("in seven days still near") << "SENT"
                                                  << "2026-03-17"
                                                  << "noch 7 Tage" << true;
        QTest::newRow("in ten days calm") << "SENT"
                                          << "2026-03-20"
                                          << "noch 10 Tage" << false;
        // A date that has passed, here -1 day, gives no hint at all, not one with a negative
        // count.
        QTest::newRow("yesterday") << "SENT"
                                   << "2026-03-09"
                                   << "" << false;
        // One day is left, as in the "tomorrow" row, but the accepted status suppresses the hint.
        QTest::newRow("accepted never") << "ACCEPTED"
                                        << "2026-03-11"
                                        << "" << false;
        QTest::newRow("unreadable date") << "SENT"
                                         << "bald"
                                         << "" << false;
    }

    void daysLeftHint()
    {
        QFETCH(QString, status);
        QFETCH(QString, validUntil);
        QFETCH(QString, hint);
        // The day is passed in instead of read from the clock, so the rows stay valid on any date.
        // For 2026-03-17 the difference to 10 March is 7, which gives "noch 7 Tage".
        const std::optional<PublicOfferValidityHint> shown =
            publicOfferValidityHint(status, offerDaysUntil(validUntil, QDate(2026, 3, 10)));
        // A missing hint becomes a null QString, which Qt compares as equal to the empty text in
        // the table.
        QCOMPARE(shown ? shown->text : QString(), hint);
        // The left operand guards the access, since an empty optional must not be dereferenced. No
        // hint therefore counts as not near.
        QTEST(shown && shown->near, "near");
    }

    void taxLabels_data()
    {
        QTest::addColumn<QList<double>>("rates");
        QTest::addColumn<double>("tax");
        QTest::addColumn<QString>("included");
        QTest::addColumn<bool>("noTax");
        // 0.004 is less than half a cent and would round to 0.00, so it counts as no tax and the
        // label stays empty even though rates are given. The next row holds the same for a
        // negative amount.
        QTest::newRow("below half a cent") << QList<double>{20, 20} << 0.004 << "" << true;
        QTest::newRow("negative below half a cent") << QList<double>{20} << -0.004 << "" << true;
        // Two lines with the same rate count as one rate, so the percentage can be named.
        QTest::newRow("one rate") << QList<double>{20, 20} << 38.0 << "inkl. 20 % USt." << false;
        // With two different rates above zero no single percentage fits, so the label leaves it
        // out.
        QTest::newRow("20 and 10") << QList<double>{20, 10} << 30.0 << "inkl. USt." << false;
        // A zero rate does not count as a second rate, so 20 % is still named.
        QTest::newRow("20 and 0") << QList<double>{20, 0} << 20.0 << "inkl. 20 % USt." << false;
        QTest::newRow("fraction rate") << QList<double>{5.5} << 5.5 << "inkl. 5,5 % USt." << false;
        // There is tax but no rate to name, which gives the label without a percentage.
        QTest::newRow("no lines") << QList<double>{} << 10.0 << "inkl. USt." << false;
    }

    void taxLabels()
    {
        QFETCH(QList<double>, rates);
        QFETCH(double, tax);
        QTEST(offerTaxIncludedLabel(rates, tax), "included");
        // The same amount goes in as a JSON field here and as a plain number above, so both
        // functions have to agree on what counts as no tax.
        QTEST(publicOfferHasNoTax(QJsonObject{{"taxAmount", tax}}), "noTax");
    }

    void lineDetailsFollowTheTax()
    {
        const QJsonObject line{{"quantity", 2},
                               {"unitType", "HOUR"},
                               {"unitLabel", " Stunden "},
                               {"unitPrice", 80},
                               {"taxRatePercent", 20},
                               {"serviceDate", "2026-03-02"},
                               {"serviceDetails", " Montage "}};
        // The last argument decides on the tax part: false appends the rate, true leaves it out.
        // The blanks around the unit label are trimmed.
        QCOMPARE(publicOfferLineDetail(line, "EUR", false), QString("2 Stunden × € 80,00 · USt. 20 %"));
        QCOMPARE(publicOfferLineDetail(line, "EUR", true), QString("2 Stunden × € 80,00"));
        QCOMPARE(publicOfferLineSecondLine(line), QString("02.03.2026 · Montage"));
        QJsonObject noUnit = line;
        // A blank label drops out together with its space, and unitType HOUR is not used in its
        // place.
        noUnit.insert("unitLabel", "  ");
        QCOMPARE(publicOfferLineDetail(noUnit, "EUR", true), QString("2 × € 80,00"));
    }

    void quantityDigitsPerUnit_data()
    {
        QTest::addColumn<QJsonValue>("quantity");
        QTest::addColumn<QString>("unitType");
        QTest::addColumn<QString>("shown");
        // The unit type sets the maximum of decimals: 0.333 is cut to 0,33 for hours and stays
        // 0,333 for pieces.
        QTest::newRow("hours two digits") << QJsonValue(0.333) << "HOUR"
                                          << "0,33";
        QTest::newRow("pieces three digits") << QJsonValue(0.333) << "PIECE"
                                             << "0,333";
        // Digits are rounded, not cut off: 1.2346 becomes 1,235.
        QTest::newRow("missing unit three digits") << QJsonValue(1.2346) << ""
                                                   << "1,235";
        QTest::newRow("whole number no digits") << QJsonValue(2) << "HOUR"
                                                << "2";
        QTest::newRow("grouping") << QJsonValue(1234.5) << "UNIT"
                                  << "1.234,5";
        // Quantities may arrive as text with a decimal comma and are read as numbers.
        QTest::newRow("text with comma") << QJsonValue("1,5") << "HOUR"
                                         << "1,5";
    }

    void quantityDigitsPerUnit()
    {
        QFETCH(QJsonValue, quantity);
        QFETCH(QString, unitType);
        QTEST(publicOfferLineQuantity(QJsonObject{{"quantity", quantity}, {"unitType", unitType}}), "shown");
    }

    void linesAmountsAndNumbers()
    {
        // Empty objects and entries that are not objects are dropped, which leaves A and B in
        // their order.
        const QJsonObject offer{
            {"lines",
             QJsonArray{QJsonObject{}, 5,
                        QJsonObject{{"description", "A"},
                                    {"quantity", 3},
                                    {"unitPrice", 2.5},
                                    {"netAmount", QJsonValue::Null}},
                        "text", QJsonObject{{"description", "B"}, {"position", 7}, {"netAmount", 10}}}}};
        const QList<QJsonObject> lines = publicOfferLines(offer);
        // This has to come before the calls to at(), because a failure here leaves the slot before
        // an index could run out of range.
        QCOMPARE(lines.size(), 2);
        // The net amount is null, so quantity times unit price is used: 3 × 2.5 = 7.5. For B the
        // given 10 is taken.
        QCOMPARE(publicOfferLineAmount(lines.at(0)), 7.5);
        QCOMPARE(publicOfferLineAmount(lines.at(1)), 10.0);
        QCOMPARE(publicOfferLineNumber(lines.at(0), 1), QString("1"));
        // A numeric position wins over the running number passed in; a missing or unreadable one
        // falls back to it.
        QCOMPARE(publicOfferLineNumber(lines.at(1), 2), QString("7"));
        QCOMPARE(publicOfferLineNumber(QJsonObject{{"position", "x"}}, 3), QString("3"));
        QVERIFY(publicOfferLines(QJsonObject{{"lines", QJsonArray{QJsonObject{}, 3}}}).isEmpty());
        QVERIFY(publicOfferLines(QJsonObject{{"lines", "none"}}).isEmpty());
    }

    void updatedDayIsTheLocalDay_data()
    {
        QTest::addColumn<QString>("updatedAt");
        QTest::addColumn<QString>("shown");
        // Vienna is an hour ahead of UTC in March: half past eleven at night is the next day.
        QTest::newRow("late evening UTC") << "2026-03-09T23:30:00Z"
                                          << "10.03.2026";
        QTest::newRow("still the same day") << "2026-03-09T22:30:00Z"
                                            << "09.03.2026";
        // 23:30 at two hours behind UTC is 01:30 UTC on the 10th, and 02:30 in Vienna.
        QTest::newRow("with an offset") << "2026-03-09T23:30:00-02:00"
                                        << "10.03.2026";
        QTest::newRow("a plain date") << "2026-03-02"
                                      << "02.03.2026";
        QTest::newRow("unreadable") << "gestern"
                                    << "-";
    }

    void updatedDayIsTheLocalDay()
    {
        // The local zone belongs to the process, so it is set before the conversion, and tzset
        // makes the C library read TZ again. It is not restored, so later slots run in this zone
        // too.
        qputenv("TZ", "Europe/Vienna");
        tzset();
        QFETCH(QString, updatedAt);
        QTEST(publicOfferUpdatedDate(updatedAt), "shown");
    }

    void namesAndFiles()
    {
        // An empty offer has to give usable texts: a heading without number, a generic file name,
        // a generic company name and EUR.
        QCOMPARE(publicOfferHeading(QJsonObject{}), QString("Angebot ohne Nummer"));
        QCOMPARE(publicOfferHeading(QJsonObject{{"offerNumber", "AN-7"}}), QString("Angebot AN-7"));
        QCOMPARE(publicOfferPdfName(QJsonObject{}), QString("angebot.pdf"));
        QCOMPARE(publicOfferPdfName(QJsonObject{{"offerNumber", "AN-7"}}), QString("AN-7.pdf"));
        QCOMPARE(publicOfferCompanyName(QJsonObject{}), QString("Unternehmen"));
        QCOMPARE(publicOfferCurrency(QJsonObject{}), QString("EUR"));
    }

    void logoDataUrls_data()
    {
        // A real PNG is encoded in memory, so that the valid row holds bytes an image reader can
        // decode. QBuffer writes straight into the byte array used below.
        QImage image(4, 2, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("bytes");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("png") << "data:image/png;base64," + QString::fromLatin1(png.toBase64()) << true
                             << true;
        // The payload is the same valid PNG, so only the declared type can cause the refusal.
        QTest::newRow("pdf data url")
            << "data:application/pdf;base64," + QString::fromLatin1(png.toBase64()) << false << false;
        QTest::newRow("image without comma") << "data:image/png;base64" << false << false;
        // The @ sign is outside the Base64 alphabet, so decoding has to fail instead of skipping
        // it.
        QTest::newRow("broken base64") << "data:image/png;base64,@@@" << false << false;
        // The payload decodes to bytes that are no picture, which separates the two columns: bytes
        // are returned, but the image is null.
        QTest::newRow("no image in the bytes")
            << "data:image/png;base64," + QString::fromLatin1(QByteArray("hallo").toBase64()) << true
            << false;
        QTest::newRow("web address") << "https://example.com/logo.png" << false << false;
    }

    void logoDataUrls()
    {
        QFETCH(QString, url);
        QTEST(publicOfferLogoBytes(url).has_value(), "bytes");
        QTEST(!publicOfferLogoImage(url).isNull(), "drawn");
    }
};

// A core application is enough, since QImage works without a display connection.
QTEST_GUILESS_MAIN(PublicOfferRulesTest)
#include "tst_public_offer_rules.moc"
