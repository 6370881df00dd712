/*
 * Checks the catalogue and custom unit rules without any window: counting, searching, sorting,
 * unit wording, price text and length limits. Most tests come in pairs, where a _data slot fills a
 * table and the slot of the same name runs once per row. The input is built as JSON objects by
 * small helpers, handed to the rule under test, and the result is flattened back to strings, so
 * that one comparison covers both which entries are left and their order. No state is kept between
 * the tests, so they can run in any order or singly.
 */
#include "company/catalogue_rules.h"
#include "documents/custom_unit_settings.h"

#include <QJsonObject>
#include <QTest>

using namespace torvana;

namespace {

// A description left at Undefined keeps the key out of the object altogether, which is not the
// same as storing an empty or null value under it.
QJsonObject catalogueTemplate(const QString &code, const QString &name, const QString &unitType = "HOUR",
                              double price = 0, const QJsonValue &description = QJsonValue::Undefined)
{
    QJsonObject entry{{"serviceCode", code}, {"name", name}, {"unitType", unitType}, {"unitPrice", price}};
    if (!description.isUndefined())
        entry.insert("description", description);
    return entry;
}

// Joins code and name as "A1/x". An entry without a code gives an empty part before the slash, so
// the missing code stays visible in the expected lists.
QStringList codesOf(const QList<QJsonObject> &templates)
{
    QStringList codes;
    for (const QJsonObject &entry : templates)
        codes.append(entry.value("serviceCode").toString() + "/" + entry.value("name").toString());
    return codes;
}

// Numbers the units from 1 in the order of the names, so the ids follow the input and not the
// alphabet.
QList<QJsonObject> namedUnits(const QStringList &names)
{
    QList<QJsonObject> units;
    qint64 id = 1;
    for (const QString &name : names)
        units.append(QJsonObject{{"id", id++}, {"name", name}});
    return units;
}

// Keeps the order of the list, so comparing the result checks the sorting or filtering as well as
// the content.
QStringList unitNames(const QList<QJsonObject> &units)
{
    QStringList names;
    for (const QJsonObject &unit : units)
        names.append(unit.value("name").toString());
    return names;
}

} // namespace

// Lets templateOrder carry a whole template list in one data column. The macro specialises a Qt
// template and so has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<QJsonObject>)

class TestCatalogueRules : public QObject
{
    Q_OBJECT

private slots:
    void countText_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qint64(0) << "0 Einheiten";
        // One is the single count here with the singular word; zero takes the plural like two.
        QTest::newRow("one") << qint64(1) << "1 Einheit";
        QTest::newRow("two") << qint64(2) << "2 Einheiten";
        // Thousands are grouped with a point, the German way: 1200 reads "1.200".
        QTest::newRow("grouped") << qint64(1200) << "1.200 Einheiten";
    }

    void countText()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(customUnitCountText(count), text);
    }

    void unitSearchFromSevenUnits()
    {
        // Pins both sides of the threshold: six units still do without the search field, the
        // seventh brings it up.
        QVERIFY(!customUnitSearchShown(6));
        QVERIFY(customUnitSearchShown(7));
    }

    void unitSearchFoldsCaseAndBlanksButNotUmlauts_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        // "Halber  Tag" holds two blanks on purpose. The rows below find it with one word and with
        // three blanks, which works only if blanks are collapsed in the name as well as in the
        // query.
        const QStringList all = {"Tagessatz", "Übernachtung", "Halber  Tag", "Seite"};
        QTest::newRow("blank keeps all") << "   " << all;
        // The query is trimmed to "tag" and may match anywhere in a name, at the start of
        // "Tagessatz" or at the end of "Halber  Tag". The hits keep their input order.
        QTest::newRow("lower case with blanks around") << "  tag " << QStringList{"Tagessatz", "Halber  Tag"};
        QTest::newRow("inner blanks collapsed") << "halber   tag" << QStringList{"Halber  Tag"};
        // The search does not treat "ue" as a spelling of "ü", so "uebernacht" misses
        // "Übernachtung".
        QTest::newRow("u is no ü") << "uebernacht" << QStringList{};
        // Case folding does reach the umlaut itself: "üBER" meets "Über".
        QTest::newRow("ü finds ü") << "üBER" << QStringList{"Übernachtung"};
    }

    void unitSearchFoldsCaseAndBlanksButNotUmlauts()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        const QList<QJsonObject> units = namedUnits({"Tagessatz", "Übernachtung", "Halber  Tag", "Seite"});
        QCOMPARE(unitNames(visibleCustomUnits(units, query)), found);
    }

    void unitsSortWithUmlautsFolded()
    {
        const QList<QJsonObject> units = namedUnits({"Palette", "Öse", "Ofen", "Maßband", "Masse", "Mast"});
        // "Maßband" leads because ß sorts as ss, and "massb" comes before "masse". "Öse" follows
        // "Ofen" because ö sorts as a plain o: spelled out as "oese" it would come first, since e
        // precedes f.
        QCOMPARE(unitNames(CustomUnitSettings::sortByName(units)),
                 (QStringList{"Maßband", "Masse", "Mast", "Ofen", "Öse", "Palette"}));
    }

    void templateOrder_data()
    {
        QTest::addColumn<QList<QJsonObject>>("templates");
        QTest::addColumn<QStringList>("order");
        // Codes and names are plain text in code-unit order: no number is read out of them.
        QTest::newRow("digits as text")
            << QList<QJsonObject>{catalogueTemplate("A10", "x"), catalogueTemplate("A2", "x"),
                                  catalogueTemplate("A1", "x")}
            << QStringList{"A1/x", "A10/x", "A2/x"};
        // Capital letters have lower code units than small ones, so "B1" precedes even "a1". A
        // case-blind or locale-aware comparison would fail this row.
        QTest::newRow("capitals before small letters")
            << QList<QJsonObject>{catalogueTemplate("b1", "x"), catalogueTemplate("B1", "x"),
                                  catalogueTemplate("a1", "x")}
            << QStringList{"B1/x", "a1/x", "b1/x"};
        // With the code equal, the name decides under the same plain rule: "Beratung 10" precedes
        // "Beratung 9" because 1 is less than 9, and the small "beratung" ends up behind
        // "Montage".
        QTest::newRow("equal codes by name")
            << QList<QJsonObject>{catalogueTemplate("K", "beratung"), catalogueTemplate("K", "Montage"),
                                  catalogueTemplate("K", "Beratung 10"), catalogueTemplate("K", "Beratung 9")}
            << QStringList{"K/Beratung 10", "K/Beratung 9", "K/Montage", "K/beratung"};
        // Built by hand because the helper always writes a serviceCode. The absent code sorts like
        // an empty text, ahead of "A1".
        QJsonObject noCode{{"name", "Ohne Code"}};
        QTest::newRow("missing code first")
            << QList<QJsonObject>{catalogueTemplate("A1", "x"), noCode} << QStringList{"/Ohne Code", "A1/x"};
        // Zeros are compared as characters: "A010" and "A02" first differ at the third one, where
        // 1 is less than 2. Read as numbers, 2 would come before 10.
        QTest::newRow("leading zeros as text")
            << QList<QJsonObject>{catalogueTemplate("A02", "x"), catalogueTemplate("A2", "x"),
                                  catalogueTemplate("A010", "x"), catalogueTemplate("A10", "x")}
            << QStringList{"A010/x", "A02/x", "A10/x", "A2/x"};
    }

    void templateOrder()
    {
        QFETCH(QList<QJsonObject>, templates);
        QFETCH(QStringList, order);
        QCOMPARE(codesOf(ServiceTemplateCatalogue::sorted(templates)), order);
    }

    void unitWordsAndPhrases_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("hour") << catalogueTemplate("A", "x", "HOUR") << "Stunde"
                              << "je Stunde";
        QTest::newRow("piece") << catalogueTemplate("A", "x", "PIECE") << "Stück"
                               << "je Stück";
        // The flat rate is the exception in the phrases: no "je" in front, and a small first
        // letter, while the word alone is capitalised.
        QTest::newRow("flat") << catalogueTemplate("A", "x", "FLAT") << "Pauschal"
                              << "pauschal";
        // This entry has no unitType key at all and is worded exactly like HOUR.
        QTest::newRow("missing type is an hour") << QJsonObject{{"name", "x"}} << "Stunde"
                                                 << "je Stunde";
        // A type without a wording of its own is passed through, so its raw text shows up in both
        // the word and the phrase.
        QTest::newRow("unknown type as it stands") << catalogueTemplate("A", "x", "KM") << "KM"
                                                   << "je KM";
        // CUSTOM without a customUnitName falls back to a general label instead of an empty word.
        QTest::newRow("custom without name") << catalogueTemplate("A", "x", "CUSTOM") << "Eigene Einheit"
                                             << "je Eigene Einheit";
        // The same entry with a name added: the name now replaces the fallback in both texts.
        QJsonObject named = catalogueTemplate("A", "x", "CUSTOM");
        named.insert("customUnitName", "Tagessatz");
        QTest::newRow("custom with name") << named << "Tagessatz"
                                          << "je Tagessatz";
    }

    void unitWordsAndPhrases()
    {
        QFETCH(QJsonObject, entry);
        QFETCH(QString, word);
        QFETCH(QString, phrase);
        QCOMPARE(ServiceTemplateCatalogue::unitLabel(entry), word);
        QCOMPARE(ServiceTemplateCatalogue::unitPhrase(entry), phrase);
    }

    void templateSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        // Blanks alone count as no query, so the three templates come back in their given order.
        QTest::newRow("blank shows all")
            << "  " << QStringList{"A1/Erstberatung", "B2/Fliesen", "C3/Anfahrt"};
        QTest::newRow("code") << "b2" << QStringList{"B2/Fliesen"};
        QTest::newRow("name, trimmed") << "  ERSTBER " << QStringList{"A1/Erstberatung"};
        QTest::newRow("description") << "verfugt" << QStringList{"B2/Fliesen"};
        // The match is on the displayed word: the stored type is HOUR, yet "stunde" finds it.
        QTest::newRow("unit word") << "stunde" << QStringList{"A1/Erstberatung"};
        // Prices are searched as formatted text. 120.5 is shown as "120,50", which contains
        // "120,5".
        QTest::newRow("price label") << "120,5" << QStringList{"A1/Erstberatung"};
        // Matches the grouped form of 1200. The grouping point is part of the searched text here,
        // although price input refuses it.
        QTest::newRow("money text") << "1.200" << QStringList{"B2/Fliesen"};
        QTest::newRow("umlaut only matches umlaut") << "fläche" << QStringList{"B2/Fliesen"};
        QTest::newRow("no umlaut folding") << "flaeche" << QStringList{};
        QTest::newRow("flat") << "pauschal" << QStringList{"C3/Anfahrt"};
    }

    void templateSearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        // Chosen so that each query that is not blank hits one template at most; a changed name,
        // price or description can make another row ambiguous.
        const QList<QJsonObject> templates = {
            catalogueTemplate("A1", "Erstberatung", "HOUR", 120.5),
            catalogueTemplate("B2", "Fliesen", "PIECE", 1200, "Fläche verfugt"),
            catalogueTemplate("C3", "Anfahrt", "FLAT", 35),
        };
        QCOMPARE(codesOf(ServiceTemplateCatalogue::visible(templates, query)), found);
    }

    void priceParsing_data()
    {
        QTest::addColumn<QString>("text");
        // Readable and accepted are separate columns because parsing and validation answer
        // different questions: a number can be read and still be refused.
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("whole") << "120" << true << 120.0 << true;
        QTest::newRow("decimal comma") << "120,50" << true << 120.5 << true;
        // A blank may separate groups of thousands in typed text; a point may not, as a later row
        // shows.
        QTest::newRow("blank groups") << "1 200" << true << 1200.0 << true;
        QTest::newRow("zero") << "0" << true << 0.0 << true;
        QTest::newRow("blanks around") << "  85,5 " << true << 85.5 << true;
        // The one row where the two answers part: -1 parses to a number, but validation asks for 0
        // or more.
        QTest::newRow("negative") << "-1" << true << -1.0 << false;
        QTest::newRow("empty") << "" << false << 0.0 << false;
        QTest::newRow("thousands point and comma") << "1.200,50" << false << 0.0 << false;
        QTest::newRow("letters") << "12a" << false << 0.0 << false;
        // The exponent is beyond the range of a double, so the value would be infinite; it has to
        // be refused and not returned as a price.
        QTest::newRow("infinite") << "1e999" << false << 0.0 << false;
    }

    void priceParsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(double, price);
        QFETCH(bool, accepted);
        const std::optional<double> parsed = ServiceTemplateCatalogue::parsePrice(text);
        QCOMPARE(parsed.has_value(), readable);
        // For unreadable rows the 0.0 in the price column is just a filler and is not compared. A
        // failed QCOMPARE above leaves the function, so the dereference is reached only with a
        // value present.
        if (readable)
            QCOMPARE(*parsed, price);
        QCOMPARE(!ServiceTemplateCatalogue::validatePrice(text).has_value(), accepted);
        // Every refusal in the table gives the same message, whether the text is empty, malformed
        // or negative.
        if (!accepted)
            QCOMPARE(*ServiceTemplateCatalogue::validatePrice(text),
                     QStringLiteral("Bitte gib einen Preis ab 0 ein, z. B. 120 oder 120,50."));
    }

    void priceInputText()
    {
        // Zero is written bare, while other amounts get two decimals. Input text also leaves out
        // the grouping point: 1200.5 becomes "1200,50", since parsing refuses "1.200,50".
        QCOMPARE(ServiceTemplateCatalogue::priceInput(0), QStringLiteral("0"));
        QCOMPARE(ServiceTemplateCatalogue::priceInput(85), QStringLiteral("85,00"));
        QCOMPARE(ServiceTemplateCatalogue::priceInput(1200.5), QStringLiteral("1200,50"));
        QCOMPARE(ServiceTemplateCatalogue::priceLabel(120.5), QStringLiteral("EUR 120,50"));
    }

    void lengthLimits_data()
    {
        // The number is used directly as an index into the checks array in lengthLimits, so both
        // have to keep the same order.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // 0 name, 1 code, 2 description, 3 own unit
        QTest::newRow("name 180") << 0 << " " + QString(180, 'n') + " "
                                  << "";
        // One character over the limit. The row before has 180 characters plus a blank at each end
        // and passes, so length is measured after trimming.
        QTest::newRow("name 181") << 0 << QString(181, 'n') << "Maximal 180 Zeichen.";
        QTest::newRow("name blanks only") << 0 << "   "
                                          << "Bitte gib einen Namen ein.";
        QTest::newRow("code 40") << 1 << QString(40, 'C') << "";
        QTest::newRow("code 41") << 1 << QString(41, 'C') << "Maximal 40 Zeichen.";
        QTest::newRow("code empty") << 1 << ""
                                    << "Bitte gib einen Leistungscode ein.";
        // The description is optional: blanks alone pass here, while they are refused for a name
        // or an own unit.
        QTest::newRow("description blanks") << 2 << "   "
                                            << "";
        QTest::newRow("description 2001") << 2 << QString(2001, 'd') << "Maximal 2000 Zeichen.";
        QTest::newRow("own unit 80") << 3 << QString(80, 'u') << "";
        QTest::newRow("own unit 81") << 3 << QString(81, 'u') << "Maximal 80 Zeichen.";
        QTest::newRow("own unit empty") << 3 << " "
                                        << "Bitte gib eine eigene Einheit an.";
    }

    void lengthLimits()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        using Check = std::optional<QString> (*)(const QString &);
        // The four validators share one signature, which lets a table of function pointers replace
        // four nearly equal tests. A new field needs a new number in the data and its validator at
        // that position.
        const Check checks[] = {
            &ServiceTemplateCatalogue::validateName, &ServiceTemplateCatalogue::validateCode,
            &ServiceTemplateCatalogue::validateDescription, &ServiceTemplateCatalogue::validateCustomUnit};
        // No message means accepted, and value_or turns that into the empty text used in the rows.
        QCOMPARE(checks[field](text).value_or(QString()), message);
    }
};

// Runs on a core application without a GUI, which is enough for rules that work on text and JSON.
// The moc file is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCatalogueRules)
#include "tst_catalogue_rules.moc"
