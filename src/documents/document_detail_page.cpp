/*
 * Drives a document's detail page: it loads the document, shows it in a desktop or handset frame
 * that is rebuilt from member state, and runs the changes made from it. Steps and line saves go
 * out under kept requests, so an attempt whose answer was lost can be repeated and recognised.
 * isChanging keeps changes from overlapping. After an accepted change the page shows the answer,
 * loads again and lets the shared core data catch up. The coroutines hold a QPointer to the page
 * and check it after a wait, because the page may be gone by then.
 */
#include "documents/document_detail_page.h"

#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/session_scoped.h"
#include "documents/document_api.h"
#include "documents/document_contract.h"
#include "documents/document_customer_linking.h"
#include "documents/document_detail_frame.h"
#include "documents/document_detail_steps.h"
#include "documents/document_editor_icons.h"
#include "documents/document_editor_requests.h"
#include "documents/document_email_dialog.h"
#include "documents/document_file_icons.h"
#include "documents/document_files.h"
#include "documents/document_kept_steps.h"
#include "documents/line_editor_icons.h"
#include "documents/pdf_files.h"
#include "documents/rich_notes_text.h"
#include "kit/button_style.h"
#include "kit/detail_action_tile.h"
#include "kit/document_conflict_banner.h"
#include "kit/document_email_alert.h"
#include "kit/document_info_card.h"
#include "kit/email_delivery_status_card.h"
#include "kit/empty_state.h"
#include "kit/error_messages.h"
#include "kit/feedback.h"
#include "kit/frame_swap.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/page_top_bar.h"
#include "kit/scroll_reveal.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/page_refresh.h"

#include <QGridLayout>
#include <QHash>
#include <QJsonArray>
#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

// The core data catch up after a step; where the page asks for it, a failure warns on the page.
QCoro::Task<void> reloadDocumentDetailCoreData(AppController &controller, QPointer<QWidget> warnOn)
{
    // Failures end here, so a failed reload cannot turn a step that already succeeded into a
    // failed one. With a null warnOn, or a page destroyed during the wait, the failure stays
    // silent.
    try {
        co_await controller.loadCoreData();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (warnOn)
            snack(warnOn, userFacingErrorMessage(failure, defaultSnackFallback), FeedbackSeverity::warning);
    }
}

// The answer of a request as a map, or its failure.
struct DocumentDetailAnswer
{
    QJsonObject answer;
    // Null when the request succeeded; otherwise answer stays empty.
    std::exception_ptr failure;
};

QCoro::Task<DocumentDetailAnswer> documentDetailAnswerOf(std::function<QCoro::Task<QJsonValue>()> request)
{
    // Held by this coroutine until the awaited task has ended, because a lambda coroutine reads
    // its captures from the function object itself.
    const auto call = std::make_shared<std::function<QCoro::Task<QJsonValue>()>>(std::move(request));
    DocumentDetailAnswer result;
    try {
        const QJsonValue raw = co_await (*call)();
        result.answer = asMap(raw);
    } catch (...) {
        result.failure = std::current_exception();
    }
    co_return result;
}

// The answer of a kept change this page made: once its attempt runs, the page shows its end itself,
// so the end leaves the page out of those that follow it.
QCoro::Task<DocumentDetailAnswer> documentDetailOwnAnswer(KeyedRequestPtr kept, QPointer<QObject> page,
                                                          std::function<QCoro::Task<QJsonValue>()> request)
{
    // The order matters: a QCoro task starts running when it is called, so the attempt is under
    // way when the page registers as the one showing its end. Awaiting first would register the
    // page only after that end.
    QCoro::Task<DocumentDetailAnswer> pending = documentDetailAnswerOf(std::move(request));
    showsKeptChangeEnd(kept, page.data());
    const DocumentDetailAnswer reply = co_await std::move(pending);
    co_return reply;
}

} // namespace

// Connects the page to refreshes, shared change events and the window's width, but builds no frame
// and starts no load; start does both.
DocumentDetailPage::DocumentDetailPage(AppController &controller, qint64 documentId, DocumentDetailKind kind,
                                       QWidget *parent)
    : QWidget(parent), m_controller(controller), m_documentId(documentId), m_kind(std::move(kind))
{
    m_column = contentColumn(this, 0);
    // F5, the top bar's "Aktualisieren", and a change made on another page meanwhile.
    new PageRefresh(this, m_controller, [this] { load(); });
    // A change of this document belongs to the document, whichever page made it: while one runs the
    // controls that would change it wait, and its end frees them (the refresh shows the outcome).
    const QString subject = keptSubject(documentKeptEntity(m_kind.collection), m_documentId);
    // Other documents' changes are ignored by comparing the subject. A start and an end both
    // rebuild, because isChanging reads the same shared state: the first rebuild locks the
    // controls, the second frees them, whatever the outcome was.
    const auto follow = [this, subject](const QString &, const QString &changed) {
        if (changed == subject)
            rebuild();
    };
    connect(&dataChanges(m_controller), &DataChanges::started, this, follow);
    connect(&dataChanges(m_controller), &DataChanges::ended, this,
            [follow](const QString &name, const QString &changed, ChangeOutcome, const QList<QObject *> &) {
                follow(name, changed);
            });
    // Resizing within one layout keeps the frame; only a switch between desktop and handset,
    // compared with the m_handset that rebuild stored, builds a new one.
    m_viewport = new ViewportTracker(this, [this] {
        if (m_handset != !isDesktopLayout(this))
            rebuild();
    });
}

DocumentDetailPage::~DocumentDetailPage() = default;

void DocumentDetailPage::start()
{
    // Puts a frame on screen first; load then rebuilds it for the running load and once more for
    // the outcome.
    rebuild();
    load();
}

// An id outside the table gets the delete bin, so a new step that is not a deletion needs an entry
// of its own.
Icon DocumentDetailPage::commonActionIcon(const QString &id)
{
    static const QHash<QString, Icon> icons{
        {QStringLiteral("finalize"), DocumentEditorIcon::lock},
        {QStringLiteral("unlock"), IconKind::lockOpen},
        {QStringLiteral("send"), IconKind::send},
        {QStringLiteral("email"), IconKind::send},
        {QStringLiteral("preview"), IconKind::eye},
        {QStringLiteral("pdf"), DocumentFileIcon::pdf},
        {QStringLiteral("duplicate"), LineEditorIcon::copy},
    };
    const auto found = icons.constFind(id);
    return found != icons.constEnd() ? *found : Icon(IconKind::deleteBin);
}

// The name is made of collection, document id and step, so a repeat of a step meets the request of
// its earlier attempt. Callers use the result unchecked, whereas that of findKeptStep may be null
// and is checked before use.
KeyedRequestPtr DocumentDetailPage::keptStep(const QString &step) const
{
    return keptRequest(m_controller, documentStepKeptName(m_kind.collection, m_documentId, step));
}

KeyedRequestPtr DocumentDetailPage::findKeptStep(const QString &step) const
{
    return findKeptRequest(m_controller, documentStepKeptName(m_kind.collection, m_documentId, step));
}

// Names the steps whose held requests the page looks for: the keyed ones, unlock, and the status
// action where the kind has one. endShownSteps and heldKeptRequest both walk this list, so a step
// left out would get neither its note nor its end on evidence.
QStringList DocumentDetailPage::keptChangeSteps() const
{
    QStringList steps = keyedSteps();
    steps << QStringLiteral("unlock");
    if (!m_kind.statusAction.isEmpty())
        steps << m_kind.statusAction;
    // keyedSteps may already name unlock or the status action.
    steps.removeDuplicates();
    return steps;
}

// Finds the request whose answer is still open, for the note in addPageNotes. When several are
// held, the order decides which one the note speaks of: the lines' save, then the steps in the
// order of keptChangeSteps, then the e-mail. Null means that nothing is held.
KeyedRequestPtr DocumentDetailPage::heldKeptRequest() const
{
    if (const KeyedRequestPtr save = findKeptRequest(m_controller, documentSaveName());
        save && save->isHeld())
        return save;
    for (const QString &step : keptChangeSteps()) {
        const KeyedRequestPtr kept = findKeptStep(step);
        if (kept && kept->isHeld())
            return kept;
    }
    // The e-mail's kept name depends on the kind computed from the document, so it can be looked
    // up only while the page has one.
    if (m_document) {
        const KeyedRequestPtr email = findKeptRequest(
            m_controller, documentEmailKeptName(m_kind.email.kind(*m_document), m_documentId));
        if (email && email->isHeld())
            return email;
    }
    return nullptr;
}

// Checks held requests against a freshly loaded document. If the document already shows what a
// lost attempt asked for, that attempt succeeded and its request is ended. load calls this before
// it rebuilds, so the note about the open outcome goes in the same pass.
void DocumentDetailPage::endShownSteps(const QJsonObject &document)
{
    for (const QString &step : keptChangeSteps()) {
        const KeyedRequestPtr kept = findKeptStep(step);
        if (kept && kept->isHeld() &&
            documentStepShownDone(step, m_kind.statusAction, m_kind.statusField, kept->body().toObject(),
                                  document))
            kept->endOnEvidence();
    }
    // A save of the lines whose answer was lost, and whose lines the document holds.
    const KeyedRequestPtr save = findKeptRequest(m_controller, documentSaveName());
    // Left alone while m_savingLines is set, because saveLines may itself load the document in the
    // middle of its run and then judges the held save on its own.
    if (save && save->isHeld() && !m_savingLines && documentLinesStored(save->body().toObject(), document))
        save->endOnEvidence();
}

KeptName DocumentDetailPage::documentSaveName() const
{
    // The same request as the editor's save of this document: one save of it is one intent.
    return keptActionName(documentKeptEntity(m_kind.collection), m_documentId, KeptAction::save);
}

// A step that succeeded can overtake another one. documentStepEndedBy names that other step, or
// gives an empty string for none, and its held request is ended so that it is not repeated against
// the new state.
void DocumentDetailPage::endStepsAfter(const QString &step)
{
    const QString ended = documentStepEndedBy(step);
    if (ended.isEmpty())
        return;
    if (const KeyedRequestPtr kept = findKeptStep(ended))
        kept->endOnEvidence();
}

// sendEmail awaits this before it opens the dialog and stops on false; the answer here is always
// true.
QCoro::Task<bool> DocumentDetailPage::readyForStoredChange()
{
    co_return true;
}

// ---------------------------------------------------------------- loading

QCoro::Task<bool> DocumentDetailPage::load()
{
    const QPointer<DocumentDetailPage> self(this);
    // Loads may overlap, and the serial tells them apart. With loads 4 and 5 running, 4 finds
    // m_loadSerial at 5 when it returns and leaves the page untouched, including m_loading, which
    // load 5 clears. Its return value still says whether its own fetch succeeded.
    const int serial = ++m_loadSerial;
    m_loading = true;
    rebuild();
    // Taken into locals because members cannot be read any more if the page is destroyed during a
    // wait.
    AppController &controller = m_controller;
    const qint64 documentId = m_documentId;
    const QString deliveryType = m_kind.deliveryType;
    QJsonObject document;
    std::exception_ptr failure;
    try {
        const QJsonValue answer = co_await fetchDocument(controller, m_kind.collection, documentId);
        if (!self)
            co_return false;
        document = asMap(answer);
        QJsonObject delivery;
        try {
            delivery = co_await fetchLatestEmailDelivery(controller, deliveryType, documentId);
        } catch (...) {
            // Without a fresh delivery the document shows what it carries itself.
        }
        if (!delivery.isEmpty())
            document.insert(QStringLiteral("latestEmailDelivery"), delivery);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    // Only the newest load decides what the page shows.
    if (serial != self->m_loadSerial)
        co_return !failure;
    if (failure) {
        // A failed load keeps the document that was shown before; if there was none, the rebuild
        // below shows the not-found state.
        snack(self, failure, defaultSnackFallback);
    } else {
        // The document is taken first, so what follows sees the new one and its serial.
        // resolveLinkedCustomer reads that serial and is deliberately not awaited: the page
        // appears now and is rebuilt when the customer arrives.
        self->takeDocument(document);
        self->endShownSteps(document);
        self->documentLoaded(document);
        self->resolveLinkedCustomer(document);
    }
    self->m_loading = false;
    // Counts the loads that reached the page, failed ones included; a load overtaken by a newer
    // one returns before this.
    ++self->m_loadGeneration;
    self->rebuild();
    if (!failure)
        self->loaded();
    co_return !failure;
}

QString DocumentDetailPage::documentNumber(const QJsonObject &document) const
{
    return asString(document.value(m_kind.numberField), m_kind.noun);
}

// Raising the serial makes a customer lookup still running for the previous document drop its
// answer. The linked customer found before stays in place until the new lookup ends.
void DocumentDetailPage::takeDocument(const QJsonObject &document)
{
    m_document = document;
    ++m_documentSerial;
}

// Empties the page after a deletion it could not leave. Raising m_loadSerial keeps a load that is
// still running from bringing the deleted document back; as that load then no longer clears
// m_loading, it is cleared here.
void DocumentDetailPage::forgetDocument()
{
    m_document.reset();
    m_linkedCustomer.reset();
    ++m_documentSerial;
    ++m_loadSerial;
    m_loading = false;
    rebuild();
}

QCoro::Task<void> DocumentDetailPage::resolveLinkedCustomer(QJsonObject document)
{
    const QPointer<DocumentDetailPage> self(this);
    const int serial = m_documentSerial;
    std::optional<QJsonObject> customer = co_await resolveLinkedDocumentCustomer(m_controller, document);
    // A newer document asks for its own customer; this answer belongs to an older one.
    if (!self || serial != self->m_documentSerial)
        co_return;
    // An empty result is stored too, so a customer found for an earlier document does not linger.
    self->m_linkedCustomer = std::move(customer);
    self->rebuild();
}

QCoro::Task<void> DocumentDetailPage::reloadCoreData(bool silent)
{
    const QPointer<DocumentDetailPage> self(this);
    const bool warn = m_kind.warnWhenCoreDataFails;
    AppController &controller = m_controller;
    // The end of the page's change has asked for the core data already (once its burst settled):
    // the page waits for that load, or needs none when it has ended.
    if (!controller.coreDataBehindOwnChanges() && !controller.loading())
        co_return;
    CoreLoadOptions options;
    options.silent = silent;
    try {
        co_await controller.loadCoreData(options);
    } catch (...) {
        // The shared lists catch up with the next load; the page's own step already stands.
        const std::exception_ptr failure = std::current_exception();
        if (warn && self)
            snack(self, userFacingErrorMessage(failure, defaultSnackFallback), FeedbackSeverity::warning);
    }
}

// ---------------------------------------------------------------- changes

bool DocumentDetailPage::isChanging() const
{
    // Three sources count: changes this page has begun, its own save of the lines, and a change of
    // the same document running under the shared subject, for example from another page. A load
    // alone is not a change.
    return m_changesRunning > 0 || m_savingLines ||
           changeRuns(m_controller, keptSubject(documentKeptEntity(m_kind.collection), m_documentId));
}

// A counter rather than a flag, so overlapping changes keep the controls locked until the last one
// ends. Each call needs exactly one endChange, on the failure path as well.
void DocumentDetailPage::beginChange()
{
    ++m_changesRunning;
    rebuild();
}

void DocumentDetailPage::endChange()
{
    --m_changesRunning;
    rebuild();
}

// Answers true only for a version conflict, which it turns into the banner; with false the caller
// still has to report the failure.
bool DocumentDetailPage::handleConflict(const std::exception_ptr &failure)
{
    if (!isDocumentVersionConflict(failure))
        return false;
    // The conflict ends only the request it answered (it settles itself); the held
    // requests of other steps stay for their repeat.
    showConflict();
    return true;
}

void DocumentDetailPage::showConflict()
{
    m_conflict = true;
    // The banner exists only in a frame built while m_conflict is set, so the rebuild has to come
    // before the search for it.
    rebuild();
    revealWidget(QStringLiteral("conflict-banner"));
}

// Sorts a failure by its keyed outcome. Only a refusal reaches the error message at the end; a
// conflict gets the banner, a lost answer the held note, a busy document an info message, and a
// dropped request nothing.
void DocumentDetailPage::reportStepFailure(const std::exception_ptr &failure, const QString &fallback)
{
    // Apart from success, each path rebuilds. Callers depend on that: runKeptChange,
    // runKeyedCreation and saveLines lower their counter or flag without a rebuild of their own,
    // and the controls would otherwise stay locked.
    switch (keyedOutcomeOf(failure)) {
    case KeyedOutcome::success:
        return;
    case KeyedOutcome::dropped:
        // Asked in a session that has ended: nothing of it belongs to this one.
        rebuild();
        return;
    case KeyedOutcome::busy:
        // Another change of this document runs: nothing was sent.
        rebuild();
        snack(this, keyedBusyNote(), FeedbackSeverity::info);
        return;
    case KeyedOutcome::conflict:
        showConflict();
        return;
    case KeyedOutcome::unknown:
        // The service may have acted: no failure to report, the note says what comes next.
        rebuild();
        revealWidget(QStringLiteral("unknown-outcome"));
        return;
    case KeyedOutcome::refused:
        break;
    }
    // A refusal ends the held request: the note goes with it.
    rebuild();
    snack(this, failure, fallback);
}

QCoro::Task<void> DocumentDetailPage::reloadAfterConflict()
{
    // A second tap on the banner during the reload does nothing.
    if (m_reloadingAfterConflict)
        co_return;
    const QPointer<DocumentDetailPage> self(this);
    m_reloadingAfterConflict = true;
    rebuild();
    std::function<QCoro::Task<bool>()> loadPage = [this] { return load(); };
    const QPointer<QObject> page(this);
    const bool current = co_await reloadDocumentThenCoreData(std::move(loadPage), m_controller, page);
    if (!self)
        co_return;
    // After a failed reload the banner stays, because the page still shows the version that met
    // the conflict.
    if (current)
        self->m_conflict = false;
    self->m_reloadingAfterConflict = false;
    self->rebuild();
}

// Sends one step under its kept request and brings the page to the outcome. True means that the
// service holds the change, whether through this answer or through an earlier attempt whose answer
// was lost.
QCoro::Task<bool> DocumentDetailPage::runKeptChange(QString step, KeyedRequestPtr kept,
                                                    std::function<QCoro::Task<QJsonValue>()> request,
                                                    QString successMessage)
{
    if (isChanging()) {
        // Another change of the document runs: this one would meet a version it moves.
        snack(this, documentChangeBusyText(), FeedbackSeverity::info);
        co_return false;
    }
    const QPointer<DocumentDetailPage> self(this);
    const auto call = std::make_shared<std::function<QCoro::Task<QJsonValue>()>>(std::move(request));
    const QString name = std::move(step);
    const QString message = std::move(successMessage);
    const QString statusAction = m_kind.statusAction;
    const QString statusField = m_kind.statusField;
    const DocumentCollection collection = m_kind.collection;
    const qint64 documentId = m_documentId;
    AppController &controller = m_controller;
    // A repeat after a lost answer that meets a stale version may itself have moved it.
    const bool repeat = kept->isHeld();
    const QJsonObject heldBody = kept->body().toObject();
    ++m_changesRunning;
    rebuild();
    const DocumentDetailAnswer reply = co_await documentDetailOwnAnswer(kept, QPointer<QObject>(this), *call);
    // With the page gone there is nothing left to show, only the result to pass on.
    if (!self)
        co_return !reply.failure;
    // A repeat that met a stale version looks at the stored document first: the page stays
    // changing until it shows what that says.
    std::optional<QJsonObject> storedRepeat;
    // Say the first attempt finalised the document and moved its version from 3 to 4, but its
    // answer was lost. The repeat still goes out for version 3 and meets a conflict of its own
    // making. The stored document is therefore checked for the step's effect; if it shows it, the
    // repeat counts as success and takeChange gets the stored document.
    if (repeat && keyedOutcomeOf(reply.failure) == KeyedOutcome::conflict) {
        std::function<bool(const QJsonObject &)> shows = [name, statusAction, statusField,
                                                          heldBody](const QJsonObject &stored) {
            return documentStepShownDone(name, statusAction, statusField, heldBody, stored);
        };
        storedRepeat =
            co_await storedDocumentShowingRepeat(controller, collection, documentId, std::move(shows));
        if (!self)
            co_return false;
    }
    // The controls are freed by the rebuild inside takeChange or reportStepFailure, one of which
    // follows.
    --self->m_changesRunning;
    switch (keyedOutcomeOf(reply.failure)) {
    case KeyedOutcome::success:
        // The service took the change: the page shows its answer, whatever the reloads bring.
        self->endStepsAfter(name);
        co_await self->takeChange(reply.answer, message);
        co_return true;
    case KeyedOutcome::conflict:
        // Without a stored document that shows the step done, another change caused the conflict,
        // and reportStepFailure puts up the banner.
        if (storedRepeat) {
            self->endStepsAfter(name);
            co_await self->takeChange(*storedRepeat, message);
            co_return true;
        }
        break;
    case KeyedOutcome::unknown:
    case KeyedOutcome::refused:
    case KeyedOutcome::dropped:
    case KeyedOutcome::busy:
        break;
    }
    self->reportStepFailure(reply.failure, defaultSnackFallback);
    co_return false;
}

QCoro::Task<bool> DocumentDetailPage::runKeyedChange(QString step, DocumentKeyedCall call,
                                                     QString successMessage)
{
    if (!m_document)
        co_return false;
    AppController &controller = m_controller;
    const QString name = std::move(step);
    const KeyedRequestPtr kept = keptStep(name);
    // A copy of the document as shown when the step began, so a load that replaces m_document
    // during the request does not change what the call works on.
    const QJsonObject document = documentWithId(*m_document, m_documentId);
    const auto send = std::make_shared<DocumentKeyedCall>(std::move(call));
    std::function<QCoro::Task<QJsonValue>()> request = [send, &controller, kept, document]() {
        return (*send)(controller, kept, document);
    };
    co_return co_await runKeptChange(name, kept, std::move(request), std::move(successMessage));
}

// Shows a change the service has accepted: first its answer, then a full load, then the core data.
// The kind decides whether the success message comes before these reloads or after them; in both
// cases it appears once.
QCoro::Task<void> DocumentDetailPage::takeChange(QJsonObject answer, QString successMessage)
{
    const QPointer<DocumentDetailPage> self(this);
    const QString message = std::move(successMessage);
    const bool early = m_kind.successBeforeReload;
    // The answer is shown before the reload, so the change stays visible even if that load fails.
    // An empty answer leaves the shown document until load replaces it.
    if (!answer.isEmpty())
        takeDocument(answer);
    m_conflict = false;
    rebuild();
    if (early)
        snack(this, message, FeedbackSeverity::success);
    co_await load();
    if (!self)
        co_return;
    co_await self->reloadCoreData(false);
    if (self && !early)
        snack(self, message, FeedbackSeverity::success);
}

QCoro::Task<void> DocumentDetailPage::runStatusChange(QString target, DocumentStatusCall send,
                                                      QString successMessage)
{
    if (!m_document)
        co_return;
    AppController &controller = m_controller;
    const QString wanted = std::move(target);
    // Kept under the status action and not under the target, so changes to different statuses
    // share one request. The wanted status is handed to it before runKeptChange reads its held
    // state and body.
    const KeyedRequestPtr kept = keptStep(m_kind.statusAction);
    askDocumentStatus(*kept, m_kind.statusField, wanted);
    const QJsonObject document = documentWithId(*m_document, m_documentId);
    const auto call = std::make_shared<DocumentStatusCall>(std::move(send));
    std::function<QCoro::Task<QJsonValue>()> request = [call, &controller, kept, document, wanted]() {
        return (*call)(controller, kept, document, wanted);
    };
    co_await runKeptChange(m_kind.statusAction, kept, std::move(request), std::move(successMessage));
}

// ---------------------------------------------------------------- e-mail

QCoro::Task<void> DocumentDetailPage::sendEmail()
{
    // m_sending keeps a second tap from opening another dialog; it stays set until the reloads
    // after the dialog have ended.
    if (!m_document || m_sending)
        co_return;
    const QPointer<DocumentDetailPage> self(this);
    const bool goOn = co_await readyForStoredChange();
    // Checked again after the wait, since the page may have gone, the document may have been
    // forgotten, or another sending may have begun.
    if (!self || !goOn || !self->m_document || self->m_sending)
        co_return;
    // The state at opening supplies the dialog's texts and the success message, even when a
    // finalisation replaces m_document while the dialog is open.
    const QJsonObject atOpen = documentWithId(*m_document, m_documentId);
    const DocumentDetailEmail &email = m_kind.email;
    // Either permission opens the dialog. A document that may only be finalised goes through too,
    // because deliverEmail can finalise it first and then send it.
    const bool maySend = email.maySend(atOpen);
    const bool mayFinalize = email.mayFinalize(atOpen);
    if (!maySend && !mayFinalize) {
        snack(this,
              m_kind.demonstrative + QStringLiteral(" kann im aktuellen Status nicht versendet werden."),
              FeedbackSeverity::warning);
        co_return;
    }
    if (const std::optional<QString> refusal = email.refusal ? email.refusal(atOpen) : std::nullopt) {
        snack(this, *refusal, FeedbackSeverity::info);
        co_return;
    }
    // The next three members carry results from deliverEmail, which runs inside the dialog, back
    // to this method, as the dialog itself answers only whether something was sent. They are
    // cleared so that nothing of an earlier sending is read.
    m_sending = true;
    m_acceptedDelivery.reset();
    m_finalizedDuringSend = false;
    m_deliveryAttempted = false;
    rebuild();

    AppController &controller = m_controller;
    // The page shows the ends of the dialog's changes of its document itself (the finalisation's
    // answer at once, the rest with its one load after the dialog), whatever their outcome.
    const std::shared_ptr<void> shownHere =
        showsChangeEnds(controller, keptSubject(documentKeptEntity(m_kind.collection), m_documentId), this);
    const bool early = m_kind.successBeforeReload;
    DocumentEmailDialogInputs inputs;
    inputs.controller = &controller;
    inputs.kind = email.kind(atOpen);
    inputs.documentId = m_documentId;
    inputs.documentNumber = documentNumber(atOpen);
    inputs.customerName = text(atOpen, "customerName");
    inputs.amountText = formatMoney(atOpen.value(QLatin1String("grossAmount")),
                                    asString(atOpen.value(QLatin1String("currency")), QStringLiteral("EUR")));
    inputs.companyName = documentEmailCompanyName(atOpen, controller);
    inputs.initialRecipient = email.recipient(atOpen, m_linkedCustomer);
    inputs.canSend = maySend;
    inputs.canFinalize = mayFinalize;
    // Previews the document the page holds now, which may have been finalised since the dialog
    // opened; atOpen serves when the page holds none.
    inputs.onOpenPdf = [self, atOpen] {
        if (self)
            self->previewForEmail(self->m_document.value_or(atOpen));
    };
    // Composed beforehand, because it is needed exactly when the page, and m_kind with it, no
    // longer exists.
    const QString pageGone = m_kind.withArticle + QStringLiteral(" konnte nicht gesendet werden.");
    // A plain function that returns deliverEmail's task. That coroutine has its own copies of
    // document and request, so nothing depends on this lambda's captures after it returns.
    inputs.onSend = [self, atOpen, pageGone](DocumentEmailRequest request) -> QCoro::Task<void> {
        if (!self)
            return documentDeliveryWithoutPage(pageGone);
        return self->deliverEmail(atOpen, std::move(request));
    };
    const bool sent = co_await showDocumentEmailDialog(this, std::move(inputs));
    if (!self)
        co_return;
    // Taken out before the next wait. A moved-from std::optional still counts as filled, hence the
    // reset.
    const std::optional<AcceptedDelivery> delivery = std::move(self->m_acceptedDelivery);
    self->m_acceptedDelivery.reset();
    // The address is stored at the customer before the reloads, so that its note can join the
    // success message and the reloads already bring the changed customer. This runs even if the
    // page goes meanwhile; only messages and reloads need it.
    if (sent && delivery) {
        const std::optional<QJsonObject> linked = self->m_linkedCustomer;
        const QString note = co_await storeSentDocumentRecipientAtLinkedCustomer(
            controller, delivery->document, delivery->answer, delivery->recipient, linked);
        const QString recipient = documentSentRecipient(delivery->answer, delivery->recipient);
        if (self && early)
            snack(self, self->m_kind.email.sentMessage(atOpen, recipient, note), FeedbackSeverity::success);
        if (self)
            co_await self->load();
        if (self)
            co_await self->reloadCoreData(false);
        if (self && !early)
            snack(self, self->m_kind.email.sentMessage(atOpen, recipient, note), FeedbackSeverity::success);
    } else if ((self->m_finalizedDuringSend || self->m_deliveryAttempted) && !self->m_conflict) {
        // The dialog finalised the document but sent nothing, or an e-mail's answer was lost (the
        // service may have sent it): show the stored state.
        co_await self->load();
        if (self)
            co_await self->reloadCoreData(false);
    }
    if (!self)
        co_return;
    // Released after the reloads, so a new sending cannot start from the state before this one.
    self->m_finalizedDuringSend = false;
    self->m_sending = false;
    self->rebuild();
}

namespace {

// deliverEmail throws through this plain function: g++ 12 mishandles temporaries in throw
// expressions of coroutine bodies.
[[noreturn]] void failDetailEmailAfterFinalize(const QString &text, bool sendable, std::exception_ptr cause)
{
    throw DocumentEmailFinalizedFailure(text, sendable, std::move(cause));
}

} // namespace

// Runs inside the dialog, once for each attempt: it finalises the document if asked and needed,
// sends the e-mail, and throws what the dialog has to show. If the finalisation worked but the
// e-mail failed, the failure is wrapped, because the document stays final and only the sending is
// left to repeat.
QCoro::Task<void> DocumentDetailPage::deliverEmail(QJsonObject atOpen, DocumentEmailRequest request)
{
    const QPointer<DocumentDetailPage> self(this);
    AppController &controller = m_controller;
    const qint64 documentId = m_documentId;
    const QString sendFailed =
        m_kind.withArticle +
        QStringLiteral(" wurde finalisiert, konnte aber nicht per E-Mail versendet werden.");
    const QString notSendable =
        m_kind.withArticle + QStringLiteral(" wurde finalisiert, kann aber aktuell nicht versendet werden.");
    // Starts from the document the page holds now, so a second attempt builds on what an earlier
    // attempt finalised instead of on the state at opening.
    QJsonObject document = documentWithId(m_document.value_or(atOpen), documentId);
    const DocumentEmailRequest attempt = std::move(request);
    m_deliveryAttempted = true;
    // Fixed before a finalisation can replace the document, so it is the kind of the document as
    // this attempt found it.
    const DocumentEmailKind sendKind = m_kind.email.kind(document);
    // Only this attempt's own finalise changes how its failure reads; a later attempt's
    // failure stays what it is, so that a refused key is dropped.
    bool finalizedNow = false;
    std::exception_ptr failure;
    try {
        // Both conditions count: the dialog asked for it, and the document does not allow sending
        // yet. Once it does, a further attempt goes straight to the e-mail.
        if (attempt.autoFinalize && !documentAllows(document, QStringLiteral("SEND"), false)) {
            const KeyedRequestPtr keyed = keptStep(QStringLiteral("finalize"));
            // The finalisation is a change of the document: the page's other changes wait for it.
            ++m_changesRunning;
            rebuild();
            QJsonValue answer;
            // Stored rather than thrown on at once, so that the counter raised above is lowered on
            // both paths before the rethrow.
            std::exception_ptr finalizeFailure;
            try {
                answer = co_await m_kind.email.finalize(controller, keyed, document);
            } catch (...) {
                finalizeFailure = std::current_exception();
            }
            if (self) {
                --self->m_changesRunning;
                if (finalizeFailure)
                    self->rebuild();
            }
            // A failure here reaches the dialog as it is: the dialog says the finalise failed, a
            // conflict goes to the banner, a lost answer to the dialog's note.
            if (finalizeFailure)
                std::rethrow_exception(finalizeFailure);
            const QJsonObject finalized = documentWithId(asMap(answer), documentId);
            finalizedNow = true;
            // With the page gone the e-mail is not sent; the failure says that the document was
            // finalised but not sent.
            if (!self)
                failDocumentStep(sendFailed);
            // Finalised on the service: the page shows the new state.
            self->m_finalizedDuringSend = true;
            // The page shows the finalised document along with the delivery it had at opening,
            // while the e-mail goes out with the finalised document itself.
            self->takeDocument(finalizedWithShownDelivery(finalized, atOpen));
            self->m_conflict = false;
            self->rebuild();
            document = finalized;
            // Thrown inside the try, this failure passes through the catch and the checks below
            // before it reaches the dialog.
            if (!documentAllows(finalized, QStringLiteral("SEND"), true))
                failDetailEmailAfterFinalize(notSendable, false, nullptr);
        }
        const QJsonObject answer = co_await sendDocumentEmail(controller, sendKind, document, attempt);
        // Left for sendEmail, which stores the address and reports the success after the dialog
        // has closed.
        if (self)
            self->m_acceptedDelivery = AcceptedDelivery{document, attempt.recipientEmail, answer};
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    const bool replayed = isDocumentEmailReplayedFailure(failure);
    // A step failure leaves unchanged. The exception is a replayed e-mail after this attempt's own
    // finalisation: it goes on to the end, where it is wrapped with the news that the document is
    // final.
    if (isDocumentStepFailure(failure) && !(replayed && finalizedNow))
        std::rethrow_exception(failure);
    if (self && self->handleConflict(failure)) {
        // A conflict ends the dialog; the banner on the page offers the reload.
        closeDocumentEmailDialogs(self);
        std::rethrow_exception(failure);
    }
    if (!finalizedNow)
        std::rethrow_exception(failure);
    // The document is final now, whatever became of the e-mail: the dialog offers only the
    // sending, and a lost answer stays an unknown outcome.
    const QString finalText =
        replayed ? DocumentEmailReplayedFailure().message() : userFacingErrorMessage(failure, sendFailed);
    failDetailEmailAfterFinalize(finalText, true, failure);
}

// ---------------------------------------------------------------- steps

QCoro::Task<bool> DocumentDetailPage::confirmStep(QString confirmLabel, QString message, QString title,
                                                  ConfirmDialogOptions options)
{
    if (!m_document)
        co_return false;
    const QPointer<DocumentDetailPage> self(this);
    ConfirmDialogOptions asked = std::move(options);
    // Filled in from the shown document here, over whatever summary the caller passed.
    asked.summary = confirmSummary(*m_document);
    const std::optional<bool> confirmed =
        co_await confirmDialog(this, std::move(confirmLabel), std::move(message), std::move(title), asked);
    // Also false when the page went or the document was forgotten while the dialog was open, so a
    // caller that gets true may go on with both without checking them again.
    co_return self &&confirmed.value_or(false) && self->m_document;
}

QCoro::Task<bool> DocumentDetailPage::openLineSheet(QJsonObject document,
                                                    std::shared_ptr<QList<InvoiceLineDraft>> drafts,
                                                    int index, QString title)
{
    const QPointer<DocumentDetailPage> self(this);
    // The index must lie inside the list, as at and the write below do not check it: addLine
    // passes the line it has just appended, and editLine checks the index first.
    const std::shared_ptr<QList<InvoiceLineDraft>> list = std::move(drafts);
    // The sheet edits a copy, so that cancelling leaves the list as it was.
    auto line = std::make_shared<InvoiceLineDraft>(list->at(index));
    InvoiceLineEditorSheetInputs inputs = lineSheetInputs(document, *list, index);
    inputs.controller = &m_controller;
    inputs.line = line;
    inputs.index = index;
    inputs.title = std::move(title);
    const bool saved = co_await showInvoiceLineEditorSheet(this, std::move(inputs));
    if (!self || !saved)
        co_return false;
    (*list)[index] = *line;
    // The edit now stands in the shared list only; sending it to the service is left to the
    // caller.
    co_return true;
}

// ---------------------------------------------------------------- lines

std::optional<QJsonObject> DocumentDetailPage::lineChangeDocument()
{
    // Returns silently during a change, since the line controls are locked then anyway. The
    // message is kept for a document whose lines cannot be edited.
    if (!m_document || isChanging())
        return std::nullopt;
    if (linesEditable(*m_document))
        return *m_document;
    snack(this, m_kind.demonstrative + QStringLiteral(" kann nicht bearbeitet werden."),
          FeedbackSeverity::info);
    return std::nullopt;
}

QCoro::Task<void> DocumentDetailPage::addLine()
{
    const std::optional<QJsonObject> shown = lineChangeDocument();
    if (!shown)
        co_return;
    const QJsonObject document = *shown;
    auto drafts = std::make_shared<QList<InvoiceLineDraft>>(lineDrafts(document));
    const QJsonObject company = m_controller.selectedCompany().value_or(QJsonObject());
    // With two stored lines the new one is constructed with number 3 and then stands at index 2.
    InvoiceLineDraft line(int(drafts->size()) + 1, defaultLineTaxRate(company));
    if (!m_kind.newLineUnitType.isEmpty())
        line.unitType = m_kind.newLineUnitType;
    // Appended to a copy of the lines only, so cancelling the sheet leaves the document without
    // it.
    drafts->append(line);
    const int index = int(drafts->size()) - 1;
    co_await editLineUntilSaved(document, drafts, index, QStringLiteral("Position hinzufügen"),
                                m_kind.lineNoun + QStringLiteral(" wurde hinzugefügt."));
}

QCoro::Task<void> DocumentDetailPage::editLine(int index)
{
    const std::optional<QJsonObject> shown = lineChangeDocument();
    if (!shown)
        co_return;
    const QJsonObject document = *shown;
    auto drafts = std::make_shared<QList<InvoiceLineDraft>>(lineDrafts(document));
    // The index comes from a button built earlier, and the document may have fewer lines by now.
    if (index < 0 || index >= drafts->size())
        co_return;
    const QString title =
        QStringLiteral("Position ") + QString::number(index + 1) + QStringLiteral(" bearbeiten");
    co_await editLineUntilSaved(document, drafts, index, title,
                                m_kind.lineNoun + QStringLiteral(" wurde gespeichert."));
}

// Saves the new order at once, without a sheet. A move past either end changes nothing and sends
// nothing.
QCoro::Task<void> DocumentDetailPage::moveLine(int index, int delta)
{
    const std::optional<QJsonObject> shown = lineChangeDocument();
    if (!shown)
        co_return;
    const QJsonObject document = *shown;
    QList<InvoiceLineDraft> drafts = lineDrafts(document);
    if (!moveLineDraft(drafts, index, delta))
        co_return;
    co_await saveLines(std::move(drafts), QStringLiteral("Reihenfolge der ") + m_kind.lineNoun +
                                              QStringLiteral("en wurde gespeichert."));
}

DocumentLineActions DocumentDetailPage::lineActions()
{
    const QPointer<DocumentDetailPage> self(this);
    DocumentLineActions actions;
    // Both flags are a snapshot from the moment the rows are built. They stay right because the
    // start and the end of a change rebuild the frame and with it the rows.
    actions.saving = m_savingLines;
    actions.changing = isChanging();
    actions.move = [self](int index, int delta) {
        if (self)
            self->moveLine(index, delta);
    };
    actions.edit = [self](int index) {
        if (self)
            self->editLine(index);
    };
    return actions;
}

QCoro::Task<void> DocumentDetailPage::editLineUntilSaved(QJsonObject document,
                                                         std::shared_ptr<QList<InvoiceLineDraft>> drafts,
                                                         int index, QString title, QString successMessage)
{
    const QPointer<DocumentDetailPage> self(this);
    const std::shared_ptr<QList<InvoiceLineDraft>> list = std::move(drafts);
    const QJsonObject shown = std::move(document);
    const QString sheetTitle = std::move(title);
    const QString message = std::move(successMessage);
    // The same list goes through each round, so the edit that openLineSheet wrote into it is there
    // when the sheet opens again.
    for (;;) {
        const bool saved = co_await openLineSheet(shown, list, index, sheetTitle);
        if (!self || !saved)
            co_return;
        const bool stored = co_await self->saveLines(*list, message);
        // Where the kind asks for it, a failed save keeps the edit in the sheet, which opens
        // again with it, unless the document changed meanwhile (a conflict) or the page went.
        if (!self || stored || !self->m_kind.reopenLineSheetAfterFailure || self->m_conflict)
            co_return;
    }
}

// Stores the whole set of lines as one save and answers true once the service holds them.
// m_savingLines locks the page from just before the request until the reloads have ended. A held
// save from an earlier lost answer is settled first, which can take a conflict check and a second
// pass through this method.
QCoro::Task<bool> DocumentDetailPage::saveLines(QList<InvoiceLineDraft> drafts, QString successMessage)
{
    if (!m_document || isChanging())
        co_return false;
    const QPointer<DocumentDetailPage> self(this);
    AppController &controller = m_controller;
    const qint64 documentId = m_documentId;
    const QString message = std::move(successMessage);
    const bool early = m_kind.successBeforeReload;
    const DocumentCollection collection = m_kind.collection;
    // Built from the current document before the request, so that it can be compared with the held
    // body further down.
    const QJsonObject body = lineSaveRequest(*m_document, drafts);
    // A save whose answer was lost is repeated unchanged first; a stale version may then come
    // from that save itself.
    const KeyedRequestPtr kept = keptRequest(controller, documentSaveName());
    const bool afterLostAnswer = kept->isHeld();
    // What the service may already hold from the lost attempt. Without such an attempt it equals
    // the new body, and the comparison after the save finds no difference.
    const QJsonObject held = afterLostAnswer ? kept->body().toObject() : body;
    std::function<QCoro::Task<QJsonValue>()> request = [collection, &controller, documentId, kept, body]() {
        return saveDocument(controller, collection, documentId, kept, body);
    };
    m_savingLines = true;
    lineSaveStarted(drafts);
    rebuild();
    const DocumentDetailAnswer reply =
        co_await documentDetailOwnAnswer(kept, QPointer<QObject>(this), std::move(request));
    QJsonObject answer = reply.answer;
    const std::exception_ptr failure = reply.failure;
    if (!self)
        co_return !failure;
    const KeyedOutcome outcome = keyedOutcomeOf(failure);
    bool stored = outcome == KeyedOutcome::success;
    // This conflict may stem from the lost save itself, which would have moved the version. The
    // page loads the stored document and compares its lines with the held body; a match means that
    // the save had gone through.
    if (outcome == KeyedOutcome::conflict && afterLostAnswer) {
        const bool loaded = co_await self->load();
        if (!self)
            co_return false;
        stored = loaded && self->m_document && documentLinesStored(held, *self->m_document);
        // The load has already brought the newest document, so no older answer may be taken over
        // it below.
        if (stored)
            answer = QJsonObject();
    }
    if (!stored) {
        // A lost answer keeps the edits for the repeat, like any other failure.
        self->lineSaveEnded(false, outcome == KeyedOutcome::conflict);
        // Cleared before reportStepFailure, whose rebuild then frees the controls.
        self->m_savingLines = false;
        self->reportStepFailure(failure, defaultSnackFallback);
        co_return false;
    }
    // Say a save with the price 100 lost its answer and the user now saves 120. The held body says
    // 100 and the new one 120: the first pass settles 100, and since the two differ, a second pass
    // sends 120. If both are the same, the first pass was enough.
    if (afterLostAnswer && held != body) {
        // The repeat stored the lines as first sent; this edit goes as a save of its own, on the
        // version the repeat made.
        if (!answer.isEmpty())
            self->takeDocument(answer);
        // The call below begins by asking isChanging and would turn itself away while this flag is
        // set.
        self->m_savingLines = false;
        if (!self->m_document)
            co_return false;
        co_return co_await self->saveLines(std::move(drafts), message);
    }
    self->lineSaveEnded(true, false);
    if (!answer.isEmpty())
        self->takeDocument(answer);
    self->m_conflict = false;
    self->rebuild();
    if (early)
        snack(self, message, FeedbackSeverity::info);
    co_await self->load();
    if (self)
        co_await self->reloadCoreData(false);
    // The lines are stored even if the page went during the reloads, so the answer stays true.
    if (!self)
        co_return true;
    if (!early)
        snack(self, message, FeedbackSeverity::info);
    // Held through the reloads, so that no new edit of the lines starts on a version about to be
    // replaced.
    self->m_savingLines = false;
    self->rebuild();
    co_return true;
}

QCoro::Task<void> DocumentDetailPage::openServiceFile(std::function<QCoro::Task<QByteArray>()> fetch,
                                                      QString fileName, QString format)
{
    const QPointer<DocumentDetailPage> self(this);
    const auto call = std::make_shared<std::function<QCoro::Task<QByteArray>()>>(std::move(fetch));
    const QString name = std::move(fileName);
    const QString kind = std::move(format);
    QByteArray bytes;
    try {
        // The file is fetched whole before anything opens, so a failed download ends in a message
        // and opens nothing.
        bytes = co_await (*call)();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self)
            snack(self, failure, defaultSnackFallback);
        co_return;
    }
    if (!self)
        co_return;
    const QString label = kind + QStringLiteral(" (") + fileSizeLabel(bytes.size()) + QLatin1Char(')');
    co_await openDocumentBytes(self, bytes, name, label);
}

// Runs a step that makes a new document out of the shown one. On success the new document's page
// takes this page's place where possible; otherwise this page stays and loads again. The review
// flag is handed on to the new page.
QCoro::Task<void> DocumentDetailPage::runKeyedCreation(QString step, DocumentKeyedCall request,
                                                       QString fallback, QString successMessage, bool review)
{
    if (!m_document)
        co_return;
    if (isChanging()) {
        snack(this, documentChangeBusyText(), FeedbackSeverity::info);
        co_return;
    }
    const QPointer<DocumentDetailPage> self(this);
    const QJsonObject document = documentWithId(*m_document, m_documentId);
    AppController &controller = m_controller;
    const bool warn = m_kind.warnWhenCoreDataFails;
    const KeyedRequestPtr keyed = keptStep(step);
    const auto call = std::make_shared<DocumentKeyedCall>(std::move(request));
    const bool withHeaderDialog = review;
    const QString failed = std::move(fallback);
    const QString message = std::move(successMessage);
    ++m_changesRunning;
    rebuild();
    QJsonObject made;
    std::exception_ptr failure;
    try {
        // Started before the registration and awaited after it, in the same order and for the same
        // reason as in documentDetailOwnAnswer.
        QCoro::Task<QJsonValue> pending = (*call)(controller, keyed, document);
        // This page shows the made document itself (in its own place).
        showsKeptChangeEnd(keyed, this);
        const QJsonValue answer = co_await std::move(pending);
        made = asMap(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        --self->m_changesRunning;
    if (failure) {
        if (self)
            self->reportStepFailure(failure, failed);
        co_return;
    }
    // Passed to the core data reload to keep a failure silent, either because no page is left or
    // because the kind wants no warning.
    const QPointer<QWidget> noPage;
    if (!self) {
        // The new document stands: the shared lists show it even when this page has gone.
        co_await reloadDocumentDetailCoreData(controller, noPage);
        co_return;
    }
    snack(self, message, FeedbackSeverity::success);
    // An id below 1 cannot be opened, so this page then stays and reloads.
    const qint64 madeId = asInt(made.value(QLatin1String("id")));
    // The made document opens at once, in this page's own place (a page opened meanwhile stays
    // on top), so that nothing offers the step again; the lists follow.
    if (madeId >= 1) {
        QWidget *next = createInvoiceDetailPage(controller, madeId, withHeaderDialog, false);
        const QPointer<QWidget> shown(next);
        // Once replaced, this page no longer shows, so a warning goes to the new page instead. Any
        // other result falls through to this page's own reload.
        if (showDocumentInPlaceOf(self, next) == DocumentPageSwap::replaced) {
            co_await reloadDocumentDetailCoreData(controller, warn ? shown : noPage);
            co_return;
        }
    }
    if (self)
        co_await self->load();
    const QPointer<QWidget> warnOn(warn ? self.data() : nullptr);
    co_await reloadDocumentDetailCoreData(controller, warnOn);
}

// Asks for confirmation, deletes the document and leaves the page. If the deletion fails, the page
// stays with its controls freed and shows the failure.
QCoro::Task<void>
DocumentDetailPage::runDeletion(QString title, QString message,
                                std::function<QCoro::Task<void>(AppController &, qint64)> call,
                                QString fallback)
{
    const QPointer<DocumentDetailPage> self(this);
    AppController &controller = m_controller;
    const qint64 documentId = m_documentId;
    const QPointer<QWidget> noPage;
    const auto remove =
        std::make_shared<std::function<QCoro::Task<void>(AppController &, qint64)>>(std::move(call));
    const QString failed = std::move(fallback);
    ConfirmDialogOptions options;
    options.destructive = true;
    options.confirmIcon = IconKind::deleteBin;
    const bool confirmed =
        co_await confirmStep(QStringLiteral("Löschen"), std::move(message), std::move(title), options);
    // A true answer from confirmStep vouches for the page, so self needs no check here. Another
    // change may have begun while the dialog was open, though, and then nothing is deleted.
    if (!confirmed || self->isChanging())
        co_return;
    self->beginChange();
    // The page leaves for the deletion's end (or shows that the document is gone): it does not
    // reload a document that no longer exists.
    const std::shared_ptr<void> shownHere = showsChangeEnds(
        controller, keptSubject(documentKeptEntity(m_kind.collection), documentId), self.data());
    try {
        co_await (*remove)(controller, documentId);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self) {
            self->endChange();
            snack(self, failure, failed);
        }
        co_return;
    }
    if (self)
        self->endChange();
    // The document is gone on the service: the page goes even when the lists cannot be
    // refreshed. A page that cannot go (a link opened it) forgets it and shows that it is gone.
    if (self && !leavePage(self))
        self->forgetDocument();
    // Runs with no page to warn, so a failed refresh of the lists stays silent.
    co_await reloadDocumentDetailCoreData(controller, noPage);
}

// ---------------------------------------------------------------- views

void DocumentDetailPage::runAction(const QString &id)
{
    // A step that is unavailable or has to wait yields an empty handler, and then nothing happens.
    if (const std::function<void()> handler = handlerFor(id))
        handler();
}

// Answers an empty function for a step that cannot run now, and callers read that as disabled:
// sheetAction, for example, adds a reason to such an entry.
std::function<void()> DocumentDetailPage::handlerFor(const QString &id)
{
    if (!stepAvailable(id))
        return {};
    // While a change runs, the steps wait for its end: only looking at the document goes on.
    static const QStringList readOnly{QStringLiteral("preview"), QStringLiteral("pdf"),
                                      QStringLiteral("open-invoice")};
    if (isChanging() && !readOnly.contains(id))
        return {};
    const QPointer<DocumentDetailPage> self(this);
    const QString step = id;
    // The document is checked again at the click, because it may have been forgotten after the
    // handler was made.
    return [self, step] {
        if (self && self->m_document)
            self->runStep(step);
    };
}

void DocumentDetailPage::rebuild()
{
    // The old frame is retired before m_frame and m_scroll are overwritten, since both are needed
    // to remember what restoreAfterFrameSwap puts back into the new one.
    const FrameSwapMemory kept = retireFrame(this, m_frame, m_scroll);
    m_handset = !isDesktopLayout(this);
    m_frame = m_handset ? buildHandset() : buildDesktop();
    m_column->addWidget(m_frame, 1);
    m_frame->show();
    restoreAfterFrameSwap(this, m_scroll, kept);
}

QWidget *DocumentDetailPage::buildDesktop()
{
    auto *frame = new QWidget(this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    PageTopBar *bar = documentDetailTopBar(this, m_document ? documentNumber(*m_document) : m_kind.noun,
                                           QString(), m_kind.key, frame);
    addDocumentDetailRefresh(bar, m_kind.key, [this] { load(); });
    addTopBarActions(bar, false);
    column->addWidget(bar);

    // Stays null on the paths without a scroll area, so that rebuild does not restore into the one
    // of the retired frame.
    m_scroll = nullptr;
    // On the desktop a running load hides even a known document behind the ring, whereas the
    // handset keeps its content on screen and shows a thin strip.
    if (m_loading) {
        addDocumentDetailLoading(column, m_kind.key, frame);
        return frame;
    }
    if (!m_document) {
        column->addWidget(notFound(frame, false), 1);
        return frame;
    }
    auto *scroll = new PageScrollArea(frame);
    scroll->setObjectName(objectKey(QStringLiteral("detail-scroll")));
    m_scroll = scroll;
    scroll->contentLayout()->addWidget(desktopContent(*m_document, scroll->content()));
    scroll->contentLayout()->addStretch(1);
    column->addWidget(scroll, 1);
    return frame;
}

QWidget *DocumentDetailPage::buildHandset()
{
    auto *frame = new QWidget(this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::optional<QJsonObject> &document = m_document;
    PageTopBar *bar = documentDetailTopBar(this, document ? documentNumber(*document) : m_kind.noun,
                                           document ? text(*document, "customerName").trimmed() : QString(),
                                           m_kind.key, frame);
    if (document) {
        addTopBarActions(bar, true);
        addDocumentDetailMoreActions(bar, m_kind.key, !m_loading, [this] { showMoreActions(); });
    }
    column->addWidget(bar);
    if (document && m_loading)
        column->addWidget(documentDetailReloadStrip(m_kind.key, frame));

    m_scroll = nullptr;
    if (!document) {
        // Here the ring stands only for a load without any document to show yet.
        if (m_loading)
            addDocumentDetailLoading(column, m_kind.key, frame);
        else
            column->addWidget(notFound(frame, true), 1);
        return frame;
    }
    auto *scroll = new PageScrollArea(frame, m_kind.handsetPadding);
    scroll->setObjectName(objectKey(QStringLiteral("detail-scroll")));
    m_scroll = scroll;
    scroll->contentLayout()->addWidget(handsetContent(*document, scroll->content()));
    scroll->contentLayout()->addStretch(1);
    // The content stays on screen during a reload but takes no input.
    scroll->content()->setAttribute(Qt::WA_TransparentForMouseEvents, m_loading);
    column->addWidget(scroll, 1);
    // Null means that there is no bar, and the content then reaches down to the frame's end.
    if (QWidget *actionBar = handsetActionBar(frame))
        column->addWidget(actionBar);
    return frame;
}

QWidget *DocumentDetailPage::notFound(QWidget *parent, bool withRetry)
{
    auto *scroll = new PageScrollArea(parent);
    QVBoxLayout *column = scroll->contentLayout();
    // The handset asks for the retry button, because its frame adds no refresh action of its own;
    // the block is then centred between two stretches. On the desktop the message stays at the
    // top.
    if (withRetry)
        column->addStretch(1);
    auto *empty = new EmptyState(m_kind.notFoundIcon, m_kind.noun + QStringLiteral(" nicht gefunden"),
                                 m_kind.withArticle + QStringLiteral(" konnte nicht geladen werden."),
                                 scroll->content());
    empty->setObjectName(objectKey(QStringLiteral("not-found")));
    column->addWidget(empty);
    if (withRetry) {
        column->addSpacing(12);
        QPushButton *retry = createButton(QStringLiteral("Erneut versuchen"), ButtonVariant::outlined,
                                          IconKind::refresh, scroll->content());
        retry->setObjectName(objectKey(QStringLiteral("load-retry")));
        if (m_kind.largeRetry)
            retry->setMinimumSize(48, 48);
        connect(retry, &QPushButton::clicked, this, [this] { load(); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return scroll;
}

QWidget *DocumentDetailPage::conflictBanner(QWidget *parent)
{
    const QPointer<DocumentDetailPage> self(this);
    // The banner learns of a running reload only when it is made; reloadAfterConflict rebuilds
    // whenever that flag changes.
    auto *banner = new DocumentConflictBanner(
        m_kind.demonstrative,
        [self] {
            if (self)
                self->reloadAfterConflict();
        },
        m_reloadingAfterConflict, parent);
    banner->setObjectName(objectKey(QStringLiteral("conflict-banner")));
    return banner;
}

AppSheetAction DocumentDetailPage::sheetAction(Icon icon, QString label, QString subtitle, const QString &id,
                                               std::function<void()> onSelected) const
{
    AppSheetAction item;
    item.icon = icon;
    item.label = std::move(label);
    item.subtitle = std::move(subtitle);
    item.key = objectKey(QStringLiteral("action-")) + id;
    item.onSelected = std::move(onSelected);
    // An empty handler is how handlerFor marks a step that waits for a running change, hence this
    // default reason. showMoreSheet replaces it for the locked deletion.
    if (!item.onSelected)
        item.disabledReason = QStringLiteral("Wird gerade ausgeführt.");
    return item;
}

QCoro::Task<void> DocumentDetailPage::showMoreSheet(QList<QList<AppSheetAction>> groups,
                                                    bool deleteAfterUnlock)
{
    if (!m_document)
        co_return;
    QList<QList<AppSheetAction>> shown = std::move(groups);
    if (deleteAfterUnlock) {
        // An entry without an action, which can only explain why the deletion is not possible yet.
        AppSheetAction locked = sheetAction(IconKind::deleteBin, m_kind.noun + QStringLiteral(" löschen"),
                                            QString(), QStringLiteral("delete-locked"), {});
        locked.disabledReason = QStringLiteral("Erst nach dem Entsperren möglich.");
        // last needs at least one group to append to.
        if (shown.isEmpty())
            shown.append(QList<AppSheetAction>());
        shown.last().append(locked);
    }
    QStringList subtitle;
    // Blank parts are left out, so the subtitle has no dangling dot when the number or the
    // customer's name is missing.
    for (const QString &key : {m_kind.numberField, QStringLiteral("customerName")}) {
        const QString part = text(*m_document, key.toLatin1().constData()).trimmed();
        if (!part.isEmpty())
            subtitle.append(part);
    }
    const QString title = QStringLiteral("Weitere Aktionen");
    co_await showAppActionSheet(this, title, subtitle.join(QStringLiteral(" · ")), std::move(shown));
}

QVBoxLayout *DocumentDetailPage::contentColumn(QWidget *content, int spacing)
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QWidget *DocumentDetailPage::pageContent(QWidget *parent, int spacing, QVBoxLayout *&column)
{
    auto *content = new QWidget(parent);
    column = contentColumn(content, spacing);
    // Added before the column is handed back, so that the notes stand above whatever the caller
    // puts in.
    addPageNotes(column, content);
    return content;
}

void DocumentDetailPage::addNotesCard(QVBoxLayout *column, const QString &notes, const QString &title,
                                      QWidget *parent)
{
    if (notes.isEmpty())
        return;
    auto *card = new DocumentInfoCard(title, nullptr, {new RichNotesText(notes)}, 8, 16, nullptr, parent);
    card->setObjectName(objectKey(QStringLiteral("notes-card")));
    column->addWidget(card);
}

QWidget *DocumentDetailPage::activitySection(QWidget *parent)
{
    // The section is made once and then reused across rebuilds: it is taken out of its old layout,
    // reloaded and returned. The caller has to place it in the new content, because until then it
    // remains a child of the old one.
    if (m_activity) {
        if (QWidget *previous = m_activity->parentWidget(); previous && previous->layout())
            previous->layout()->removeWidget(m_activity);
        reloadActivitySection(m_activity);
        return m_activity;
    }
    m_activity = createActivitySection(parent);
    m_activity->setObjectName(objectKey(QStringLiteral("activity")));
    return m_activity;
}

void DocumentDetailPage::addDeliveryCard(QVBoxLayout *column, const QJsonObject &document,
                                         const QString &subject, QWidget *parent)
{
    // Either load put it there from its separate fetch, or the document carried it itself. Without
    // a delivery there is no card.
    const QJsonObject delivery = asMap(document.value(QLatin1String("latestEmailDelivery")));
    if (delivery.isEmpty())
        return;
    auto *card = new EmailDeliveryStatusCard(delivery, subject, parent);
    card->setObjectName(objectKey(QStringLiteral("delivery-card")));
    column->addWidget(card);
}

void DocumentDetailPage::addPageNotes(QVBoxLayout *column, QWidget *content)
{
    if (m_conflict)
        column->addWidget(conflictBanner(content));
    if (const KeyedRequestPtr held = heldKeptRequest()) {
        auto *note = new DocumentEmailAlert(FeedbackSeverity::info, held->heldNote(), content);
        // reportStepFailure finds the note by this key to scroll it into view after a lost answer.
        note->setObjectName(objectKey(QStringLiteral("unknown-outcome")));
        column->addWidget(note);
    }
}

void DocumentDetailPage::revealWidget(const QString &suffix)
{
    // The action was taken further down; the note with its way out sits on top.
    if (m_frame)
        revealInScrollArea(m_frame->findChild<QWidget *>(objectKey(suffix)));
}

QWidget *DocumentDetailPage::actionTileGrid(const QList<DocumentDetailTile> &tiles, int spacing,
                                            QWidget *parent)
{
    auto *grid = new QWidget(parent);
    grid->setObjectName(objectKey(QStringLiteral("action-grid")));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    int index = 0;
    for (const DocumentDetailTile &tile : tiles) {
        DetailActionTile::Options look;
        look.color = tile.color;
        look.primary = tile.primary;
        look.destructive = tile.destructive;
        auto *made = new DetailActionTile(tile.icon, tile.label, handlerFor(tile.id), look, grid);
        made->setObjectName(objectKey(QStringLiteral("action-")) + tile.id);
        // Three tiles to a row: index 4 goes to row 1, column 1.
        layout->addWidget(made, index / 3, index % 3);
        ++index;
    }
    // Equal stretch on all three columns, filled or not, keeps one or two tiles from spreading
    // over the whole width.
    for (int c = 0; c < 3; ++c)
        layout->setColumnStretch(c, 1);
    return grid;
}

} // namespace torvana
