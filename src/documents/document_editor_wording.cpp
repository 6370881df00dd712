/*
 * Assembles an editor's German messages from a few word forms, so that one set of sentences serves
 * each kind of document. The noun is first joined with the articles for the cases needed, and the
 * sentences are then put together from these pieces.
 */
#include "documents/document_editor_wording.h"

namespace torvana {

// The feminine flag knows two genders only, and false means neuter. A masculine noun would get the
// wrong articles throughout. Empty word forms are not caught and would leave gaps in the
// sentences.
DocumentEditorTexts documentEditorTexts(const DocumentEditorWording &words)
{
    // Nominative with a capital, for the start of a sentence: "Die Rechnung" or "Das Angebot".
    const QString the = (words.feminine ? QStringLiteral("Die ") : QStringLiteral("Das ")) + words.noun;
    // Lower case for use inside a sentence, as in "Prüfe die Rechnung". The accusative equals the
    // nominative for both genders, which is why no further form is needed.
    const QString object = (words.feminine ? QStringLiteral("die ") : QStringLiteral("das ")) + words.noun;
    const QString thisOne =
        (words.feminine ? QStringLiteral("Diese ") : QStringLiteral("Dieses ")) + words.noun;
    // Dative, as required after "an": "an dieser Rechnung" or "an diesem Angebot".
    const QString atThis =
        (words.feminine ? QStringLiteral("dieser ") : QStringLiteral("diesem ")) + words.noun;
    // A compound takes the gender of its last part. "Rechnungsentwurf" and "Angebotsentwurf" are
    // both masculine, so the sentences below can write a fixed "Der" without asking the flag.
    const QString draft = words.compoundStem + QStringLiteral("entwurf");
    // "dieser Rechnung" / "dieses Angebots": a neuter noun takes an s in the genitive.
    const QString ofThis = words.feminine ? QStringLiteral("dieser ") + words.noun
                                          : QStringLiteral("dieses ") + words.noun + QLatin1Char('s');
    DocumentEditorTexts texts;
    texts.newTitle = (words.feminine ? QStringLiteral("Neue ") : QStringLiteral("Neues ")) + words.noun;
    texts.headerHint = words.headerHint;
    // Object names are built from the key and not from the noun: "invoice" gives
    // "invoice-editor-header".
    texts.headerKey = words.key + QStringLiteral("-editor-header");
    texts.formKey = words.key + QStringLiteral("-editor-form");
    texts.discardMessage =
        QStringLiteral("Alle Eingaben ") + ofThis +
        QStringLiteral(" werden gelöscht. Gespeicherte Kunden und Vorlagen bleiben erhalten.");
    texts.subject = thisOne;
    texts.createFailed = the + QStringLiteral(" konnte nicht erstellt werden.");
    texts.createEditsNotSaved =
        the +
        QStringLiteral(" wurde erstellt, die letzten Änderungen konnten aber nicht gespeichert werden.");
    texts.saveFailed = QStringLiteral("Der ") + draft + QStringLiteral(" konnte nicht gespeichert werden.");
    texts.reviewBeforeAction = QStringLiteral("Prüfe ") + object + QStringLiteral(" vor dieser Aktion.");
    texts.cannotFinalize = thisOne + QStringLiteral(" kann nicht finalisiert werden.");
    texts.reviewBeforeFinalize = QStringLiteral("Prüfe ") + object + QStringLiteral(" vor dem Finalisieren.");
    texts.finalizeTitle = words.noun + QStringLiteral(" finalisieren?");
    texts.finalizeMessage = words.finalizeMessage;
    texts.finalizeFailed = the + QStringLiteral(" konnte nicht finalisiert werden.");
    texts.finalized = words.noun + QStringLiteral(" wurde finalisiert.");
    texts.cannotSend = thisOne + QStringLiteral(" kann im aktuellen Status nicht versendet werden.");
    texts.sendFailed = the + QStringLiteral(" konnte nicht gesendet werden.");
    // Three outcomes of sending a draft in one go. They differ in whether the document is already
    // finalised, which the user must learn even though the sending did not work.
    texts.delivery.finalizeFailed =
        the + QStringLiteral(" konnte nicht finalisiert und daher nicht versendet werden.");
    texts.delivery.finalizedNotSendable =
        the + QStringLiteral(" wurde finalisiert, kann aber aktuell nicht versendet werden.");
    texts.delivery.finalizedSendFailed =
        the + QStringLiteral(" wurde finalisiert, konnte aber nicht per E-Mail versendet werden.");
    texts.pdfTitle = words.compoundStem + QStringLiteral("-PDF");
    texts.pdfCloseKey = words.key + QStringLiteral("-preview-close");
    texts.reloadFailed = the + QStringLiteral(" konnte nicht neu geladen werden.");
    texts.leaveStored =
        QStringLiteral("Deine Änderungen an ") + atThis + QStringLiteral(" wurden noch nicht gespeichert.");
    texts.leaveNew =
        QStringLiteral("Der lokale ") + draft + QStringLiteral(" und alle Änderungen werden verworfen.");
    // Accusative after "beginnst": "eine neue Rechnung" or "ein neues Angebot". Here the adjective
    // ending changes together with the article.
    const QString aNewOne =
        (words.feminine ? QStringLiteral("eine neue ") : QStringLiteral("ein neues ")) + words.noun;
    // Unlike leaveNew, this text promises that the draft is kept, so it fits only where the
    // unanswered request and the draft really are held for a repeat.
    texts.leaveHeldCreate =
        QStringLiteral("Die letzte Anfrage zum Anlegen ist ohne Antwort geblieben. Der lokale ") + draft +
        QStringLiteral(" bleibt mit allen Änderungen erhalten und kommt zurück, sobald du ") + aNewOne +
        QStringLiteral(" beginnst; beim Speichern wird die Anfrage dann unverändert wiederholt.");
    return texts;
}

} // namespace torvana
