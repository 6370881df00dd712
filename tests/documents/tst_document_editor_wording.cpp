/*
 * Feeds the word forms of two German nouns, one feminine and one neuter, through
 * documentEditorTexts and compares nine finished texts with literal ones. A data row supplies the
 * grammar and the expected list, and the test collects the results in the same order.
 */
#include "documents/document_editor_wording.h"

#include <QTest>

using namespace torvana;

class DocumentEditorWordingTest : public QObject
{
    Q_OBJECT

private slots:
    // The articles follow the noun's gender; compounds take the noun's stem.
    void textsFollowTheWordForms_data()
    {
        QTest::addColumn<bool>("feminine");
        QTest::addColumn<QString>("noun");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QStringList>("expected");
        // The stem joins directly in "Rechnungsentwurf" but takes a hyphen in "Rechnungs-PDF", so
        // both kinds of compound are covered.
        QTest::newRow("invoice")
            << true << "Rechnung"
            << "Rechnungs"
            << QStringList{"Diese Rechnung",
                           "Die Rechnung konnte nicht erstellt werden.",
                           "Prüfe die Rechnung vor dieser Aktion.",
                           "Deine Änderungen an dieser Rechnung wurden noch nicht gespeichert.",
                           "Der Rechnungsentwurf konnte nicht gespeichert werden.",
                           "Rechnungs-PDF",
                           "invoice-preview-close",
                           "Neue Rechnung",
                           "Alle Eingaben dieser Rechnung werden gelöscht. Gespeicherte Kunden und "
                           "Vorlagen bleiben erhalten."};
        // The neuter noun changes in the genitive: "dieses Angebots" beside "das Angebot". The
        // feminine row could not show this, as "Rechnung" stays the same in every case used.
        QTest::newRow("offer")
            << false << "Angebot"
            << "Angebots"
            << QStringList{"Dieses Angebot",
                           "Das Angebot konnte nicht erstellt werden.",
                           "Prüfe das Angebot vor dieser Aktion.",
                           "Deine Änderungen an diesem Angebot wurden noch nicht gespeichert.",
                           "Der Angebotsentwurf konnte nicht gespeichert werden.",
                           "Angebots-PDF",
                           "offer-preview-close",
                           "Neues Angebot",
                           "Alle Eingaben dieses Angebots werden gelöscht. Gespeicherte Kunden und "
                           "Vorlagen bleiben erhalten."};
    }

    void textsFollowTheWordForms()
    {
        QFETCH(bool, feminine);
        QFETCH(QString, noun);
        QFETCH(QString, stem);
        QFETCH(QStringList, expected);
        DocumentEditorWording words;
        words.noun = noun;
        words.feminine = feminine;
        words.compoundStem = stem;
        // Not a column of its own, since each gender occurs once in the table. A third row would
        // need a key column.
        words.key = feminine ? QStringLiteral("invoice") : QStringLiteral("offer");
        const DocumentEditorTexts texts = documentEditorTexts(words);
        // The order must match the expected lists, because the comparison goes by position; add a
        // new text at the same place in both.
        const QStringList shown{texts.subject,     texts.createFailed, texts.reviewBeforeAction,
                                texts.leaveStored, texts.saveFailed,   texts.pdfTitle,
                                texts.pdfCloseKey, texts.newTitle,     texts.discardMessage};
        QCOMPARE(shown, expected);
    }
};

QTEST_MAIN(DocumentEditorWordingTest)
#include "tst_document_editor_wording.moc"
