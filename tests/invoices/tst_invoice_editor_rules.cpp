/*
 * Checks the free functions behind the invoice editor's texts and field rules by calling them with
 * plain strings, without a page or a service. Most checks are table-driven: Qt Test runs a slot
 * once for each row its _data twin adds, and QFETCH reads the columns back by name, so names and
 * types must agree in both. The validators return an optional message, where no value means the
 * input is accepted. Expected messages are compared word for word, so a change of wording in the
 * rules has to be made here too.
 */
#include "documents/document_editor_texts.h"
#include "documents/document_recipient_rules.h"
#include "invoices/invoice_editor_rules.h"

#include <QTest>

using namespace torvana;

using OptionalText = std::optional<QString>;

class InvoiceEditorRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void sentTexts_data()
    {
        QTest::addColumn<bool>("creditNote");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("text");
        QTest::newRow("without note") << false << QString() << "Rechnung wurde an eva@huber.at gesendet.";
        // The note brings its own leading space, because the function puts it straight behind the
        // finished sentence.
        QTest::newRow("address stored at the customer")
            << false << " Die E-Mail-Adresse wurde bei Huber KG hinterlegt."
            << "Rechnung wurde an eva@huber.at gesendet. Die E-Mail-Adresse wurde bei Huber KG hinterlegt.";
        QTest::newRow("credit note") << true << QString() << "Gutschrift wurde an eva@huber.at gesendet.";
    }

    void sentTexts()
    {
        QFETCH(bool, creditNote);
        QFETCH(QString, note);
        QFETCH(QString, text);
        QCOMPARE(invoiceEditorSentText(creditNote, QStringLiteral("eva@huber.at"), note), text);
    }

    // The function sees no flag for a due date set by hand. It infers that from the old invoice
    // date: with 14 days, 01.03. gives 15.03., so a due date of 15.03. counts as untouched and
    // moves to 10.03. plus 14, which is 24.03.
    void dueDateFollowsAtTheDefaultDistance_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("expected"); // "-" stays
        QTest::newRow("untouched moves") << "15.03.2025"
                                         << "10.03.2025"
                                         << "01.03.2025"
                                         << "24.03.2025";
        // 31.03. is not 01.03. plus 14 days, so it counts as chosen by hand and is left alone.
        QTest::newRow("set by hand stays") << "31.03.2025"
                                           << "10.03.2025"
                                           << "01.03.2025"
                                           << "-";
        QTest::newRow("empty gets the default") << ""
                                                << "10.03.2025"
                                                << "01.03.2025"
                                                << "24.03.2025";
        // While a date is still being typed it must not drag the due date along; the same holds
        // for a day that does not exist, as in the next row.
        QTest::newRow("incomplete date") << "15.03.2025"
                                         << "1.3.25"
                                         << "01.03.2025"
                                         << "-";
        QTest::newRow("impossible date") << "15.03.2025"
                                         << "31.02.2025"
                                         << "01.03.2025"
                                         << "-";
        // Without the previous date there is no telling whether 15.03. was the default, so the
        // value stays.
        QTest::newRow("previous unreadable") << "15.03.2025"
                                             << "10.03.2025"
                                             << ""
                                             << "-";
        // The invoice date is the same before and after, yet a value comes back instead of none:
        // 31.12.2025 plus 14 days is 14.01.2026.
        QTest::newRow("across the year") << "14.01.2026"
                                         << "31.12.2025"
                                         << "31.12.2025"
                                         << "14.01.2026";
    }

    void dueDateFollowsAtTheDefaultDistance()
    {
        QFETCH(QString, due);
        QFETCH(QString, date);
        QFETCH(QString, previous);
        QFETCH(QString, expected);
        const OptionalText shifted = shiftedInvoiceDueDate(14, due, date, previous);
        // A dash stands for "no change". It cannot be mistaken for a result, since a shifted due
        // date is a written date.
        QCOMPARE(shifted.value_or(QStringLiteral("-")), expected);
    }

    void dueDateValidation_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        QTest::newRow("same day") << "10.03.2025"
                                  << "10.03.2025"
                                  << "";
        QTest::newRow("day before") << "09.03.2025"
                                    << "10.03.2025"
                                    << "Das Fälligkeitsdatum muss am oder nach dem Rechnungsdatum liegen.";
        // An empty due date is accepted here; the rule judges only what was entered.
        QTest::newRow("empty") << ""
                               << "10.03.2025"
                               << "";
        QTest::newRow("no date") << "32.03.2025"
                                 << "10.03.2025"
                                 << "Bitte verwende das Format TT.MM.JJJJ.";
        // With an unreadable invoice date there is nothing to compare against, so even a due date
        // years back raises no message on this field.
        QTest::newRow("invoice date unreadable") << "01.01.2020"
                                                 << "x"
                                                 << "";
    }

    void dueDateValidation()
    {
        QFETCH(QString, due);
        QFETCH(QString, date);
        QFETCH(QString, message);
        // No message and an empty message look the same after value_or, which lets the table use
        // an empty text for "accepted".
        QCOMPARE(validateInvoiceDueDate(due, date).value_or(QString()), message);
    }

    void invoiceNumber()
    {
        // Blanks count as empty. The second argument decides whether an empty number is an error.
        QCOMPARE(validateInvoiceNumber(QStringLiteral("  "), false), OptionalText());
        QCOMPARE(validateInvoiceNumber(QStringLiteral("  "), true),
                 OptionalText(QStringLiteral("Bitte gib eine Rechnungsnummer an.")));
        const OptionalText tooLong(
            QStringLiteral("Die Rechnungsnummer darf höchstens 80 Zeichen lang sein."));
        // The limit is inclusive: 81 characters fail although no number is required, and 80 pass
        // although one is.
        QCOMPARE(validateInvoiceNumber(QString(81, QLatin1Char('1')), false), tooLong);
        QCOMPARE(validateInvoiceNumber(QString(80, QLatin1Char('1')), true), OptionalText());

        // Arguments are the typed number, the automatic one, then a loading and a failed flag. An
        // own number is described as such even while loading, but a number equal to the automatic
        // one after trimming shows the loading text first.
        QCOMPARE(invoiceNumberHelpText("X-1", "RE-1", false, false),
                 QStringLiteral("Automatisch wäre RE-1."));
        QCOMPARE(invoiceNumberHelpText("X-1", "", true, false), QStringLiteral("Eigene Nummer verwenden."));
        QCOMPARE(invoiceNumberHelpText(" RE-1 ", "RE-1", true, false), QStringLiteral("Wird geladen …"));
        QCOMPARE(invoiceNumberHelpText("", "", false, true),
                 QStringLiteral("Automatische Nummer konnte nicht geladen werden."));
        QCOMPARE(invoiceNumberHelpText("RE-1", "RE-1", false, false),
                 QStringLiteral("Automatische nächste Nummer."));
    }

    void recipientChecks_data()
    {
        QTest::addColumn<QString>("postal");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("message");
        QTest::newRow("vienna") << "1010"
                                << ""
                                << "";
        QTest::newRow("prefixed") << "A-1010"
                                  << "Österreich"
                                  << "";
        // "AT" and "Österreich" both select the Austrian rule of four digits, for which the row
        // above also allows the prefix "A-".
        QTest::newRow("three digits") << "101"
                                      << "AT"
                                      << "Bitte gib eine vierstellige österreichische PLZ ein.";
        // A blank code gets the message for a missing one, not the one about four digits, so
        // emptiness is tested first.
        QTest::newRow("blank austrian") << " "
                                        << "Österreich"
                                        << "Bitte gib die PLZ ein.";
        // Outside Austria the form of the code is free; being present and at most 20 characters
        // long is still required.
        QTest::newRow("german anything") << "D 8"
                                         << "Deutschland"
                                         << "";
        QTest::newRow("german blank") << ""
                                      << "Deutschland"
                                      << "Bitte gib die PLZ ein.";
        QTest::newRow("too long") << QString(21, QLatin1Char('1')) << "Deutschland"
                                  << "Die PLZ darf höchstens 20 Zeichen lang sein.";
    }

    void recipientChecks()
    {
        QFETCH(QString, postal);
        QFETCH(QString, country);
        QFETCH(QString, message);
        QCOMPARE(validateRecipientPostalCode(postal, country).value_or(QString()), message);
    }

    void email()
    {
        QCOMPARE(validateRecipientEmail(QString()), OptionalText());
        QCOMPARE(validateRecipientEmail(QStringLiteral("eva@huber.at")), OptionalText());
        QCOMPARE(validateRecipientEmail(QStringLiteral("eva@huber")),
                 OptionalText(QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein.")));
        // 250 letters plus the five characters of "@b.at" make 255, one more than allowed. The
        // length message must win here.
        QCOMPARE(validateRecipientEmail(QString(250, QLatin1Char('a')) + QStringLiteral("@b.at")),
                 OptionalText(QStringLiteral("Die E-Mail-Adresse darf höchstens 254 Zeichen lang sein.")));
    }

    void textsForTheImprovement()
    {
        // The last argument asks for a single line: true folds each run of white space into one
        // blank, false keeps the inner line break. Both trim the ends, and the number caps the
        // length, so "abcdef" with 3 becomes "abc".
        QCOMPARE(documentAiRequestText(QStringLiteral("  a \n\t b  "), 500, true), QStringLiteral("a b"));
        QCOMPARE(documentAiRequestText(QStringLiteral(" a\nb "), 2000, false), QStringLiteral("a\nb"));
        QCOMPARE(documentAiRequestText(QStringLiteral("abcdef"), 3, true), QStringLiteral("abc"));
        QCOMPARE(normalizedDocumentCurrency(QStringLiteral(" chf ")), QStringLiteral("CHF"));
        // A code containing a digit is no currency code and falls back to EUR instead of being
        // passed on.
        QCOMPARE(normalizedDocumentCurrency(QStringLiteral("E1R")), QStringLiteral("EUR"));
    }
};

// The class is declared in this source file, so its moc output has to be included below it for the
// slots to be found.
QTEST_MAIN(InvoiceEditorRulesTest)
#include "tst_invoice_editor_rules.moc"
