/*
 * Turns the invoice editor's state into the ordered buttons of its workflow bar. What the service
 * allows is read from the saved invoice's document contract; an unsaved invoice has no such
 * permissions, so its commands are chosen by the absence of an invoice instead. Recurring mode
 * bypasses these checks and yields just review and setup.
 */
#include "invoices/invoice_editor_workflow.h"

#include "documents/document_contract.h"

namespace torvana {

bool canRunInvoiceServerAction(const std::optional<QJsonObject> &invoice, const QString &action)
{
    if (!invoice)
        return false;
    const DocumentContract contract = documentContract(*invoice);
    return contract.hasAllowedActions && contract.allowedActions.contains(action);
}

QList<DocumentEditorWorkflowCommand> invoiceWorkflowCommands(const InvoiceWorkflowState &state,
                                                             const InvoiceWorkflowHandlers &handlers)
{
    // An empty handler is what disables a command, so leaving it out while busy blocks the whole
    // bar in one place.
    auto command = [&state](DocumentEditorWorkflowAction action, const std::function<void()> &handler) {
        DocumentEditorWorkflowCommand made;
        made.action = action;
        if (!state.busy)
            made.onPressed = handler;
        return made;
    };

    QList<DocumentEditorWorkflowCommand> commands;
    // Returns before the contract is read, so a saved invoice's allowed actions have no say in
    // this mode.
    if (state.recurringMode) {
        commands << command(DocumentEditorWorkflowAction::review, handlers.review);
        DocumentEditorWorkflowCommand setup =
            command(DocumentEditorWorkflowAction::setupRecurring, handlers.setupRecurring);
        setup.label = state.recurringSeries ? QStringLiteral("Wiederkehrende Rechnung speichern")
                                            : QStringLiteral("Wiederkehrende Rechnung einrichten");
        setup.busy = state.busy;
        commands << setup;
        return commands;
    }

    const bool saved = state.invoice.has_value();
    const DocumentContract contract = documentContract(state.invoice.value_or(QJsonObject()));
    auto allows = [&](const char *action) {
        return canRunInvoiceServerAction(state.invoice, QLatin1String(action));
    };

    // An invoice without a list of allowed actions can still be saved, although allows() is false
    // for it; a list of just FINALIZE hides the save.
    if (!saved || !contract.hasAllowedActions || allows("EDIT")) {
        DocumentEditorWorkflowCommand save = command(DocumentEditorWorkflowAction::saveDraft, handlers.save);
        save.busy = state.busy;
        commands << save;
    }
    commands << command(DocumentEditorWorkflowAction::review, handlers.review);
    if (!saved) {
        DocumentEditorWorkflowCommand prepare =
            command(DocumentEditorWorkflowAction::prepareEmail, handlers.prepareEmail);
        prepare.description = QStringLiteral("Speichern und Versand öffnen");
        // Without a company the command stays visible but cannot be pressed.
        if (!state.companySelected)
            prepare.onPressed = nullptr;
        commands << prepare;
    }
    if (allows("FINALIZE")) {
        DocumentEditorWorkflowCommand finalize =
            command(DocumentEditorWorkflowAction::finalize, handlers.finalize);
        finalize.description = QStringLiteral("Geprüften Stand als PDF festschreiben");
        commands << finalize;
    }
    // Preparing the mail alone is not enough: EMAIL_PREPARE with FINALIZE shows the command,
    // EMAIL_PREPARE by itself does not.
    if (allows("EMAIL_PREPARE") && (allows("SEND") || allows("FINALIZE"))) {
        DocumentEditorWorkflowCommand send = command(DocumentEditorWorkflowAction::send, handlers.send);
        send.description = QStringLiteral("Per E-Mail an den Kunden senden");
        commands << send;
    }
    // A held series create keeps the command on a saved invoice, which would otherwise lose it.
    if (!saved || state.seriesCreateHeld) {
        DocumentEditorWorkflowCommand recurring =
            command(DocumentEditorWorkflowAction::setupRecurring, handlers.setupRecurring);
        recurring.description = QStringLiteral("Vorlage für regelmäßige Rechnungen");
        recurring.primary = false;
        commands << recurring;
    }
    return commands;
}

} // namespace torvana
