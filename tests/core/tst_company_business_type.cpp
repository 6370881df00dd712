/*
 * Checks two steps that turn company data into a business type. The first reads a legal form from
 * the company name, giving a code and, for forms without a code of their own, FREITEXT with a
 * fixed spelling. The second maps custom text, code and person type to the id of a selectable
 * card. The last test sends every offered option through the second step and expects its own id
 * back.
 */
#include "core/company_business_type.h"

#include <QTest>

using namespace torvana;

class CompanyBusinessTypeTest : public QObject
{
    Q_OBJECT

private slots:
    // Plain literals reach the QString columns as UTF-8 text. custom is filled only in rows with
    // FREITEXT; an empty legalForm means that nothing may be detected.
    void detection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("legalForm"); // empty: nothing detected
        QTest::addColumn<QString>("custom");
        // Both GmbH and KG occur in the name, and KG has to win, so the order in which forms are
        // tried matters.
        QTest::newRow("GmbH & Co. KG is a KG") << "Muster GmbH & Co. KG"
                                               << "KG"
                                               << "";
        QTest::newRow("GmbH und Co KG") << "Muster GmbH und Co KG"
                                        << "KG"
                                        << "";
        QTest::newRow("K.G. dotted") << "Holz K.G."
                                     << "KG"
                                     << "";
        QTest::newRow("Kommanditgesellschaft") << "Holz Kommanditgesellschaft"
                                               << "KG"
                                               << "";
        // The no-break space must separate words like an ordinary blank, otherwise KG would not
        // stand alone.
        QTest::newRow("no-break space before KG") << QStringLiteral("Holz\u00a0KG") << "KG"
                                                  << "";
        QTest::newRow("GmbH") << "Muster GmbH"
                              << "GMBH"
                              << "";
        QTest::newRow("GesmbH") << "Muster GesmbH"
                                << "GMBH"
                                << "";
        QTest::newRow("gmbh in lower case") << "muster gmbh"
                                            << "GMBH"
                                            << "";
        QTest::newRow("GmbH in brackets") << "Muster (GmbH)"
                                          << "GMBH"
                                          << "";
        QTest::newRow("Ges.m.b.H. is not detected") << "Muster Ges.m.b.H."
                                                    << ""
                                                    << "";
        // Ignoring case has to work beyond ASCII, as the capital Ä must match ä.
        QTest::newRow("written out, umlaut in capitals")
            << QStringLiteral("Muster GESELLSCHAFT MIT BESCHR\u00c4NKTER HAFTUNG") << "GMBH"
            << "";
        QTest::newRow("written out, ae") << "Muster Gesellschaft mit beschraenkter Haftung"
                                         << "GMBH"
                                         << "";
        QTest::newRow("OG") << "Hans Muster OG"
                            << "OG"
                            << "";
        QTest::newRow("O.G.") << "Hans Muster O.G."
                              << "OG"
                              << "";
        QTest::newRow("Offene Gesellschaft") << "Muster Offene Gesellschaft"
                                             << "OG"
                                             << "";
        QTest::newRow("AG") << "Muster AG"
                            << "AG"
                            << "";
        QTest::newRow("Aktiengesellschaft") << "Muster Aktiengesellschaft"
                                            << "AG"
                                            << "";
        // "Magazin" contains the letters "ag"; only a whole word may count.
        QTest::newRow("AG inside a word is not") << "Magazin Huber"
                                                 << ""
                                                 << "";
        // This form has no code of its own. The three spellings here and below all yield the one
        // custom text "e.U.", which the second step recognises.
        QTest::newRow("e.U.") << "Hans Muster e.U."
                              << "FREITEXT"
                              << "e.U.";
        QTest::newRow("eU") << "Hans Muster eU"
                            << "FREITEXT"
                            << "e.U.";
        QTest::newRow("e. U. with a blank") << "Hans Muster e. U."
                                            << "FREITEXT"
                                            << "e.U.";
        // A compound ending in "verein" is not enough; the next row has it as a separate word.
        QTest::newRow("Sportverein is no Verein") << "Sportverein Musterdorf"
                                                  << ""
                                                  << "";
        QTest::newRow("Verein der Freunde") << "Verein der Freunde"
                                            << "FREITEXT"
                                            << "Verein";
        // The abbreviation is turned into the full word, so eGen and Genossenschaft end alike.
        QTest::newRow("eGen") << "Bio Lager eGen"
                              << "FREITEXT"
                              << "Genossenschaft";
        QTest::newRow("Genossenschaft") << "Lagerhaus Genossenschaft"
                                        << "FREITEXT"
                                        << "Genossenschaft";
        QTest::newRow("no form") << "Tischlerei Holz"
                                 << ""
                                 << "";
        QTest::newRow("blanks only") << QStringLiteral(" \u00a0 ") << ""
                                     << "";
    }

    void detection()
    {
        QFETCH(QString, name);
        QFETCH(QString, legalForm);
        QFETCH(QString, custom);
        const std::optional<DetectedLegalForm> detected = detectLegalFormFromCompanyName(name);
        QCOMPARE(detected.has_value(), !legalForm.isEmpty());
        // Presence was compared above, so a missing result here is the expected one and must not
        // be dereferenced.
        if (!detected)
            return;
        QCOMPARE(detected->legalForm, legalForm);
        QCOMPARE(detected->customLegalForm.value_or(QString()), custom);
    }

    void businessType_data()
    {
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("legalForm");
        QTest::addColumn<QString>("personType");
        QTest::addColumn<QString>("id");
        // The person type is decided first: neither GMBH nor "e.U." changes the result for a
        // natural person.
        QTest::newRow("natural person, whatever its form") << "e.U."
                                                           << "GMBH"
                                                           << "NATURAL_PERSON"
                                                           << "einzelunternehmer";
        // An empty person type is treated like a natural person, not like a legal one without a
        // form.
        QTest::newRow("unknown person type") << ""
                                             << ""
                                             << ""
                                             << "einzelunternehmer";
        QTest::newRow("legal person without form") << ""
                                                   << ""
                                                   << "LEGAL_PERSON"
                                                   << "sonstiges";
        QTest::newRow("OG") << ""
                            << "OG"
                            << "LEGAL_PERSON"
                            << "og";
        QTest::newRow("KG") << ""
                            << "KG"
                            << "LEGAL_PERSON"
                            << "kg";
        QTest::newRow("GmbH") << ""
                              << "GMBH"
                              << "LEGAL_PERSON"
                              << "gmbh";
        QTest::newRow("AG") << ""
                            << "AG"
                            << "LEGAL_PERSON"
                            << "ag";
        // Codes are compared with case, while the free text below is matched without regard to
        // case and outer blanks.
        QTest::newRow("codes are exact") << ""
                                         << "gmbh"
                                         << "LEGAL_PERSON"
                                         << "sonstiges";
        // Without blanks and case, "  E. U. " equals "e.U." and gives
        // "einzelunternehmer-eingetragen" even for a legal person.
        QTest::newRow("E. U. with blanks") << "  E. U. "
                                           << "FREITEXT"
                                           << "LEGAL_PERSON"
                                           << "einzelunternehmer-eingetragen";
        QTest::newRow("Verein") << " verein "
                                << "FREITEXT"
                                << "LEGAL_PERSON"
                                << "verein";
        // Detection can produce this text, but no offered kind matches it, so it ends as
        // sonstiges.
        QTest::newRow("other free text") << "Genossenschaft"
                                         << "FREITEXT"
                                         << "LEGAL_PERSON"
                                         << "sonstiges";
        // Custom text needs FREITEXT beside it to count; with an empty code it is ignored.
        QTest::newRow("e.U. only with free text") << "e.U."
                                                  << ""
                                                  << "LEGAL_PERSON"
                                                  << "sonstiges";
    }

    void businessType()
    {
        QFETCH(QString, custom);
        QFETCH(QString, legalForm);
        QFETCH(QString, personType);
        QFETCH(QString, id);
        // All three arguments are strings, so the compiler would not notice a swapped pair.
        QCOMPARE(companyBusinessTypeIdFor(custom, legalForm, personType), id);
    }

    // Every offered kind maps back to itself, so the chosen card stays selected.
    void everyOptionMapsBackToItself()
    {
        QStringList ids;
        for (const CompanyBusinessTypeOption &option : companyBusinessTypeOptions()) {
            ids.append(option.id);
            // Feeding an option's own values back must give its id; two options with the same
            // three values would make one of them fail.
            QCOMPARE(companyBusinessTypeIdFor(option.customLegalForm.value_or(QString()), option.legalForm,
                                              option.personType),
                     option.id);
        }
        // Fixes the order as well as the set of ids, so an added or moved option has to be entered
        // here.
        QCOMPARE(ids, QStringList({"einzelunternehmer-eingetragen", "einzelunternehmer", "og", "kg", "gmbh",
                                   "verein", "ag", "sonstiges"}));
    }
};

// Runs with a QCoreApplication only, since these functions work on strings.
QTEST_GUILESS_MAIN(CompanyBusinessTypeTest)
#include "tst_company_business_type.moc"
