/*
 * Runs an editor's dealings with the service and the page stack: create, save, finalise, send,
 * preview, reload, recipient choice and leaving. DocumentEditorActions changes a state shared with
 * the page, reads and fills the form through hooks, and asks for a redraw so that the page
 * follows. Creates, saves and finalises are kept under names made from the draft or document id,
 * so an attempt with a lost answer can be found and repeated. Because this object goes with the
 * page, its coroutines watch the page while they wait. Comparing edit counts shows whether
 * something was typed after the last request was built.
 */
#include "documents/document_editor_actions.h"

#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/custom_units.h"
#include "documents/document_customer_linking.h"
#include "documents/document_detail_page.h"
#include "documents/document_detail_steps.h"
#include "documents/document_editor_frame.h"
#include "documents/document_editor_header.h"
#include "documents/document_editor_refusal.h"
#include "documents/document_kept_steps.h"
#include "documents/document_preview_page.h"
#include "documents/invoice_line_editor.h"
#include "documents/pdf_files.h"
#include "documents/rich_notes_field.h"
#include "kit/app_text_field.h"
#include "kit/confirm_dialog.h"
#include "kit/document_conflict_banner.h"
#include "kit/feedback.h"
#include "kit/mobile_editor_section.h"
#include "kit/page_directory.h"
#include "kit/scroll_reveal.h"
#include "platform/navigator.h"

#include <QPushButton>
#include <QTimer>

namespace torvana {

namespace {

qint64 documentEditorIdOf(const QJsonObject &record)
{
    return asInt(record.value(QStringLiteral("id")));
}

// Stands in for a reload once the page is gone.
QCoro::Task<void> documentEditorNoReload()
{
    co_return;
}

} // namespace

void releaseDocumentEditorFocus(QWidget *page)
{
    // The window is asked, not the page, so a focused widget outside the page loses its focus too.
    if (QWidget *focused = page->window()->focusWidget())
        focused->clearFocus();
}

bool validateDocumentEditorFields(QWidget *page, const QList<InvoiceLineEditor *> &lines)
{
    bool valid = AppTextField::validateAll(page);
    // validate() stands left of the && so that it runs for each line, even after an earlier field
    // or line has failed.
    for (InvoiceLineEditor *editor : lines)
        valid = editor->validate() && valid;
    return valid;
}

bool documentEditorFormReady(QWidget *page, bool valid, bool complete, bool companySelected,
                             const std::function<void()> &showProblems)
{
    if (valid && complete && companySelected)
        return true;
    // Without a selected company showProblems is the only reaction, because the hint about marked
    // fields would not name the cause.
    showProblems();
    if (companySelected)
        snack(page, QStringLiteral("Bitte prüfe die markierten Felder."), FeedbackSeverity::warning);
    return false;
}

void setDocumentEditorSectionState(MobileEditorSection *section, bool expanded, const QString &summary,
                                   bool complete, bool showValidation)
{
    MobileEditorSection::State state;
    state.expanded = expanded;
    state.summary = summary;
    state.complete = complete;
    // The count works as a flag: an incomplete section shows 1 once validation is on, however many
    // of its fields are wrong, and 0 before that.
    state.errorCount = showValidation && !complete ? 1 : 0;
    section->setState(state);
}

RichNotesField *documentEditorClosingTextField(RichNotesController *notes, const QString &label,
                                               const QString &key, const QString &helperText,
                                               std::function<void()> onChanged)
{
    RichNotesFieldOptions options;
    options.label = label;
    options.key = key;
    options.hint = QStringLiteral("Vielen Dank für dein Vertrauen.");
    options.helperText = helperText;
    options.minLines = 2;
    options.maxMarkupLength = 4000;
    // The new markup is not passed on, only the fact that it changed. onChanged is called without
    // a check, so it must hold a callable.
    options.onChanged = [changed = std::move(onChanged)](const QString &) { changed(); };
    // No parent is passed here, so the caller has to place the field.
    return new RichNotesField(notes, options);
}

QCoro::Task<bool> confirmDocumentEditorDiscard(QWidget *page, QString message)
{
    ConfirmDialogOptions options;
    options.confirmIcon = IconKind::deleteBin;
    options.tone = ConfirmDialogTone::danger;
    const QString confirmLabel = QStringLiteral("Werte verwerfen");
    const QString question = message;
    const QString title = QStringLiteral("Alle Werte verwerfen?");
    const std::optional<bool> confirmed =
        co_await confirmDialog(page, confirmLabel, question, title, options);
    // A dialog that ends without an answer counts as a no, so the values stay.
    co_return confirmed.value_or(false);
}

DocumentEditorReviewState documentEditorReviewResult(bool valid, bool complete)
{
    return valid && complete ? DocumentEditorReviewState::ready : DocumentEditorReviewState::issues;
}

bool DocumentEditorState::isPersisted() const
{
    // Having a document is not enough. One that isEditableStoredDocument turns down counts as not
    // persisted, so takeVersionConflict, reloadDocument and followOtherChange leave it alone.
    return document && isEditableStoredDocument(*document);
}

// The controller and the state remain the caller's and must outlive this object, while the texts,
// calls and hooks are moved in.
DocumentEditorActions::DocumentEditorActions(QWidget *page, AppController &controller,
                                             DocumentEditorState &state, DocumentEditorTexts texts,
                                             DocumentEditorServiceCalls calls, DocumentEditorHooks hooks)
    : m_page(page), m_controller(controller), m_state(state), m_texts(std::move(texts)),
      m_calls(std::move(calls)), m_hooks(std::move(hooks))
{
}

KeptName DocumentEditorActions::createName() const
{
    // The draft id makes the name repeatable: as long as the draft keeps its id, a later attempt
    // finds the create that an earlier one started.
    return keptCreationName(documentKeptEntity(m_calls.collection), m_hooks.draftId());
}

KeptName DocumentEditorActions::customerCreateName() const
{
    // It shares the draft id with createName but uses another entity, so a draft can have a
    // customer create and a document create open side by side.
    return keptCreationName(KeptEntity::customer, m_hooks.draftId());
}

// Gives the body that an unanswered create of this draft was sent with. A stored document has
// none, since its create is settled.
std::optional<QJsonObject> DocumentEditorActions::heldCreateBody()
{
    if (m_state.isPersisted())
        return std::nullopt;
    const KeyedRequestPtr create = findKeptRequest(m_controller, createName());
    if (!create || !create->isHeld())
        return std::nullopt;
    return create->body().toObject();
}

KeptName DocumentEditorActions::finalizeName() const
{
    // Without a document the id is 0, so the name can be formed at any time, although it then
    // belongs to no stored document.
    const qint64 id = m_state.document ? documentEditorIdOf(*m_state.document) : 0;
    return keptActionName(documentKeptEntity(m_calls.collection), id, KeptAction::finalize);
}

KeyedRequestPtr DocumentEditorActions::createRequest()
{
    return keptRequest(m_controller, createName());
}

KeyedRequestPtr DocumentEditorActions::saveRequest()
{
    // A save carries the version but no key: a repeat that meets 409 asks the stored document.
    return keptRequest(m_controller, saveName(m_state.document ? documentEditorIdOf(*m_state.document) : 0));
}

KeptName DocumentEditorActions::saveName(qint64 id) const
{
    return keptActionName(documentKeptEntity(m_calls.collection), id, KeptAction::save);
}

KeyedRequestPtr DocumentEditorActions::finalizeRequest()
{
    return keptRequest(m_controller, finalizeName());
}

// The finalise is looked up by the id in m_state.document, the save by the id of the document
// passed in. Both must therefore be the same document, as they are for the callers here.
void DocumentEditorActions::endShownFinalize(const QJsonObject &document)
{
    // A reload that shows the document final ends a finalisation whose answer was lost.
    const KeyedRequestPtr finalize = findKeptRequest(m_controller, finalizeName());
    if (finalize && finalize->isHeld() &&
        documentStepShownDone(QStringLiteral("finalize"), {}, {}, {}, document))
        finalize->endOnEvidence();
    // Likewise a save whose answer was lost and whose content the document holds.
    const KeyedRequestPtr save = findKeptRequest(m_controller, saveName(documentEditorIdOf(document)));
    // A held save whose content the document does not contain stays open, so that the next save
    // can repeat it.
    if (save && save->isHeld() && documentSaveStored(save->body().toObject(), document))
        save->endOnEvidence();
}

void DocumentEditorActions::setBusy(bool busy)
{
    m_state.busy = busy;
    m_hooks.redraw();
}

bool DocumentEditorActions::isReviewCurrent()
{
    // Unsaved edits are reported first: saving a changed draft resets the review, so a review done
    // before the save would have to be repeated.
    if (m_state.hasUnsavedChanges) {
        snack(m_page, QStringLiteral("Speichere den Entwurf vor dieser Aktion."), FeedbackSeverity::warning);
        return false;
    }
    if (m_state.reviewState != DocumentEditorReviewState::ready) {
        snack(m_page, m_texts.reviewBeforeAction, FeedbackSeverity::warning);
        return false;
    }
    return true;
}

// Returns true when the failure has become the conflict banner; the caller then shows no message
// of its own. A document that is not persisted has no stored state to reload, so its failure is
// declined here.
bool DocumentEditorActions::takeVersionConflict(const std::exception_ptr &failure)
{
    if (!m_state.isPersisted() || !isDocumentVersionConflict(failure))
        return false;
    m_state.conflict = true;
    // The redraw comes before the scrolling, since m_banner is not set until conflictBanner has
    // run with the conflict flag raised.
    m_hooks.redraw();
    // The action was pressed further down; the banner with its way out sits on top.
    revealInScrollArea(m_banner);
    return true;
}

QWidget *DocumentEditorActions::conflictBanner()
{
    if (!m_state.conflict) {
        m_banner = nullptr; // the frame deletes what it is no longer given
        return nullptr;
    }
    const bool reloading = m_state.reloadingAfterConflict;
    // A redraw reuses the banner as long as its reloading state still fits. The state is handed
    // over at construction, so a change of it needs a new banner.
    if (!m_banner || m_banner->isReloading() != reloading)
        m_banner = new DocumentConflictBanner(
            m_texts.subject, [this] { reloadAfterConflict(); }, reloading);
    return m_banner;
}

// --- Create and save ---

QCoro::Task<std::optional<bool>> DocumentEditorActions::create()
{
    // Nothing of this object is touched once the page is gone: it goes with the page.
    QPointer<QWidget> page = m_page;
    AppController &controller = m_controller;
    DocumentEditorState &state = m_state;
    // The result has three meanings: no value when the attempt brought no stored document or the
    // page is gone, false when the document is stored but later edits are not, and true when both
    // are stored.
    setBusy(true);
    QJsonObject created;
    QJsonObject sent;
    bool editedSinceSent = false;
    std::optional<QJsonObject> customer;
    std::exception_ptr failure;
    try {
        // The recipient's customer is settled first, because the request body is built with it. If
        // this step fails, no document request is sent.
        customer = co_await ensureRecipientCustomer();
        if (!page)
            co_return std::nullopt;
        const QJsonObject body = m_hooks.requestBody(customer);
        // The count is noted together with the body. If it is 5 here and 7 when the answer comes,
        // two edits were not sent and the document is marked as unsaved below.
        state.sentEditCount = state.editCount;
        // The same key until a create succeeds: a retry after a lost answer is no second document,
        // and it carries the body of the first attempt.
        const KeyedRequestPtr request = createRequest();
        // A held create repeats its first body; what was edited since follows as a change.
        sent = request->isHeld() ? request->body().toObject() : body;
        // For a fresh request the sent body is the current one, so this can be true only for a
        // repeat whose form was edited after the first attempt.
        editedSinceSent = sent != body;
        const QJsonValue answer = co_await createDocument(controller, m_calls.collection, request, sent);
        created = asMap(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!page)
        co_return std::nullopt;
    if (failure) {
        // A refused create stored nothing and ended its request: the next attempt sends the form
        // as it is then. A lost answer is no failure: the next attempt repeats the create.
        showFailure(failure, m_texts.createFailed);
        // This method ends the busy state only on failure. After a stored create the page is still
        // busy when the task completes, which leaves it to the caller to end that after its own
        // follow-ups.
        setBusy(false);
        co_return std::nullopt;
    }

    // Stored: the page is the saved document from now on, whatever the follow-ups do.
    if (m_hooks.adoptCreated)
        m_hooks.adoptCreated(created, sent, editedSinceSent);
    else
        state.document = created;
    // What was typed while the create ran was not sent.
    state.hasUnsavedChanges = state.editCount != state.sentEditCount;
    // Whatever was reviewed before belonged to an unstored form, so the stored document starts
    // without a review.
    state.reviewState = DocumentEditorReviewState::notReviewed;
    m_hooks.redraw();

    bool editsSaved = true;
    if (editedSinceSent) {
        // The repeated create stored the form as first sent; the edits since go as a change.
        QJsonObject saved;
        std::exception_ptr saveFailure;
        try {
            const QJsonObject changes = m_hooks.requestBody(customer);
            // No wait lies between building the changes and noting the count, so the two describe
            // the same state of the form.
            state.sentEditCount = state.editCount;
            const QJsonValue answer =
                co_await updateDocument(controller, m_calls.collection, documentEditorIdOf(created), changes);
            saved = asMap(answer);
        } catch (...) {
            saveFailure = std::current_exception();
        }
        if (!page)
            co_return std::nullopt;
        if (saveFailure) {
            editsSaved = false;
            // Set outright and not by comparison: sentEditCount was already raised for this
            // attempt, so equal counts would make the failed edits look stored.
            state.hasUnsavedChanges = true;
            if (!takeVersionConflict(saveFailure))
                snack(page, saveFailure, m_texts.createEditsNotSaved);
        } else {
            // The answer of the update replaces the one of the create, so later steps build on the
            // newest stored state.
            state.document = saved;
            state.hasUnsavedChanges = state.editCount != state.sentEditCount;
        }
        m_hooks.redraw();
    }
    co_return editsSaved;
}

QCoro::Task<void> DocumentEditorActions::saveStored()
{
    QPointer<QWidget> page = m_page;
    DocumentEditorState &state = m_state;
    if (!m_hooks.validateForm())
        co_return;
    setBusy(true);
    // The document is read without a check, so this may be called only while state.document is
    // set.
    const qint64 id = documentEditorIdOf(*state.document);
    // Nothing was edited since the document was last stored or loaded: its check still holds.
    const bool unchanged = !state.hasUnsavedChanges;
    // Shared with sendStoredSave, which fills it once a repeated save stood and only newer edits
    // remain to be sent. A thrown failure carries no result, so this is how the branch below
    // learns what was stored nevertheless.
    const auto repeated = std::make_shared<std::optional<QJsonObject>>();
    QJsonObject saved;
    std::exception_ptr failure;
    try {
        const std::optional<QJsonObject> customer = co_await ensureRecipientCustomer();
        if (!page)
            co_return;
        saved = co_await sendStoredSave(id, customer, repeated);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!page)
        co_return;
    if (failure) {
        if (*repeated) {
            // The held save stood; only what was edited after it is not stored.
            state.document = **repeated;
            state.hasUnsavedChanges = true;
        }
        failChange(failure, m_texts.saveFailed);
        co_return;
    }
    // A stored draft that changed must be reviewed again before it goes out.
    if (!unchanged)
        state.reviewState = DocumentEditorReviewState::notReviewed;
    // settleChange also ends the busy state, so nothing more is needed here after a successful
    // save.
    co_await settleChange(saved, QStringLiteral("Entwurf wurde gespeichert."));
}

QCoro::Task<QJsonObject>
DocumentEditorActions::sendStoredSave(qint64 id, std::optional<QJsonObject> customer,
                                      std::shared_ptr<std::optional<QJsonObject>> repeated)
{
    // A fresh save takes one request. A held save is repeated first and, if the form has changed
    // since, followed by a second save with the newer edits. The task gives the document as last
    // stored, or throws the failure of the step that did not succeed.
    QPointer<QWidget> page = m_page;
    AppController &controller = m_controller;
    DocumentEditorState &state = m_state;
    const DocumentCollection collection = m_calls.collection;
    const std::optional<QJsonObject> recipient = std::move(customer);
    const std::shared_ptr<std::optional<QJsonObject>> stood = std::move(repeated);
    const KeyedRequestPtr request = saveRequest();
    const bool repeat = request->isHeld();
    // Taken before the request is sent again, because the checks below need exactly what the lost
    // save carried.
    const QJsonObject held = request->body().toObject();
    const QJsonObject body = m_hooks.requestBody(recipient);
    // A repeat carries the form as it was when the lost save went; the edit count stays that one's.
    if (!repeat)
        state.sentEditCount = state.editCount;
    QJsonObject saved;
    std::exception_ptr failure;
    try {
        saved = asMap(co_await saveDocument(controller, collection, id, request, body));
    } catch (...) {
        failure = std::current_exception();
    }
    // Only a repeat is examined this way. A conflict on a first save means that someone else's
    // change came in between, so it is passed on as it is.
    if (failure && repeat && keyedOutcomeOf(failure) == KeyedOutcome::conflict) {
        // The lost save may itself have moved the version: the stored document says whether it holds it.
        std::optional<QJsonObject> stored;
        // If this fetch fails as well, stored stays empty and the original conflict is thrown
        // below, not the error of the fetch.
        try {
            stored = asMap(co_await fetchDocument(controller, collection, id));
        } catch (...) {
        }
        if (stored && documentSaveStored(held, *stored)) {
            saved = *stored;
            failure = nullptr;
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    // Without a page there is no form left to read edits from, and a fresh save or an unchanged
    // form has none to add.
    if (!page || !repeat || body == held)
        co_return saved;
    // The repeat stored the form as first sent; what was edited since goes as a save of its own,
    // on the version the repeat made.
    *stood = saved;
    state.document = saved;
    const QJsonObject edits = m_hooks.requestBody(recipient);
    // The count moves on only now, because the repeat above did not contain these edits.
    state.sentEditCount = state.editCount;
    const KeyedRequestPtr next = saveRequest();
    co_return asMap(co_await saveDocument(controller, collection, id, next, edits));
}

void DocumentEditorActions::showFailure(const std::exception_ptr &failure, const QString &text)
{
    // The outcome decides the tone. Busy and unknown are given as information, since neither says
    // that the step failed; a conflict becomes the banner, and a refusal shows the error with the
    // caller's text.
    switch (keyedOutcomeOf(failure)) {
    case KeyedOutcome::success:
    case KeyedOutcome::dropped:
        return;
    case KeyedOutcome::busy:
        snack(m_page, keyedBusyNote(), FeedbackSeverity::info);
        return;
    case KeyedOutcome::unknown:
        // The service may have acted: the note says what the next attempt does.
        snack(m_page, unknownOutcomeNote(failure), FeedbackSeverity::info);
        return;
    case KeyedOutcome::conflict:
        // A conflict that takeVersionConflict declines, as when a document that is not yet stored
        // is being created, falls through to the ordinary message.
        if (takeVersionConflict(failure))
            return;
        break;
    case KeyedOutcome::refused:
        break;
    }
    snack(m_page, failure, text);
}

void DocumentEditorActions::failChange(const std::exception_ptr &failure, const QString &text)
{
    showFailure(failure, text);
    setBusy(false);
}

QCoro::Task<void> DocumentEditorActions::settleChange(QJsonObject answer, QString successText)
{
    QPointer<QWidget> page = m_page;
    AppController &controller = m_controller;
    // The caller must have set sentEditCount when it built its request, because the comparison
    // below rests on it.
    m_state.document = answer;
    // What was typed while the request ran was not sent.
    m_state.hasUnsavedChanges = m_state.editCount != m_state.sentEditCount;
    m_state.conflict = false;
    m_hooks.redraw();
    snack(page, successText, FeedbackSeverity::success);
    // Success is announced before this wait, but the page stays busy until the core data has been
    // reloaded.
    co_await reloadCoreDataQuietly(controller);
    if (page)
        setBusy(false);
}

// --- Finalise ---

QCoro::Task<void> DocumentEditorActions::finalize(bool allowed)
{
    QPointer<QWidget> page = m_page;
    AppController &controller = m_controller;
    DocumentEditorState &state = m_state;
    // The refusals run from the general to the particular, and each ends with its own hint; a busy
    // page is passed over silently.
    if (state.busy)
        co_return;
    if (!allowed) {
        snack(page, m_texts.cannotFinalize, FeedbackSeverity::warning);
        co_return;
    }
    if (state.hasUnsavedChanges) {
        snack(page, QStringLiteral("Speichere den Entwurf vor dem Finalisieren."), FeedbackSeverity::warning);
        co_return;
    }
    if (state.reviewState != DocumentEditorReviewState::ready) {
        snack(page, m_texts.reviewBeforeFinalize, FeedbackSeverity::warning);
        co_return;
    }
    const QString confirmLabel = QStringLiteral("Finalisieren");
    const QString message = m_texts.finalizeMessage;
    const QString title = m_texts.finalizeTitle;
    const std::optional<bool> confirmed = co_await confirmDialog(page, confirmLabel, message, title);
    // The dialog was open for any length of time, so the page, the busy flag and the document are
    // checked again before anything is sent.
    if (!page || !confirmed.value_or(false) || state.busy || !state.document)
        co_return;

    setBusy(true);
    // A copy goes to the service, so a redraw or a change of the state during the request cannot
    // alter what is finalised.
    const QJsonObject document = *state.document;
    // Noted for settleChange, which compares the counts when the editor cannot give way to a
    // detail page.
    state.sentEditCount = state.editCount;
    const KeyedRequestPtr request = finalizeRequest();
    QJsonObject finalized;
    std::exception_ptr failure;
    try {
        const QJsonValue answer = co_await m_calls.finalize(controller, request, document);
        finalized = asMap(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!page)
        co_return;
    if (failure) {
        // A lost answer keeps the request for its repeat, from here or the detail page.
        failChange(failure, m_texts.finalizeFailed);
        co_return;
    }
    // Locked now: nothing typed in this editor can be stored any more, so it gives way to the
    // detail page instead of offering a form whose changes could never be saved.
    state.document = finalized;
    state.conflict = false;
    // The window outlives the editor that gives way.
    const QPointer<QWidget> window = page->window();
    // Where no detail page can be shown, the editor stays and takes over the finalised document,
    // and settleChange ends its busy state.
    if (!handOverLockedDocument()) {
        co_await settleChange(finalized, m_texts.finalized);
        co_return;
    }
    if (window)
        snack(window, m_texts.finalized, FeedbackSeverity::success);
    // The local reference is used because the hand-over may already have deleted this object.
    co_await reloadCoreDataQuietly(controller);
}

bool DocumentEditorActions::handOverLockedDocument()
{
    Navigator *navigator = m_page ? Navigator::of(m_page) : nullptr;
    // An id of 0 stands for no document, and a detail page cannot be opened for it.
    const qint64 id = m_state.document ? documentEditorIdOf(*m_state.document) : 0;
    if (!navigator || id < 1)
        return false;
    const QString entity = m_calls.collection == DocumentCollection::offers ? QStringLiteral("offer")
                                                                            : QStringLiteral("invoice");
    // Both flags are cleared before the swap, since unsaved edits or a busy state would otherwise
    // hold the editor back.
    m_state.hasUnsavedChanges = false;
    m_state.busy = false;
    // The search starts at 1 because the page below is read at index - 1. With the detail page at
    // 1 and the editor at 2, it finds the editor at 2 and the detail page under it.
    for (int index = 1; index < navigator->depth(); ++index) {
        if (navigator->pageAt(index) != m_page)
            continue;
        // Opened from the document's own detail page: going back there shows it locked.
        const QPointer<DocumentDetailPage> below =
            qobject_cast<DocumentDetailPage *>(navigator->pageAt(index - 1));
        // Kind and id must both match, so going back never lands on the detail page of another
        // document that happens to lie below.
        if (below && below->documentId() == id && below->kindKey() == entity) {
            m_state.leaveAllowed = true;
            // After a successful removal only local variables are used, because the editor and
            // this object may be gone.
            if (navigator->remove(m_page)) {
                // The page below is tested again, since the removal ran other code in between. It
                // is then loaded anew, because it still shows the document as it was before
                // finalising.
                if (below)
                    below->load();
                return true;
            }
        }
        // The editor has been found but cannot simply be taken off the stack, so a new detail page
        // takes its place below.
        break;
    }
    QWidget *detail = m_calls.collection == DocumentCollection::offers
                          ? createOfferDetailPage(m_controller, id)
                          : createInvoiceDetailPage(m_controller, id);
    return replaceEditor(detail);
}

// --- Send ---

QCoro::Task<void> DocumentEditorActions::sendByEmail(DocumentEditorSendOptions options)
{
    QPointer<QWidget> page = m_page;
    // self and state are plain pointers that are valid only as long as the page, so the lambdas
    // below test the page before they use them.
    DocumentEditorActions *self = this;
    AppController &controller = m_controller;
    DocumentEditorState *state = &m_state;
    const DocumentEditorSendOptions chosen = std::move(options);
    if (state->busy)
        co_return;
    // A document that can only be finalised may still go on, as finalising can be part of the
    // sending.
    if (!state->isPersisted() || (!chosen.canSend && !chosen.canFinalize)) {
        snack(page, m_texts.cannotSend, FeedbackSeverity::warning);
        co_return;
    }
    if (!isReviewCurrent())
        co_return;
    // The guard, the delivery and the e-mail facts all work with this one copy, so they agree even
    // if the state changes later.
    const QJsonObject document = *state->document;
    if (chosen.guard) {
        if (const std::optional<QString> refused = chosen.guard(document)) {
            snack(page, *refused, FeedbackSeverity::warning);
            co_return;
        }
    }

    setBusy(true);
    // The dialog's send, the surrounding run and the closing step share this record; through it
    // the last one learns whether the document was finalised on the way.
    auto delivery = std::make_shared<DocumentEmailDelivery>();
    delivery->document = document;
    DocumentEditorEmailFacts facts = chosen.facts;
    facts.document = document;
    const QString sendFailed = m_texts.sendFailed;
    // The hooks and options that the callbacks need are copied into locals, so that the lambdas
    // hold their own copies and do not reach into this object for them.
    const auto deliver = chosen.deliver;
    const auto previewAbove = m_hooks.previewPdf;
    const auto linkedCustomer = m_hooks.linkedCustomer;
    const auto handleFailure = chosen.handleFailure;

    DocumentEditorEmailSend send;
    send.page = page;
    send.controller = &controller;
    send.inputs.controller = &controller;
    send.inputs.kind = chosen.kind;
    fillDocumentEditorEmailInputs(send.inputs, facts);
    send.inputs.canSend = chosen.canSend;
    send.inputs.canFinalize = chosen.canFinalize;
    send.inputs.onSend = [page, delivery, deliver,
                          sendFailed](DocumentEmailRequest request) -> QCoro::Task<void> {
        // Once the page is gone nothing is sent, and the attempt ends as a failure instead of
        // passing for a delivery.
        if (!page)
            return failDocumentEmailDelivery(sendFailed);
        return deliver(delivery, std::move(request));
    };
    send.inputs.onOpenPdf = [page, previewAbove] {
        if (page)
            previewAbove(true);
    };
    send.delivery = delivery;
    send.failureText = sendFailed;
    if (handleFailure)
        send.handleFailure = [page, handleFailure](std::exception_ptr failure) {
            // A page that is gone answers false, so the failure does not count as handled.
            return page && handleFailure(failure);
        };
    send.reloadDocument = [page, self] {
        return page ? self->reloadDocumentQuietly() : documentEditorNoReload();
    };
    send.document = [page, state] { return page ? state->document : std::nullopt; };
    send.linkedCustomer = [page, linkedCustomer] {
        return page ? linkedCustomer() : std::optional<QJsonObject>();
    };
    send.sentText = chosen.sentText;
    send.done = [page, self, delivery] {
        if (!page)
            return;
        // Busy ends before the hand-over, which may delete the page and this object along with it.
        self->setBusy(false);
        // Finalised on the way: the locked document is shown where it cannot be edited.
        if (delivery->finalized)
            self->handOverLockedDocument();
    };
    co_await runDocumentEditorEmailSend(std::move(send));
}

QCoro::Task<void> DocumentEditorActions::deliverEmail(std::shared_ptr<DocumentEmailDelivery> delivery,
                                                      DocumentEmailRequest request, DocumentEmailKind kind)
{
    QPointer<QWidget> page = m_page;
    DocumentEditorActions *self = this;
    AppController &controller = m_controller;
    // This is the same kept request that the finalise action uses. A finalise whose answer was
    // lost is thus repeated by sending, instead of a second one being started.
    const KeyedRequestPtr finalize = finalizeRequest();
    const auto finalizeCall = m_calls.finalize;
    DocumentEmailDeliverySteps steps = documentEditorDeliverySteps(
        kind,
        [&controller, finalize, finalizeCall](QJsonObject document) {
            return finalizeCall(controller, finalize, std::move(document));
        },
        [page, self](const QJsonObject &finalized) {
            // The finalise has taken effect even if the page has gone meanwhile; only showing it
            // is skipped.
            if (!page)
                return;
            self->m_state.document = finalized;
            // The document is locked now, so the editor no longer treats anything in the form as a
            // change to be stored.
            self->m_state.hasUnsavedChanges = false;
            self->m_hooks.redraw();
        },
        m_texts.delivery);
    co_await deliverDocumentEmail(controller, delivery, std::move(request), std::move(steps));
}

QCoro::Task<void> DocumentEditorActions::reloadDocument()
{
    QPointer<QWidget> page = m_page;
    if (!m_state.isPersisted())
        co_return;
    const QJsonValue answer =
        co_await fetchDocument(m_controller, m_calls.collection, documentEditorIdOf(*m_state.document));
    if (!page)
        co_return;
    m_state.document = asMap(answer);
    // This must follow the assignment above, because the name of the finalise is formed from the
    // document in the state.
    endShownFinalize(*m_state.document);
    m_hooks.redraw();
}

QCoro::Task<void> DocumentEditorActions::reloadDocumentQuietly()
{
    // The document is replaced only after a successful fetch, so a failure swallowed here leaves
    // the shown one as it was.
    try {
        co_await reloadDocument();
    } catch (...) {
    }
}

// --- Preview ---

QCoro::Task<void> DocumentEditorActions::previewPdf(DocumentEditorPdfSource source, bool aboveDialogs)
{
    QPointer<QWidget> page = m_page;
    const DocumentEditorPdfSource from = std::move(source);
    const bool above = aboveDialogs;
    // The e-mail dialog previews while its send keeps the page busy.
    const bool wasBusy = m_state.busy;
    setBusy(true);
    std::exception_ptr failure;
    try {
        QByteArray bytes;
        // A stored source gives the PDF bytes directly, whereas a rendered one answers with a data
        // URL that has to be decoded. rendered must therefore be set whenever stored is not.
        if (from.stored) {
            bytes = co_await from.stored();
        } else {
            const QJsonValue answer = co_await from.rendered();
            bytes = pdfBytesFromDataUrl(asString(asMap(answer).value(QStringLiteral("pdfDataUrl"))));
        }
        if (!page)
            co_return;
        const QString title = m_texts.pdfTitle;
        // The preview above a dialog is not awaited, so this task goes on at once; the plain
        // preview is awaited before the busy state can end.
        if (above)
            showPdfPreviewAbove(page, bytes, title, QString(), m_texts.pdfCloseKey);
        else
            co_await previewPdfBytes(page, bytes, title);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!page)
        co_return;
    if (failure)
        snack(page, failure, QStringLiteral("Die PDF-Vorschau konnte nicht erstellt werden."));
    // Only a busy state that this call began is ended. If a send was already running, the page
    // must stay blocked until that send is done.
    if (!wasBusy)
        setBusy(false);
}

// --- Conflict ---

QCoro::Task<void> DocumentEditorActions::reloadAfterConflict()
{
    QPointer<QWidget> page = m_page;
    AppController &controller = m_controller;
    DocumentEditorState &state = m_state;
    // A second press while the reload runs is ignored, so the editor cannot be replaced twice.
    if (!state.isPersisted() || state.reloadingAfterConflict)
        co_return;
    // The redraw after this makes conflictBanner build the banner in its reloading form.
    state.reloadingAfterConflict = true;
    m_hooks.redraw();
    QJsonObject loaded;
    std::exception_ptr failure;
    try {
        const QJsonValue answer =
            co_await fetchDocument(controller, m_calls.collection, documentEditorIdOf(*state.document));
        loaded = asMap(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!page)
        co_return;
    Navigator *navigator = Navigator::of(page);
    if (failure || !navigator) {
        // The banner stays: only a reload that worked ends the conflict.
        if (failure)
            snack(page, failure, m_texts.reloadFailed);
        state.reloadingAfterConflict = false;
        m_hooks.redraw();
        co_return;
    }
    // A finalise or save whose answer was lost is settled against the loaded document before the
    // new editor appears, so the new one does not repeat a step that already took effect.
    endShownFinalize(loaded);
    // Reloading gives up what was typed here, so the flag must not hold the old editor back.
    state.hasUnsavedChanges = false;
    replaceEditor(m_hooks.reloadedEditor(loaded));
    // The swap may have deleted the page at once. If the page is still there, the flag is cleared
    // so that its banner can start another reload.
    if (!page)
        co_return;
    state.reloadingAfterConflict = false;
}

bool DocumentEditorActions::replaceEditor(QWidget *next)
{
    // The new page belongs to this call in either case: without a stack to show it on, it is
    // deleted here and the caller must not use it again.
    if (!m_page || !Navigator::of(m_page)) {
        delete next;
        return false;
    }
    // Set before the swap, because canPop otherwise refuses while there are unsaved changes or a
    // running step.
    m_state.leaveAllowed = true;
    // An editor a link opened is no stack entry of its own: the next page opens above it.
    return showDocumentInPlaceOf(m_page, next) != DocumentPageSwap::notShown;
}

// --- Recipient ---

QCoro::Task<std::optional<QJsonObject>> DocumentEditorActions::ensureRecipientCustomer()
{
    QPointer<QWidget> page = m_page;
    const std::optional<QJsonObject> linked = m_hooks.linkedCustomer();
    const std::optional<DocumentRecipientDraft> typed = m_hooks.typedRecipient();
    // No typed recipient means there is nothing to create or match, so the linked customer, or
    // none, is the answer.
    if (!typed)
        co_return linked;
    const DocumentRecipientDraft draft = *typed;
    // A customer created on the way is kept by the editor's draft: a lost answer is repeated.
    const KeyedRequestPtr create = keptRequest(m_controller, customerCreateName());
    const std::optional<QJsonObject> customer =
        co_await ensureCustomerForDocumentRecipient(m_controller, draft, linked, create);
    // The customer is returned for the request body even when it cannot be linked. Linking needs
    // the living page and a real id, which starts at 1.
    if (page && customer && documentEditorIdOf(*customer) >= 1)
        m_hooks.linkCustomer(*customer);
    co_return customer;
}

QCoro::Task<void> DocumentEditorActions::resolveLinkedCustomer()
{
    QPointer<QWidget> page = m_page;
    const QJsonObject document = m_state.document.value_or(QJsonObject());
    std::optional<QJsonObject> customer;
    try {
        customer = co_await resolveLinkedDocumentCustomer(m_controller, document);
    } catch (...) {
        // Without a link the recipient stays as typed.
    }
    // The lookup took time, so the user's own choice goes first: a customer linked meanwhile is
    // not replaced, and a link removed by hand does not come back.
    if (!page || !customer || m_hooks.linkedCustomer() || m_hooks.unlinkedByHand())
        co_return;
    m_hooks.linkCustomer(*customer);
}

QCoro::Task<void> DocumentEditorActions::pickCustomer()
{
    QPointer<QWidget> page = m_page;
    const std::optional<QJsonObject> selected = m_hooks.linkedCustomer();
    const std::optional<QJsonObject> customer =
        co_await pickDocumentCustomer(page, m_controller, true, selected);
    // Closing the choice without a customer leaves the recipient untouched.
    if (!page || !customer)
        co_return;
    m_hooks.applyCustomer(*customer);
}

QCoro::Task<void> DocumentEditorActions::createCustomer()
{
    QPointer<QWidget> page = m_page;
    Navigator *navigator = Navigator::of(page);
    if (!navigator)
        co_return;
    QWidget *editor = createCustomerEditorPage(m_controller);
    // Waits until the customer editor has been closed; its result is the customer record.
    const QVariant result = co_await navigator->push(editor);
    if (!page)
        co_return;
    // A result that is not a JSON object turns into an empty one, so leaving the customer editor
    // without a record changes nothing here.
    const QJsonObject customer = result.toJsonObject();
    if (!customer.isEmpty())
        m_hooks.applyCustomer(customer);
}

QCoro::Task<void> DocumentEditorActions::loadCustomUnits()
{
    QPointer<QWidget> page = m_page;
    const QStringList names = co_await loadCompanyCustomUnitNames(m_controller);
    // An empty list is not passed on, so the units the form already offers remain.
    if (!page || names.isEmpty())
        co_return;
    m_hooks.takeCustomUnits(names);
}

// --- Frame and leaving ---

DocumentEditorLayoutContent DocumentEditorActions::frameContent(const DocumentEditorFrameFacts &facts,
                                                                QPushButton *&discard)
{
    DocumentEditorLayoutContent content;
    content.title = facts.title;
    // Once the document is stored there is no local draft to discard; the frame deletes the button.
    if (discard && m_state.isPersisted())
        discard = nullptr;
    // discard is the caller's own pointer. Setting it to null above tells the caller that the
    // button is no longer in use.
    if (discard) {
        // What the form holds counts, not whether it changed: a new document opened for a
        // customer has values to discard before its first edit.
        discard->setEnabled(!m_state.busy && facts.hasDraftContent);
        content.actions << discard;
    }
    content.formKey = facts.formKey;
    content.documentChanging = documentChangeRuns();
    // Closing is free once leaving is allowed, or when nothing is unsaved and nothing runs.
    // Otherwise the close is held back and handlePopInvoked decides whether to ask.
    content.canPop = m_state.leaveAllowed || (!m_state.hasUnsavedChanges && !m_state.busy);
    content.onPopInvoked = [this](bool didPop, const QVariant &) { handlePopInvoked(didPop); };
    content.banner = facts.banner;
    content.reviewState = m_state.reviewState;
    content.validation.baseDataComplete = facts.basisComplete;
    content.validation.recipientComplete = facts.recipientComplete;
    content.validation.linesComplete = facts.linesComplete;
    content.totalValue = formatMoney(facts.totals.gross, facts.currency);
    // While the page is busy the preview callback stays empty, so the frame has no preview to
    // start.
    if (!m_state.busy) {
        const auto preview = m_hooks.previewPdf;
        content.onPreviewPdf = [preview] { preview(false); };
    }
    content.summaryMetrics = documentEditorAmountMetrics(
        facts.totals.net, facts.totals.tax, facts.totals.gross, facts.currency, facts.smallBusiness);
    return content;
}

void DocumentEditorActions::handlePopInvoked(bool didPop)
{
    // Only a close held back by unsaved edits leads to the question. During a running step the
    // attempt is ignored, and while the question is open a further attempt does not ask twice.
    if (didPop || m_state.confirmingLeave || m_state.busy || !m_state.hasUnsavedChanges)
        return;
    askToLeave();
}

QCoro::Task<void> DocumentEditorActions::askToLeave()
{
    QPointer<QWidget> page = m_page;
    const bool leave = co_await confirmLeave();
    if (!page || !leave)
        co_return;
    // The frame closes the page now that leaving is allowed; after this turn, so that the
    // dialog is gone first.
    QTimer::singleShot(0, page, [frame = QPointer(m_hooks.activeFrame())] {
        // The frame can be replaced or deleted before the timer fires, so it is watched. When the
        // user has agreed, leaveAllowed is already set and the new request to close gets through.
        if (frame)
            frame->requestClose();
    });
}

QCoro::Task<bool> DocumentEditorActions::confirmLeave()
{
    QPointer<QWidget> page = m_page;
    DocumentEditorState &state = m_state;
    // Runs before the flags are read, so that anything it changes in the state counts in the
    // decision below.
    if (m_hooks.beforeLeave)
        m_hooks.beforeLeave();
    if (state.leaveAllowed || !state.hasUnsavedChanges)
        co_return true;
    // The answer is no while another question is open or a step runs, because neither may be cut
    // short by leaving.
    if (state.confirmingLeave || state.busy)
        co_return false;
    state.confirmingLeave = true;
    // A create from this draft is without an answer (the document, its customer or what the page
    // makes of it may exist): the draft stays, so that taking it up again learns the outcome, and
    // the question says so instead of discarding.
    const auto held = [this](const KeptName &name) {
        const KeyedRequestPtr request = findKeptRequest(m_controller, name);
        return request && request->isHeld();
    };
    QString keptText = m_texts.leaveHeldCreate;
    bool draftKept = false;
    // A stored document has no local draft to keep, so held creates matter only before the first
    // save.
    if (!state.isPersisted()) {
        draftKept = held(createName()) || held(customerCreateName());
        // The page's own create is asked about only if neither standard create is held; its text
        // then replaces the general one.
        if (!draftKept && m_hooks.heldOwnCreateLeaveText) {
            if (const std::optional<QString> own = m_hooks.heldOwnCreateLeaveText()) {
                draftKept = true;
                keptText = *own;
            }
        }
    }
    ConfirmDialogOptions options;
    options.cancelLabel = QStringLiteral("Weiterbearbeiten");
    // The question is marked as destructive only when values are really lost. With a held create
    // the draft survives, so leaving discards nothing.
    options.destructive = !draftKept;
    const QString confirmLabel =
        draftKept ? QStringLiteral("Verlassen") : QStringLiteral("Änderungen verwerfen");
    const QString message =
        draftKept ? keptText : (state.isPersisted() ? m_texts.leaveStored : m_texts.leaveNew);
    const QString title =
        draftKept ? QStringLiteral("Editor verlassen?") : QStringLiteral("Ungespeicherte Änderungen?");
    const std::optional<bool> confirmed = co_await confirmDialog(page, confirmLabel, message, title, options);
    // A page that has already gone cannot be held back, so the answer is yes and the state, which
    // went with it, is not touched.
    if (!page)
        co_return true;
    // Cleared on either answer, since a flag left standing would refuse each later attempt to
    // leave.
    state.confirmingLeave = false;
    if (!confirmed.value_or(false))
        co_return false;
    // The user gave up this new document: its local draft goes with it, unless it stays for the
    // held create.
    if (!state.isPersisted() && !draftKept) {
        // The draft is removed before leaving is allowed, and the page is checked again because it
        // may go during this wait.
        co_await m_hooks.clearLocalDraft();
        if (!page)
            co_return true;
    }
    state.hasUnsavedChanges = false;
    state.leaveAllowed = true;
    // frameContent works out canPop from these flags, so the frame has to be given new content
    // before it lets the page close.
    m_hooks.redraw();
    co_return true;
}

// --- Changes of other pages ---

bool DocumentEditorActions::changesDocument(const QString &subject) const
{
    if (!m_state.isPersisted())
        return false;
    // The subject is made from the kind of document and its id, so a change of another document
    // does not match.
    return subject ==
           keptSubject(documentKeptEntity(m_calls.collection), documentEditorIdOf(*m_state.document));
}

bool DocumentEditorActions::documentChangeRuns() const
{
    if (!m_state.isPersisted())
        return false;
    const qint64 id = documentEditorIdOf(*m_state.document);
    // While this editor is busy its own save is named to changeRuns, so that it can be told apart
    // from changes started elsewhere.
    const QString ownSave = m_state.busy ? saveName(id).text() : QString();
    return changeRuns(m_controller, keptSubject(documentKeptEntity(m_calls.collection), id), ownSave);
}

QCoro::Task<void> DocumentEditorActions::followOtherChange()
{
    QPointer<QWidget> page = m_page;
    // A change reported during a step or reload of this editor is not followed, because that step
    // brings its own answer.
    if (!m_state.isPersisted() || m_state.busy || m_state.reloadingAfterConflict)
        co_return;
    if (m_state.hasUnsavedChanges) {
        // What was typed stays; the banner offers the stored state.
        m_state.conflict = true;
        m_hooks.redraw();
        co_return;
    }
    QJsonObject loaded;
    try {
        loaded = asMap(
            co_await fetchDocument(m_controller, m_calls.collection, documentEditorIdOf(*m_state.document)));
    } catch (...) {
        co_return;
    }
    // All conditions are tested again after the fetch, since the user may have typed or started a
    // step while it ran.
    if (!page || m_state.busy || m_state.reloadingAfterConflict)
        co_return;
    if (m_state.hasUnsavedChanges) {
        m_state.conflict = true;
        m_hooks.redraw();
        co_return;
    }
    if (documentStepShownDone(QStringLiteral("finalize"), {}, {}, {}, loaded)) {
        // Finalised elsewhere: nothing of it can be edited here any more.
        m_state.document = loaded;
        // A finalise or save still held for this document is settled here, before the editor goes
        // and with it the occasion to do so.
        endShownFinalize(loaded);
        // If the locked document cannot be handed over, control goes on to the ordinary
        // replacement below.
        if (handOverLockedDocument())
            co_return;
    }
    // The fresh editor is built from the loaded document. Nothing typed is lost, because a form
    // with unsaved edits was turned to the banner above.
    replaceEditor(m_hooks.reloadedEditor(loaded));
}

} // namespace torvana
