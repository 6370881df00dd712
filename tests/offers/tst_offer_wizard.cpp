/*
 * Checks the rules behind the offer wizard: reading the trade catalogue and the returned draft
 * from JSON, checking what the user types, building the draft request, and taking over prices and
 * notes. The tests follow the data in that direction, from catalogue to fields, answers, request
 * and finally the draft lines. Reading is lenient about missing or null values but throws
 * OfferWizardFormatError where a list is expected and something else arrives. Numbers are typed in
 * German form, with a decimal comma and grouping dots, and leave the wizard in plain form.
 */
#include "offers/offer_wizard.h"
#include "support/fake_stores.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// QJsonDocument takes an object or array at the top level, so the wanted value is wrapped under
// the key v. Text that does not parse yields an undefined value instead of an error.
QJsonValue offerWizardJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object().value(QStringLiteral("v"));
}

// A trade with one field of each type. The works waende and decke split off labour and tueren does
// not, which the request test relies on when it expects labour hours for some works and null for
// others.
OfferWizardTrade offerWizardPainter()
{
    // The catalogue is parsed with the function under test, so a failure there also breaks the
    // request test. first() needs a non-empty list, which the one trade below provides.
    return parseOfferWizardCatalog(offerWizardJson(R"({"v": {"trades": [{
        "id": "maler", "label": "Maler", "group": "BAU_AUSBAU", "billingModes": ["FLAT", "time"],
        "works": [
          {"id": "waende", "label": "Wände", "splitsLabor": true, "fields": [
             {"id": "flaeche", "label": "Fläche", "type": "NUMBER", "required": true},
             {"id": "farbe", "label": "Farbton", "type": "TEXT"},
             {"id": "abdecken", "label": "Abdecken", "type": "TOGGLE"},
             {"id": "anstriche", "label": "Anstriche", "type": "SELECT", "options": ["1", "2"]}]},
          {"id": "tueren", "label": "Türen", "splitsLabor": false, "fields": [
             {"id": "anzahl", "label": "Anzahl", "type": "NUMBER"}]},
          {"id": "decke", "label": "Decke", "splitsLabor": true, "fields": []}],
        "checklist": [
          {"id": "a", "group": "INCLUDED", "label": "A"},
          {"id": "b", "group": "OTHER", "label": "B", "preselected": true},
          {"id": "c", "group": "EXCLUDED", "label": "C"}]}]}})"))
        .first();
}

} // namespace

class OfferWizardTest : public QObject
{
    Q_OBJECT

private slots:
    void catalogReading_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("trades"); // -1: the read fails
        // A missing or null list reads as empty, and so does a reply that is no object at all.
        // Only a value of the wrong type in place of a list is an error.
        QTest::newRow("no trades key") << R"({})" << 0;
        QTest::newRow("trades null") << R"({"trades": null})" << 0;
        QTest::newRow("trades object") << R"({"trades": {"id": "x"}})" << -1;
        QTest::newRow("reply no object") << R"([1, 2])" << 0;
        // An entry that is no object is not skipped. It becomes a blank trade, so the list keeps
        // its length.
        QTest::newRow("a number entry") << R"({"trades": [7]})" << 1;
        // The strict check reaches into nested lists as well: one wrong works or options value
        // rejects the whole catalogue.
        QTest::newRow("works no list") << R"({"trades": [{"works": "x"}]})" << -1;
        QTest::newRow("options no list")
            << R"({"trades": [{"works": [{"fields": [{"options": 3}]}]}]})" << -1;
        QTest::newRow("billing null") << R"({"trades": [{"billingModes": null}]})" << 1;
    }
    void catalogReading()
    {
        QFETCH(QString, reply);
        QFETCH(int, trades);
        // A QJsonDocument does not convert to a QJsonValue directly, so the array and object cases
        // are wrapped separately.
        const QJsonValue value = QJsonDocument::fromJson(reply.toUtf8()).isArray()
                                     ? QJsonValue(QJsonDocument::fromJson(reply.toUtf8()).array())
                                     : QJsonValue(QJsonDocument::fromJson(reply.toUtf8()).object());
        // QFETCH cannot express an expected exception, so a negative count marks these rows, and
        // nothing is left to compare after the throw.
        if (trades < 0) {
            QVERIFY_THROWS_EXCEPTION(OfferWizardFormatError, parseOfferWizardCatalog(value));
            return;
        }
        const QList<OfferWizardTrade> read = parseOfferWizardCatalog(value);
        QCOMPARE(read.size(), trades);
        // Rows that expect one trade supply no usable content, so each property has to be at its
        // empty value. Icon and summary are absent rather than empty strings.
        if (trades == 1) {
            const OfferWizardTrade &trade = read.first();
            QVERIFY(trade.id.isEmpty() && trade.label.isEmpty() && trade.group.isEmpty());
            QVERIFY(!trade.icon && !trade.summary);
            QVERIFY(trade.works.isEmpty() && trade.checklist.isEmpty() && trade.billingModes.isEmpty());
        }
    }

    void fieldTypesAndDefaults_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("initial");
        // TEXT is the fallback for a type that is missing or null, but an empty string stays
        // empty. The difference matters later, because a field with an empty type is not checked
        // at all.
        QTest::newRow("type missing") << R"({})"
                                      << "TEXT"
                                      << "";
        QTest::newRow("type null") << R"({"type": null})"
                                   << "TEXT"
                                   << "";
        QTest::newRow("type empty") << R"({"type": ""})"
                                    << ""
                                    << "";
        QTest::newRow("lower case") << R"({"type": "number"})"
                                    << "NUMBER"
                                    << "";
        // A toggle starts as the text false, whereas the other types start empty without a
        // default.
        QTest::newRow("toggle without default") << R"({"type": "toggle"})"
                                                << "TOGGLE"
                                                << "false";
        QTest::newRow("toggle default true") << R"({"type": "TOGGLE", "default": true})"
                                             << "TOGGLE"
                                             << "true";
        // A numeric default becomes text with a decimal point, so 12.5 reads as 12.5 and not 12,5.
        QTest::newRow("number default") << R"({"type": "NUMBER", "default": 12.5})"
                                        << "NUMBER"
                                        << "12.5";
        QTest::newRow("default null") << R"({"type": "TEXT", "default": null})"
                                      << "TEXT"
                                      << "";
    }
    void fieldTypesAndDefaults()
    {
        QFETCH(QString, field);
        QFETCH(QString, type);
        QFETCH(QString, initial);
        const OfferWizardField read =
            OfferWizardField::fromJson(QJsonDocument::fromJson(field.toUtf8()).object());
        QCOMPARE(read.type, type);
        // An absent default and an empty one look the same here, since QString treats null and
        // empty strings as equal.
        QCOMPARE(read.initialValue(), initial);
    }

    void recordNormalisation()
    {
        const OfferWizardTrade trade = OfferWizardTrade::fromJson(
            QJsonDocument::fromJson(R"({"group": "dienstleistung", "icon": "  ", "summary": " Kurz ",
                "billingModes": ["flat", null], "checklist": [{"id": "x", "preselected": "true"}, {"group": "client"}]})")
                .object());
        // Groups and billing modes are put into upper case, so later comparisons need not care how
        // the catalogue spells them.
        QCOMPARE(trade.group, QStringLiteral("DIENSTLEISTUNG"));
        // An icon made of blanks counts as none, while the summary below only loses its outer
        // blanks.
        QVERIFY(!trade.icon);
        QCOMPARE(*trade.summary, QStringLiteral("Kurz"));
        // The null entry stays in the list as an empty string, so the positions of the other modes
        // do not shift.
        QCOMPARE(trade.billingModes, QStringList({QStringLiteral("FLAT"), QString()}));
        // A checklist entry without a group falls into INCLUDED.
        QCOMPARE(trade.checklist.at(0).group, QStringLiteral("INCLUDED"));
        QVERIFY(!trade.checklist.at(0).preselected); // only the JSON true counts
        QCOMPARE(trade.checklist.at(1).group, QStringLiteral("CLIENT"));
        // Blanks around a group stay, so it matches none.
        QCOMPARE(OfferWizardTrade::fromJson(QJsonObject{{"group", " haustechnik "}}).group,
                 QStringLiteral(" HAUSTECHNIK "));
    }

    void draftReading()
    {
        // Four entries cover a line with missing values, one with unreadable values, one with an
        // explicit null price and one that is no object.
        const OfferWizardDraft draft = OfferWizardDraft::fromJson(
            QJsonDocument::fromJson(
                R"({"lines": [{"description": "A"}, {"unitType": "   ", "unitPrice": "abc", "quantity": "2,5"},
                          {"unitType": " HOUR ", "unitPrice": null}, 5], "notes": "Ende"})")
                .object());
        // The number 5 also becomes a line, so nothing in the list is dropped.
        QCOMPARE(draft.lines.size(), 4);
        // Missing values fall back to a quantity of 1 and the unit FLAT. The price has no such
        // fallback and stays absent.
        QCOMPARE(draft.lines.at(0).quantity, 1.0);
        QCOMPARE(draft.lines.at(0).unitType, QStringLiteral("FLAT"));
        QVERIFY(!draft.lines.at(0).unitPrice);
        QCOMPARE(draft.lines.at(1).unitType, QStringLiteral("FLAT"));
        // An unreadable price becomes 0, unlike a missing or null one, which stays absent. Keep
        // the two apart, because an absent price means that none was given.
        QCOMPARE(*draft.lines.at(1).unitPrice, 0.0);
        // A quantity may arrive as text with a decimal comma: "2,5" is read as 2.5.
        QCOMPARE(draft.lines.at(1).quantity, 2.5);
        QCOMPARE(draft.lines.at(2).unitType, QStringLiteral("HOUR"));
        QVERIFY(!draft.lines.at(2).unitPrice);
        QCOMPARE(draft.notes, QStringLiteral("Ende"));
        // A reply that is no object gives an empty draft, but an object in place of the lines list
        // throws.
        QVERIFY(OfferWizardDraft::fromJson(QJsonValue(3)).lines.isEmpty());
        QVERIFY_THROWS_EXCEPTION(OfferWizardFormatError,
                                 OfferWizardDraft::fromJson(QJsonObject{{"lines", QJsonObject()}}));
    }

    void numberCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("required");
        QTest::addColumn<double>("max"); // 0: none
        QTest::addColumn<QString>("error");
        const QString invalid = QStringLiteral("Bitte gib eine gültige Zahl ein.");
        // The dot groups thousands and the comma marks decimals, so this is read as 1234.5.
        QTest::newRow("grouping and comma") << "1.234,5" << false << 0.0 << "";
        // Both the typographic minus and the plain hyphen lead to the message for an unreadable
        // number; negative values get no message of their own.
        QTest::newRow("unicode minus") << "−1" << false << 0.0 << invalid;
        QTest::newRow("hyphen minus") << "-1" << false << 0.0 << invalid;
        QTest::newRow("letters") << "abc" << false << 0.0 << invalid;
        // Blanks count as empty, which is an error only for a required field.
        QTest::newRow("empty optional") << "  " << false << 0.0 << "";
        QTest::newRow("empty required") << "" << true << 0.0 << "Bitte ausfüllen.";
        // Required means more than merely filled in: the value has to be above zero. The same 0
        // passes in an optional field.
        QTest::newRow("zero required") << "0" << true << 0.0 << "Bitte gib einen Wert größer als 0 ein.";
        QTest::newRow("zero optional") << "0" << false << 0.0 << "";
        // The limit itself is allowed, and 0.01 more is refused. The message prints the limit
        // without decimals or grouping.
        QTest::newRow("at the max") << "100000" << false << 100000.0 << "";
        QTest::newRow("above the max") << "100000,01" << false << 100000.0 << "Höchstens 100000.";
        QTest::newRow("deposit 100") << "100" << false << 100.0 << "";
        QTest::newRow("deposit 101") << "101" << false << 100.0 << "Höchstens 100.";
    }
    void numberCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, required);
        QFETCH(double, max);
        QFETCH(QString, error);
        // The table cannot hold an absent limit, so 0 stands for it and is turned into nullopt
        // here.
        const std::optional<QString> got =
            offerWizardNumberError(text, required, max > 0 ? std::optional<double>(max) : std::nullopt);
        // No error is compared as an empty string, which keeps valid and invalid rows in one
        // column.
        QCOMPARE(got.value_or(QString()), error);
    }

    void fieldAndLaborChecks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("error");
        // A required text made only of blanks counts as not filled in.
        QTest::newRow("text blanks required") << "TEXT" << true << "   "
                                              << "Bitte ausfüllen.";
        // Texts may have up to 200 characters, so 201 is the first length refused.
        QTest::newRow("text 200") << "TEXT" << false << QString(200, QLatin1Char('x')) << "";
        QTest::newRow("text 201") << "TEXT" << false << QString(201, QLatin1Char('x'))
                                  << "Höchstens 200 Zeichen.";
        // A required selection may stay empty and a required toggle may stay false; neither
        // produces a message.
        QTest::newRow("select required empty") << "SELECT" << true << ""
                                               << "";
        QTest::newRow("toggle required") << "TOGGLE" << true << "false"
                                         << "";
        // An unknown, empty type skips the checks, even though the field is required and the text
        // exceeds the 200 characters.
        QTest::newRow("empty type long") << "" << true << QString(300, QLatin1Char('x')) << "";
        QTest::newRow("number required 0") << "NUMBER" << true << "0"
                                           << "Bitte gib einen Wert größer als 0 ein.";
        // LABOR is no field type but a marker of this table that sends the row to the check for
        // labour hours. Those are optional and end at 100000 inclusive.
        QTest::newRow("labor 100000") << "LABOR" << false << "100000"
                                      << "";
        QTest::newRow("labor 100000,5") << "LABOR" << false << "100000,5"
                                        << "Höchstens 100000.";
        QTest::newRow("labor -2") << "LABOR" << false << "-2"
                                  << "Bitte gib eine gültige Zahl ein.";
        QTest::newRow("labor empty") << "LABOR" << false << ""
                                     << "";
    }
    void fieldAndLaborChecks()
    {
        QFETCH(QString, type);
        QFETCH(bool, required);
        QFETCH(QString, answer);
        QFETCH(QString, error);
        if (type == QLatin1String("LABOR")) {
            QCOMPARE(offerWizardLaborHoursError(answer).value_or(QString()), error);
            return;
        }
        OfferWizardField field;
        field.type = type;
        field.required = required;
        QCOMPARE(offerWizardFieldError(field, answer).value_or(QString()), error);
    }

    void plainNumbers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("sent");
        // Decimals that are all zero vanish along with their separator, so 7, 7,0 and 7.00 are
        // sent alike.
        QTest::newRow("7") << "7"
                           << "7";
        QTest::newRow("7,0") << "7,0"
                             << "7";
        QTest::newRow("7.00") << "7.00"
                              << "7";
        QTest::newRow("12,0") << "12,0"
                              << "12";
        QTest::newRow("0,5") << "0,5"
                             << "0.5";
        QTest::newRow("12,5") << "12,5"
                              << "12.5";
        // The grouping dot is removed and the comma turned into a point: 1.234,5 becomes 1234.5.
        QTest::newRow("grouped") << "1.234,5"
                                 << "1234.5";
        QTest::newRow("empty") << "  "
                               << "";
        // Text that is no number is passed on trimmed instead of being emptied, so the input is
        // not lost.
        QTest::newRow("unreadable") << " zehn "
                                    << "zehn";
    }
    void plainNumbers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, sent);
        QCOMPARE(offerWizardPlainNumber(answer), sent);
    }

    void draftRequestBody_data()
    {
        QTest::addColumn<QString>("pricing");
        QTest::addColumn<QString>("expected");
        // The comparison is on the exact text, which works because QJsonObject keeps its keys
        // sorted. With unit prices the labour hours are null for every work, although the test
        // enters some.
        QTest::newRow("unit prices")
            << "UNIT_PRICES"
            << R"({"billing":"TIME","checklistIds":["a","b"],"depositPercent":30,)"
               R"("executionPeriod":"KW 44","hourlyRate":65.5,"pricingMode":"UNIT_PRICES",)"
               R"("tradeId":"maler","works":[)"
               R"({"answers":{"abdecken":"true","anstriche":"2","farbe":"weiß","flaeche":"12"},"id":"waende","laborHours":null},)"
               R"({"answers":{"anzahl":""},"id":"tueren","laborHours":null},)"
               R"({"answers":{},"id":"decke","laborHours":null}]})";
        // Only waende gets its hours, 10.5. For tueren the entered 3 is ignored because that work
        // does not split labour, and the blank entry for decke becomes null.
        QTest::newRow("material and labour")
            << "MATERIAL_AND_LABOR"
            << R"({"billing":"TIME","checklistIds":["a","b"],"depositPercent":30,)"
               R"("executionPeriod":"KW 44","hourlyRate":65.5,"pricingMode":"MATERIAL_AND_LABOR",)"
               R"("tradeId":"maler","works":[)"
               R"({"answers":{"abdecken":"true","anstriche":"2","farbe":"weiß","flaeche":"12"},"id":"waende","laborHours":10.5},)"
               R"({"answers":{"anzahl":""},"id":"tueren","laborHours":null},)"
               R"({"answers":{},"id":"decke","laborHours":null}]})";
    }
    void draftRequestBody()
    {
        QFETCH(QString, pricing);
        QFETCH(QString, expected);
        OfferWizardDraftInput input;
        input.trade = offerWizardPainter();
        // Chosen in another order than the catalogue's; the body follows the catalogue.
        input.selectedWorkIds = {QStringLiteral("decke"), QStringLiteral("tueren"), QStringLiteral("waende")};
        // Starts each field at its default, so the untouched anzahl is still sent, as an empty
        // string.
        input.answers = offerWizardDefaultAnswers(input.trade);
        // Answers stay strings in the request, yet numbers are brought into plain form first, so
        // 12,0 is sent as "12". The hourly rate, deposit and labour hours are sent as JSON
        // numbers.
        input.answers[QStringLiteral("waende")][QStringLiteral("flaeche")] = QStringLiteral("12,0");
        input.answers[QStringLiteral("waende")][QStringLiteral("farbe")] = QStringLiteral("  weiß ");
        input.answers[QStringLiteral("waende")][QStringLiteral("abdecken")] = QStringLiteral("true");
        input.answers[QStringLiteral("waende")][QStringLiteral("anstriche")] = QStringLiteral("2");
        input.laborHours = {{QStringLiteral("waende"), QStringLiteral("10,5")},
                            {QStringLiteral("tueren"), QStringLiteral("3")},
                            {QStringLiteral("decke"), QStringLiteral(" ")}};
        input.pricingMode = pricing;
        // The ids are sent in catalogue order as a, b, and the id that the catalogue does not know
        // is dropped.
        input.checklistIds = {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("unknown")};
        input.billing = QStringLiteral("TIME");
        input.hourlyRate = QStringLiteral("65,5");
        input.executionPeriod = QStringLiteral(" KW 44 ");
        input.depositPercent = QStringLiteral("30");
        const QJsonObject body = offerWizardDraftRequest(input);
        QCOMPARE(QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)), expected);

        // Empty optional inputs are sent as null, never left out.
        OfferWizardDraftInput bare;
        bare.trade = input.trade;
        const QJsonObject empty = offerWizardDraftRequest(bare);
        // Eight keys must be there even though only the trade was set.
        QCOMPARE(empty.size(), 8);
        // value() returns undefined, not null, for a missing key, so this also proves that each
        // key is present.
        for (const char *key : {"billing", "hourlyRate", "executionPeriod", "depositPercent"})
            QVERIFY2(empty.value(QLatin1String(key)).isNull(), key);
    }

    void priceTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("invalid");
        QTest::addColumn<QString>("taken"); // "-": no price
        // Half a cent goes up: 7.125 can be stored exactly as a double and becomes 7.13.
        QTest::newRow("7,125 rounds away from zero") << "7,125" << false << "7.13";
        // As a double 1.005 lies slightly below that value, and multiplying by 100 and rounding
        // would give 1.00. The expected 1.01 demands a rounding that makes up for this.
        QTest::newRow("1,005 near miss") << "1,005" << false << "1.01";
        // Zero is a price of its own and must not be confused with an empty input, which means no
        // price.
        QTest::newRow("zero") << "0" << false << "0";
        QTest::newRow("empty") << "  " << false << "-";
        QTest::newRow("abc") << "abc" << true << "";
        QTest::newRow("negative") << "-1" << true << "";
        QTest::newRow("grouped") << "1.234,50" << false << "1234.5";
    }
    void priceTable()
    {
        QFETCH(QString, text);
        QFETCH(bool, invalid);
        QFETCH(QString, taken);
        QCOMPARE(offerWizardPriceValue(text).invalid(), invalid);
        // Lines are only built from valid prices, so the invalid rows end here.
        if (invalid)
            return;
        OfferWizardDraftLine line;
        // The starting price differs from every expected one, which shows that the typed text
        // replaces it. An empty text has to clear the 99 instead of keeping it.
        line.unitPrice = 99;
        const QList<OfferWizardDraftLine> result = offerWizardResultLines({line}, {text});
        if (taken == QLatin1String("-"))
            QVERIFY(!result.first().unitPrice);
        else
            QCOMPARE(*result.first().unitPrice, taken.toDouble());
        // Negative prices are refused as input, so rounding away from zero below zero is checked
        // on the function directly.
        QCOMPARE(offerWizardRoundCents(-7.125), -7.13);
    }

    void notesLimitAndMerge_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("addition");
        QTest::addColumn<bool>("tooLong");
        // The 2 is the blank line put between old and new notes: 3000 + 2 + 998 gives 4000, the
        // longest length allowed.
        QTest::newRow("3000 + 2 + 998") << 3000 << 998 << false;
        QTest::newRow("3000 + 2 + 999") << 3000 << 999 << true;
        // Without existing notes there is no separator, so the addition may use all 4000
        // characters.
        QTest::newRow("no notes 4000") << 0 << 4000 << false;
        QTest::newRow("no notes 4001") << 0 << 4001 << true;
    }
    void notesLimitAndMerge()
    {
        QFETCH(int, existing);
        QFETCH(int, addition);
        QFETCH(bool, tooLong);
        QCOMPARE(offerWizardNotesTooLong(existing, QString(addition, QLatin1Char('x'))), tooLong);
        // Both parts are trimmed, and a blank addition adds no separator.
        QCOMPARE(offerWizardMergedNotes(QStringLiteral("  Wort  "), QStringLiteral("  ")),
                 QStringLiteral("Wort"));
        // The two line breaks between the parts are the 2 characters counted by the length check,
        // so the separator and that check have to change together.
        QCOMPARE(offerWizardMergedNotes(QStringLiteral(" A "), QStringLiteral(" B\n")),
                 QStringLiteral("A\n\nB"));
        QCOMPARE(offerWizardMergedNotes(QString(), QStringLiteral(" B ")), QStringLiteral("B"));
        QCOMPARE(offerWizardMergedNotes(QString(), QString()), QString());
    }

    void rememberedTrade()
    {
        FakePreferences preferences;
        // Nothing has been remembered yet, which gives no value rather than an empty id.
        QVERIFY(!readOfferWizardLastTrade(preferences));
        rememberOfferWizardTrade(preferences, QStringLiteral("maler"));
        QCOMPARE(readOfferWizardLastTrade(preferences).value_or(QString()), QStringLiteral("maler"));
        // From here on the store fails. Reading then reports no trade even though maler was saved,
        // and writing must not let the failure out, since an exception leaving the slot would fail
        // the test.
        preferences.failing = true;
        QVERIFY(!readOfferWizardLastTrade(preferences));
        rememberOfferWizardTrade(preferences, QStringLiteral("elektro")); // swallowed
    }
};

// Has its own main function and so runs apart from the other tests; the moc output has to be
// included after the class that uses Q_OBJECT.
QTEST_MAIN(OfferWizardTest)
#include "tst_offer_wizard.moc"
