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
#include "documents/document_editor_requests.h"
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

const QString kCreate = QStringLiteral("create");
const QString kFinalize = QStringLiteral("finalize");

qint64 idOf(const QJsonObject &record)
{
    return asInt(record.value(QStringLiteral("id")));
}

QCoro::Task<void> clearCreateDraftQuietly(AppController &controller)
{
    try {
        co_await AppDraftStore::clear(controller, AppDraftKind::invoice);
    } catch (...) {
    }
}

} // namespace

// --- Request body ---

DocumentRecipientDraft InvoiceEditorPage::recipientDraft() const
{
    DocumentRecipientDraft draft;
    if (m_structuredRecipient) {
        draft.titlePrefix = m_titlePrefix->text();
        draft.firstName = m_firstName->text();
        draft.lastName = m_lastName->text();
        draft.titleSuffix = m_titleSuffix->text();
        draft.businessName = m_businessName->text();
    }
    draft.email = m_email->text();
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

QJsonObject InvoiceEditorPage::requestBody(const std::optional<QJsonObject> &invoiceCustomer) const
{
    InvoiceRequestForm form;
    form.companyId = m_controller.selectedCompanyId().value_or(0);
    form.invoice = m_invoice;
    form.invoiceNumber = m_invoiceNumber->text();
    form.automaticInvoiceNumber = m_automaticInvoiceNumber;
    form.structuredRecipient = m_structuredRecipient;
    form.recipient = recipientDraft();
    if (m_customerName) {
        form.customerName = m_customerName->text();
        form.customerPersonName = m_customerPersonName->text();
    }
    form.linkedCustomer = m_linkedCustomer;
    form.recipientEditedByHand = m_recipientEditedByHand;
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
    if (QWidget *focused = window()->focusWidget())
        focused->clearFocus();
}

bool InvoiceEditorPage::fieldsValid()
{
    bool valid = AppTextField::validateAll(this);
    for (InvoiceLineEditor *editor : m_lineList->editors())
        valid = editor->validate() && valid;
    return valid;
}

bool InvoiceEditorPage::validateForm()
{
    const bool valid = fieldsValid();
    const bool complete = isRecipientComplete() && isInvoiceSectionComplete() && isPositionsSectionComplete();
    const bool company = m_controller.selectedCompanyId().has_value();
    if (valid && complete && company)
        return true;
    setShowValidation(true);
    // Without a company the form already says why.
    if (company)
        snack(this, QStringLiteral("Bitte prüfe die markierten Felder."), FeedbackSeverity::warning);
    return false;
}

void InvoiceEditorPage::reviewInvoice()
{
    releaseFocus();
    const bool valid = fieldsValid();
    const bool complete = isRecipientComplete() && isInvoiceSectionComplete() && isPositionsSectionComplete();
    m_reviewState = valid && complete ? DocumentEditorReviewState::ready : DocumentEditorReviewState::issues;
    setShowValidation(true);
}

QList<DocumentReviewIssue> InvoiceEditorPage::plausibilityIssues() const
{
    const QString entered = m_invoiceNumber->text();
    std::optional<QJsonObject> customer = m_linkedCustomer;
    if (!customer && m_structuredRecipient)
        customer = findMatchingDocumentCustomer(m_controller.customers(), recipientDraft());
    QList<InvoicePlausibilityLine> lines;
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
    const QString proposed = m_invoice ? entered : m_automaticInvoiceNumber;
    return buildInvoicePlausibilityIssues(proposed, m_controller.selectedCompany(), m_uidNumber->text(),
                                          parseFlexibleDate(m_invoiceDate->text()), entered, lines, customer,
                                          m_controller.selectedCompanyId(), smallBusiness());
}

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
        frame.setSingleShot(true);
        frame.start(16);
        co_await frame;
        if (!self)
            co_return;
    }
    QList<QPointer<InvoiceLineEditor>> editors;
    for (InvoiceLineEditor *editor : m_lineList->editors())
        editors.append(editor);
    co_await focusInvoiceLineField(editors, *chosen.target);
}

void InvoiceEditorPage::handleReviewIssueAction(const DocumentReviewIssue &issue)
{
    if (issue.actionId != QLatin1String("bankConnection"))
        return;
    const std::optional<QJsonObject> company = m_controller.selectedCompany();
    Navigator *navigator = Navigator::of(this);
    if (!company || !navigator)
        return;
    QPointer self(this);
    auto open = [](Navigator *on, QWidget *page, QPointer<InvoiceEditorPage> editor) -> QCoro::Task<void> {
        co_await on->push(page);
        if (editor)
            editor->redraw();
    };
    open(navigator, createCompanyEditorPage(m_controller, company, CompanyEditorSection::bank, false), self);
}

bool InvoiceEditorPage::isWorkflowReviewCurrent()
{
    if (m_hasUnsavedChanges) {
        snack(this, QStringLiteral("Speichere den Entwurf vor dieser Aktion."), FeedbackSeverity::warning);
        return false;
    }
    if (m_reviewState == DocumentEditorReviewState::ready)
        return true;
    snack(this, QStringLiteral("Prüfe die Rechnung vor dieser Aktion."), FeedbackSeverity::warning);
    return false;
}

void InvoiceEditorPage::setBusy(bool busy)
{
    m_busy = busy;
    redraw();
}

QList<DocumentEditorWorkflowCommand> InvoiceEditorPage::workflowCommands()
{
    InvoiceWorkflowState state;
    state.invoice = m_invoice;
    state.busy = m_busy;
    state.companySelected = m_controller.selectedCompanyId().has_value();
    state.recurringMode = m_recurringMode;
    state.recurringSeries = m_recurringInvoice.has_value();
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

QCoro::Task<std::optional<QJsonObject>> InvoiceEditorPage::ensureRecipientCustomer()
{
    QPointer self(this);
    if (!m_structuredRecipient)
        co_return m_linkedCustomer;
    const DocumentRecipientDraft draft = recipientDraft();
    const std::optional<QJsonObject> linked = m_linkedCustomer;
    const std::optional<QJsonObject> customer =
        co_await ensureCustomerForDocumentRecipient(m_controller, draft, linked);
    if (self && customer && idOf(*customer) >= 1) {
        m_linkedCustomer = customer;
        m_recipientEditedByHand = false;
        redraw();
    }
    co_return customer;
}

QCoro::Task<void> InvoiceEditorPage::createDraft(bool openEmail)
{
    QPointer self(this);
    AppController &controller = m_controller;
    const bool thenEmail = openEmail;
    if (m_busy)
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
        if (decision.choice != DocumentPlausibilityChoice::proceed) {
            applyPlausibilityDecision(decision);
            co_return;
        }
    }
    const QList<InvoiceLineDraft> lines = lineDrafts();
    const bool goOn = co_await maybeSaveInvoiceLineServiceTemplates(controller, this, lines);
    if (!self || !goOn || m_busy)
        co_return;

    setBusy(true);
    QJsonObject created;
    QJsonObject sent;
    bool editedSinceSent = false;
    std::optional<QJsonObject> customer;
    std::exception_ptr failure;
    try {
        customer = co_await ensureRecipientCustomer();
        if (!self)
            co_return;
        const QJsonObject body = requestBody(customer);
        m_sentEditCount = m_editCount;
        // The same key until a create succeeds: a retry after a lost answer is no second invoice.
        const QString key = m_keys.keyFor(kCreate);
        // A retry under that key is the same request, so that the service can recognise it;
        // what was edited since follows as a change of the invoice it created.
        sent = m_createAttempt.bodyFor(key, body);
        editedSinceSent = sent != body;
        const QJsonValue answer = co_await createInvoice(controller, sent, key);
        created = asMap(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (isDocumentCreateRefused(failure)) {
            m_keys.clear(kCreate);
            m_createAttempt.reset();
        }
        snack(this, failure, QStringLiteral("Die Rechnung konnte nicht erstellt werden."));
        setBusy(false);
        co_return;
    }

    // Stored: the page is the saved invoice from now on, whatever the follow-ups do.
    m_keys.clear(kCreate);
    m_createAttempt.reset();
    const QString typedNumber = m_invoiceNumber->text().trimmed();
    const bool numberTypedSince =
        editedSinceSent && isCustomInvoiceNumber(typedNumber, m_automaticInvoiceNumber) &&
        typedNumber != asString(sent.value(QStringLiteral("invoiceNumber"))).trimmed();
    m_invoice = created;
    const QString number = asString(created.value(QStringLiteral("invoiceNumber"))).trimmed();
    if (!number.isEmpty()) {
        m_automaticInvoiceNumber = number;
        if (!numberTypedSince)
            setTextSilently(m_invoiceNumber, number);
    }
    // What was typed while the create ran was not sent.
    m_hasUnsavedChanges = m_editCount != m_sentEditCount;
    m_reviewState = DocumentEditorReviewState::notReviewed;
    redraw();

    bool editsSaved = true;
    if (editedSinceSent) {
        // The repeated create stored the form as first sent; the edits since go as a change.
        std::exception_ptr saveFailure;
        QJsonObject saved;
        try {
            const QJsonObject changes = requestBody(customer);
            m_sentEditCount = m_editCount;
            const QJsonValue answer = co_await updateInvoice(controller, idOf(created), changes);
            saved = asMap(answer);
        } catch (...) {
            saveFailure = std::current_exception();
        }
        if (!self)
            co_return;
        if (saveFailure) {
            editsSaved = false;
            m_hasUnsavedChanges = true;
            if (!handleInvoiceSaveConflict(saveFailure))
                snack(this, saveFailure,
                      QStringLiteral("Die Rechnung wurde erstellt, die letzten Änderungen konnten aber nicht "
                                     "gespeichert werden."));
        } else {
            m_invoice = saved;
            m_hasUnsavedChanges = m_editCount != m_sentEditCount;
        }
        redraw();
    }

    if (!m_otherDraftKept)
        co_await clearCreateDraftQuietly(controller);
    co_await reloadCoreDataQuietly(controller);
    if (!self)
        co_return;

    if (!editsSaved) {
        setBusy(false);
        co_return;
    }
    const qint64 id = idOf(created);
    Navigator *navigator = Navigator::of(this);
    if (thenEmail && id >= 1 && navigator && !m_hasUnsavedChanges) {
        m_leaveAllowed = true;
        redraw();
        navigator->replaceTop(createInvoiceDetailPage(controller, id, false, true));
        if (self)
            setBusy(false);
        co_return;
    }
    snack(this, QStringLiteral("Entwurf wurde gespeichert."), FeedbackSeverity::success);
    setBusy(false);
}

QCoro::Task<void> InvoiceEditorPage::saveDraft()
{
    QPointer self(this);
    AppController &controller = m_controller;
    if (m_busy)
        co_return;
    if (!m_invoice) {
        co_await createDraft(false);
        co_return;
    }
    if (!validateForm())
        co_return;

    setBusy(true);
    const qint64 id = idOf(*m_invoice);
    QJsonObject saved;
    std::exception_ptr failure;
    try {
        std::optional<QJsonObject> customer = m_linkedCustomer;
        if (m_structuredRecipient) {
            customer = co_await ensureRecipientCustomer();
            if (!self)
                co_return;
        }
        const QJsonObject body = requestBody(customer);
        m_sentEditCount = m_editCount;
        const QJsonValue answer = co_await updateInvoice(controller, id, body);
        saved = asMap(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A stored draft must be reviewed again before it goes out.
    if (!failure)
        m_reviewState = DocumentEditorReviewState::notReviewed;
    co_await settleChange(saved, failure,
                          QStringLiteral("Der Rechnungsentwurf konnte nicht gespeichert werden."),
                          QStringLiteral("Entwurf wurde gespeichert."));
}

QCoro::Task<void> InvoiceEditorPage::settleChange(QJsonObject answer, std::exception_ptr failure,
                                                  QString failureText, QString successText)
{
    QPointer self(this);
    AppController &controller = m_controller;
    if (failure) {
        if (!handleInvoiceSaveConflict(failure))
            snack(this, failure, failureText);
        setBusy(false);
        co_return;
    }
    // The service's answer is the page's state at once; the core data only follow it.
    m_invoice = answer;
    // What was typed while the request ran was not sent.
    m_hasUnsavedChanges = m_editCount != m_sentEditCount;
    m_saveConflict = false;
    redraw();
    snack(this, successText, FeedbackSeverity::success);
    co_await reloadCoreDataQuietly(controller);
    if (self)
        setBusy(false);
}

// --- Finalise ---

QCoro::Task<void> InvoiceEditorPage::finalizeDraft()
{
    QPointer self(this);
    AppController &controller = m_controller;
    if (m_busy)
        co_return;
    if (!isPersisted() || !canRunInvoiceServerAction(m_invoice, QStringLiteral("FINALIZE"))) {
        snack(this, QStringLiteral("Diese Rechnung kann nicht finalisiert werden."),
              FeedbackSeverity::warning);
        co_return;
    }
    if (m_hasUnsavedChanges) {
        snack(this, QStringLiteral("Speichere den Entwurf vor dem Finalisieren."), FeedbackSeverity::warning);
        co_return;
    }
    if (m_reviewState != DocumentEditorReviewState::ready) {
        snack(this, QStringLiteral("Prüfe die Rechnung vor dem Finalisieren."), FeedbackSeverity::warning);
        co_return;
    }
    const QString confirmLabel = QStringLiteral("Finalisieren");
    const QString message =
        QStringLiteral("Der geprüfte Stand wird als PDF gespeichert und gegen Bearbeitung gesperrt.");
    const QString title = QStringLiteral("Rechnung finalisieren?");
    const std::optional<bool> confirmed = co_await confirmDialog(this, confirmLabel, message, title);
    if (!self || !confirmed.value_or(false) || m_busy || !m_invoice)
        co_return;

    setBusy(true);
    const QJsonObject invoice = *m_invoice;
    m_sentEditCount = m_editCount;
    const QString key = m_keys.keyFor(kFinalize);
    QJsonObject finalized;
    std::exception_ptr failure;
    try {
        const QJsonValue answer = co_await finalizeInvoice(controller, invoice, key);
        finalized = asMap(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The key stays for a retry, unless a conflict made every key stale.
    if (!failure)
        m_keys.clear(kFinalize);
    co_await settleChange(finalized, failure, QStringLiteral("Die Rechnung konnte nicht finalisiert werden."),
                          QStringLiteral("Rechnung wurde finalisiert."));
}

// --- Send ---

QCoro::Task<void> InvoiceEditorPage::sendByEmail()
{
    QPointer self(this);
    AppController &controller = m_controller;
    if (m_busy)
        co_return;
    const bool canSend = canRunInvoiceServerAction(m_invoice, QStringLiteral("SEND"));
    const bool canFinalize = canRunInvoiceServerAction(m_invoice, QStringLiteral("FINALIZE"));
    if (!isPersisted() || (!canSend && !canFinalize)) {
        snack(this, QStringLiteral("Diese Rechnung kann im aktuellen Status nicht versendet werden."),
              FeedbackSeverity::warning);
        co_return;
    }
    if (!isWorkflowReviewCurrent())
        co_return;

    const QJsonObject invoice = *m_invoice;
    const bool creditNote =
        asString(invoice.value(QStringLiteral("documentType"))) == QLatin1String("CREDIT_NOTE");
    setBusy(true);
    auto delivery = std::make_shared<DocumentEmailDelivery>();
    delivery->document = invoice;
    const QJsonObject company = controller.selectedCompany().value_or(QJsonObject());
    DocumentEditorEmailFacts facts;
    facts.document = invoice;
    facts.numberKey = QStringLiteral("invoiceNumber");
    facts.numberFallback = QStringLiteral("Rechnung");
    facts.shownCustomerName = displayCustomerName();
    facts.currency = m_currency;
    const QString ownCompanyName = asString(invoice.value(QStringLiteral("companyName")));
    facts.companyName =
        ownCompanyName.isEmpty() ? asString(company.value(QStringLiteral("name"))) : ownCompanyName;
    facts.linkedCustomer = m_linkedCustomer;
    facts.typedEmail = m_email->text();

    DocumentEditorEmailSend send;
    send.page = this;
    send.controller = &controller;
    send.inputs.controller = &controller;
    send.inputs.kind = creditNote ? DocumentEmailKind::creditNote : DocumentEmailKind::invoice;
    fillDocumentEditorEmailInputs(send.inputs, facts);
    send.inputs.canSend = canSend;
    send.inputs.canFinalize = canFinalize;
    send.inputs.onSend = [self, delivery](DocumentEmailRequest request) -> QCoro::Task<void> {
        if (!self)
            return failDocumentEmailDelivery(QStringLiteral("Die Rechnung konnte nicht gesendet werden."));
        return self->deliverEmail(delivery, std::move(request));
    };
    send.inputs.onOpenPdf = [self] {
        if (self)
            self->previewPdf(true);
    };
    send.delivery = delivery;
    send.failureText = QStringLiteral("Die Rechnung konnte nicht gesendet werden.");
    send.reloadDocument = [self] { return self->reloadInvoiceQuietly(); };
    send.document = [self] { return self ? self->m_invoice : std::nullopt; };
    send.linkedCustomer = [self] { return self ? self->m_linkedCustomer : std::nullopt; };
    send.sentText = [creditNote](const QString &to, const QString &sentence) {
        return invoiceEditorSentText(creditNote, to, sentence);
    };
    send.done = [self] { self->setBusy(false); };
    co_await runDocumentEditorEmailSend(std::move(send));
}

QCoro::Task<void> InvoiceEditorPage::deliverEmail(std::shared_ptr<DocumentEmailDelivery> delivery,
                                                  DocumentEmailRequest request)
{
    QPointer self(this);
    AppController &controller = m_controller;
    const DocumentEmailKind kind =
        asString(delivery->document.value(QStringLiteral("documentType"))) == QLatin1String("CREDIT_NOTE")
            ? DocumentEmailKind::creditNote
            : DocumentEmailKind::invoice;
    const QString key = m_keys.keyFor(kFinalize);
    DocumentEmailDeliveryTexts texts;
    texts.finalizeFailed =
        QStringLiteral("Die Rechnung konnte nicht finalisiert und daher nicht versendet werden.");
    texts.finalizedNotSendable =
        QStringLiteral("Die Rechnung wurde finalisiert, kann aber aktuell nicht versendet werden.");
    texts.finalizedSendFailed =
        QStringLiteral("Die Rechnung wurde finalisiert, konnte aber nicht per E-Mail versendet werden.");
    DocumentEmailDeliverySteps steps = documentEditorDeliverySteps(
        kind,
        [&controller, key](QJsonObject document) {
            return finalizeInvoice(controller, std::move(document), key);
        },
        [self](const QJsonObject &finalized) {
            if (!self)
                return;
            self->m_keys.clear(kFinalize);
            self->m_invoice = finalized;
            self->m_hasUnsavedChanges = false;
            self->redraw();
        },
        texts);
    co_await deliverDocumentEmail(controller, delivery, std::move(request), std::move(steps));
}

QCoro::Task<void> InvoiceEditorPage::reloadInvoiceContract()
{
    QPointer self(this);
    if (!isPersisted())
        co_return;
    const QJsonValue answer = co_await fetchInvoice(m_controller, idOf(*m_invoice));
    if (!self)
        co_return;
    m_invoice = asMap(answer);
    redraw();
}

QCoro::Task<void> InvoiceEditorPage::reloadInvoiceQuietly()
{
    try {
        co_await reloadInvoiceContract();
    } catch (...) {
    }
}

// --- Preview ---

QCoro::Task<void> InvoiceEditorPage::previewPdf(bool aboveDialogs)
{
    QPointer self(this);
    AppController &controller = m_controller;
    if (!validateForm())
        co_return;
    const QJsonObject body = requestBody();
    const std::optional<qint64> id = isPersisted() ? std::optional<qint64>(idOf(*m_invoice)) : std::nullopt;
    // The e-mail dialog previews while its send keeps the page busy.
    const bool wasBusy = m_busy;
    setBusy(true);
    std::exception_ptr failure;
    try {
        const QJsonValue answer = co_await previewInvoicePdf(controller, id, body);
        const QByteArray bytes =
            pdfBytesFromDataUrl(asString(asMap(answer).value(QStringLiteral("pdfDataUrl"))));
        if (!self)
            co_return;
        if (aboveDialogs)
            showPdfPreviewAbove(this, bytes, QStringLiteral("Rechnungs-PDF"), QString(),
                                QStringLiteral("invoice-preview-close"));
        else
            co_await previewPdfBytes(this, bytes, QStringLiteral("Rechnungs-PDF"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        snack(this, failure, QStringLiteral("Die PDF-Vorschau konnte nicht erstellt werden."));
    if (!wasBusy)
        setBusy(false);
}

// --- Conflict ---

bool InvoiceEditorPage::handleInvoiceSaveConflict(const std::exception_ptr &failure)
{
    if (!m_invoice || !isDocumentVersionConflict(failure))
        return false;
    m_keys.clearAll();
    m_saveConflict = true;
    redraw();
    // The save was pressed further down; the banner with its way out sits on top.
    revealInScrollArea(m_banner);
    return true;
}

QWidget *InvoiceEditorPage::conflictBanner()
{
    if (!m_saveConflict) {
        m_banner = nullptr; // the frame deletes what it is no longer given
        return sourceLoadingBar();
    }
    if (!m_banner || m_banner->isReloading() != m_reloadingAfterConflict)
        m_banner = new DocumentConflictBanner(
            QStringLiteral("Diese Rechnung"), [this] { reloadAfterConflict(); }, m_reloadingAfterConflict);
    return m_banner;
}

QCoro::Task<void> InvoiceEditorPage::reloadAfterConflict()
{
    QPointer self(this);
    AppController &controller = m_controller;
    if (!isPersisted() || m_reloadingAfterConflict)
        co_return;
    m_reloadingAfterConflict = true;
    redraw();
    QJsonObject loaded;
    std::exception_ptr failure;
    try {
        const QJsonValue answer = co_await fetchInvoice(controller, idOf(*m_invoice));
        loaded = asMap(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    Navigator *navigator = Navigator::of(this);
    if (failure || !navigator) {
        // The banner stays: only a reload that worked ends the conflict.
        if (failure)
            snack(this, failure, QStringLiteral("Die Rechnung konnte nicht neu geladen werden."));
        m_reloadingAfterConflict = false;
        redraw();
        co_return;
    }
    m_keys.clearAll();
    m_leaveAllowed = true;
    InvoiceEditorStart start;
    start.invoice = loaded;
    navigator->replaceTop(new InvoiceEditorPage(controller, start));
    if (!self)
        co_return;
    m_reloadingAfterConflict = false;
}

// --- Recurring ---

QCoro::Task<void> InvoiceEditorPage::setupRecurring()
{
    QPointer self(this);
    AppController &controller = m_controller;
    if (m_busy)
        co_return;
    if (m_loadingSource) {
        snack(this, QStringLiteral("Die Rechnungsvorlage muss zuerst vollständig geladen werden."),
              FeedbackSeverity::warning);
        co_return;
    }
    if (!validateForm())
        co_return;
    setBusy(true);
    std::optional<QJsonObject> customer = m_linkedCustomer;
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
    setBusy(false);
    if (failure) {
        snack(this, failure);
        co_return;
    }
    const QJsonObject invoiceTemplate = recurringInvoiceTemplate(requestBody(customer));
    const std::optional<QJsonObject> existing = m_recurringInvoice;
    const std::optional<QJsonObject> series =
        co_await showRecurringInvoiceDialog(this, controller, existing, invoiceTemplate);
    if (!self || !series)
        co_return;
    if (!existing && !m_recurringMode) {
        co_await clearCreateDraft();
        if (!self)
            co_return;
    }
    m_hasUnsavedChanges = false;
    m_leaveAllowed = true;
    redraw();
    reloadCoreDataQuietly(controller);
    snack(this, QStringLiteral("Wiederkehrende Rechnung wurde gespeichert."), FeedbackSeverity::success);
    if (existing) {
        activeFrame()->requestClose(QVariant::fromValue(*series));
        co_return;
    }
    if (Navigator *navigator = Navigator::of(this))
        navigator->replaceTop(createRecurringInvoiceDetailPage(controller, idOf(*series)));
}

} // namespace torvana
