#pragma once

#include "documents/document_editor_actions.h"

#include <QString>

namespace torvana {

// The word forms an editor's texts are made of; the sentences around them are the same for
// every kind of document.
struct DocumentEditorWording
{
    // "Rechnung" / "Angebot".
    QString noun;
    // "die Rechnung" (feminine) or "das Angebot" (neuter): the articles the sentences take.
    bool feminine = false;
    // "Rechnungs" / "Angebots": the noun at the start of a compound ("…entwurf", "…-PDF").
    QString compoundStem;
    // "invoice" / "offer": the start of the editor's object names.
    QString key;
    // What finalising does to the document, asked before it runs.
    QString finalizeMessage;
    // What the header asks for while no recipient is named yet.
    QString headerHint;
};

// The editor's texts built from its word forms.
DocumentEditorTexts documentEditorTexts(const DocumentEditorWording &words);

} // namespace torvana
