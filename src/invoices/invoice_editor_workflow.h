#pragma once

#include "documents/document_editor_workflow_command.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace torvana {

// What decides the invoice editor's workflow bar.
struct InvoiceWorkflowState
{
    // The saved invoice; none while the invoice is new.
    std::optional<QJsonObject> invoice;
    bool busy = false;
    bool companySelected = false;
    bool recurringMode = false;
    // Editing the template of an existing series.
    bool recurringSeries = false;
    // A series create of the saved invoice whose answer was lost: the editor offers to finish it.
    bool seriesCreateHeld = false;
};

// What the commands run; a command without its handler is shown disabled.
struct InvoiceWorkflowHandlers
{
    std::function<void()> save;
    std::function<void()> review;
    std::function<void()> prepareEmail;
    std::function<void()> finalize;
    std::function<void()> send;
    std::function<void()> setupRecurring;
};

// Whether the service lets the saved invoice do the action: only an invoice whose
// allowed actions are listed, and list it.
bool canRunInvoiceServerAction(const std::optional<QJsonObject> &invoice, const QString &action);

// The commands the editor offers, in order. Nothing can be pressed while a command runs.
QList<DocumentEditorWorkflowCommand> invoiceWorkflowCommands(const InvoiceWorkflowState &state,
                                                             const InvoiceWorkflowHandlers &handlers);

} // namespace torvana
