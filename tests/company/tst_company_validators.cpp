/*
 * Checks the validators, text formatters and request body of the company form against tables of
 * inputs and expected German messages. Slots ending in `_data` fill rows, and the slot of the same
 * name without the suffix runs once per row. The IBAN cases use two local helpers: one makes an
 * account part of a given length, the other puts matching check digits before it, so a rejection
 * can be pinned on the length. The later slots follow values from a server record into
 * CompanyFormValues and on to the JSON body or the setup items. Slots share nothing but constants.
 */
#include "company/company_editor_form.h"
#include "company/company_validators.h"
#include "support/json_fixture.h"

#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// Check digits computed the long way: the rearranged IBAN as one decimal string, reduced
// nine digits at a time.
QString ibanWithCheckDigits(const QString &country, const QString &bban)
{
    QString digits;
    // The country code moves behind the account part and 00 holds the place of the check digits.
    // Letters become two digits, A is 10 and Z is 35, so WEST turns into 32142829 and AT into
    // 1029. The subtraction counts from 'A', so letters have to be passed in upper case.
    for (const QChar c : bban + country + QStringLiteral("00"))
        digits += c.isDigit() ? QString(c) : QString::number(c.unicode() - 'A' + 10);
    qint64 remainder = 0;
    while (!digits.isEmpty()) {
        // Writing the old remainder in front of the next digits equals multiplying it by the
        // matching power of ten and adding them. It is at most 96, so a chunk has at most eleven
        // digits and fits a qint64, which a whole IBAN of 30 characters would not. Joining as text
        // also keeps zeros at the start of a group in their place.
        const QString chunk = QString::number(remainder) + digits.left(9);
        digits.remove(0, 9);
        remainder = chunk.toLongLong() % 97;
    }
    // The result lies between 2 and 98 and needs padding to two places: a remainder of 93 gives
    // 05. Without the zero the IBAN would be one character short and would fail for its length as
    // well.
    return country + QStringLiteral("%1").arg(98 - remainder, 2, 10, QLatin1Char('0')) + bban;
}

// Repeatable digits instead of random ones. Stepping by 7 modulo 10 runs through 3, 0, 7, 4, 1, 8,
// 5, 2, 9, 6 and starts again, so a length of 4 gives 3074.
QString bbanOfLength(int length)
{
    QString bban;
    for (int i = 0; i < length; ++i)
        bban += QString::number((i * 7 + 3) % 10);
    return bban;
}

// Lengths of the whole IBAN, country code and two check digits included. The account part is
// therefore four shorter: 16 digits for AT with 20.
const QList<std::pair<QString, int>> kListedLengths = {
    {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16}, {"BG", 22},
    {"BH", 22}, {"BR", 29}, {"CH", 21}, {"CR", 22}, {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DK", 18},
    {"DO", 28}, {"EE", 20}, {"ES", 24}, {"FI", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22}, {"GE", 22},
    {"GI", 23}, {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HR", 21}, {"HU", 28}, {"IE", 22}, {"IL", 23},
    {"IS", 26}, {"IT", 27}, {"JO", 30}, {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21},
    {"LT", 20}, {"LU", 20}, {"LV", 21}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MR", 27},
    {"MT", 31}, {"MU", 30}, {"NL", 18}, {"NO", 15}, {"PK", 24}, {"PL", 28}, {"PS", 29}, {"PT", 25},
    {"QA", 29}, {"RO", 24}, {"RS", 22}, {"SA", 24}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27},
    {"TN", 24}, {"TR", 26}, {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20}};

using Validator = std::optional<QString> (*)(const QString &);

} // namespace

class CompanyValidatorsTest : public QObject
{
    Q_OBJECT

private slots:
    // An empty `message` means the input is accepted. The number in the first column is an index
    // into the array in validators(), so both must keep the same order.
    void validators_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString name = QStringLiteral("Bitte gib einen Unternehmensnamen ein.");
        const QString mail = QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein.");
        const QString web = QStringLiteral("Bitte gib eine gültige Website ein.");
        const QString colour = QStringLiteral("Bitte im Format #1463FF eingeben.");
        const QString format = QStringLiteral("Muss {sequence} oder {number} enthalten.");
        const QString days = QStringLiteral("Bitte gib 0 bis 3650 Tage ein.");
        const QString bic = QStringLiteral("Bitte gib einen gültigen BIC ein.");
        const QString rate = QStringLiteral("Bitte gib eine gültige Zahl ein.");
        const QString legal = QStringLiteral("Bitte gib die Rechtsform ein.");
        // 0 name, 1 legal form, 2 e-mail, 3 website, 4 colour, 5 number format, 6 due days, 7 BIC, 8 rate
        QTest::newRow("name blanks") << 0 << "   " << name;
        // Blanks that are not plain spaces must count as blank too, or a name nobody can see would
        // pass.
        QTest::newRow("name no-break spaces") << 0 << QStringLiteral("\u00a0\u202f") << name;
        QTest::newRow("name one letter") << 0 << "A" << QString();
        QTest::newRow("legal form empty") << 1 << "" << legal;
        QTest::newRow("legal form given") << 1 << "e.U." << QString();
        // Blank optional fields pass without a message, unlike the name and legal form above.
        QTest::newRow("mail blanks") << 2 << "  " << QString();
        QTest::newRow("mail fine") << 2 << " office@huber.at " << QString();
        QTest::newRow("mail without full stop") << 2 << "office@huber" << mail;
        QTest::newRow("mail with blank") << 2 << "of fice@huber.at" << mail;
        QTest::newRow("web empty") << 3 << "" << QString();
        QTest::newRow("web bare domain") << 3 << "huber-grafik.at" << QString();
        QTest::newRow("web upper scheme") << 3 << "HTTP://huber.at/kontakt" << QString();
        QTest::newRow("web with blank") << 3 << "huber grafik.at" << web;
        QTest::newRow("web no host") << 3 << "https://" << web;
        QTest::newRow("web http without host") << 3 << "HTTP://" << web;
        QTest::newRow("web port without host") << 3 << "https://:8080/kontakt" << web;
        QTest::newRow("web 247 + scheme = 255") << 3 << "huber.at/" + QString(238, 'a') << QString();
        QTest::newRow("web 248 + scheme = 256") << 3 << "huber.at/" + QString(239, 'a') << web;
        QTest::newRow("colour lower") << 4 << "#1463ff" << QString();
        QTest::newRow("colour empty") << 4 << " " << QString();
        QTest::newRow("colour without hash") << 4 << "1463FF" << colour;
        QTest::newRow("colour five digits") << 4 << "#1463F" << colour;
        // A colon has to be followed by at least one zero. With nothing behind it the text does
        // not count as a placeholder, so the format is treated as having no running number.
        QTest::newRow("format colon without zeros") << 5 << "RE-{year}-{sequence:}" << format;
        QTest::newRow("format number") << 5 << "RE-{number}" << QString();
        QTest::newRow("format padded") << 5 << "{yy}/{number:000}" << QString();
        QTest::newRow("format empty") << 5 << "" << QString();
        QTest::newRow("format without placeholder") << 5 << "RE-{year}" << format;
        QTest::newRow("days 0") << 6 << "0" << QString();
        QTest::newRow("days 3650") << 6 << " 3650 " << QString();
        QTest::newRow("days 3651") << 6 << "3651" << days;
        QTest::newRow("days -1") << 6 << "-1" << days;
        QTest::newRow("days 30,5") << 6 << "30,5" << days;
        // The validator refuses a blank here, although companyRequestBody() turns a blank into 30
        // days, as bodyOfTheLegalForm() shows.
        QTest::newRow("days empty") << 6 << "" << days;
        QTest::newRow("bic 8") << 7 << "gibaatww" << QString();
        // Blanks and lower case are tolerated, and only lengths 8 and 11 pass: 4 + 2 + 2 + 3 = 11
        // here, while the two rows below have 9 and 10.
        QTest::newRow("bic 11 in groups") << 7 << "GIBA AT WW XXX" << QString();
        QTest::newRow("bic 9") << 7 << "GIBAATWWX" << bic;
        QTest::newRow("bic 10") << 7 << "GIBAATWWXX" << bic;
        QTest::newRow("bic empty") << 7 << " " << QString();
        QTest::newRow("bic digit in bank code") << 7 << "G1BAATWW" << bic;
        QTest::newRow("rate blank") << 8 << " " << QString();
        QTest::newRow("rate comma") << 8 << "1,53" << QString();
        QTest::newRow("rate text") << 8 << "abc" << rate;
        QTest::newRow("rate two commas") << 8 << "1,5,3" << rate;
    }

    void validators()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const Validator validators[] = {
            companyNameValidator,    customLegalFormValidator, companyOptionalEmailValidator,
            companyWebsiteValidator, companyHexColorValidator, companyNumberFormatValidator,
            companyDueDaysValidator, companyBicValidator,      companyInterestRateValidator};
        // value_or() turns "no complaint" into an empty string, so one comparison covers accepted
        // and refused rows.
        QCOMPARE(validators[which](text).value_or(QString()), message);
    }

    void ibanOfEveryListedCountry()
    {
        for (const auto &[country, length] : kListedLengths) {
            const QString iban = ibanWithCheckDigits(country, bbanOfLength(length - 4));
            QVERIFY2(isValidCompanyIban(iban), qPrintable(iban));
            // One character too many for the country, with check digits that fit, so the length
            // alone can cause the refusal. The longest entry, LC with 32, becomes 33, which is
            // still within the 15 to 34 accepted for unlisted countries. A country dropped from
            // the validator's own table would therefore be noticed here.
            QVERIFY2(!isValidCompanyIban(ibanWithCheckDigits(country, bbanOfLength(length - 3))),
                     qPrintable(country));
            // The same with one character too few. For NO this gives 14, which is also below the
            // minimum for unlisted countries.
            QVERIFY2(!isValidCompanyIban(ibanWithCheckDigits(country, bbanOfLength(length - 5))),
                     qPrintable(country));
        }
    }

    void iban_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("austrian in groups, lower case") << "at61 1904 3002 3457 3201" << true;
        QTest::newRow("german") << "DE89370400440532013000" << true;
        // Differs from the accepted Austrian number only in the check digits, 62 instead of 61.
        QTest::newRow("wrong check digits") << "AT621904300234573201" << false;
        QTest::newRow("austrian of 21, checksum right")
            << ibanWithCheckDigits("AT", bbanOfLength(17)) << false;
        // Countries outside the table are held to a range instead of a fixed length. The four
        // check characters at the front count, so 11 and 30 digits give the outer limits 15 and
        // 34, and the next two rows lie just beyond them.
        QTest::newRow("unlisted of 15") << ibanWithCheckDigits("ZZ", bbanOfLength(11)) << true;
        QTest::newRow("unlisted of 34") << ibanWithCheckDigits("ZZ", bbanOfLength(30)) << true;
        QTest::newRow("unlisted of 14") << ibanWithCheckDigits("ZZ", bbanOfLength(10)) << false;
        QTest::newRow("unlisted of 35") << ibanWithCheckDigits("ZZ", bbanOfLength(31)) << false;
        QTest::newRow("letters in the check digits") << "ATAB1904300234573201" << false;
        // 18 characters plus 4 make the 22 that GB requires, so this row tests the conversion of
        // letters and not the length.
        QTest::newRow("letters in the account") << ibanWithCheckDigits("GB", "WEST12345698765432") << true;
        QTest::newRow("empty is no IBAN but no message") << "" << true;
    }

    void iban()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(!companyIbanValidator(text).has_value(), accepted);
        // QCOMPARE leaves the slot on a mismatch, so the optional holds a message by the time it
        // is dereferenced.
        if (!accepted)
            QCOMPARE(*companyIbanValidator(text), QStringLiteral("Bitte gib eine gültige IBAN ein."));
    }

    void formats_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("iban normalised") << "normalize"
                                         << " at61\u00a01904 3002\t3457 3201 "
                                         << "AT611904300234573201";
        QTest::newRow("iban grouped") << "group"
                                      << "at611904300234573201"
                                      << "AT61 1904 3002 3457 3201";
        // 22 characters make five groups of four and a rest of two, with no blank at the end.
        QTest::newRow("short last group") << "group"
                                          << "DE89370400440532013000"
                                          << "DE89 3704 0044 0532 0130 00";
        QTest::newRow("group of nothing") << "group"
                                          << "  "
                                          << "";
        QTest::newRow("website gets https") << "website"
                                            << " huber.at "
                                            << "https://huber.at";
        QTest::newRow("website keeps http") << "website"
                                            << "Http://huber.at"
                                            << "Http://huber.at";
        QTest::newRow("website empty") << "website"
                                       << "  "
                                       << "";
        QTest::newRow("website 248 becomes 256") << "website-length" << QString(248, 'a') << "256";
        // The zeros behind the colon set the minimum width, so 1 with 000 becomes 001, while the
        // bare {sequence} in the last row stays 1.
        QTest::newRow("example padded") << "example"
                                        << "{yy}/{number:000}"
                                        << "26/001";
        QTest::newRow("example default") << "example"
                                         << "RE-{year}-{sequence:0000}"
                                         << "RE-2026-0001";
        QTest::newRow("example empty uses fallback") << "example"
                                                     << " "
                                                     << "AN-2026-0001";
        QTest::newRow("example keeps unknown") << "example"
                                               << "{yyyy}-{foo}-{sequence}"
                                               << "2026-{foo}-1";
    }

    void formats()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        if (kind == QLatin1String("normalize"))
            QCOMPARE(normalizeCompanyIban(text), expected);
        else if (kind == QLatin1String("group"))
            QCOMPARE(formatCompanyIban(text), expected);
        else if (kind == QLatin1String("website"))
            QCOMPARE(normalizeCompanyWebsite(text), expected);
        else if (kind == QLatin1String("website-length"))
            QCOMPARE(QString::number(normalizeCompanyWebsite(text).size()), expected);
        else
            QCOMPARE(numberFormatExample(text, kDefaultOfferNumberFormat), expected);
    }

    void formFromRecord()
    {
        // The two raw strings join into one JSON object. It mixes good values with a null, a flag
        // sent as text and a template name that is not kept, to show what the form makes of each.
        const CompanyFormValues values = companyFormValuesFrom(json(
            R"({"id":4,"name":"Holz","defaultDueDays":14,"baseInterestRatePercent":1.5,)"
            R"("latePaymentInterestSurchargePercent":null,"personType":"NATURAL_PERSON","legalForm":"GMBH",)"
            R"("invoiceTemplate":"CLASSIC_OLD","smallBusiness":"true","whiteLabelEnabled":true})"));
        QCOMPARE(values.text("defaultDueDays"), QStringLiteral("14"));
        QCOMPARE(values.text("baseInterestRatePercent"), QStringLiteral("1,5"));
        // An explicit null is replaced by a default, and so is the colour on the next line, whose
        // key is absent from the record.
        QCOMPARE(values.text("latePaymentInterestSurchargePercent"), QStringLiteral("9,12"));
        QCOMPARE(values.text("brandPrimaryColor"), QStringLiteral("#081331"));
        // A legal form counts only for a legal person; a text "true" is no flag.
        QCOMPARE(values.legalForm, QString());
        QVERIFY(!values.smallBusiness);
        QVERIFY(values.whiteLabelEnabled);
        QCOMPARE(values.invoiceTemplate, QStringLiteral("MINIMAL_MODERN"));
        // The replacement also goes into the request, so the old template name does not travel
        // back to the server.
        QCOMPARE(companyRequestBody(values).value("invoiceTemplate").toString(),
                 QStringLiteral("MINIMAL_MODERN"));
    }

    void bodyOfTheLegalForm()
    {
        CompanyFormValues values = companyFormValuesFrom(std::nullopt);
        values.texts.insert("name", "Holz");
        values.texts.insert("customLegalForm", "  Genossenschaft ");
        // Blank numbers are replaced in the body and not sent as null: the base rate becomes 0,
        // the surcharge some number, and the due days 30.
        values.texts.insert("baseInterestRatePercent", "");
        values.texts.insert("latePaymentInterestSurchargePercent", " ");
        values.texts.insert("defaultDueDays", "");
        QJsonObject body = companyRequestBody(values);
        QVERIFY(body.value("customLegalForm").isNull());
        QVERIFY(body.value("legalForm").isNull());
        QCOMPARE(body.value("baseInterestRatePercent").toDouble(), 0.0);
        QVERIFY(body.value("latePaymentInterestSurchargePercent").isDouble());
        QCOMPARE(body.value("defaultDueDays").toInt(), 30);

        // Both settings are needed for the free text to be sent. Before this the typed legal form
        // was ignored, now it goes out trimmed.
        values.personType = "LEGAL_PERSON";
        values.legalForm = "FREITEXT";
        body = companyRequestBody(values);
        QCOMPARE(body.value("customLegalForm").toString(), QStringLiteral("Genossenschaft"));
        QCOMPARE(body.value("legalForm").toString(), QStringLiteral("FREITEXT"));
    }

    void setupItemsOfANameOnly()
    {
        CompanyFormValues values = companyFormValuesFrom(std::nullopt);
        values.texts.insert("name", "Holz");
        const QList<CompanySetupItem> items = companySetupItems(values);
        // Three items count as done with nothing typed but the name, so the defaults of an empty
        // record satisfy some of them.
        QCOMPARE(std::count_if(items.begin(), items.end(), [](const auto &item) { return item.done; }), 3);
        values.texts.insert("iban", "AT611904300234573201");
        values.texts.insert("bic", "GIBAATWW");
        // Items are addressed by position. Index 3 needs IBAN, BIC and bank name together, and
        // index 6 below needs a number format with a running number, so reordering the list breaks
        // these checks.
        QVERIFY(!companySetupItems(values).at(3).done); // the bank name is missing
        values.texts.insert("bankName", "Erste");
        QVERIFY(companySetupItems(values).at(3).done);
        values.texts.insert("offerNumberFormat", "AN-{year}");
        QVERIFY(!companySetupItems(values).at(6).done);
    }
};

// Runs on a QCoreApplication, so no widget can be created in these tests. The .moc include below
// is needed because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(CompanyValidatorsTest)
#include "tst_company_validators.moc"
