#pragma once

#include "kit/icons.h"

#include <QString>

#include <functional>
#include <optional>

namespace torvana {

// The steps an editor can offer; the order is the order of the table of labels.
enum class DocumentEditorWorkflowAction { saveDraft, review, finalize, prepareEmail, send, setupRecurring };

// One offered step. Without onPressed the step is shown disabled.
struct DocumentEditorWorkflowCommand
{
    DocumentEditorWorkflowAction action = DocumentEditorWorkflowAction::saveDraft;
    std::function<void()> onPressed;
    bool busy = false;
    QString label;               // replaces the default label when not empty
    std::optional<bool> primary; // replaces the action's default emphasis
    QString description;         // one line under the label in the handset steps card

    bool isEnabled() const { return onPressed && !busy; }
    QString shownLabel() const;
    bool isPrimary() const;
};

// "saveDraft", "review", … as used in the buttons' keys "document-action-<name>".
QString documentWorkflowActionName(DocumentEditorWorkflowAction action);
QString documentWorkflowActionLabel(DocumentEditorWorkflowAction action);
Icon documentWorkflowActionIcon(DocumentEditorWorkflowAction action);
bool documentWorkflowActionPrimary(DocumentEditorWorkflowAction action);

} // namespace torvana
