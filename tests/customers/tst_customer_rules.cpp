/*
 * Checks the customer rules that work on plain JSON and text: form values, the request built from
 * them, duplicate search, VAT ids, VIES data, postal codes, phone numbers and card texts. Table
 * tests come in pairs: the `_data` slot fills named rows, and the slot of the same name runs once
 * per row and fetches the columns by name. Records are written as JSON literals, and where a
 * complete form is needed `form()` fills in the defaults first. The slots share no state, so they
 * can run singly and in any order. German texts are compared exactly.
 */
#include "core/day_count_text.h"
#include "customers/customer_duplicate_check.h"
#include "customers/customer_form_rules.h"
#include "customers/vat_id.h"
#include "documents/customer_record_texts.h"
#include "support/json_fixture.h"

#include <QJsonArray>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// Starts from the values of an empty record and lays the given ones over them, so a test names
// just the keys it cares about. A form built without a country therefore holds "Österreich", which
// several expectations below rely on.
CustomerFormValues form(const QJsonObject &values)
{
    CustomerFormValues complete = customerFormValuesFromRecord({});
    // The given values have to go in after the defaults; the other way round the defaults would
    // overwrite them.
    for (auto it = values.begin(); it != values.end(); ++it)
        complete.insert(it.key(), it.value());
    return complete;
}

} // namespace

class CustomerRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void filledFromRecord()
    {
        // A key the record lacks gets a default that depends on the field: the country becomes
        // "Österreich", a name becomes empty text and the gender stays null. The id belongs to the
        // record and does not become a form value.
        const CustomerFormValues missing =
            customerFormValuesFromRecord(json(R"({"id":3,"lastName":"Huber"})"));
        QCOMPARE(missing.value("country").toString(), QStringLiteral("Österreich"));
        QCOMPARE(missing.value("lastName").toString(), QStringLiteral("Huber"));
        QCOMPARE(missing.value("firstName").toString(), QString());
        QVERIFY(missing.value("gender").isNull());
        QVERIFY(!missing.contains("id"));
        // An explicit null country gets the same default as a missing one.
        const CustomerFormValues nulls =
            customerFormValuesFromRecord(json(R"({"country":null,"postalCode":1010,"gender":"FEMALE"})"));
        QCOMPARE(nulls.value("country").toString(), QStringLiteral("Österreich"));
        // toString() gives empty text for a JSON number, so this passes only if the number 1010
        // was turned into text on the way in.
        QCOMPARE(nulls.value("postalCode").toString(), QStringLiteral("1010"));
        QCOMPARE(nulls.value("gender").toString(), QStringLiteral("FEMALE"));
    }

    void payload_data()
    {
        // Both values are QJsonValue columns and not strings, so that a row can tell null from
        // empty text.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QJsonValue>("sent");
        QTest::newRow("blanks are null") << "city" << QJsonValue("   ") << QJsonValue(QJsonValue::Null);
        // Trimming touches the ends only: the two blanks inside "Haupt  straße 1" must survive.
        QTest::newRow("trimmed, inner blanks kept")
            << "addressLine" << QJsonValue("  Haupt  straße 1 ") << QJsonValue("Haupt  straße 1");
        // The VAT number is trimmed and upper-cased, but its inner blanks are still sent;
        // parseVatId() is the one that removes them.
        QTest::newRow("VAT number in capitals")
            << "uidNumber" << QJsonValue(" atu 123 456 ") << QJsonValue("ATU 123 456");
        // The same text as in the row before under another key, which ties the upper-casing to
        // uidNumber.
        QTest::newRow("other keys keep their case")
            << "businessName" << QJsonValue(" atu 123 456 ") << QJsonValue("atu 123 456");
        QTest::newRow("gender stays") << "gender" << QJsonValue("MALE") << QJsonValue("MALE");
        QTest::newRow("no gender") << "gender" << QJsonValue(QJsonValue::Null)
                                   << QJsonValue(QJsonValue::Null);
        QTest::newRow("empty VAT number") << "uidNumber" << QJsonValue("") << QJsonValue(QJsonValue::Null);
    }

    void payload()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QJsonValue, sent);
        // The object holds a single key, so customerFormPayload() has to cope with a partial form.
        const QJsonObject payload = customerFormPayload(QJsonObject{{key, value}});
        QCOMPARE(payload.value(key), sent);
    }

    void requestBodyCarriesEveryKey()
    {
        const QJsonObject body = customerRequestBody(4, form(json(R"({"lastName":"Huber"})")));
        // The count includes companyId, although the test names just one form value. It changes as
        // soon as a field is added to the request or dropped from it, and then has to be adjusted
        // here.
        QCOMPARE(body.size(), 18);
        QCOMPARE(body.value("companyId").toInteger(), 4);
        // An absent key reads as undefined, for which isNull() is false. The check therefore also
        // proves that the key is in the body.
        QVERIFY(body.value("federalState").isNull());
        QCOMPARE(body.value("country").toString(), QStringLiteral("Österreich"));
    }

    void dirty_data()
    {
        // Both sides are compared as they would be sent, so a difference that the payload rules
        // remove does not count as a change.
        QTest::addColumn<QJsonObject>("before");
        QTest::addColumn<QJsonObject>("after");
        QTest::addColumn<bool>("dirty");
        QTest::newRow("same") << json(R"({"city":"Wien"})") << json(R"({"city":"Wien"})") << false;
        QTest::newRow("blanks around")
            << json(R"({"city":"Wien"})") << json(R"({"city":"  Wien "})") << false;
        QTest::newRow("VAT letter case")
            << json(R"({"uidNumber":"ATU12345678"})") << json(R"({"uidNumber":"atu12345678"})") << false;
        // Letter case is ignored for the VAT number alone; in a name it is a real edit.
        QTest::newRow("name letter case")
            << json(R"({"lastName":"Huber"})") << json(R"({"lastName":"huber"})") << true;
        QTest::newRow("salutation chosen")
            << json(R"({"gender":null})") << json(R"({"gender":"FEMALE"})") << true;
        // A key that is absent and one holding just blanks both come down to null, so a form is
        // not dirty merely because it has more keys than the record.
        QTest::newRow("missing reads as null") << json(R"({})") << json(R"({"notes":"  "})") << false;
        QTest::newRow("text added") << json(R"({})") << json(R"({"notes":"x"})") << true;
    }

    void dirty()
    {
        QFETCH(QJsonObject, before);
        QFETCH(QJsonObject, after);
        QFETCH(bool, dirty);
        QCOMPARE(customerFormDirty(before, after), dirty);
    }

    void optionLists()
    {
        // A stored value outside the fixed list is put in front, so the form can still show and
        // keep it.
        QCOMPARE(customerCountryOptions("Italien"),
                 QStringList({"Italien", "Österreich", "Deutschland", "Schweiz"}));
        // The value is trimmed before it is looked up. Without that, " Österreich " would appear
        // as a second entry beside the listed one.
        QCOMPARE(customerCountryOptions(" Österreich "),
                 QStringList({"Österreich", "Deutschland", "Schweiz"}));
        // Just the first two entries matter here: the foreign value, then the start of the regular
        // list.
        QCOMPARE(customerFederalStateOptions("Südtirol").mid(0, 2), QStringList({"Südtirol", "Burgenland"}));
        // "Wien" is one of the nine listed states, so nothing is put in front.
        QCOMPARE(customerFederalStateOptions("Wien").size(), 9);
    }

    void fieldChecks_data()
    {
        QTest::addColumn<QString>("postalCode");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("message");
        QTest::newRow("Austrian four digits") << "1010"
                                              << "Österreich" << QString();
        QTest::newRow("prefix and five digits") << "A-10101"
                                                << "at" << QString();
        // A blank country is treated as Austria, hence the message about the Austrian postal code.
        QTest::newRow("three digits") << "101"
                                      << ""
                                      << "Bitte gib eine vierstellige österreichische PLZ ein.";
        // The check for a blank value comes before the one for its form, so the user is asked for
        // a postal code and not for four digits.
        QTest::newRow("empty Austrian") << " "
                                        << "AT"
                                        << "Bitte gib die PLZ ein.";
        QTest::newRow("German five digits") << "12345"
                                            << "Deutschland" << QString();
        QTest::newRow("empty German") << ""
                                      << "Deutschland"
                                      << "Bitte gib die PLZ ein.";
    }

    void fieldChecks()
    {
        QFETCH(QString, postalCode);
        QFETCH(QString, country);
        QFETCH(QString, message);
        // No message is mapped to empty text, which is what the rows without an error expect.
        QCOMPARE(customerPostalCodeMessage(postalCode, country).value_or(QString()), message);
    }

    void emailCheck()
    {
        // A missing result means there is no complaint. The address is optional, so empty text
        // passes.
        QVERIFY(!optionalEmailValidator(""));
        QVERIFY(!optionalEmailValidator("  anna@example.at "));
        // A domain without a dot is refused.
        QCOMPARE(optionalEmailValidator("anna@example").value_or(QString()),
                 QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein."));
    }

    void cityFromPostalCode_data()
    {
        QTest::addColumn<QString>("postalCode");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("country");
        // States whether the city may be replaced by the one found for the postal code. It decides
        // between the two rows for 4020 below: with false the typed "Wien" stays, with true it
        // becomes "Linz".
        QTest::addColumn<bool>("follows");
        QTest::addColumn<QString>("result");
        // A blank city is filled even when it does not follow the postal code, since no typed text
        // is lost.
        QTest::newRow("empty city") << "1010"
                                    << ""
                                    << "AT" << false << "Wien";
        // The lookup covers Austrian codes, so 1010 must not turn into "Wien" for a German
        // address.
        QTest::newRow("not Austria") << "1010"
                                     << ""
                                     << "Deutschland" << false << QString();
        QTest::newRow("typed city stays") << "4020"
                                          << "Wien"
                                          << "Österreich" << false << QString();
        QTest::newRow("following city replaced") << "4020"
                                                 << "Wien"
                                                 << "Österreich" << true << "Linz";
        QTest::newRow("unknown code") << "0000"
                                      << ""
                                      << "" << true << QString();
    }

    void cityFromPostalCode()
    {
        QFETCH(QString, postalCode);
        QFETCH(QString, city);
        QFETCH(QString, country);
        QFETCH(bool, follows);
        QFETCH(QString, result);
        QCOMPARE(customerCityFromPostalCode(postalCode, city, country, follows).value_or(QString()), result);
    }

    void vatIdParsing_data()
    {
        QTest::addColumn<QString>("typed");
        // The normalised form: country prefix and number in capitals, without blanks, dots or
        // dashes.
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("checkable");
        QTest::newRow("spaced lower case") << "atu 123 456 78"
                                           << "ATU12345678" << true;
        // A number that starts with a bare U is taken as Austrian, and AT is put in front.
        QTest::newRow("bare U") << "U12345678"
                                << "ATU12345678" << true;
        // Parsing and checking are separate steps: seven digits still give a key, but the id is
        // not ready to be checked, as an Austrian number has eight.
        QTest::newRow("seven digits") << "ATU1234567"
                                      << "ATU1234567" << false;
        // Greece is typed with its ISO code GR, while VIES knows it as EL, so the prefix is
        // translated while parsing.
        QTest::newRow("Greece") << "GR123456789"
                                << "EL123456789" << true;
        // Romanian numbers may be as short as two digits, so one minimum length for all countries
        // would reject this row.
        QTest::newRow("Romania short") << "RO12"
                                       << "RO12" << true;
        QTest::newRow("German short") << "DE1234567"
                                      << "DE1234567" << false;
        // The Swiss number is read and cleaned like the others, yet cannot be checked because
        // Switzerland is not a VIES country.
        QTest::newRow("Swiss") << "CHE-123.456.789"
                               << "CHE123456789" << false;
        // Without a country prefix there is no id at all, which the test turns into an empty key.
        QTest::newRow("no letters") << "123456789" << QString() << false;
    }

    void vatIdParsing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(bool, checkable);
        const std::optional<VatId> id = parseVatId(typed);
        QCOMPARE(id ? id->key() : QString(), key);
        // Takes the optional as it is, so a text that could not be parsed counts as not checkable
        // and needs no test beforehand.
        QCOMPARE(isCheckableVatId(id), checkable);
    }

    void viesCountries()
    {
        // The code doubles as the failure message; otherwise a failure in the loop would not say
        // which country it was. XI stands for Northern Ireland, which stayed in VIES while GB
        // left.
        for (const char *code : {"AT", "EL", "XI", "RO", "SE"})
            QVERIFY2(isViesCountry(code), code);
        // The lookup expects codes as parseVatId() produces them: in capitals and with GR already
        // turned into EL. "at" therefore fails although "AT" is known.
        for (const char *code : {"GR", "CH", "GB", "at"})
            QVERIFY2(!isViesCountry(code), code);
        QCOMPARE(viesCountryName("EL").value_or(QString()), QStringLiteral("Griechenland"));
    }

    void viesAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("postalCode");
        QTest::addColumn<QString>("city");
        QTest::newRow("two lines") << "Musterstraße 1\n1010 Wien"
                                   << "Musterstraße 1"
                                   << "1010"
                                   << "Wien";
        // On a single line the comma ends the street, and the country prefix "A-" is dropped from
        // the postal code.
        QTest::newRow("one line with prefix") << "Musterstraße 1, A-1010 Wien"
                                              << "Musterstraße 1"
                                              << "1010"
                                              << "Wien";
        // With neither comma nor line break, the postal code itself marks where the street ends.
        // The house number 1 before it has to stay with the street.
        QTest::newRow("Polish inline") << "ul. Prosta 1 00-850 Warszawa"
                                       << "ul. Prosta 1"
                                       << "00-850"
                                       << "Warszawa";
        // A line break with a carriage return separates the lines just like a plain one.
        QTest::newRow("Dutch last line") << "Damrak 1\r\n1234 AB AMSTERDAM"
                                         << "Damrak 1"
                                         << "1234"
                                         << "AB AMSTERDAM";
        // Without a postal code nothing is split, not even into a street. viesCompanyPatch() then
        // falls back to the whole text, as viesPatch() shows.
        QTest::newRow("no postal code") << "Somewhere" << QString() << QString() << QString();
    }

    void viesAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, street);
        QFETCH(QString, postalCode);
        QFETCH(QString, city);
        const std::optional<ParsedViesAddress> parsed = parseViesAddress(text);
        // The extra parentheses are needed: the preprocessor would otherwise take the commas
        // inside the braces for further macro arguments.
        QCOMPARE(parsed.value_or(ParsedViesAddress()), (ParsedViesAddress{street, postalCode, city}));
    }

    void viesPatch()
    {
        const VatId id{"AT", "U12345678"};
        // The raw name carries outer blanks and a double inner one; both are gone in the "Alpen
        // GmbH" expected below.
        const ViesCompanyData data = viesCompanyDataFromResponse(
            json(R"({"valid":true,"name":" Alpen  GmbH ","address":"Musterstraße 1\n1010 Wien"})"), id);
        // The line break becomes a comma for display, while the patch below still gets street,
        // postal code and city separately.
        QCOMPARE(data.address.value_or(QString()), QStringLiteral("Musterstraße 1, 1010 Wien"));
        // The response has no country, so the name comes from the AT prefix of the id.
        QCOMPARE(data.countryName.value_or(QString()), QStringLiteral("Österreich"));

        // Overwrite off fills only blanks: the typed business name stays.
        const CustomerFormValues typed =
            form(json(R"({"businessName":"Meine Firma","country":"Österreich"})"));
        // Whole objects are compared, which also proves that neither businessName nor country is
        // in the patch, both being filled already.
        QCOMPARE(viesCompanyPatch(typed, data, false),
                 json(R"({"addressLine":"Musterstraße 1","postalCode":"1010","city":"Wien"})"));
        QCOMPARE(viesCompanyPatch(typed, data, true).value("businessName").toString(),
                 QStringLiteral("Alpen GmbH"));

        // "---" means nothing was registered.
        const ViesCompanyData empty =
            viesCompanyDataFromResponse(json(R"({"valid":true,"name":"---","address":" --- "})"), id);
        // The placeholder is recognised after trimming, since the address arrives as " --- ".
        QVERIFY(!empty.name && !empty.address);
        QVERIFY(viesCompanyPatch(form({}), empty, true).isEmpty());

        // An address that does not parse fills only a blank address line, also with overwrite.
        const ViesCompanyData loose =
            viesCompanyDataFromResponse(json(R"({"valid":true,"address":"Irgendwo"})"), id);
        QCOMPARE(viesCompanyPatch(form({}), loose, false), json(R"({"addressLine":"Irgendwo"})"));
        QVERIFY(viesCompanyPatch(form(json(R"({"addressLine":"Da"})")), loose, true).isEmpty());
    }

    void duplicateMatch_data()
    {
        QTest::addColumn<QJsonArray>("customers");
        QTest::addColumn<QJsonObject>("values");
        QTest::addColumn<int>("matchedId"); // 0: none
        QTest::addColumn<bool>("sameName");
        // The person searched for in each row: a private customer without a business name.
        const QJsonObject values =
            json(R"({"firstName":"Eva","lastName":"Huber","addressLine":"Hauptstraße 1",)"
                 R"("postalCode":"1010","city":"Wien","country":"Österreich"})");
        // The record has no name, so it matches by address with sameName false.
        QTest::newRow("empty country counts as Austria")
            << QJsonArray{json(
                   R"({"id":1,"addressLine":"Hauptstraße 1","postalCode":"1010","city":"Wien","country":""})")}
            << values << 1 << false;
        // Outer blanks, repeated inner blanks and letter case are ignored, for names as well as
        // addresses.
        QTest::newRow("case and spacing")
            << QJsonArray{json(
                   R"({"id":2,"addressLine":" hauptstraße   1","postalCode":"1010","city":"WIEN",)"
                   R"("firstName":"eva","lastName":"HUBER"})")}
            << values << 2 << true;
        // Street names are compared as text, so "Hauptstr." is not expanded to "Hauptstraße".
        QTest::newRow("abbreviation differs")
            << QJsonArray{json(R"({"id":3,"addressLine":"Hauptstr. 1","postalCode":"1010","city":"Wien"})")}
            << values << 0 << false;
        // The search may not stop at the first hit: customer 4 shares the address, but customer 5
        // also shares the name and is the better match.
        QTest::newRow("name wins over earlier address match")
            << QJsonArray{json(
                              R"({"id":4,"addressLine":"Hauptstraße 1","postalCode":"1010","city":"Wien","lastName":"Maier"})"),
                          json(R"({"id":5,"addressLine":"Hauptstraße 1","postalCode":"1010","city":"Wien",)"
                               R"("firstName":"Eva","lastName":"Huber"})")}
            << values << 5 << true;
        // The contact's name is equal, but the record belongs to a company and the form does not.
        // The address still matches, while the names count as different.
        QTest::newRow("private person at a company's address")
            << QJsonArray{json(R"({"id":6,"businessName":"Huber KG","firstName":"Eva","lastName":"Huber",)"
                               R"("addressLine":"Hauptstraße 1","postalCode":"1010","city":"Wien"})")}
            << values << 6 << false;
        QTest::newRow("other town")
            << QJsonArray{json(R"({"id":7,"addressLine":"Hauptstraße 1","postalCode":"1010","city":"Graz"})")}
            << values << 0 << false;
    }

    void duplicateMatch()
    {
        QFETCH(QJsonArray, customers);
        QFETCH(QJsonObject, values);
        QFETCH(int, matchedId);
        QFETCH(bool, sameName);
        QList<QJsonObject> listed;
        for (const QJsonValue &customer : customers)
            listed.append(customer.toObject());
        const std::optional<CustomerDuplicateMatch> match = findCustomerAtSameAddress(listed, form(values));
        // Zero stands for no match, so the records in the table need ids other than 0.
        QCOMPARE(match ? match->customer.value("id").toInt() : 0, matchedId);
        // Without a match there is no sameName to read, and the column has no effect in those
        // rows.
        if (match)
            QCOMPARE(match->sameName, sameName);
    }

    void duplicateTexts()
    {
        // A blank display name counts as missing; with no other name to use, a fixed text takes
        // its place.
        QCOMPARE(customerDuplicateName(json(R"({"displayName":" "})")), QStringLiteral("Bestehender Kunde"));
        // The person's name is used before the business name, and the missing first name leaves no
        // double blank behind.
        QCOMPARE(
            customerDuplicateName(json(R"({"titlePrefix":"Dr.","lastName":"Huber","businessName":"X"})")),
            QStringLiteral("Dr. Huber"));
        QCOMPARE(customerDuplicateAddressLine(
                     json(R"({"addressLine":"Gasse 2","postalCode":"1010","city":"Wien"})")),
                 QStringLiteral("Gasse 2, 1010 Wien"));
        // Missing parts take their separators with them: no leading comma or blank before "Wien".
        QCOMPARE(customerDuplicateAddressLine(json(R"({"city":"Wien"})")), QStringLiteral("Wien"));
        QCOMPARE(customerDuplicateAddressLine({}), QString());
    }

    void dialable_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("dialed");
        // The word starts an extension. It and all that follows are cut, so the 12 is not dialled
        // as part of the number.
        QTest::newRow("Durchwahl") << "+43 1 234 567 Durchwahl 12"
                                   << "+431234567";
        QTest::newRow("slash and blanks") << "0664 / 123 45 67"
                                          << "06641234567";
        QTest::newRow("brackets and x") << "+43 (0) 1-234-567 x 89"
                                        << "+4301234567";
        // The x starts an extension even without a blank before it.
        QTest::newRow("x right after digits") << "01234x56"
                                              << "01234";
        // Everything from the marker on is cut, so nothing is left to dial.
        QTest::newRow("begins with ext.") << "ext. 12" << QString();
        QTest::newRow("blanks only") << "   " << QString();
        // Repeated plus signs shrink to the one that a dialled number may begin with.
        QTest::newRow("double plus") << "++43 1"
                                     << "+431";
        // Letters alone yield nothing dialable, whether or not the x is taken as a marker.
        QTest::newRow("Fax") << "Fax" << QString();
    }

    void dialable()
    {
        QFETCH(QString, typed);
        QFETCH(QString, dialed);
        QCOMPARE(dialablePhoneNumber(typed), dialed);
    }

    void recordTexts()
    {
        // The subtitle avoids repeating the title: a person whose name is already the display name
        // is marked as private instead.
        QCOMPARE(
            customerCardSubtitle(json(R"({"displayName":"Eva Huber","firstName":"Eva","lastName":"Huber"})")),
            QStringLiteral("Privat"));
        // For a company the subtitle names the person, and in the next case it stays empty as
        // there is none.
        QCOMPARE(customerCardSubtitle(
                     json(R"({"displayName":"Huber KG","businessName":"Huber KG","firstName":"Eva",)"
                          R"("lastName":"Huber"})")),
                 QStringLiteral("Eva Huber"));
        QCOMPARE(customerCardSubtitle(json(R"({"displayName":"Huber KG","businessName":"Huber KG"})")),
                 QString());
        // One filled contact field is enough, but a field with just blanks does not count.
        QVERIFY(hasContact(json(R"({"contactPerson":"Eva"})")));
        QVERIFY(!hasContact(json(R"({"phone":" "})")));
        // Street and postal code are not enough; the city is needed too.
        QVERIFY(!hasCompleteAddress(json(R"({"addressLine":"Gasse 1","postalCode":"1010"})")));
        QCOMPARE(customerDayCountText(1), QStringLiteral("1 Tag"));
        // The plural is "Tagen", the form needed after words such as "in" or "seit", so the text
        // is made to be put into a sentence.
        QCOMPARE(customerDayCountText(3), QStringLiteral("3 Tagen"));
    }
};

// Starts the tests without a GUI application, so they need no display. The include after it is
// required because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(CustomerRulesTest)
#include "tst_customer_rules.moc"
