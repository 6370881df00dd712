/*
 * Supplies the defaults for workflow steps: a fixed name, a German label, an icon and the emphasis
 * for each action. A command can replace the label and the emphasis, and its methods fall back to
 * these tables when it does not. A new action needs an entry in each switch, and in the emphasis
 * test if it is to stand out.
 */
#include "documents/document_editor_workflow_command.h"

#include "documents/document_editor_icons.h"

namespace torvana {

QString DocumentEditorWorkflowCommand::shownLabel() const
{
    // An empty label means "not set", so a command cannot ask for a button without text.
    return label.isEmpty() ? documentWorkflowActionLabel(action) : label;
}

bool DocumentEditorWorkflowCommand::isPrimary() const
{
    // An explicit false counts as set: saveDraft with primary set to false is not primary,
    // although its default is true.
    return primary.value_or(documentWorkflowActionPrimary(action));
}

QString documentWorkflowActionName(DocumentEditorWorkflowAction action)
{
    // The switch has no default branch, so compilers that check enum switches can warn when an
    // action is not handled. The return after it covers values outside the enum.
    switch (action) {
    case DocumentEditorWorkflowAction::saveDraft:
        // These names end up in object keys and must stay as they are when labels are reworded.
        return QStringLiteral("saveDraft");
    case DocumentEditorWorkflowAction::review:
        return QStringLiteral("review");
    case DocumentEditorWorkflowAction::finalize:
        return QStringLiteral("finalize");
    case DocumentEditorWorkflowAction::prepareEmail:
        return QStringLiteral("prepareEmail");
    case DocumentEditorWorkflowAction::send:
        return QStringLiteral("send");
    case DocumentEditorWorkflowAction::setupRecurring:
        return QStringLiteral("setupRecurring");
    }
    return QString();
}

QString documentWorkflowActionLabel(DocumentEditorWorkflowAction action)
{
    switch (action) {
    case DocumentEditorWorkflowAction::saveDraft:
        return QStringLiteral("Entwurf speichern");
    case DocumentEditorWorkflowAction::review:
        return QStringLiteral("Prüfen");
    case DocumentEditorWorkflowAction::finalize:
        return QStringLiteral("Finalisieren");
    case DocumentEditorWorkflowAction::prepareEmail:
        return QStringLiteral("E-Mail vorbereiten");
    case DocumentEditorWorkflowAction::send:
        return QStringLiteral("Senden");
    case DocumentEditorWorkflowAction::setupRecurring:
        return QStringLiteral("Wiederkehrend einrichten");
    }
    return QString();
}

Icon documentWorkflowActionIcon(DocumentEditorWorkflowAction action)
{
    switch (action) {
    case DocumentEditorWorkflowAction::saveDraft:
        return DocumentEditorIcon::save;
    case DocumentEditorWorkflowAction::review:
        return DocumentEditorIcon::factCheck;
    case DocumentEditorWorkflowAction::finalize:
        return DocumentEditorIcon::lock;
    case DocumentEditorWorkflowAction::prepareEmail:
        return IconKind::mail;
    case DocumentEditorWorkflowAction::send:
        return IconKind::send;
    case DocumentEditorWorkflowAction::setupRecurring:
        return DocumentEditorIcon::repeat;
    }
    // Reached only by a value outside the enum; unlike the texts, which fall back to an empty
    // string, an icon is still returned.
    return IconKind::info;
}

bool documentWorkflowActionPrimary(DocumentEditorWorkflowAction action)
{
    // An action not listed here is not primary by default, and that includes any added later.
    return action == DocumentEditorWorkflowAction::saveDraft ||
           action == DocumentEditorWorkflowAction::send ||
           action == DocumentEditorWorkflowAction::setupRecurring;
}

} // namespace torvana
