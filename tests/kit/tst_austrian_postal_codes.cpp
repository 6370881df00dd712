/*
 * Checks how an Austrian postal code is read, looked up and validated, and which country texts
 * count as Austria. Free text is first reduced to its leading four ASCII digits; that form finds
 * the places in a built-in table, the first of which is the city. Validation looks only at the
 * number of digits and never asks whether the table knows the code. The slots are table-driven and
 * independent, and an empty expected city or message stands for "no result".
 */
#include "kit/austrian_postal_codes.h"

#include <QTest>

using namespace torvana;

class TestAustrianPostalCodes : public QObject
{
    Q_OBJECT

private slots:
    void resolvesFromTheBuiltInTable_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<QString>("city");

        QTest::newRow("plain") << "1010"
                               << "1010"
                               << "Wien";
        QTest::newRow("country prefix") << "A-1010"
                                        << "1010"
                                        << "Wien";
        QTest::newRow("place after the code") << "1010 Wien"
                                              << "1010"
                                              << "Wien";
        QTest::newRow("last vienna district") << "1230"
                                              << "1230"
                                              << "Wien";
        // This code has several places in the table. The first entry is the one offered as the
        // city, so the order of a table entry matters.
        QTest::newRow("district with further places") << "1140"
                                                      << "1140"
                                                      << "Wien";
        QTest::newRow("outside vienna") << "1300"
                                        << "1300"
                                        << "Schwechat";
        QTest::newRow("korneuburg") << " 2100 "
                                    << "2100"
                                    << "Korneuburg";
        // Digits after the fourth are ignored, so 10109 is read as 1010 and finds Wien. A shorter
        // input such as 101 is returned as it is and finds nothing.
        QTest::newRow("five digits read by the first four") << "10109"
                                                            << "1010"
                                                            << "Wien";
        QTest::newRow("three digits") << "101"
                                      << "101"
                                      << "";
        QTest::newRow("not in the table") << "0000"
                                          << "0000"
                                          << "";
        // These are Arabic-Indic digits. QChar::isDigit() would accept them, so the filter has to
        // compare with '0' to '9'.
        QTest::newRow("non-ascii digits are dropped") << QString::fromUtf8("١٠١٠") << ""
                                                      << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }

    void resolvesFromTheBuiltInTable()
    {
        QFETCH(QString, input);
        QFETCH(QString, normalized);
        QFETCH(QString, city);

        QCOMPARE(normalizedAustrianPostalCode(input), normalized);
        const std::optional<QString> resolved = resolveAustrianCityFromPostalCode(input);
        QCOMPARE(resolved.value_or(QString()), city);
        // The line above cannot tell an absent city from an empty one, so this one asserts that an
        // unknown code gives no value at all.
        QCOMPARE(resolved.has_value(), !city.isEmpty());
        const QStringList &places = resolveAustrianCitiesFromPostalCode(input);
        QCOMPARE(places.isEmpty(), city.isEmpty());
        // first() must not be called on an empty list, hence the guard.
        if (!city.isEmpty())
            QCOMPARE(places.first(), city);
    }

    void tableHoldsFurtherPlacesAndSharesItsLists()
    {
        // Keeping a reference is valid only because the lookup returns one to a list that outlives
        // the call. The address comparison below relies on this and would fail if each lookup
        // built its own list.
        const QStringList &places = resolveAustrianCitiesFromPostalCode(QStringLiteral("1140"));
        QVERIFY(places.size() > 1);
        QVERIFY(places.contains(QStringLiteral("Purkersdorf")));
        // A second lookup hands out the same list, not a fresh copy.
        QCOMPARE(&resolveAustrianCitiesFromPostalCode(QStringLiteral("A-1140")), &places);
    }

    void validates_data()
    {
        // The column is an optional so that an absent value and a blank text are separate inputs;
        // both must ask for the code.
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<QString>("message");

        const QString missing = QStringLiteral("Bitte gib die PLZ ein.");
        const QString fourDigits = QStringLiteral("Bitte gib eine vierstellige österreichische PLZ ein.");
        QTest::newRow("absent") << std::optional<QString>() << missing;
        QTest::newRow("blanks only") << std::optional<QString>(QStringLiteral("   ")) << missing;
        QTest::newRow("three digits") << std::optional<QString>(QStringLiteral("101")) << fourDigits;
        // Text without digits is not blank, so it gets the message about four digits and not the
        // one for a missing code.
        QTest::newRow("letters only") << std::optional<QString>(QStringLiteral("Wien")) << fourDigits;
        QTest::newRow("four digits") << std::optional<QString>(QStringLiteral("1010")) << QString();
        // Five digits pass because reading stops after four, in line with the normalised form:
        // 12345 is taken as 1234.
        QTest::newRow("five digits") << std::optional<QString>(QStringLiteral("12345")) << QString();
        QTest::newRow("unknown code still passes")
            << std::optional<QString>(QStringLiteral("0000")) << QString();
        QTest::newRow("prefixed") << std::optional<QString>(QStringLiteral(" A-4020 ")) << QString();
    }

    void validates()
    {
        QFETCH(std::optional<QString>, value);
        QFETCH(QString, message);
        QCOMPARE(validateAustrianPostalCode(value).value_or(QString()), message);
    }

    void recognisesAustria_data()
    {
        QTest::addColumn<std::optional<QString>>("country");
        QTest::addColumn<bool>("austrian");

        QTest::newRow("Österreich") << std::optional<QString>(QStringLiteral("Österreich")) << true;
        QTest::newRow("at with blanks") << std::optional<QString>(QStringLiteral("  AT ")) << true;
        QTest::newRow("Austria any case") << std::optional<QString>(QStringLiteral("aUsTrIa")) << true;
        QTest::newRow("Oesterreich") << std::optional<QString>(QStringLiteral("Oesterreich")) << true;
        QTest::newRow("Osterreich") << std::optional<QString>(QStringLiteral("osterreich")) << true;
        // A country that is empty or absent counts as Austria, so code that needs an explicit
        // choice must check for that itself.
        QTest::newRow("empty") << std::optional<QString>(QString()) << true;
        QTest::newRow("absent") << std::optional<QString>() << true;
        QTest::newRow("Deutschland") << std::optional<QString>(QStringLiteral("Deutschland")) << false;
        // "A" is accepted as a prefix of a code, as in A-1010, but not as the name of a country.
        QTest::newRow("single A") << std::optional<QString>(QStringLiteral("A")) << false;
    }

    void recognisesAustria()
    {
        QFETCH(std::optional<QString>, country);
        QFETCH(bool, austrian);
        // Blanks around the text and its case are ignored, while the spelling must be one of the
        // known forms.
        QCOMPARE(isAustrianCountry(country), austrian);
    }
};

QTEST_GUILESS_MAIN(TestAustrianPostalCodes)
#include "tst_austrian_postal_codes.moc"
