// The offer editor's requests: the review, creating and saving the offer, finalising,
// sending by e-mail, the PDF preview and the version conflict.

#include "offers/offer_editor_page.h"

#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_contract.h"
#include "documents/document_customer_linking.h"
#include "documents/document_editor_email_send.h"
#include "documents/document_editor_layout.h"
#include "documents/document_email_dialog.h"
#include "documents/document_line_list.h"
#include "documents/document_preview_page.h"
#include "documents/document_recipient_form.h"
#include "documents/document_recipient_names.h"
#include "documents/invoice_line_amounts.h"
#include "documents/invoice_line_draft.h"
#include "documents/invoice_line_editor.h"
#include "documents/pdf_files.h"
#include "documents/rich_notes_controller.h"
#include "documents/rich_notes_markup.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/confirm_dialog.h"
#include "kit/document_conflict_banner.h"
#include "kit/feedback.h"
#include "kit/page_directory.h"
#include "kit/scroll_reveal.h"
#include "offers/offer_api.h"
#include "offers/offer_line_list.h"
#include "offers/offer_validity_guard.h"
#include "platform/navigator.h"

#include <QJsonArray>

namespace torvana {

namespace {

const QString kOfferWorkflowCreate = QStringLiteral("create");
const QString kOfferWorkflowFinalize = QStringLiteral("finalize");

qint64 offerWorkflowId(const QJsonObject &record)
{
    return asInt(record.value(QStringLiteral("id")));
}

QJsonValue offerWorkflowTextOrNull(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

QJsonValue offerWorkflowGender(const std::optional<QString> &gender)
{
    return gender ? QJsonValue(*gender) : QJsonValue(QJsonValue::Null);
}

} // namespace

// --- Request body ---

QJsonObject OfferEditorPage::requestBody(const std::optional<QJsonObject> &offerCustomer) const
{
    const DocumentRecipientDraft typed = m_recipientForm->draft();
    QJsonObject body;
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    body.insert(QStringLiteral("companyId"),
                companyId ? QJsonValue(*companyId) : QJsonValue(QJsonValue::Null));

    std::optional<qint64> linkedId;
    if (m_linkedCustomer && offerWorkflowId(*m_linkedCustomer) >= 1)
        linkedId = offerWorkflowId(*m_linkedCustomer);
    else if (m_serverOffer && !m_customerUnlinked &&
             asInt(m_serverOffer->value(QStringLiteral("customerId"))) >= 1)
        linkedId = asInt(m_serverOffer->value(QStringLiteral("customerId")));

    if (m_structuredRecipient) {
        const std::optional<QJsonObject> chosen = offerCustomer ? offerCustomer : m_linkedCustomer;
        std::optional<qint64> customerId = linkedId;
        if (chosen && offerWorkflowId(*chosen) >= 1)
            customerId = offerWorkflowId(*chosen);
        body.insert(QStringLiteral("customerId"),
                    customerId ? QJsonValue(*customerId) : QJsonValue(QJsonValue::Null));
        body.insert(QStringLiteral("customerName"),
                    chosen ? documentCustomerName(*chosen) : typed.customerName());
        QJsonValue email = offerWorkflowTextOrNull(typed.email);
        if (email.isNull() && chosen)
            email = offerWorkflowTextOrNull(asString(chosen->value(QStringLiteral("email"))));
        body.insert(QStringLiteral("customerEmail"), email);
        std::optional<QString> gender = typed.gender;
        if (chosen) {
            if (const std::optional<QString> own =
                    normalizeCustomerGender(chosen->value(QStringLiteral("gender"))))
                gender = own;
        }
        body.insert(QStringLiteral("customerGender"), offerWorkflowGender(gender));
    } else {
        body.insert(QStringLiteral("customerId"),
                    linkedId ? QJsonValue(*linkedId) : QJsonValue(QJsonValue::Null));
        body.insert(QStringLiteral("customerName"), m_recipientForm->customerNameField()->text().trimmed());
        body.insert(QStringLiteral("customerEmail"), offerWorkflowTextOrNull(typed.email));
        body.insert(QStringLiteral("customerGender"), offerWorkflowGender(typed.gender));
    }

    const QString offerDate = dateInputToIso(m_offerDate->text());
    body.insert(QStringLiteral("offerDate"), offerDate.isEmpty() ? todayIso() : offerDate);
    const QString validUntil = dateInputToIso(m_validUntil->text());
    body.insert(QStringLiteral("validUntil"),
                validUntil.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(validUntil));
    body.insert(QStringLiteral("bindingType"), m_bindingType);
    if (!m_serverOffer) {
        body.insert(QStringLiteral("status"), QStringLiteral("DRAFT"));
        body.insert(QStringLiteral("currency"), QStringLiteral("EUR"));
    } else {
        const QString status = asString(m_serverOffer->value(QStringLiteral("status"))).trimmed();
        if (!status.isEmpty())
            body.insert(QStringLiteral("status"), status);
        body.insert(QStringLiteral("currency"),
                    m_currencyInput ? m_currencyInput->text().trimmed().toUpper() : m_currency);
    }
    const InvoiceTotals sums = totals();
    body.insert(QStringLiteral("netAmount"), sums.net);
    body.insert(QStringLiteral("taxAmount"), sums.tax);
    body.insert(QStringLiteral("notes"), offerWorkflowTextOrNull(m_notes->markup()));
    QJsonArray lines;
    const bool small = smallBusiness();
    int position = 1;
    for (const InvoiceLineDraft &line : m_lineList->lines()->drafts())
        lines.append(line.toRequest(position++, small));
    body.insert(QStringLiteral("lines"), lines);
    if (m_serverOffer) {
        const QJsonValue version = m_serverOffer->value(QStringLiteral("version"));
        if (!isAbsent(version))
            body.insert(QStringLiteral("version"), version);
    }
    return body;
}

// --- Validation and review ---

bool OfferEditorPage::validateForm()
{
    if (QWidget *focused = window()->focusWidget())
        focused->clearFocus();
    bool valid = AppTextField::validateAll(this);
    for (InvoiceLineEditor *editor : m_lineList->lines()->editors())
        valid = editor->validate() && valid;
    const bool complete =
        isOfferSectionComplete() && isCustomerSectionComplete() && isPositionsSectionComplete();
    const bool company = m_controller.selectedCompanyId().has_value();
    if (valid && complete && company)
        return true;
    showOfferValidationSections();
    // Without a company the recipient section already says why.
    if (company)
        snack(this, QStringLiteral("Bitte prüfe die markierten Felder."), FeedbackSeverity::warning);
    return false;
}

void OfferEditorPage::reviewOffer()
{
    if (QWidget *focused = window()->focusWidget())
        focused->clearFocus();
    bool valid = AppTextField::validateAll(this);
    for (InvoiceLineEditor *editor : m_lineList->lines()->editors())
        valid = editor->validate() && valid;
    const bool complete =
        isOfferSectionComplete() && isCustomerSectionComplete() && isPositionsSectionComplete();
    if (!valid || !complete)
        showOfferValidationSections();
    m_showValidation = true;
    m_reviewState = valid && complete ? DocumentEditorReviewState::ready : DocumentEditorReviewState::issues;
    redraw();
}

bool OfferEditorPage::isWorkflowReviewCurrent()
{
    if (m_hasUnsavedChanges) {
        snack(this, QStringLiteral("Speichere den Entwurf vor dieser Aktion."), FeedbackSeverity::warning);
        return false;
    }
    if (m_reviewState != DocumentEditorReviewState::ready) {
        snack(this, QStringLiteral("Prüfe das Angebot vor dieser Aktion."), FeedbackSeverity::warning);
        return false;
    }
    return true;
}

bool OfferEditorPage::canRunServerAction(const QString &action) const
{
    if (!isPersisted())
        return false;
    const DocumentContract contract = documentContract(*m_serverOffer);
    return contract.hasAllowedActions && contract.allowedActions.contains(action);
}

void OfferEditorPage::setBusy(bool busy)
{
    m_busy = busy;
    redraw();
}

QList<DocumentEditorWorkflowCommand> OfferEditorPage::workflowCommands()
{
    const bool stored = isPersisted();
    const bool listed = stored && documentContract(*m_serverOffer).hasAllowedActions;
    QList<DocumentEditorWorkflowCommand> commands;
    if (!stored || !listed || canRunServerAction(QStringLiteral("EDIT"))) {
        DocumentEditorWorkflowCommand save;
        save.action = DocumentEditorWorkflowAction::saveDraft;
        save.busy = m_busy;
        if (!m_busy)
            save.onPressed = [this] { this->save(); };
        commands << save;
    }
    DocumentEditorWorkflowCommand review;
    review.action = DocumentEditorWorkflowAction::review;
    if (!m_busy)
        review.onPressed = [this] { reviewOffer(); };
    commands << review;
    if (canRunServerAction(QStringLiteral("FINALIZE"))) {
        DocumentEditorWorkflowCommand finalize;
        finalize.action = DocumentEditorWorkflowAction::finalize;
        finalize.description = QStringLiteral("Geprüften Stand als PDF festschreiben");
        if (!m_busy)
            finalize.onPressed = [this] { finalizeDraft(); };
        commands << finalize;
    }
    if (canRunServerAction(QStringLiteral("EMAIL_PREPARE")) &&
        (canRunServerAction(QStringLiteral("SEND")) || canRunServerAction(QStringLiteral("FINALIZE")))) {
        DocumentEditorWorkflowCommand send;
        send.action = DocumentEditorWorkflowAction::send;
        send.description = QStringLiteral("Per E-Mail an den Kunden senden");
        if (!m_busy)
            send.onPressed = [this] { sendByEmail(); };
        commands << send;
    }
    return commands;
}

// --- Create and save ---

QCoro::Task<void> OfferEditorPage::save()
{
    if (m_busy)
        co_return;
    if (isPersisted())
        co_await saveStoredOffer();
    else
        co_await createNewOffer();
}

QCoro::Task<void> OfferEditorPage::createNewOffer()
{
    QPointer self(this);
    AppController &controller = m_controller;
    if (!validateForm())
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
        // The same key until a create succeeds: a retry after a lost answer is no second offer,
        // and it carries the body of the first attempt.
        const QString key = m_keys.keyFor(kOfferWorkflowCreate);
        sent = m_createAttempt.bodyFor(key, body);
        editedSinceSent = sent != body;
        const QJsonValue answer = co_await createOffer(controller, sent, key);
        created = asMap(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // A refused create stored nothing: the next attempt sends the form as it is then.
        if (isDocumentCreateRefused(failure)) {
            m_keys.clear(kOfferWorkflowCreate);
            m_createAttempt.reset();
        }
        snack(this, failure, QStringLiteral("Das Angebot konnte nicht erstellt werden."));
        setBusy(false);
        co_return;
    }

    // Stored: the page is the saved offer from now on, whatever the follow-ups do.
    m_keys.clear(kOfferWorkflowCreate);
    m_createAttempt.reset();
    m_serverOffer = created;
    m_hasUnsavedChanges = m_editCount != m_sentEditCount;
    m_reviewState = DocumentEditorReviewState::notReviewed;
    redraw();

    bool editsSaved = true;
    if (editedSinceSent) {
        // The repeated create stored the form as first sent; the edits since go as a change.
        QJsonObject saved;
        std::exception_ptr saveFailure;
        try {
            const QJsonObject changes = requestBody(customer);
            m_sentEditCount = m_editCount;
            const QJsonValue answer = co_await updateOffer(controller, offerWorkflowId(created), changes);
            saved = asMap(answer);
        } catch (...) {
            saveFailure = std::current_exception();
        }
        if (!self)
            co_return;
        if (saveFailure) {
            editsSaved = false;
            m_hasUnsavedChanges = true;
            if (!handleSaveConflict(saveFailure))
                snack(this, saveFailure,
                      QStringLiteral("Das Angebot wurde erstellt, die letzten Änderungen konnten aber nicht "
                                     "gespeichert werden."));
        } else {
            m_serverOffer = saved;
            m_hasUnsavedChanges = m_editCount != m_sentEditCount;
        }
        redraw();
    }

    co_await clearCreateDraft();
    if (!self)
        co_return;
    co_await reloadCoreDataQuietly(controller);
    if (!self)
        co_return;
    if (!editsSaved) {
        setBusy(false);
        co_return;
    }
    snack(this, QStringLiteral("Entwurf wurde gespeichert."), FeedbackSeverity::success);
    const qint64 id = offerWorkflowId(*m_serverOffer);
    Navigator *navigator = Navigator::of(this);
    if (id >= 1 && navigator && !m_hasUnsavedChanges) {
        // A created offer continues on its detail page.
        m_allowPop = true;
        m_busy = false;
        navigator->replaceTop(createOfferDetailPage(controller, id));
        co_return;
    }
    setBusy(false);
}

QCoro::Task<void> OfferEditorPage::saveStoredOffer()
{
    QPointer self(this);
    AppController &controller = m_controller;
    if (!validateForm())
        co_return;
    setBusy(true);
    const qint64 id = offerWorkflowId(*m_serverOffer);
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
        const QJsonValue answer = co_await updateOffer(controller, id, body);
        saved = asMap(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // What was typed stays; a stale version offers the reload instead.
        if (!handleSaveConflict(failure))
            snack(this, failure, QStringLiteral("Der Angebotsentwurf konnte nicht gespeichert werden."));
        setBusy(false);
        co_return;
    }
    // The service's answer is the page's state at once; the core data only follow it.
    m_serverOffer = saved;
    m_hasUnsavedChanges = m_editCount != m_sentEditCount;
    m_conflict = false;
    m_reviewState = DocumentEditorReviewState::notReviewed;
    redraw();
    snack(this, QStringLiteral("Entwurf wurde gespeichert."), FeedbackSeverity::success);
    co_await reloadCoreDataQuietly(controller);
    if (self)
        setBusy(false);
}

// --- Finalise ---

QCoro::Task<void> OfferEditorPage::finalizeDraft()
{
    QPointer self(this);
    AppController &controller = m_controller;
    if (m_busy)
        co_return;
    if (!canRunServerAction(QStringLiteral("FINALIZE"))) {
        snack(this, QStringLiteral("Dieses Angebot kann nicht finalisiert werden."),
              FeedbackSeverity::warning);
        co_return;
    }
    if (m_hasUnsavedChanges) {
        snack(this, QStringLiteral("Speichere den Entwurf vor dem Finalisieren."), FeedbackSeverity::warning);
        co_return;
    }
    if (m_reviewState != DocumentEditorReviewState::ready) {
        snack(this, QStringLiteral("Prüfe das Angebot vor dem Finalisieren."), FeedbackSeverity::warning);
        co_return;
    }
    const QString confirmLabel = QStringLiteral("Finalisieren");
    const QString message =
        QStringLiteral("Der geprüfte Stand wird als unveränderlicher Snapshot und PDF gespeichert.");
    const QString title = QStringLiteral("Angebot finalisieren?");
    const std::optional<bool> confirmed = co_await confirmDialog(this, confirmLabel, message, title);
    if (!self || !confirmed.value_or(false) || m_busy || !m_serverOffer)
        co_return;

    setBusy(true);
    const QJsonObject offer = *m_serverOffer;
    const QString key = m_keys.keyFor(kOfferWorkflowFinalize);
    QJsonObject finalized;
    std::exception_ptr failure;
    try {
        const QJsonValue answer = co_await finalizeOffer(controller, offer, key);
        finalized = asMap(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // The key stays for a retry, unless a conflict made every key stale.
        if (!handleSaveConflict(failure))
            snack(this, failure, QStringLiteral("Das Angebot konnte nicht finalisiert werden."));
        setBusy(false);
        co_return;
    }
    m_keys.clear(kOfferWorkflowFinalize);
    m_serverOffer = finalized;
    m_hasUnsavedChanges = false;
    m_conflict = false;
    redraw();
    snack(this, QStringLiteral("Angebot wurde finalisiert."), FeedbackSeverity::success);
    co_await reloadCoreDataQuietly(controller);
    if (self)
        setBusy(false);
}

// --- Send ---

QCoro::Task<void> OfferEditorPage::sendByEmail()
{
    QPointer self(this);
    AppController &controller = m_controller;
    if (m_busy)
        co_return;
    const bool canSend = canRunServerAction(QStringLiteral("SEND"));
    const bool canFinalize = canRunServerAction(QStringLiteral("FINALIZE"));
    if (!isPersisted() || (!canSend && !canFinalize)) {
        snack(this, QStringLiteral("Dieses Angebot kann im aktuellen Status nicht versendet werden."),
              FeedbackSeverity::warning);
        co_return;
    }
    if (!isWorkflowReviewCurrent())
        co_return;
    const QJsonObject offer = *m_serverOffer;
    if (const std::optional<QString> guard = offerValidityErrorForEmailSend(offer)) {
        snack(this, *guard, FeedbackSeverity::warning);
        co_return;
    }

    setBusy(true);
    auto delivery = std::make_shared<DocumentEmailDelivery>();
    delivery->document = offer;
    const QJsonObject company = controller.selectedCompany().value_or(QJsonObject());
    DocumentEditorEmailFacts facts;
    facts.document = offer;
    facts.numberKey = QStringLiteral("offerNumber");
    facts.numberFallback = QStringLiteral("Angebot");
    facts.shownCustomerName = displayCustomerName();
    facts.currency = m_currency;
    facts.companyName = asString(company.value(QStringLiteral("name")));
    facts.linkedCustomer = m_linkedCustomer;
    facts.typedEmail = m_recipientForm->emailField()->text();

    DocumentEditorEmailSend send;
    send.page = this;
    send.controller = &controller;
    send.inputs.controller = &controller;
    send.inputs.kind = DocumentEmailKind::offer;
    fillDocumentEditorEmailInputs(send.inputs, facts);
    send.inputs.canSend = canSend;
    send.inputs.canFinalize = canFinalize;
    send.inputs.onSend = [self, delivery](DocumentEmailRequest request) -> QCoro::Task<void> {
        if (!self)
            return failDocumentEmailDelivery(QStringLiteral("Das Angebot konnte nicht gesendet werden."));
        return self->deliverEmail(delivery, std::move(request));
    };
    send.inputs.onOpenPdf = [self] {
        if (self)
            self->previewPdf(true);
    };
    send.delivery = delivery;
    send.failureText = QStringLiteral("Das Angebot konnte nicht gesendet werden.");
    send.handleFailure = [self](std::exception_ptr failure) {
        return self && self->handleSaveConflict(failure);
    };
    send.reloadDocument = [self] { return self->reloadOfferQuietly(); };
    send.document = [self] { return self ? self->m_serverOffer : std::nullopt; };
    send.linkedCustomer = [self] { return self ? self->m_linkedCustomer : std::nullopt; };
    send.sentText = [](const QString &to, const QString &sentence) {
        return QStringLiteral("Angebot wurde an ") + to + QStringLiteral(" gesendet.") + sentence;
    };
    send.done = [self] { self->setBusy(false); };
    co_await runDocumentEditorEmailSend(std::move(send));
}

QCoro::Task<void> OfferEditorPage::deliverEmail(std::shared_ptr<DocumentEmailDelivery> delivery,
                                                DocumentEmailRequest request)
{
    QPointer self(this);
    AppController &controller = m_controller;
    if (isPersisted())
        delivery->document = *m_serverOffer;
    const QString key = m_keys.keyFor(kOfferWorkflowFinalize);
    DocumentEmailDeliveryTexts texts;
    texts.finalizeFailed =
        QStringLiteral("Angebot konnte nicht finalisiert und daher nicht versendet werden.");
    texts.finalizedNotSendable =
        QStringLiteral("Das Angebot wurde finalisiert, kann aber aktuell nicht versendet werden.");
    texts.finalizedSendFailed =
        QStringLiteral("Angebot wurde finalisiert, konnte aber nicht per E-Mail versendet werden.");
    DocumentEmailDeliverySteps steps = documentEditorDeliverySteps(
        DocumentEmailKind::offer,
        [&controller, key](QJsonObject document) {
            return finalizeOffer(controller, std::move(document), key);
        },
        [self](const QJsonObject &finalized) {
            if (!self)
                return;
            self->m_keys.clear(kOfferWorkflowFinalize);
            self->m_serverOffer = finalized;
            self->m_hasUnsavedChanges = false;
            self->redraw();
        },
        texts);
    co_await deliverDocumentEmail(controller, delivery, std::move(request), std::move(steps));
}

QCoro::Task<void> OfferEditorPage::reloadOfferContract()
{
    QPointer self(this);
    if (!isPersisted())
        co_return;
    const QJsonValue answer = co_await fetchOffer(m_controller, offerWorkflowId(*m_serverOffer));
    if (!self)
        co_return;
    m_serverOffer = asMap(answer);
    redraw();
}

QCoro::Task<void> OfferEditorPage::reloadOfferQuietly()
{
    try {
        co_await reloadOfferContract();
    } catch (...) {
    }
}

// --- Preview ---

QCoro::Task<void> OfferEditorPage::previewPdf(bool aboveDialogs)
{
    QPointer self(this);
    AppController &controller = m_controller;
    const bool above = aboveDialogs;
    if (!validateForm())
        co_return;
    const bool useStored = isPersisted() && !m_hasUnsavedChanges && isDocumentSnapshotReady(*m_serverOffer);
    const QJsonObject body = requestBody(std::nullopt);
    const qint64 id = isPersisted() ? offerWorkflowId(*m_serverOffer) : 0;
    // The e-mail dialog previews while its send keeps the page busy.
    const bool wasBusy = m_busy;
    setBusy(true);
    std::exception_ptr failure;
    try {
        QByteArray bytes;
        if (useStored) {
            bytes = co_await fetchOfferPdf(controller, id);
        } else {
            const QJsonValue answer = co_await previewOfferPdf(controller, body);
            bytes = pdfBytesFromDataUrl(asString(asMap(answer).value(QStringLiteral("pdfDataUrl"))));
        }
        if (!self)
            co_return;
        if (above)
            showPdfPreviewAbove(this, bytes, QStringLiteral("Angebots-PDF"), QString(),
                                QStringLiteral("offer-preview-close"));
        else
            co_await previewPdfBytes(this, bytes, QStringLiteral("Angebots-PDF"));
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

bool OfferEditorPage::handleSaveConflict(const std::exception_ptr &failure)
{
    if (!isPersisted() || !isDocumentVersionConflict(failure))
        return false;
    m_keys.clearAll();
    m_conflict = true;
    redraw();
    revealInScrollArea(m_banner);
    return true;
}

QCoro::Task<void> OfferEditorPage::reloadAfterConflict()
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
        const QJsonValue answer = co_await fetchOffer(controller, offerWorkflowId(*m_serverOffer));
        loaded = asMap(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    Navigator *navigator = Navigator::of(this);
    if (failure || !navigator) {
        // Only a reload that worked ends the conflict.
        if (failure)
            snack(this, failure, QStringLiteral("Das Angebot konnte nicht neu geladen werden."));
        m_reloadingAfterConflict = false;
        redraw();
        co_return;
    }
    m_keys.clearAll();
    m_hasUnsavedChanges = false;
    m_allowPop = true;
    OfferEditorStart start;
    start.offer = loaded;
    navigator->replaceTop(new OfferEditorPage(controller, start));
}

} // namespace torvana
