/*
 * Checks the text of the offer email, built from an offer's JSON and a fallback company name
 * without any window or service. The whole text is compared once for a complete offer; the other
 * tests take single parts and remove or spoil their input to see what stands in for it. The
 * salutation has its own table, as it depends on the gender code and the name together.
 */
#include "offers/offer_email_template.h"

#include <QTest>

using namespace torvana;

class OfferEmailTemplateTest : public QObject
{
    Q_OBJECT

private slots:
    void wholeText()
    {
        const QJsonObject offer{{"offerNumber", "AN-2025-0012"},
                                {"companyName", " Tischlerei Holz "},
                                {"customerName", " Eva Berger "},
                                {"customerGender", "FEMALE"},
                                {"offerDate", "2025-06-02"},
                                {"validUntil", "2025-07-02"},
                                {"bindingType", "BINDING"},
                                {"grossAmount", 1440},
                                {"currency", "EUR"}};
        // The offer names its company, so the fallback "Anders" must not appear. Padded names are
        // trimmed, ISO dates become German ones and 1440 is written as € 1.440,00.
        QCOMPARE(offerEmailTemplateText(offer, "Anders"),
                 QStringLiteral("Betreff: Angebot AN-2025-0012 von Tischlerei Holz\n\n"
                                "Sehr geehrte Frau Eva Berger,\n"
                                "\n"
                                "anbei erhalten Sie das Angebot AN-2025-0012 von Tischlerei Holz.\n"
                                "\n"
                                "Angebotsdatum: 02.06.2025\n"
                                "Gültig bis: 02.07.2025\n"
                                "Verbindlichkeit: Verbindlich\n"
                                "Gesamtbetrag: € 1.440,00\n"
                                "\n"
                                "Mit freundlichen Grüßen\n"
                                "Tischlerei Holz"));
    }

    void salutation_data()
    {
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("salutation");
        QTest::newRow("man") << "MALE"
                             << " Karl Huber "
                             << "Sehr geehrter Herr Karl Huber";
        // The gender still decides the form of address when the name is blank, and no space is
        // left at the end.
        QTest::newRow("man without name") << "MALE"
                                          << " "
                                          << "Sehr geehrter Herr";
        QTest::newRow("woman") << "FEMALE"
                               << "Eva Berger"
                               << "Sehr geehrte Frau Eva Berger";
        QTest::newRow("woman without name") << "FEMALE"
                                            << ""
                                            << "Sehr geehrte Frau";
        QTest::newRow("business") << ""
                                  << "Holz KG"
                                  << "Guten Tag Holz KG";
        // The gender code wins over the business name, even where the result reads oddly.
        QTest::newRow("business with its contact's gender") << "MALE"
                                                            << "Holz KG"
                                                            << "Sehr geehrter Herr Holz KG";
        // Codes are compared exactly, so this one falls back to the neutral form.
        QTest::newRow("lower case is not recognised") << "female"
                                                      << "Eva Berger"
                                                      << "Guten Tag Eva Berger";
        // A code other than MALE or FEMALE also gets the neutral greeting, here without a name.
        QTest::newRow("nothing") << "DIVERSE"
                                 << ""
                                 << "Guten Tag";
    }
    void salutation()
    {
        QFETCH(QString, gender);
        QFETCH(QString, name);
        // QTEST compares the result with the named column of the current row, so the expected
        // value needs no QFETCH.
        QTEST(offerCustomerSalutation(gender, name), "salutation");
    }

    void fallbacksAndGaps()
    {
        // A draft without number, company name, dates or currency.
        const QJsonObject draft{
            {"customerName", "Holz KG"}, {"validUntil", "bald"}, {"grossAmount", 12.5}, {"currency", " "}};
        // The layout is fixed, so lines can be picked by index: subject at 0, salutation at 2,
        // introduction at 4, the facts at 6 to 9, the closing at 11 and 12, with empty lines
        // between them. That makes 13, even when values are missing.
        const QStringList lines = offerEmailTemplateText(draft, " Tischlerei ").split('\n');
        // A missing number leaves its gap, hence the two spaces.
        QCOMPARE(lines.at(0), QStringLiteral("Betreff: Angebot  von Tischlerei"));
        QCOMPARE(lines.at(2), QStringLiteral("Guten Tag Holz KG,"));
        QCOMPARE(lines.at(4), QStringLiteral("anbei erhalten Sie das Angebot  von Tischlerei."));
        QCOMPARE(lines.at(6), QStringLiteral("Angebotsdatum: -"));
        // "bald" is no date and becomes a dash. A missing valid-until reads "Nicht festgelegt"
        // instead, as checked further down.
        QCOMPARE(lines.at(7), QStringLiteral("Gültig bis: -"));
        QCOMPARE(lines.at(8), QStringLiteral("Verbindlichkeit: Unverbindlich"));
        // A blank currency is treated as euro, and 12.5 gets its second decimal place.
        QCOMPARE(lines.at(9), QStringLiteral("Gesamtbetrag: € 12,50"));
        QCOMPARE(lines.last(), QStringLiteral("Tischlerei"));
        QCOMPARE(lines.size(), 13);

        QVERIFY(offerEmailTemplateText(QJsonObject{}, "")
                    .contains(QStringLiteral("Gültig bis: Nicht festgelegt")));
        // With neither a company nor a fallback the subject ends after "von", trailing space
        // included.
        QCOMPARE(offerEmailTemplateSubject(QJsonObject{{"offerNumber", "AN-1"}}, ""),
                 QStringLiteral("Angebot AN-1 von "));
        QCOMPARE(offerEmailTemplateSubject(QJsonObject{{"offerNumber", "AN-1"}, {"currency", "usd"}}, "X"),
                 QStringLiteral("Angebot AN-1 von X"));
    }

    void currencyIsUpperCased()
    {
        const QString text = offerEmailTemplateText(QJsonObject{{"grossAmount", 5}, {"currency", "usd"}}, "");
        // Looks just for the code, which leaves the number format around it open.
        QVERIFY2(text.contains(QStringLiteral("USD")), qPrintable(text));
    }
};

QTEST_MAIN(OfferEmailTemplateTest)
#include "tst_offer_email_template.moc"
