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
#include "documents/document_editor_refusal.h"
#include "documents/document_editor_wording.h"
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
#include "kit/suggestion_fields.h"
#include "offers/offer_api.h"
#include "offers/offer_line_list.h"
#include "offers/offer_validity_guard.h"
#include "platform/navigator.h"

#include <QJsonArray>

namespace torvana {

namespace {

// requestBody and createNewOffer accept the result only from 1 upwards, so 0 or a negative id
// counts there as having no usable record.
qint64 offerWorkflowId(const QJsonObject &record)
{
    return asInt(record.value(QStringLiteral("id")));
}

// Text of spaces alone becomes JSON null instead of an empty string, and other text is sent
// trimmed: " Hallo " goes out as "Hallo".
QJsonValue offerWorkflowTextOrNull(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

// An unknown gender is sent as an explicit null, so the key stays in the body.
QJsonValue offerWorkflowGender(const std::optional<QString> &gender)
{
    return gender ? QJsonValue(*gender) : QJsonValue(QJsonValue::Null);
}

} // namespace

// --- Request body ---

QJsonObject OfferEditorPage::requestBody(const std::optional<QJsonObject> &offerCustomer) const
{
    // The body mixes what the form shows now with what m_state.document holds. It is the same
    // builder for the shared workflow's hook and for previewPdf, so a change here reaches both.
    // Nothing is validated here.
    const DocumentRecipientDraft typed = m_recipientForm->draft();
    QJsonObject body;
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    body.insert(QStringLiteral("companyId"),
                companyId ? QJsonValue(*companyId) : QJsonValue(QJsonValue::Null));

    // The customer linked in the form comes first, then the stored offer's customerId.
    // m_unlinkedByHand blocks the second source; without it, a link the user has just removed
    // would return from the stored document. An id below 1 counts as no link.
    std::optional<qint64> linkedId;
    if (m_linkedCustomer && offerWorkflowId(*m_linkedCustomer) >= 1)
        linkedId = offerWorkflowId(*m_linkedCustomer);
    else if (m_state.document && !m_unlinkedByHand &&
             asInt(m_state.document->value(QStringLiteral("customerId"))) >= 1)
        linkedId = asInt(m_state.document->value(QStringLiteral("customerId")));

    // A customer handed in for this one request takes precedence over the linked one.
    if (m_structuredRecipient) {
        const std::optional<QJsonObject> chosen = offerCustomer ? offerCustomer : m_linkedCustomer;
        // Starting from linkedId means a chosen record without a usable id does not erase the
        // link: with a chosen id of 0 and a linked id of 7, the body carries 7.
        std::optional<qint64> customerId = linkedId;
        if (chosen && offerWorkflowId(*chosen) >= 1)
            customerId = offerWorkflowId(*chosen);
        body.insert(QStringLiteral("customerId"),
                    customerId ? QJsonValue(*customerId) : QJsonValue(QJsonValue::Null));
        body.insert(QStringLiteral("customerName"),
                    chosen ? documentCustomerName(*chosen) : typed.customerName());
        // For the address the typed value wins and the record only fills a blank field. The name
        // above goes the other way, as a chosen record replaces the typed name.
        QJsonValue email = offerWorkflowTextOrNull(typed.email);
        if (email.isNull() && chosen)
            email = offerWorkflowTextOrNull(asString(chosen->value(QStringLiteral("email"))));
        body.insert(QStringLiteral("customerEmail"), email);
        // The record's gender replaces the typed one, but only when normalizeCustomerGender
        // returns a value; otherwise the typed gender stays.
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
        // Without a structured recipient the name is read from its own field, not from the draft,
        // and only linkedId decides the customer. An offerCustomer argument has no effect in this
        // branch.
        body.insert(QStringLiteral("customerName"), m_recipientForm->customerNameField()->text().trimmed());
        body.insert(QStringLiteral("customerEmail"), offerWorkflowTextOrNull(typed.email));
        body.insert(QStringLiteral("customerGender"), offerWorkflowGender(typed.gender));
    }

    // When the conversion yields nothing, the offer date falls back to today, while the
    // valid-until date below becomes null because an offer may have no end date.
    const QString offerDate = dateInputToIso(m_offerDate->text());
    body.insert(QStringLiteral("offerDate"), offerDate.isEmpty() ? todayIso() : offerDate);
    const QString validUntil = dateInputToIso(m_validUntil->text());
    body.insert(QStringLiteral("validUntil"),
                validUntil.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(validUntil));
    body.insert(QStringLiteral("bindingType"), m_bindingType);
    // A new offer is fixed to DRAFT and EUR. A stored one sends its own status back and leaves the
    // key out when that is blank.
    if (!m_state.document) {
        body.insert(QStringLiteral("status"), QStringLiteral("DRAFT"));
        body.insert(QStringLiteral("currency"), QStringLiteral("EUR"));
    } else {
        const QString status = asString(m_state.document->value(QStringLiteral("status"))).trimmed();
        if (!status.isEmpty())
            body.insert(QStringLiteral("status"), status);
        // The currency field is optional. If it exists its text is normalised, so " chf " becomes
        // "CHF"; if not, m_currency is sent as it is.
        body.insert(QStringLiteral("currency"),
                    m_currencyInput ? m_currencyInput->text().trimmed().toUpper() : m_currency);
    }
    const InvoiceTotals sums = totals();
    body.insert(QStringLiteral("netAmount"), sums.net);
    body.insert(QStringLiteral("taxAmount"), sums.tax);
    body.insert(QStringLiteral("notes"), offerWorkflowTextOrNull(m_notes->markup()));
    QJsonArray lines;
    // The flag is read once so that all lines of one request are built under the same rule.
    // Positions follow the order of the drafts and start at 1, so three drafts get 1, 2 and 3
    // whatever numbers they had before.
    const bool small = smallBusiness();
    int position = 1;
    for (const InvoiceLineDraft &line : m_lineList->lines()->drafts())
        lines.append(line.toRequest(position++, small));
    body.insert(QStringLiteral("lines"), lines);
    // The version goes back exactly as it was loaded. The key is missing for a new offer and for a
    // stored one that carries no version.
    if (m_state.document) {
        const QJsonValue version = m_state.document->value(QStringLiteral("version"));
        if (!isAbsent(version))
            body.insert(QStringLiteral("version"), version);
    }
    return body;
}

// --- The shared workflow ---

void OfferEditorPage::setUpActions()
{
    // The workflow itself is shared between document kinds; this method supplies the offer's
    // wording, callbacks and service calls. Most hooks capture this page, so they may only run
    // while it exists.
    const DocumentEditorWording words{
        .noun = QStringLiteral("Angebot"),
        .compoundStem = QStringLiteral("Angebots"),
        .key = QStringLiteral("offer"),
        .finalizeMessage =
            QStringLiteral("Der geprüfte Stand wird als unveränderlicher Snapshot und PDF gespeichert."),
        .headerHint = QStringLiteral("Empfänger und Positionen erfassen")};
    // The texts are a local copy, so the two replacements below must happen before it is moved
    // into setUpDocumentActions.
    DocumentEditorTexts texts = documentEditorTexts(words);
    // The offer's delivery notices name it without an article, as its detail page does.
    texts.delivery.finalizeFailed =
        QStringLiteral("Angebot konnte nicht finalisiert und daher nicht versendet werden.");
    texts.delivery.finalizedSendFailed =
        QStringLiteral("Angebot wurde finalisiert, konnte aber nicht per E-Mail versendet werden.");

    DocumentEditorHooks hooks;
    hooks.requestBody = [this](const std::optional<QJsonObject> &customer) { return requestBody(customer); };
    // An empty result tells the workflow that there is no structured recipient to work with, which
    // differs from a structured recipient with blank fields.
    hooks.typedRecipient = [this] {
        return m_structuredRecipient ? std::optional<DocumentRecipientDraft>(m_recipientForm->draft())
                                     : std::nullopt;
    };
    hooks.applyCustomer = [this](const QJsonObject &customer) { applyCustomer(customer); };
    hooks.redraw = [this] { redraw(); };
    hooks.validateForm = [this] { return validateForm(); };
    hooks.clearLocalDraft = [this] { return clearCreateDraft(); };
    hooks.previewPdf = [this](bool aboveDialogs) { previewPdf(aboveDialogs); };
    // The wording is captured by value because the local object is gone by the time this hook
    // runs. The loaded document decides the page: one that is no longer editable gets the refusal
    // page, any other a fresh editor that starts from it.
    hooks.reloadedEditor = [this, words](const QJsonObject &loaded) -> QWidget * {
        if (!isEditableStoredDocument(loaded))
            return createRefusedDocumentEditorPage(words.noun, words.feminine, words.key);
        OfferEditorStart start;
        start.document = loaded;
        return new OfferEditorPage(m_controller, start);
    };

    DocumentEditorServiceCalls calls;
    calls.collection = DocumentCollection::offers;
    calls.finalize = &finalizeOffer;
    // The three objects are moved here, so nothing may be read from them or added to them
    // afterwards.
    setUpDocumentActions(std::move(texts), std::move(calls), std::move(hooks));
}

// --- Validation and review ---

bool OfferEditorPage::validateForm()
{
    // The sections are joined with &&, so a section check is skipped once an earlier one fails.
    // They must therefore not rely on each other's side effects. Both results go on separately,
    // because bad fields and incomplete sections are different findings.
    releaseDocumentEditorFocus(this);
    const bool valid = validateDocumentEditorFields(this, m_lineList->lines()->editors());
    const bool complete =
        isOfferSectionComplete() && isCustomerSectionComplete() && isPositionsSectionComplete();
    // Without a company the recipient section already says why.
    return documentEditorFormReady(this, valid, complete, m_controller.selectedCompanyId().has_value(),
                                   [this] { showOfferValidationSections(); });
}

// This runs the same checks as validateForm but makes no request: it records the outcome in
// m_state.reviewState for the page to show.
void OfferEditorPage::reviewOffer()
{
    releaseDocumentEditorFocus(this);
    const bool valid = validateDocumentEditorFields(this, m_lineList->lines()->editors());
    const bool complete =
        isOfferSectionComplete() && isCustomerSectionComplete() && isPositionsSectionComplete();
    if (!valid || !complete)
        showOfferValidationSections();
    // Both values must be set before redraw, which would otherwise draw the previous review
    // result.
    m_showValidation = true;
    m_state.reviewState = documentEditorReviewResult(valid, complete);
    redraw();
}

// The answer is no for an offer that is not stored and also for one whose contract lists no
// actions. The isPersisted check has to come first because the document is dereferenced after it.
bool OfferEditorPage::canRunServerAction(const QString &action) const
{
    if (!isPersisted())
        return false;
    const DocumentContract contract = documentContract(*m_state.document);
    return contract.hasAllowedActions && contract.allowedActions.contains(action);
}

// Builds the commands afresh from the current state in the order save, review, finalise, send.
// While the page is busy a command stays in the list but has no onPressed callback, so the buttons
// keep their places.
QList<DocumentEditorWorkflowCommand> OfferEditorPage::workflowCommands()
{
    const bool stored = isPersisted();
    const bool listed = stored && documentContract(*m_state.document).hasAllowedActions;
    QList<DocumentEditorWorkflowCommand> commands;
    // Saving is offered for a new offer, for a stored one without an action list, and for one
    // whose list contains EDIT. An offer that lists only FINALIZE thus gets review and finalise
    // but no save. A missing list permits saving here, whereas canRunServerAction treats it as a
    // refusal.
    if (!stored || !listed || canRunServerAction(QStringLiteral("EDIT"))) {
        DocumentEditorWorkflowCommand save;
        save.action = DocumentEditorWorkflowAction::saveDraft;
        save.busy = m_state.busy;
        if (!m_state.busy)
            save.onPressed = [this] { this->save(); };
        commands << save;
    }
    DocumentEditorWorkflowCommand review;
    review.action = DocumentEditorWorkflowAction::review;
    if (!m_state.busy)
        review.onPressed = [this] { reviewOffer(); };
    commands << review;
    if (canRunServerAction(QStringLiteral("FINALIZE"))) {
        DocumentEditorWorkflowCommand finalize;
        finalize.action = DocumentEditorWorkflowAction::finalize;
        finalize.description = QStringLiteral("Geprüften Stand als PDF festschreiben");
        if (!m_state.busy)
            finalize.onPressed = [this] { finalizeDraft(); };
        commands << finalize;
    }
    // Preparing the e-mail is not enough; the offer must also be sendable now or finalisable
    // first. With EMAIL_PREPARE and FINALIZE but no SEND the command appears, and sendByEmail
    // passes on canSend as false and canFinalize as true.
    if (canRunServerAction(QStringLiteral("EMAIL_PREPARE")) &&
        (canRunServerAction(QStringLiteral("SEND")) || canRunServerAction(QStringLiteral("FINALIZE")))) {
        DocumentEditorWorkflowCommand send;
        send.action = DocumentEditorWorkflowAction::send;
        send.description = QStringLiteral("Per E-Mail an den Kunden senden");
        if (!m_state.busy)
            send.onPressed = [this] { sendByEmail(); };
        commands << send;
    }
    return commands;
}

// --- Create and save ---

QCoro::Task<void> OfferEditorPage::save()
{
    // A second call while a request is running ends here, so it cannot create the offer twice.
    if (m_state.busy)
        co_return;
    if (isPersisted())
        co_await m_actions->saveStored();
    else
        co_await createNewOffer();
}

QCoro::Task<void> OfferEditorPage::createNewOffer()
{
    // The page can be closed and deleted during each co_await. The guarded pointer is therefore
    // tested after every one of them before a member is touched again, and a new await in this
    // method needs the same test.
    QPointer self(this);
    AppController &controller = m_controller;
    if (!validateForm())
        co_return;
    // There are three outcomes. An empty result stops here and leaves the local draft alone. False
    // still clears the draft and reloads the core data, but the editor stays open without the
    // success message. True goes on to the message and the detail page.
    const std::optional<bool> editsSaved = co_await m_actions->create();
    if (!self || !editsSaved)
        co_return;
    // The local draft is dropped only after create has returned a result, so a failed attempt
    // keeps what was typed.
    co_await clearCreateDraft();
    if (!self)
        co_return;
    co_await reloadCoreDataQuietly(controller);
    if (!self)
        co_return;
    if (!*editsSaved) {
        setBusy(false);
        co_return;
    }
    snack(this, QStringLiteral("Entwurf wurde gespeichert."), FeedbackSeverity::success);
    const qint64 id = offerWorkflowId(*m_state.document);
    Navigator *navigator = Navigator::of(this);
    // The switch needs a usable id, a navigator and no unsaved changes; otherwise replacing the
    // editor would discard input that has not been stored. When one is missing, the editor stays
    // and setBusy below releases it.
    if (id >= 1 && navigator && !m_state.hasUnsavedChanges) {
        // A created offer continues on its detail page, in the editor's own place.
        m_state.busy = false;
        m_actions->replaceEditor(createOfferDetailPage(controller, id));
        co_return;
    }
    setBusy(false);
}

// --- Finalise and send ---

QCoro::Task<void> OfferEditorPage::finalizeDraft()
{
    // The permission is read when the command runs, not when its button was built, so a contract
    // that has changed in between counts.
    return m_actions->finalize(canRunServerAction(QStringLiteral("FINALIZE")));
}

// Collects the page's current facts into one options object and leaves the sequence to m_actions.
// Name, currency, customer and typed address are fixed at this moment, while the handleFailure and
// deliver callbacks go back to the page when they are called.
QCoro::Task<void> OfferEditorPage::sendByEmail()
{
    const QJsonObject company = m_controller.selectedCompany().value_or(QJsonObject());
    DocumentEditorSendOptions send;
    send.kind = DocumentEmailKind::offer;
    send.canSend = canRunServerAction(QStringLiteral("SEND"));
    send.canFinalize = canRunServerAction(QStringLiteral("FINALIZE"));
    // The guard captures nothing and judges the offer it is handed, so it can check a newer
    // document than the one on the page now.
    send.guard = [](const QJsonObject &offer) { return offerValidityErrorForEmailSend(offer); };
    send.facts.numberKey = QStringLiteral("offerNumber");
    send.facts.numberFallback = QStringLiteral("Angebot");
    send.facts.shownCustomerName = displayCustomerName();
    send.facts.currency = m_currency;
    send.facts.companyName = asString(company.value(QStringLiteral("name")));
    send.facts.linkedCustomer = m_linkedCustomer;
    send.facts.typedEmail = m_recipientForm->emailField()->text();
    send.handleFailure = [this](std::exception_ptr failure) { return handleSaveConflict(failure); };
    send.sentText = [](const QString &to, const QString &sentence) {
        return QStringLiteral("Angebot wurde an ") + to + QStringLiteral(" gesendet.") + sentence;
    };
    send.deliver = [this](std::shared_ptr<DocumentEmailDelivery> delivery, DocumentEmailRequest request) {
        return deliverEmail(std::move(delivery), std::move(request));
    };
    return m_actions->sendByEmail(std::move(send));
}

QCoro::Task<void> OfferEditorPage::deliverEmail(std::shared_ptr<DocumentEmailDelivery> delivery,
                                                DocumentEmailRequest request)
{
    // A delivery may hold an older copy of the offer, so the page's stored document replaces it
    // first. The delivery is shared, which makes the new document visible to its other holders
    // too. Without a stored document it keeps its own.
    if (isPersisted())
        delivery->document = *m_state.document;
    return m_actions->deliverEmail(std::move(delivery), std::move(request), DocumentEmailKind::offer);
}

// --- Preview ---

QCoro::Task<void> OfferEditorPage::previewPdf(bool aboveDialogs)
{
    // The form must pass validation even when the stored PDF would be shown, because the check
    // comes before the source is chosen.
    AppController &controller = m_controller;
    const bool above = aboveDialogs;
    if (!validateForm())
        co_return;
    // The stored PDF is used only if it matches the form: the offer is stored, nothing is unsaved
    // and its snapshot is ready. A single unsaved change leads to a rendering of the current body
    // instead. The order matters, since isPersisted protects the dereference at the end.
    const bool useStored =
        isPersisted() && !m_state.hasUnsavedChanges && isDocumentSnapshotReady(*m_state.document);
    const QJsonObject body = requestBody(std::nullopt);
    const qint64 id = isPersisted() ? offerWorkflowId(*m_state.document) : 0;
    // Exactly one of the two callbacks is set. They hold the id or the body by value and the
    // controller by reference, never the page, so input typed while the request runs does not
    // alter the preview.
    DocumentEditorPdfSource source;
    if (useStored)
        source.stored = [&controller, id] { return fetchOfferPdf(controller, id); };
    else
        source.rendered = [&controller, body] { return previewOfferPdf(controller, body); };
    co_await m_actions->previewPdf(std::move(source), above);
}

// --- Conflict ---

bool OfferEditorPage::handleSaveConflict(const std::exception_ptr &failure)
{
    // Passes on whether the shared workflow took the failure as a version conflict; sendByEmail
    // hands this method over as its failure handler.
    return m_actions->takeVersionConflict(failure);
}

} // namespace torvana
