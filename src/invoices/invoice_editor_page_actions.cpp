// The invoice editor's requests: creating and saving the invoice, the review, finalising,
// sending, the PDF preview, the version conflict and the recurring set-up.

#include "invoices/invoice_editor_page.h"

#include "documents/document_line_list.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/app_draft_store.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/state_error.h"
#include "documents/document_contract.h"
#include "documents/document_customer_linking.h"
#include "documents/document_editor_email_send.h"
#include "documents/document_editor_layout.h"
#include "documents/document_editor_refusal.h"
#include "documents/document_editor_requests.h"
#include "documents/document_editor_wording.h"
#include "documents/document_email_delivery.h"
#include "documents/document_email_dialog.h"
#include "documents/document_email_progress.h"
#include "documents/document_plausibility_dialog.h"
#include "documents/document_preview_page.h"
#include "documents/invoice_line_draft.h"
#include "documents/invoice_line_editor.h"
#include "documents/invoice_plausibility.h"
#include "documents/invoice_status_rules.h"
#include "documents/pdf_files.h"
#include "documents/rich_notes_controller.h"
#include "documents/service_template_save_sheet.h"
#include "invoices/invoice_api.h"
#include "invoices/invoice_editor_rules.h"
#include "invoices/invoice_editor_workflow.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/confirm_dialog.h"
#include "kit/document_conflict_banner.h"
#include "kit/error_messages.h"
#include "kit/feedback.h"
#include "kit/mobile_editor_section.h"
#include "kit/page_directory.h"
#include "kit/scroll_reveal.h"
#include "kit/suggestion_fields.h"
#include "platform/navigator.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

namespace torvana {

namespace {

// A stored invoice's series name, its preview and the jump to its detail page all take their key
// from here. createDraft accepts the result for navigation only from 1 upward.
qint64 idOf(const QJsonObject &record)
{
    return asInt(record.value(QStringLiteral("id")));
}

} // namespace

// The same inputs have to give the same name, because a held create is found again by its name
// alone. With a stored invoice 42, a copied id of 7 is ignored and the series goes by 42; with
// nothing stored yet it goes by 7, and without a copied id only the draft id is left.
KeptName invoiceEditorSeriesCreateName(const DocumentEditorState &state,
                                       std::optional<qint64> copiedInvoiceId, const QString &localDraftId)
{
    // A stored invoice names its own series; a copy of a stored invoice names the series by that
    // invoice (copied again, it sets up the same one); a new invoice by its local draft.
    if (state.isPersisted())
        return keptSeriesCreationName(idOf(*state.document), localDraftId);
    return keptSeriesCreationName(copiedInvoiceId, localDraftId);
}

// Needs `state` to hold the created invoice already, and `localDraftId` to be the id under which
// the series was first named. Called before the create has stored anything, it moves nothing and
// answers false.
bool carryInvoiceEditorSeries(AppController &controller, const DocumentEditorState &state,
                              const QString &localDraftId)
{
    if (!state.isPersisted())
        return false;
    // Both names are built without a copied invoice, so just a request kept under the plain draft
    // name moves. A series named by the stored invoice it was copied from keeps that name.
    return carryHeldKeptRequest(controller, keptSeriesCreationName(std::nullopt, localDraftId),
                                invoiceEditorSeriesCreateName(state, std::nullopt, localDraftId));
}

// --- The shared workflow ---

void InvoiceEditorPage::setUpActions()
{
    const DocumentEditorWording words{
        .noun = QStringLiteral("Rechnung"),
        .feminine = true,
        .compoundStem = QStringLiteral("Rechnungs"),
        .key = QStringLiteral("invoice"),
        .finalizeMessage =
            QStringLiteral("Der geprüfte Stand wird als PDF gespeichert und gegen Bearbeitung gesperrt."),
        .headerHint = QStringLiteral("Empfänger, Fälligkeit und Positionen erfassen")};

    DocumentEditorServiceCalls calls;
    calls.collection = DocumentCollection::invoices;
    calls.finalize = &finalizeInvoice;

    // The hooks hold this page by plain pointer, so they may run only while it lives. Hooks that
    // start a task without returning it, such as the preview, rely on QCoro tasks starting at once
    // and running on after the handle is dropped.
    DocumentEditorHooks hooks;
    hooks.redraw = [this] { redraw(); };
    hooks.validateForm = [this] { return validateForm(); };
    // Without structured name fields there is no typed recipient to hand over, and the shared
    // workflow gets an empty optional instead of a draft with blank names.
    hooks.typedRecipient = [this] {
        return m_structuredRecipient ? std::optional<DocumentRecipientDraft>(recipientDraft()) : std::nullopt;
    };
    hooks.applyCustomer = [this](const QJsonObject &customer) { applyCustomer(customer); };
    hooks.requestBody = [this](const std::optional<QJsonObject> &customer) { return requestBody(customer); };
    hooks.adoptCreated = [this](const QJsonObject &created, const QJsonObject &sent, bool editedSinceSent) {
        // The service's number replaces the proposal, unless one was typed since the create went.
        const QString typedNumber = m_invoiceNumber->text().trimmed();
        // All three conditions must hold before typed text wins. If "R-7" was sent, the user typed
        // "R-9" while waiting and the service answers "R-7", the field keeps "R-9". If only
        // another field was edited, the number equals the sent one and the service's number is
        // shown.
        const bool numberTypedSince =
            editedSinceSent && isCustomInvoiceNumber(typedNumber, m_automaticInvoiceNumber) &&
            typedNumber != asString(sent.value(QStringLiteral("invoiceNumber"))).trimmed();
        // From this assignment on the editor counts as having a stored invoice: saveDraft takes
        // the update path instead of creating a second one, and the number is no longer compared
        // with a proposal in the plausibility check.
        m_state.document = created;
        const QString number = asString(created.value(QStringLiteral("invoiceNumber"))).trimmed();
        // An answer without a number leaves both the field and the remembered proposal as they
        // were. Otherwise the proposal is replaced even when typed text stays, so later
        // comparisons run against the service's number.
        if (!number.isEmpty()) {
            m_automaticInvoiceNumber = number;
            if (!numberTypedSince)
                setTextSilently(m_invoiceNumber, number);
        }
    };
    // `words` is captured by value because this hook is called long after setUpActions has
    // returned. A loaded invoice that may no longer be edited gets the refusal page in place of an
    // editor.
    hooks.reloadedEditor = [this, words](const QJsonObject &loaded) -> QWidget * {
        if (!isEditableStoredDocument(loaded))
            return createRefusedDocumentEditorPage(words.noun, words.feminine, words.key);
        InvoiceEditorStart start;
        start.document = loaded;
        return new InvoiceEditorPage(m_controller, start);
    };
    hooks.previewPdf = [this](bool aboveDialogs) { previewPdf(aboveDialogs); };
    // A draft write still waiting is stored before the question, so nothing typed is lost.
    hooks.beforeLeave = [this] { flushDraft(); };
    hooks.clearLocalDraft = [this] { return clearCreateDraft(); };
    hooks.heldOwnCreateLeaveText = [this] { return heldSeriesLeaveText(); };
    // The calls and hooks are moved away here, so every hook has to be set above this line.
    setUpDocumentActions(documentEditorTexts(words), std::move(calls), std::move(hooks));
}

// --- Request body ---

DocumentRecipientDraft InvoiceEditorPage::recipientDraft() const
{
    // The name parts are read only in structured mode, since their field pointers start as null.
    // In the other mode they stay at the draft's defaults, and requestBody passes the free-text
    // names separately.
    DocumentRecipientDraft draft;
    if (m_structuredRecipient) {
        draft.titlePrefix = m_titlePrefix->text();
        draft.firstName = m_firstName->text();
        draft.lastName = m_lastName->text();
        draft.titleSuffix = m_titleSuffix->text();
        draft.businessName = m_businessName->text();
    }
    draft.email = m_email->text();
    // The gender comes from the page's own value, not from the segmented control, so whatever
    // changes the control must also update m_customerGender.
    draft.gender = m_customerGender;
    draft.uidNumber = m_uidNumber->text();
    draft.commercialRegisterNumber = m_registerNumber->text();
    draft.addressLine = m_address->text();
    draft.postalCode = m_postalCode->text();
    draft.city = m_city->text();
    draft.country = m_country->text();
    return draft;
}

QList<InvoiceLineDraft> InvoiceEditorPage::lineDrafts() const
{
    return m_lineList->drafts();
}

// Takes a snapshot of the whole form without changing the page. The preview calls it without a
// customer; the recurring set-up passes the customer it has just ensured, so that the template
// refers to that record.
QJsonObject InvoiceEditorPage::requestBody(const std::optional<QJsonObject> &invoiceCustomer) const
{
    InvoiceRequestForm form;
    // With no company selected the body carries company 0. The preview and the recurring set-up
    // avoid this by running validateForm first.
    form.companyId = m_controller.selectedCompanyId().value_or(0);
    form.invoice = m_state.document;
    form.invoiceNumber = m_invoiceNumber->text();
    form.automaticInvoiceNumber = m_automaticInvoiceNumber;
    form.structuredRecipient = m_structuredRecipient;
    form.recipient = recipientDraft();
    // One check covers both free-text fields, so they have to be built together; a page with only
    // the first would dereference null on the second.
    if (m_customerName) {
        form.customerName = m_customerName->text();
        form.customerPersonName = m_customerPersonName->text();
    }
    form.linkedCustomer = m_linkedCustomer;
    form.recipientEditedByHand = m_unlinkedByHand;
    form.invoiceDate = m_invoiceDate->text();
    form.dueDate = m_dueDate->text();
    form.currency = m_currency;
    form.totals = totals();
    form.notesMarkup = m_notes->markup();
    form.lines = lineDrafts();
    form.smallBusiness = smallBusiness();
    return invoiceRequestBody(form, invoiceCustomer);
}

// --- Validation and review ---

void InvoiceEditorPage::releaseFocus()
{
    releaseDocumentEditorFocus(this);
}

bool InvoiceEditorPage::fieldsValid()
{
    return validateDocumentEditorFields(this, m_lineList->editors());
}

bool InvoiceEditorPage::validateForm()
{
    // The field check runs first and on its own, not joined to the completeness test with &&, so
    // the fields are still checked when a section is incomplete.
    const bool valid = fieldsValid();
    const bool complete = isRecipientComplete() && isInvoiceSectionComplete() && isPositionsSectionComplete();
    // Without a company the form already says why.
    return documentEditorFormReady(this, valid, complete, m_controller.selectedCompanyId().has_value(),
                                   [this] { setShowValidation(true); });
}

// Checks the form locally and sends nothing. Unlike validateForm, which hands setShowValidation
// over as a callback, it turns the completeness display on whatever the result.
void InvoiceEditorPage::reviewInvoice()
{
    releaseFocus();
    const bool valid = fieldsValid();
    const bool complete = isRecipientComplete() && isInvoiceSectionComplete() && isPositionsSectionComplete();
    m_state.reviewState = documentEditorReviewResult(valid, complete);
    setShowValidation(true);
}

QList<DocumentReviewIssue> InvoiceEditorPage::plausibilityIssues() const
{
    const QString entered = m_invoiceNumber->text();
    std::optional<QJsonObject> customer = m_linkedCustomer;
    // An unlinked recipient is matched against the known customers for this check alone; the match
    // is not stored in m_linkedCustomer, so looking for issues never links anyone.
    if (!customer && m_structuredRecipient)
        customer = findMatchingDocumentCustomer(m_controller.customers(), recipientDraft());
    QList<InvoicePlausibilityLine> lines;
    // The lines go in list order, because an issue's target names its line by position and
    // applyPlausibilityDecision turns that number back into an index.
    for (const auto &line : m_lineList->lines()) {
        InvoicePlausibilityLine checked;
        checked.description = line->descriptionController;
        checked.quantity = line->quantity();
        checked.unitType = line->unitType;
        checked.unitPrice = line->unitPrice();
        checked.taxRate = line->taxRate();
        checked.serviceDate = parseFlexibleDate(line->serviceDateController);
        lines.append(checked);
    }
    // A saved invoice's number is its own, never a custom one.
    const QString proposed = m_state.document ? entered : m_automaticInvoiceNumber;
    return buildInvoicePlausibilityIssues(proposed, m_controller.selectedCompany(), m_uidNumber->text(),
                                          parseFlexibleDate(m_invoiceDate->text()), entered, lines, customer,
                                          m_controller.selectedCompanyId(), smallBusiness());
}

// Handles the outcomes in order: an issue's own action, then nothing if no field is targeted, then
// the phone's line page, and last the line card on the desktop.
QCoro::Task<void> InvoiceEditorPage::applyPlausibilityDecision(DocumentPlausibilityDecision decision)
{
    QPointer self(this);
    const DocumentPlausibilityDecision chosen = decision;
    if (chosen.choice == DocumentPlausibilityChoice::issueAction && chosen.issue) {
        handleReviewIssueAction(*chosen.issue);
        co_return;
    }
    if (!chosen.target)
        co_return;
    if (isDocumentEditorHandset(this)) {
        // Phones edit a line on its own page.
        const int index = chosen.target->lineNumber - 1;
        if (index >= 0 && index < m_lineList->count())
            co_await openHandsetLineEditor(index, chosen.target->field);
        co_return;
    }
    if (!m_sectionExpanded[2]) {
        m_sectionExpanded[2] = true;
        m_sections[2]->setExpanded(true);
        redraw();
        // The section opens first; its fields can take the focus a frame later.
        QTimer frame;
        // The timer lives in the coroutine and not under the page, so the wait of about one frame
        // at 60 Hz ends even if the page is deleted meanwhile. That is why `self` is checked right
        // after it.
        frame.setSingleShot(true);
        frame.start(16);
        co_await frame;
        if (!self)
            co_return;
    }
    // The cards are collected after the section has opened. Guarded pointers are used because
    // focusInvoiceLineField is itself a coroutine and a card may be deleted while it waits.
    QList<QPointer<InvoiceLineEditor>> editors;
    for (InvoiceLineEditor *editor : m_lineList->editors())
        editors.append(editor);
    co_await focusInvoiceLineField(editors, *chosen.target);
}

void InvoiceEditorPage::handleReviewIssueAction(const DocumentReviewIssue &issue)
{
    // This is the one action handled here; an issue with another action id does nothing.
    if (issue.actionId != QLatin1String("bankConnection"))
        return;
    const std::optional<QJsonObject> company = m_controller.selectedCompany();
    Navigator *navigator = Navigator::of(this);
    if (!company || !navigator)
        return;
    QPointer self(this);
    // The lambda captures nothing on purpose. Its closure is gone when this method returns, while
    // parameters are copied into the coroutine and survive the wait; the guarded editor pointer
    // then tells whether there is still a page to redraw.
    auto open = [](Navigator *on, QWidget *page, QPointer<InvoiceEditorPage> editor) -> QCoro::Task<void> {
        co_await on->push(page);
        if (editor)
            editor->redraw();
    };
    open(navigator, createCompanyEditorPage(m_controller, company, CompanyEditorSection::bank, false), self);
}

QList<DocumentEditorWorkflowCommand> InvoiceEditorPage::workflowCommands()
{
    // The commands follow from a copy of the current state, so a change of busy, company or series
    // has no effect on them until they are built again.
    InvoiceWorkflowState state;
    state.invoice = m_state.document;
    state.busy = m_state.busy;
    state.companySelected = m_controller.selectedCompanyId().has_value();
    state.recurringMode = m_recurringMode;
    state.recurringSeries = m_recurringInvoice.has_value();
    // The cheap conditions come first, so the kept request is looked up only for a stored invoice
    // outside recurring mode.
    state.seriesCreateHeld = !m_recurringMode && isPersisted() && seriesCreateHeld();
    InvoiceWorkflowHandlers handlers;
    handlers.save = [this] { saveDraft(); };
    handlers.review = [this] { reviewInvoice(); };
    handlers.prepareEmail = [this] { createDraft(true); };
    handlers.finalize = [this] { finalizeDraft(); };
    handlers.send = [this] { sendByEmail(); };
    handlers.setupRecurring = [this] { setupRecurring(); };
    return invoiceWorkflowCommands(state, handlers);
}

// --- Create and save ---

QCoro::Task<void> InvoiceEditorPage::createDraft(bool openEmail)
{
    QPointer self(this);
    // The reload after clearing the draft runs before the next check of `self`. This local
    // reference keeps it from reading m_controller out of a page that may already be gone.
    AppController &controller = m_controller;
    const bool thenEmail = openEmail;
    if (m_state.busy)
        co_return;
    releaseFocus();
    if (!validateForm())
        co_return;

    const QList<DocumentReviewIssue> issues = plausibilityIssues();
    if (!issues.isEmpty()) {
        const DocumentPlausibilityDecision decision =
            co_await reviewDocumentPlausibilityIssues(this, thenEmail, issues);
        if (!self)
            co_return;
        // Any answer but "proceed" ends the create. The jump to the affected field then runs as
        // its own task, and the user has to start the create again.
        if (decision.choice != DocumentPlausibilityChoice::proceed) {
            applyPlausibilityDecision(decision);
            co_return;
        }
    }
    const QList<InvoiceLineDraft> lines = lineDrafts();
    const bool goOn = co_await maybeSaveInvoiceLineServiceTemplates(controller, this, lines);
    // Busy is tested a second time because the dialogs above leave time for another request to
    // start.
    if (!self || !goOn || m_state.busy)
        co_return;

    // Read before the create and before the draft is cleared, since a series set up from this
    // draft is kept under exactly this id.
    const QString draftId = m_localDraft.draftId();
    // There are three outcomes: empty stops here, false means the invoice exists but edits made
    // during the request are not saved, and true means everything is stored.
    const std::optional<bool> editsSaved = co_await m_actions->create();
    if (!self || !editsSaved)
        co_return;
    // A series set up from this draft whose answer was lost is this invoice's series from now on:
    // the stored invoice's editor and its copies find it and repeat it.
    carryInvoiceEditorSeries(controller, m_state, draftId);

    if (!m_otherDraftKept)
        co_await m_localDraft.clear();
    co_await reloadCoreDataQuietly(controller);
    if (!self)
        co_return;

    // The invoice was created, yet newer edits are still open, so the editor stays with them and
    // neither reports success nor moves on to the e-mail.
    if (!*editsSaved) {
        setBusy(false);
        co_return;
    }
    const qint64 id = idOf(*m_state.document);
    Navigator *navigator = Navigator::of(this);
    // If the e-mail was asked for but one of these conditions fails, the method falls through to
    // the plain success message and the editor stays open.
    if (thenEmail && id >= 1 && navigator && !m_state.hasUnsavedChanges) {
        // Leaving has to be allowed, and the frame redrawn with that, before the editor is
        // replaced; otherwise the leave rule could still ask. Replacing may delete this page,
        // hence the check of `self` afterwards.
        m_state.leaveAllowed = true;
        redraw();
        m_actions->replaceEditor(createInvoiceDetailPage(controller, id, false, true));
        if (self)
            setBusy(false);
        co_return;
    }
    snack(this, QStringLiteral("Entwurf wurde gespeichert."), FeedbackSeverity::success);
    setBusy(false);
}

QCoro::Task<void> InvoiceEditorPage::saveDraft()
{
    if (m_state.busy)
        co_return;
    // A new invoice goes through createDraft with its validation, plausibility questions and
    // template offer; only a stored one is updated directly.
    if (!m_state.document) {
        co_await createDraft(false);
        co_return;
    }
    co_await m_actions->saveStored();
}

// --- Finalise and send ---

QCoro::Task<void> InvoiceEditorPage::finalizeDraft()
{
    // The method does not refuse by itself: it passes the verdict on. An invoice not yet stored
    // gives false without its server actions being asked for.
    return m_actions->finalize(isPersisted() &&
                               canRunInvoiceServerAction(m_state.document, QStringLiteral("FINALIZE")));
}

QCoro::Task<void> InvoiceEditorPage::sendByEmail()
{
    // Without a stored invoice an empty object stands in, so the type reads as an ordinary invoice
    // and the company name falls back to the selected company's.
    const QJsonObject invoice = m_state.document.value_or(QJsonObject());
    const bool creditNote =
        asString(invoice.value(QStringLiteral("documentType"))) == QLatin1String("CREDIT_NOTE");
    const QJsonObject company = m_controller.selectedCompany().value_or(QJsonObject());
    DocumentEditorSendOptions send;
    send.kind = creditNote ? DocumentEmailKind::creditNote : DocumentEmailKind::invoice;
    send.canSend = canRunInvoiceServerAction(m_state.document, QStringLiteral("SEND"));
    send.canFinalize = canRunInvoiceServerAction(m_state.document, QStringLiteral("FINALIZE"));
    send.facts.numberKey = QStringLiteral("invoiceNumber");
    send.facts.numberFallback = QStringLiteral("Rechnung");
    send.facts.shownCustomerName = displayCustomerName();
    send.facts.currency = m_currency;
    // The name stored on the invoice goes before that of the selected company, so the message
    // names the company the invoice itself carries.
    const QString ownCompanyName = asString(invoice.value(QStringLiteral("companyName")));
    send.facts.companyName =
        ownCompanyName.isEmpty() ? asString(company.value(QStringLiteral("name"))) : ownCompanyName;
    send.facts.linkedCustomer = m_linkedCustomer;
    send.facts.typedEmail = m_email->text();
    send.sentText = [creditNote](const QString &to, const QString &sentence) {
        return invoiceEditorSentText(creditNote, to, sentence);
    };
    send.deliver = [this](std::shared_ptr<DocumentEmailDelivery> delivery, DocumentEmailRequest request) {
        return deliverEmail(std::move(delivery), std::move(request));
    };
    return m_actions->sendByEmail(std::move(send));
}

QCoro::Task<void> InvoiceEditorPage::deliverEmail(std::shared_ptr<DocumentEmailDelivery> delivery,
                                                  DocumentEmailRequest request)
{
    // The kind is read from the document being delivered, not from the editor's state, and before
    // `delivery` is moved into the call below.
    const DocumentEmailKind kind =
        asString(delivery->document.value(QStringLiteral("documentType"))) == QLatin1String("CREDIT_NOTE")
            ? DocumentEmailKind::creditNote
            : DocumentEmailKind::invoice;
    return m_actions->deliverEmail(std::move(delivery), std::move(request), kind);
}

// --- Preview ---

QCoro::Task<void> InvoiceEditorPage::previewPdf(bool aboveDialogs)
{
    AppController &controller = m_controller;
    const bool above = aboveDialogs;
    if (!validateForm())
        co_return;
    // The body is taken from the form, so the preview shows unsaved input too. It and the id are
    // copied into the render callback, which therefore needs no page and is not affected by later
    // typing.
    const QJsonObject body = requestBody();
    const std::optional<qint64> id =
        isPersisted() ? std::optional<qint64>(idOf(*m_state.document)) : std::nullopt;
    DocumentEditorPdfSource source;
    source.rendered = [&controller, id, body] { return previewInvoicePdf(controller, id, body); };
    co_await m_actions->previewPdf(std::move(source), above);
}

// --- Conflict ---

QWidget *InvoiceEditorPage::conflictBanner()
{
    // Conflict and loading bar share one place in the frame, and the conflict goes first.
    if (QWidget *banner = m_actions->conflictBanner())
        return banner;
    return sourceLoadingBar();
}

// --- Recurring ---

QCoro::Task<void> InvoiceEditorPage::setupRecurring()
{
    QPointer self(this);
    AppController &controller = m_controller;
    if (m_state.busy)
        co_return;
    if (m_loadingSource) {
        snack(this, QStringLiteral("Die Rechnungsvorlage muss zuerst vollständig geladen werden."),
              FeedbackSeverity::warning);
        co_return;
    }
    // A stored invoice sets up only the series whose create is held; its own edits are saved first.
    if (isPersisted() && m_state.hasUnsavedChanges) {
        snack(this, QStringLiteral("Speichere den Entwurf vor dieser Aktion."), FeedbackSeverity::warning);
        co_return;
    }
    if (!validateForm())
        co_return;
    setBusy(true);
    std::optional<QJsonObject> customer = m_linkedCustomer;
    // The failure is carried out of the catch block so that success and error take the same path:
    // first the check that the page still exists, then the end of busy, then the message.
    std::exception_ptr failure;
    if (m_structuredRecipient) {
        try {
            customer = co_await ensureRecipientCustomer();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!self)
        co_return;
    // Busy covers only the customer step; it ends before the series dialog opens.
    setBusy(false);
    if (failure) {
        snack(this, failure);
        co_return;
    }
    const QJsonObject invoiceTemplate = recurringInvoiceTemplate(requestBody(customer));
    const std::optional<QJsonObject> existing = m_recurringInvoice;
    // The series is named by what it copies, so that the invoice corrected after a lost answer,
    // or copied again from the same stored invoice, sets up the same series, not a second one.
    std::optional<KeptName> createName;
    // A series that already exists is changed, not created, so the dialog gets no name to keep a
    // create under.
    if (!existing)
        createName = seriesCreateName();
    const std::optional<QJsonObject> series =
        co_await showRecurringInvoiceDialog(this, controller, existing, invoiceTemplate, createName);
    // If the dialog brings no series, everything stays as it was, including the unsaved mark and
    // the local draft.
    if (!self || !series)
        co_return;
    // The local draft is used up only when an ordinary invoice editor has set up a new series;
    // changing a series or working in recurring mode leaves it alone.
    if (!existing && !m_recurringMode) {
        co_await clearCreateDraft();
        if (!self)
            co_return;
    }
    // Both flags are set before the redraw and the closing below, so that leaving asks no question
    // about a form whose content now lives in the series.
    m_state.hasUnsavedChanges = false;
    m_state.leaveAllowed = true;
    redraw();
    reloadCoreDataQuietly(controller);
    snack(this, QStringLiteral("Wiederkehrende Rechnung wurde gespeichert."), FeedbackSeverity::success);
    // An existing series is handed back to whoever opened the editor as the close result; a new
    // one has no such receiver waiting, and its detail page takes the editor's place.
    if (existing) {
        activeFrame()->requestClose(QVariant::fromValue(*series));
        co_return;
    }
    m_actions->replaceEditor(createRecurringInvoiceDetailPage(controller, idOf(*series)));
}

KeptName InvoiceEditorPage::seriesCreateName() const
{
    return invoiceEditorSeriesCreateName(m_state, m_seriesOrigin, m_localDraft.draftId());
}

bool InvoiceEditorPage::seriesCreateHeld() const
{
    // The template of an existing series has no create to repeat, so the lookup is skipped.
    if (m_editingRecurringTemplate)
        return false;
    // No request under the name gives null, which counts as not held, just like a request found
    // but not held.
    const KeyedRequestPtr create = findKeptRequest(m_controller, seriesCreateName());
    return create && create->isHeld();
}

std::optional<QString> InvoiceEditorPage::heldSeriesLeaveText() const
{
    if (isPersisted() || !seriesCreateHeld())
        return std::nullopt;
    const QString open = QStringLiteral("Die Anfrage zum Einrichten der Serie ist ohne Antwort geblieben; ob "
                                        "die Serie angelegt wurde, ist offen.");
    // The origin is tested first because a copy of the same stored invoice finds the request again
    // by that id, even in recurring mode.
    if (m_seriesOrigin)
        return open +
               QStringLiteral(" Richtest du für diese Rechnung erneut einen wiederkehrenden Auftrag ein, "
                              "wird die Anfrage unverändert wiederholt, damit keine zweite Serie entsteht.");
    // Here the page cannot promise that its local draft brings the request back, so the text sends
    // the user to the list of series instead of announcing a repeat.
    if (m_recurringMode || m_otherDraftKept)
        return open + QStringLiteral(" Sieh in den wiederkehrenden Rechnungen nach, bevor du sie noch einmal "
                                     "einrichtest.");
    return open +
           QStringLiteral(" Der lokale Rechnungsentwurf bleibt mit allen Änderungen erhalten und kommt "
                          "zurück, sobald du eine neue Rechnung beginnst; beim Einrichten der Serie wird "
                          "die Anfrage dann unverändert wiederholt.");
}

} // namespace torvana
