#include "core/api_client.h"
#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/json_readers.h"
#include "core/keyed_request.h"
#include "customers/customer_api.h"
#include "documents/document_api.h"
#include "documents/document_editor_actions.h"
#include "documents/document_email.h"
#include "documents/document_kept_steps.h"
#include "dunning/dunning_api.h"
#include "invoices/invoice_api.h"
#include "invoices/invoice_editor_page.h"
#include "kit/error_messages.h"
#include "kit/snack_messenger.h"
#include "offers/offer_api.h"
#include "recurring/recurring_api.h"
#include "support/await.h"
#include "support/client_idle.h"
#include "support/controller_rig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>
#include <QtTest>

#include <list>
#include <map>
#include <vector>

using namespace torvana;
using namespace torvana::test;

// Sequences of presses drawn from a seed, over two entities of each kind and every kept action,
// against a stand-in that keeps its own idempotency record and counts effects per intent. Each
// press takes its request the way its page does (the page's or module's own naming, the editors'
// create and save through the editor's own workflow), and the stand-in checks that what arrives is
// kept under the model's name. After every step the invariants of kept requests are checked; a
// failing seed prints its steps. TORVANA_KEPT_MODEL_SEED=<n> replays one seed,
// TORVANA_KEPT_MODEL_SEEDS=<n> runs that many (25 by default).

namespace {

enum class KeptModelKind {
    invoiceFinalize,
    invoiceUnlock,
    invoicePayment,
    invoiceCreditNote,
    invoiceEmail,
    invoiceDunning,
    // The invoice editor's create and stored save, through the editor's own workflow.
    invoiceCreate,
    invoiceSave,
    // The customer an editor makes on the way for a typed recipient, kept by the editor's draft.
    editorCustomerCreate,
    seriesCreate,
    // The series set up from a new invoice's editor, named by its local draft; once the invoice is
    // created a held one goes on under the stored invoice's name.
    draftSeriesCreate,
    customerCreate,
    dunningClaim,
    offerStatus,
    offerFinalize,
    offerUnlock,
    offerConversion,
    offerEmail,
    publicDecision,
};
constexpr int kKeptModelKinds = int(KeptModelKind::publicDecision) + 1;

enum class KeptModelFault { none, lostAfterCommit, serverError, conflict, tooMany, late, lateLost };

const char *keptModelFaultWord(KeptModelFault fault)
{
    switch (fault) {
    case KeptModelFault::none:
        return "ok";
    case KeptModelFault::lostAfterCommit:
        return "lost after commit";
    case KeptModelFault::serverError:
        return "503";
    case KeptModelFault::conflict:
        return "409";
    case KeptModelFault::tooMany:
        return "429";
    case KeptModelFault::late:
        return "late";
    case KeptModelFault::lateLost:
        return "late, then lost";
    }
    return "?";
}

const char *keptModelKindWord(KeptModelKind kind)
{
    static const char *const words[] = {
        "invoice finalize", "invoice unlock",   "invoice payment", "invoice credit",  "invoice e-mail",
        "invoice dunning",  "invoice create",   "invoice save",    "editor customer", "series create",
        "draft series",     "customer create",  "dunning claim",   "offer status",    "offer finalize",
        "offer unlock",     "offer conversion", "offer e-mail",    "public decision"};
    static_assert(std::size(words) == std::size_t(kKeptModelKinds));
    return words[int(kind)];
}

// Kinds whose press is the editor's own workflow: the editor is busy while it runs.
bool keptModelByEditor(KeptModelKind kind)
{
    return kind == KeptModelKind::invoiceCreate || kind == KeptModelKind::invoiceSave ||
           kind == KeptModelKind::editorCustomerCreate;
}

// Kinds whose editor is a new document's, named by its local draft: once its request succeeded
// the draft is done, and the next press is a new editor's.
bool keptModelEndsDraft(KeptModelKind kind)
{
    return kind == KeptModelKind::invoiceCreate || kind == KeptModelKind::editorCustomerCreate;
}

bool keptModelHasTargets(KeptModelKind kind)
{
    switch (kind) {
    case KeptModelKind::invoicePayment:
    case KeptModelKind::invoiceEmail:
    case KeptModelKind::invoiceDunning:
    case KeptModelKind::seriesCreate:
    case KeptModelKind::draftSeriesCreate:
    case KeptModelKind::customerCreate:
    case KeptModelKind::dunningClaim:
    case KeptModelKind::offerStatus:
    case KeptModelKind::offerEmail:
    case KeptModelKind::publicDecision:
        return true;
    default:
        return false;
    }
}

bool keptModelOnOffer(KeptModelKind kind)
{
    return kind >= KeptModelKind::offerStatus && kind <= KeptModelKind::publicDecision;
}

qint64 keptModelDocumentId(KeptModelKind kind, int entity)
{
    return (keptModelOnOffer(kind) ? 11 : 1) + entity;
}

std::optional<qint64> keptModelClaimNotice(int entity)
{
    return entity == 0 ? std::nullopt : std::optional<qint64>(700 + entity);
}

QString keptModelDraftId(KeptModelKind kind, int entity, int round)
{
    const QString of = kind == KeptModelKind::editorCustomerCreate ? QStringLiteral("typed") : QString();
    return QStringLiteral("draft%1-%2-%3").arg(of).arg(entity).arg(round);
}

// The recipient an editor's form holds, by its target: a person no customer matches.
DocumentRecipientDraft keptModelRecipient(int target)
{
    DocumentRecipientDraft draft;
    draft.firstName = QStringLiteral("Eva");
    draft.lastName = QStringLiteral("Kundin %1").arg(target);
    draft.addressLine = QStringLiteral("Gasse 1");
    draft.postalCode = QStringLiteral("1010");
    draft.city = QStringLiteral("Wien");
    return draft;
}

// The model's own name of each action, by what it acts on or where it comes from (never by what
// it sends): the pages' requests must be kept under exactly these.
KeptName keptModelName(KeptModelKind kind, int entity, int draftRound)
{
    const qint64 id = keptModelDocumentId(kind, entity);
    switch (kind) {
    case KeptModelKind::invoiceFinalize:
        return keptActionName(KeptEntity::invoice, id, KeptAction::finalize);
    case KeptModelKind::invoiceUnlock:
        return keptActionName(KeptEntity::invoice, id, KeptAction::unlock);
    case KeptModelKind::invoicePayment:
        return keptActionName(KeptEntity::invoice, id, KeptAction::paymentStatus);
    case KeptModelKind::invoiceCreditNote:
        return keptActionName(KeptEntity::invoice, id, KeptAction::creditNote);
    case KeptModelKind::invoiceEmail:
        return keptActionName(KeptEntity::invoice, id, KeptAction::email);
    case KeptModelKind::invoiceDunning:
        return keptActionName(KeptEntity::invoice, id, KeptAction::dunning);
    case KeptModelKind::invoiceCreate:
        return keptCreationName(KeptEntity::invoice, keptModelDraftId(kind, entity, draftRound));
    case KeptModelKind::editorCustomerCreate:
        return keptCreationName(KeptEntity::customer, keptModelDraftId(kind, entity, draftRound));
    case KeptModelKind::invoiceSave:
        return keptActionName(KeptEntity::invoice, id, KeptAction::save);
    case KeptModelKind::seriesCreate:
        return keptSeriesCreationName(id, QString());
    case KeptModelKind::draftSeriesCreate:
        // Named by its origin, which the run follows (`KeptModelRun::modelName`).
        break;
    case KeptModelKind::customerCreate:
        return keptCreationName(KeptEntity::customer, QStringLiteral("form-%1").arg(entity));
    case KeptModelKind::dunningClaim:
        return keptDunningClaimName(keptModelClaimNotice(entity));
    case KeptModelKind::offerStatus:
        return keptActionName(KeptEntity::offer, id, KeptAction::status);
    case KeptModelKind::offerFinalize:
        return keptActionName(KeptEntity::offer, id, KeptAction::finalize);
    case KeptModelKind::offerUnlock:
        return keptActionName(KeptEntity::offer, id, KeptAction::unlock);
    case KeptModelKind::offerConversion:
        return keptActionName(KeptEntity::offer, id, KeptAction::conversion);
    case KeptModelKind::offerEmail:
        return keptActionName(KeptEntity::offer, id, KeptAction::email);
    case KeptModelKind::publicDecision:
        return keptPublicDecisionName(QStringLiteral("link-%1").arg(entity));
    }
    return keptSeriesCreationName(std::nullopt,
                                  keptModelDraftId(KeptModelKind::invoiceCreate, entity, draftRound));
}

// What a press asks for: its target (of two), what the form holds (edited between attempts),
// and the version the page read.
struct KeptModelArgs
{
    int target = 0;
    int edit = 0;
    int version = 1;
};

// The stored invoice a series is set up from, as its editor holds it.
DocumentEditorState keptModelSeriesEditorState(qint64 invoiceId, KeptModelArgs args)
{
    DocumentEditorState state;
    state.document = QJsonObject{{QStringLiteral("id"), invoiceId},
                                 {QStringLiteral("version"), args.version},
                                 {QStringLiteral("status"), QStringLiteral("DRAFT")},
                                 {QStringLiteral("notes"), QString::number(args.edit)}};
    return state;
}

// The request a page takes for a press, by the page's (or its module's) own naming. Where two
// pages start the same action each way is drawn.
KeyedRequestPtr keptModelPageRequest(AppController &controller, KeptModelKind kind, int entity,
                                     KeptModelArgs args, bool otherPage)
{
    const qint64 id = keptModelDocumentId(kind, entity);
    const auto detailStep = [&](DocumentCollection collection, const char *step) {
        return keptRequest(controller, documentStepKeptName(collection, id, QLatin1String(step)));
    };
    switch (kind) {
    case KeptModelKind::invoiceFinalize:
        return detailStep(DocumentCollection::invoices, "finalize");
    case KeptModelKind::invoiceUnlock:
        return detailStep(DocumentCollection::invoices, "unlock");
    case KeptModelKind::invoicePayment:
        // The detail page's step, or the list's row.
        return otherPage ? invoicePaymentStatusRequest(controller, id)
                         : detailStep(DocumentCollection::invoices, "payment-status");
    case KeptModelKind::invoiceCreditNote:
        return detailStep(DocumentCollection::invoices, "credit-note");
    case KeptModelKind::invoiceEmail:
        return keptRequest(controller, documentEmailKeptName(DocumentEmailKind::invoice, id));
    case KeptModelKind::invoiceDunning:
        return dunningNoticeRequest(controller, id);
    case KeptModelKind::seriesCreate:
        // The invoice editor names the series it sets up; the dialog takes that name.
        return keptRequest(controller,
                           invoiceEditorSeriesCreateName(keptModelSeriesEditorState(id, args), std::nullopt,
                                                         QStringLiteral("draft-of-invoice")));
    case KeptModelKind::customerCreate:
        return customerCreateRequest(controller, QStringLiteral("form-%1").arg(entity));
    case KeptModelKind::dunningClaim:
        return dunningClaimRequest(controller, keptModelClaimNotice(entity));
    case KeptModelKind::offerStatus:
        return otherPage ? offerStatusRequest(controller, id)
                         : detailStep(DocumentCollection::offers, "status");
    case KeptModelKind::offerFinalize:
        return detailStep(DocumentCollection::offers, "finalize");
    case KeptModelKind::offerUnlock:
        return detailStep(DocumentCollection::offers, "unlock");
    case KeptModelKind::offerConversion:
        return detailStep(DocumentCollection::offers, "conversion");
    case KeptModelKind::offerEmail:
        return keptRequest(controller, documentEmailKeptName(DocumentEmailKind::offer, id));
    case KeptModelKind::publicDecision:
        return publicOfferDecisionRequest(controller, QStringLiteral("link-%1").arg(entity));
    case KeptModelKind::invoiceCreate:
    case KeptModelKind::invoiceSave:
    case KeptModelKind::editorCustomerCreate:
    case KeptModelKind::draftSeriesCreate:
        break;
    }
    return nullptr;
}

QCoro::Task<QJsonObject> keptModelCall(AppController &controller, KeyedRequestPtr request, KeptModelKind kind,
                                       int entity, KeptModelArgs args)
{
    const qint64 id = keptModelDocumentId(kind, entity);
    QJsonObject document{{QStringLiteral("id"), id}, {QStringLiteral("version"), args.version}};
    const QString edit = QString::number(args.edit);
    switch (kind) {
    case KeptModelKind::invoiceFinalize:
        co_return asMap(co_await finalizeInvoice(controller, request, document));
    case KeptModelKind::invoiceUnlock:
        co_return asMap(co_await unlockInvoice(controller, request, document));
    case KeptModelKind::invoicePayment: {
        const QString status = args.target == 0 ? QStringLiteral("PAID") : QStringLiteral("OPEN");
        co_return asMap(co_await setInvoicePaymentStatus(controller, request, document, status));
    }
    case KeptModelKind::invoiceCreditNote:
        co_return asMap(co_await createInvoiceCreditNote(controller, request, document));
    case KeptModelKind::invoiceEmail:
    case KeptModelKind::offerEmail: {
        DocumentEmailRequest email;
        email.recipientEmail = args.target == 0 ? QStringLiteral("a@kunde.at") : QStringLiteral("b@kunde.at");
        email.message = QStringLiteral("Nachricht ") + edit;
        email.request = request;
        const DocumentEmailKind emailKind =
            kind == KeptModelKind::offerEmail ? DocumentEmailKind::offer : DocumentEmailKind::invoice;
        co_return co_await sendDocumentEmail(controller, emailKind, document, email);
    }
    case KeptModelKind::invoiceDunning: {
        QJsonObject body{{QStringLiteral("invoiceId"), id},
                         {QStringLiteral("level"), args.target + 1},
                         {QStringLiteral("note"), edit}};
        co_return co_await createDunningNotice(controller, request, body);
    }
    case KeptModelKind::dunningClaim: {
        QJsonObject body{{QStringLiteral("claimTitle"), QStringLiteral("Forderung %1").arg(entity)},
                         {QStringLiteral("level"), args.target + 1},
                         {QStringLiteral("note"), edit}};
        co_return co_await createDunningNotice(controller, request, body);
    }
    case KeptModelKind::seriesCreate:
    case KeptModelKind::draftSeriesCreate: {
        QJsonObject body{{QStringLiteral("name"), QStringLiteral("Serie %1").arg(args.target)},
                         {QStringLiteral("template"), QJsonObject{{QStringLiteral("notes"), edit}}}};
        co_return asMap(co_await createRecurringInvoice(controller, request, body));
    }
    case KeptModelKind::customerCreate: {
        QJsonObject body{{QStringLiteral("name"), QStringLiteral("Kundin %1").arg(args.target)},
                         {QStringLiteral("notes"), edit}};
        co_return asMap(co_await createKeptCustomer(controller, request, body));
    }
    case KeptModelKind::offerStatus: {
        const QString status = args.target == 0 ? QStringLiteral("ACCEPTED") : QStringLiteral("DECLINED");
        co_return asMap(co_await updateOfferStatus(controller, request, document, status));
    }
    case KeptModelKind::offerFinalize:
        co_return asMap(co_await finalizeOffer(controller, request, document));
    case KeptModelKind::offerUnlock:
        co_return asMap(co_await unlockOffer(controller, request, document));
    case KeptModelKind::offerConversion:
        co_return asMap(co_await convertOfferToInvoice(controller, request, document));
    case KeptModelKind::publicDecision: {
        const QString token = QStringLiteral("link-%1").arg(entity);
        const QString decision = args.target == 0 ? QStringLiteral("ACCEPT") : QStringLiteral("DECLINE");
        const QString signer = QStringLiteral("Name ") + edit;
        co_return asMap(co_await sendPublicOfferDecision(controller, request, token, decision, signer));
    }
    case KeptModelKind::invoiceCreate:
    case KeptModelKind::invoiceSave:
    case KeptModelKind::editorCustomerCreate:
        break;
    }
    co_return QJsonObject();
}

// One press as the model saw it.
struct KeptModelPress
{
    int step = 0;
    int intent = 0;
    QString name;
    std::optional<KeptName> keptName;
    bool link = false;
    KeptModelKind kind = KeptModelKind::invoiceFinalize;
    int entity = 0;
    KeptModelArgs args;
    KeptModelFault fault = KeptModelFault::none;
    // The controller's session when it started and when it ended.
    int generation = 0;
    int endGeneration = 0;
    bool expectJoin = false;
    bool expectBusy = false;
    // A held request pressed again: what its first attempt sent goes out again.
    bool expectRepeat = false;
    QByteArray repeatKey;
    QByteArray repeatBody;
    // The press follows a refusal of its name: it goes out, under another key than this.
    bool afterRefusal = false;
    QByteArray refusedKey;
    int joins = -1; // the press whose attempt this one joined
    int logIndex = -1;
    // Requests of the press that reached the service; an editor sends what was edited since a
    // repeat as changes of their own (`followIntents`).
    int sends = 0;
    QList<int> followIntents;
    // The stored invoice as its first follow-up found it (a repeated save's edits since).
    std::optional<QJsonObject> storedBeforeFollow;
    bool done = false;
    bool settled = false;
    // What the caller was told: the outcome, the answer and the text it shows.
    KeyedOutcome outcome = KeyedOutcome::success;
    QJsonObject answer;
    QString shown;
};

QCoro::Task<void> runKeptModelPress(AppController &controller, KeyedRequestPtr request,
                                    std::shared_ptr<KeptModelPress> press)
{
    const KeptModelKind kind = press->kind;
    const int entity = press->entity;
    const KeptModelArgs args = press->args;
    std::exception_ptr failure;
    try {
        press->answer = co_await keptModelCall(controller, request, kind, entity, args);
    } catch (...) {
        failure = std::current_exception();
    }
    press->outcome = keyedOutcomeOf(failure);
    if (failure)
        press->shown = userFacingErrorMessage(failure, QString());
    press->endGeneration = controller.sessionGeneration();
    press->done = true;
}

// An invoice editor as its workflow sees it: a new one named by its local draft, or a stored
// invoice's. Its form is the customer's name (the target) and the notes (the edit); one whose
// recipient is typed (no customer linked) holds it as a recipient of that name.
struct KeptModelEditor
{
    KeptModelEditor(AppController &controller, std::optional<QJsonObject> stored, QString draft,
                    bool recipientTyped)
        : draftId(std::move(draft))
    {
        window = std::make_unique<QWidget>();
        page = new QWidget(window.get());
        state.document = std::move(stored);
        DocumentEditorHooks hooks;
        hooks.redraw = [] {};
        hooks.validateForm = [] { return true; };
        hooks.typedRecipient = [this, recipientTyped] {
            return recipientTyped ? std::optional<DocumentRecipientDraft>(keptModelRecipient(form.target))
                                  : std::nullopt;
        };
        hooks.linkedCustomer = [] { return std::optional<QJsonObject>(); };
        hooks.linkCustomer = [](const QJsonObject &) {};
        hooks.draftId = [this] { return draftId; };
        hooks.requestBody = [this](const std::optional<QJsonObject> &) {
            QJsonObject body{{QStringLiteral("customerName"), QStringLiteral("Kunde %1").arg(form.target)},
                             {QStringLiteral("notes"), QString::number(form.edit)}};
            if (state.document)
                body.insert(QStringLiteral("version"), state.document->value(QStringLiteral("version")));
            else
                body.insert(QStringLiteral("reference"), draftId);
            return body;
        };
        DocumentEditorServiceCalls calls;
        calls.collection = DocumentCollection::invoices;
        actions = std::make_unique<DocumentEditorActions>(page, controller, state, DocumentEditorTexts(),
                                                          calls, std::move(hooks));
    }

    // A window of its own for every press, so that the first notice it shows is the press's.
    void showNoticesAfresh()
    {
        auto fresh = std::make_unique<QWidget>();
        page->setParent(fresh.get());
        window = std::move(fresh);
        notices.clear();
        QObject::connect(SnackMessenger::of(page), &SnackMessenger::noticeShown, window.get(),
                         [this](const AppNotice &notice) { notices.append(notice.message); });
    }

    void edit(KeptModelArgs args)
    {
        form = args;
        ++state.editCount;
        state.hasUnsavedChanges = true;
    }

    QString draftId;
    KeptModelArgs form;
    std::unique_ptr<QWidget> window;
    QPointer<QWidget> page;
    QStringList notices;
    // The press whose request it runs, if any.
    int runningPress = -1;
    DocumentEditorState state;
    std::unique_ptr<DocumentEditorActions> actions;
};

// A press of the editor's "Entwurf speichern": the editor's own workflow, read as the page shows it.
QCoro::Task<void> runKeptModelEditorPress(AppController &controller, std::shared_ptr<KeptModelEditor> editor,
                                          std::shared_ptr<KeptModelPress> press)
{
    editor->showNoticesAfresh();
    editor->state.conflict = false;
    if (press->kind == KeptModelKind::editorCustomerCreate) {
        // The step of the editor's save that makes the typed recipient's customer; the page is
        // busy meanwhile, as during the save.
        editor->actions->setBusy(true);
        std::exception_ptr failure;
        try {
            const std::optional<QJsonObject> customer = co_await editor->actions->ensureRecipientCustomer();
            press->answer = customer.value_or(QJsonObject());
        } catch (...) {
            failure = std::current_exception();
        }
        editor->actions->setBusy(false);
        press->outcome = keyedOutcomeOf(failure);
        if (failure)
            press->shown = userFacingErrorMessage(failure, QString());
        press->endGeneration = controller.sessionGeneration();
        press->done = true;
        co_return;
    }
    bool stored = false;
    if (press->kind == KeptModelKind::invoiceCreate) {
        const std::optional<bool> created = co_await editor->actions->create();
        stored = created.has_value();
        if (stored) {
            // As the invoice editor does once its create succeeded: a series set up from the
            // draft whose answer was lost goes on under the stored invoice.
            carryInvoiceEditorSeries(controller, editor->state, editor->draftId);
            editor->actions->setBusy(false);
        }
    } else {
        co_await editor->actions->saveStored();
        stored = editor->notices.contains(QStringLiteral("Entwurf wurde gespeichert."));
    }
    const QString shown = editor->notices.value(0);
    if (stored) {
        press->outcome = KeyedOutcome::success;
        press->answer = editor->state.document.value_or(QJsonObject());
    } else {
        press->shown = shown;
        if (shown == unknownOutcomeNote())
            press->outcome = KeyedOutcome::unknown;
        else if (shown == keyedBusyNote())
            press->outcome = KeyedOutcome::busy;
        else if (editor->state.conflict)
            press->outcome = KeyedOutcome::conflict;
        else if (shown.isEmpty())
            press->outcome = KeyedOutcome::dropped;
        else
            press->outcome = KeyedOutcome::refused;
    }
    press->endGeneration = controller.sessionGeneration();
    press->done = true;
}

// The name's state as the model knows it.
struct KeptModelName
{
    KeptModelKind kind = KeptModelKind::invoiceFinalize;
    int openIntent = -1; // an intent whose outcome is not known yet (running or held)
    bool held = false;
    int runningPress = -1;
    KeptModelArgs openArgs;
    QByteArray firstKey;
    QByteArray firstBody;
    // Its last attempt ended refused (a 429 too): the next one is a new request, and is sent.
    bool refused = false;
    QByteArray refusedKey;
};

// One step of a written sequence: a press of the kind on the entity whose first attempt meets
// the fault, or (kind none) leaving every page and coming back.
struct KeptModelScripted
{
    std::optional<KeptModelKind> kind;
    int entity = 0;
    KeptModelFault fault = KeptModelFault::none;
};

class KeptModelRun
{
public:
    explicit KeptModelRun(quint32 seed) : m_seed(seed), m_random(seed) {}
    // The steps as written, each press's fault as given (its other draws from seed 1).
    explicit KeptModelRun(QList<KeptModelScripted> script)
        : m_seed(1), m_random(1), m_script(std::move(script)), m_scripted(true)
    {
    }

    // Runs the sequence; an empty answer when every check held, else what differed.
    QString run()
    {
        if (m_scripted) {
            for (const KeptModelScripted &step : std::as_const(m_script))
                if (step.kind && !m_kinds.contains(*step.kind))
                    m_kinds.append(*step.kind);
        } else {
            drawKinds();
        }
        // A typed recipient's customer is made for the chosen company (a company costs its loads:
        // only where it is needed).
        if (m_kinds.contains(KeptModelKind::editorCustomerCreate))
            m_rig.serveCompanies({torvana::test::company(5)});
        m_rig.signIn();
        serve();
        const int steps = m_scripted ? int(m_script.size()) : 8 + int(m_random.bounded(10));
        for (m_step = 1; m_step <= steps && m_violation.isEmpty(); ++m_step) {
            takeStep();
            settle();
            check();
        }
        if (m_violation.isEmpty()) {
            // Every late answer arrives; what follows from it is checked as well.
            m_rig.service.release();
            m_rig.service.release();
            trace(QStringLiteral("end: late answers arrive"));
            if (!waitUntilClientIdle(m_rig.controller->api()))
                fail(QStringLiteral("the client is still busy after the late answers"));
            settle();
            check();
        }
        if (m_violation.isEmpty())
            return {};
        return QStringLiteral("seed %1: %2\n  %3")
            .arg(m_seed)
            .arg(m_violation, m_trace.join(QStringLiteral("\n  ")));
    }

private:
    void fail(const QString &what)
    {
        if (m_violation.isEmpty())
            m_violation = QStringLiteral("step %1: %2").arg(m_step).arg(what);
    }

    void trace(const QString &line) { m_trace.append(QStringLiteral("%1. %2").arg(m_step).arg(line)); }

    KeptName modelName(KeptModelKind kind, int entity) const
    {
        if (kind == KeptModelKind::draftSeriesCreate) {
            // By what it copies: the stored invoice once created and carried, else the draft.
            const KeptModelSeriesOrigin origin = seriesOrigin(entity);
            return origin.invoiceId ? keptSeriesCreationName(*origin.invoiceId, QString())
                                    : keptSeriesCreationName(std::nullopt, origin.draftId);
        }
        return keptModelName(kind, entity, m_draftRounds.value(editorKey(kind, entity)));
    }

    // The new invoice's editor a draft series is set up from: its local draft now, unless a
    // series of an earlier draft is still open.
    struct KeptModelSeriesOrigin
    {
        QString draftId;
        std::optional<qint64> invoiceId;
    };

    QString currentInvoiceDraft(int entity) const
    {
        const KeptModelKind create = KeptModelKind::invoiceCreate;
        return keptModelDraftId(create, entity, m_draftRounds.value(editorKey(create, entity)));
    }

    KeptModelSeriesOrigin seriesOrigin(int entity) const
    {
        return m_seriesOrigins.value(entity,
                                     KeptModelSeriesOrigin{currentInvoiceDraft(entity), std::nullopt});
    }

    bool nameOpen(const KeptName &name) const
    {
        const auto found = m_names.find(name.text());
        return found != m_names.end() && (found->second.held || found->second.runningPress >= 0);
    }

    bool nameRunning(const KeptName &name) const
    {
        const auto found = m_names.find(name.text());
        return found != m_names.end() && found->second.runningPress >= 0;
    }

    // The invoice of the draft a series was set up from is created: a held series of the draft goes
    // on under the stored invoice (the page carried it; the model's own name follows).
    void followSeriesCarry(int entity, const QString &draftId, qint64 invoiceId)
    {
        const KeptModelSeriesOrigin origin = seriesOrigin(entity);
        if (origin.draftId != draftId || origin.invoiceId)
            return;
        const QString from = keptSeriesCreationName(std::nullopt, draftId).text();
        const QString to = keptSeriesCreationName(invoiceId, QString()).text();
        const auto found = m_names.find(from);
        if (found == m_names.end() || !found->second.held || found->second.runningPress >= 0 ||
            m_names.count(to))
            return;
        trace(QStringLiteral("the held series of %1 goes on under invoice %2").arg(draftId).arg(invoiceId));
        m_names[to] = found->second;
        m_names.erase(found);
        if (const auto page = m_pages.find(from); page != m_pages.end()) {
            m_pages[to] = page->second;
            m_pages.erase(from);
        }
        m_seriesOrigins.insert(entity, KeptModelSeriesOrigin{draftId, invoiceId});
    }

    // The stand-in's routes: each keeps its own idempotency record and counts the effects of
    // every intent; an unkeyed change is taken only on the version it names.
    void serve()
    {
        const auto handler = [this](const StandInService::Request &request) { return answer(request); };
        for (const QString &pattern :
             {QStringLiteral("/api/invoices/:id/finalize"), QStringLiteral("/api/invoices/:id/unlock"),
              QStringLiteral("/api/invoices/:id/payment-status"), QStringLiteral("/api/offers/:id/status")})
            m_rig.service.on(PATCH, pattern, handler);
        for (const QString &pattern :
             {QStringLiteral("/api/invoices/:id/credit-note"), QStringLiteral("/api/invoices/:id/email"),
              QStringLiteral("/api/offers/:id/email"), QStringLiteral("/api/offers/:id/finalize"),
              QStringLiteral("/api/offers/:id/unlock"), QStringLiteral("/api/offers/:id/invoice"),
              QStringLiteral("/api/invoices"), QStringLiteral("/api/recurring-invoices"),
              QStringLiteral("/api/customers"), QStringLiteral("/api/dunning/notices"),
              QStringLiteral("/api/offers/status/:token/decision")})
            m_rig.service.on(POST, pattern, handler);
        m_rig.service.on(PUT, QStringLiteral("/api/invoices/:id"), handler);
        m_rig.service.on(PUT, QStringLiteral("/api/customers/:id"), handler);
        // The stored invoice as a page reads it (the editor after a repeated save met 409).
        m_rig.service.on(GET, QStringLiteral("/api/invoices/:id"),
                         [this](const StandInService::Request &request) {
                             return StandInService::json(storedInvoice(entityOfPath(request.path)), 200);
                         });
        for (int entity = 0; entity < 2; ++entity)
            m_stored.insert(QStringLiteral("invoices-%1").arg(1 + entity),
                            QJsonObject{{QStringLiteral("id"), 1 + entity},
                                        {QStringLiteral("status"), QStringLiteral("DRAFT")},
                                        {QStringLiteral("customerName"), QStringLiteral("Kunde 0")},
                                        {QStringLiteral("notes"), QStringLiteral("0")}});
    }

    QJsonObject storedInvoice(const QString &entity) const
    {
        QJsonObject stored = m_stored.value(entity);
        stored.insert(QStringLiteral("version"), m_versions.value(entity, 1));
        return stored;
    }

    static bool isUnkeyedRequest(const StandInService::Request &request)
    {
        const QString &path = request.path;
        return (request.method == PUT && !isCustomerChange(request)) ||
               path.endsWith(QLatin1String("/payment-status")) || path.endsWith(QLatin1String("/status")) ||
               (path.startsWith(QLatin1String("/api/invoices/")) && path.endsWith(QLatin1String("/unlock")));
    }

    static bool isCustomerChange(const StandInService::Request &request)
    {
        return request.method == PUT && request.path.startsWith(QLatin1String("/api/customers/"));
    }

    // The intent whose create made the customer a change names, if any.
    int customerMadeBy(const QString &path) const
    {
        const int effect = int(path.section(QLatin1Char('/'), 3, 3).toLongLong() - 500);
        return effect >= 0 && effect < m_effectIntent.size() ? m_effectIntent.at(effect) : -1;
    }

    static QString entityOfPath(const QString &path)
    {
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return parts.size() >= 3 ? parts.at(1) + QLatin1Char('-') + parts.at(2) : path;
    }

    // The press a request belongs to: an editor's by its document or draft, else the press under way.
    int ownerOf(const StandInService::Request &request) const
    {
        // A customer's change follows the editor's create that made it (also when its answer came late).
        if (isCustomerChange(request)) {
            const int made = customerMadeBy(request.path);
            for (int index = 0; index < int(m_presses.size()); ++index) {
                const std::shared_ptr<KeptModelPress> &press = m_presses.at(index);
                if (press->kind == KeptModelKind::editorCustomerCreate && !press->done &&
                    !press->expectJoin && press->intent == made)
                    return index;
            }
            return m_currentPress;
        }
        const bool create = request.method == POST && request.path == QLatin1String("/api/invoices");
        if (!create && request.method != PUT)
            return m_currentPress;
        const QJsonObject body = request.json().toObject();
        const qint64 id = request.path.section(QLatin1Char('/'), 3, 3).toLongLong();
        for (const auto &[key, editor] : m_editors) {
            const bool mine = create ? body.value(QStringLiteral("reference")).toString() == editor->draftId
                                     : editor->state.document &&
                                           asInt(editor->state.document->value(QStringLiteral("id"))) == id;
            if (mine && editorRuns(*editor))
                return editor->runningPress;
        }
        for (const auto &editor : m_leftEditors)
            if (editorRuns(*editor) &&
                (create ? body.value(QStringLiteral("reference")).toString() == editor->draftId
                        : editor->state.document &&
                              asInt(editor->state.document->value(QStringLiteral("id"))) == id))
                return editor->runningPress;
        return m_currentPress;
    }

    StandInService::Answer answer(const StandInService::Request &request)
    {
        const int index = m_received++;
        int intent = 0;
        const int owner = ownerOf(request);
        if (owner < 0) {
            fail(QStringLiteral("%1 %2 reached the service without a press")
                     .arg(request.method, request.path));
            return StandInService::error(422);
        }
        const std::shared_ptr<KeptModelPress> &press = m_presses.at(owner);
        if (press->sends++ == 0) {
            intent = press->intent;
            // Kept under the model's name, whoever named it: a page that names its request otherwise
            // (anew per press, by its content) has no request of that name under way.
            const KeyedRequestPtr kept = findKeptRequest(*m_rig.controller, *press->keptName);
            if (!kept || !kept->isRunning())
                fail(QStringLiteral("%1 went out, but no request runs under %2")
                         .arg(request.path, press->name));
        } else {
            // What an editor edited since a repeat goes as a change of its own.
            intent = ++m_intents;
            press->followIntents.append(intent);
            ++m_expectedSends;
            if (press->followIntents.size() == 1 && request.method == PUT && !isCustomerChange(request))
                press->storedBeforeFollow = storedInvoice(entityOfPath(request.path));
            // A recipient corrected since a lost create changes the customer it made: never a
            // second customer.
            if (press->kind == KeptModelKind::editorCustomerCreate &&
                !(isCustomerChange(request) && customerMadeBy(request.path) == press->intent))
                fail(QStringLiteral("the recipient corrected after a held create went out as %1 %2, not as "
                                    "a change of the customer it made")
                         .arg(request.method, request.path));
        }
        m_logIntent.append(intent);
        m_sent.append(request);
        const KeptModelFault fault = press->sends == 1 ? press->fault : KeptModelFault::none;
        const QByteArray key = request.header("Idempotency-Key");
        if (fault == KeptModelFault::tooMany)
            return StandInService::error(
                       429, QJsonObject{{QStringLiteral("message"), QStringLiteral("Zu viele.")}})
                .withHeader("Retry-After", "3");
        if (fault == KeptModelFault::serverError)
            return StandInService::text(QStringLiteral("<html><body>Bad Gateway</body></html>"), 503,
                                        "text/html");
        if (fault == KeptModelFault::conflict)
            return StandInService::error(409,
                                         QJsonObject{{QStringLiteral("code"), QStringLiteral("CONFLICT")}});
        QJsonObject answered;
        if (!key.isEmpty() && m_keys.contains(key)) {
            const auto &[body, stored] = m_keys.value(key);
            if (body != request.body) {
                fail(QStringLiteral("a repeat under key %1 carried another body")
                         .arg(QString::fromLatin1(key)));
                return StandInService::error(422);
            }
            answered = stored;
        } else {
            const QString entity = entityOfPath(request.path);
            if (isUnkeyedRequest(request)) {
                if (!key.isEmpty())
                    fail(QStringLiteral("a versioned change carried a key"));
                const int version = m_versions.value(entity, 1);
                if (request.json().toObject().value(QStringLiteral("version")).toInt() != version)
                    return StandInService::error(
                        409,
                        QJsonObject{{QStringLiteral("code"), QStringLiteral("DOCUMENT_VERSION_CONFLICT")}});
                m_versions.insert(entity, version + 1);
            } else if (key.isEmpty() && !isCustomerChange(request)) {
                fail(QStringLiteral("%1 went out without a key").arg(request.path));
            }
            const int effect = int(m_effectIntent.size());
            m_effectIntent.append(m_logIntent.at(index));
            ++m_effects[m_logIntent.at(index)];
            answered = QJsonObject{{QStringLiteral("id"), 500 + effect},
                                   {QStringLiteral("effect"), effect},
                                   {QStringLiteral("version"), m_versions.value(entity, 1)}};
            if (request.method == PUT) {
                // A save: the invoice as stored now.
                QJsonObject stored = m_stored.value(entity);
                const QJsonObject body = request.json().toObject();
                for (auto field = body.constBegin(); field != body.constEnd(); ++field)
                    stored.insert(field.key(), field.value());
                stored.insert(QStringLiteral("id"),
                              request.path.section(QLatin1Char('/'), 3, 3).toLongLong());
                stored.insert(QStringLiteral("effect"), effect);
                m_stored.insert(entity, stored);
                answered = storedInvoice(entity);
            } else if (request.method == POST && request.path == QLatin1String("/api/invoices")) {
                answered.insert(QStringLiteral("status"), QStringLiteral("DRAFT"));
            }
            // The name each customer holds now.
            const QJsonValue lastName = request.json().toObject().value(QStringLiteral("lastName"));
            if (isCustomerChange(request)) {
                const qint64 customer = request.path.section(QLatin1Char('/'), 3, 3).toLongLong();
                answered.insert(QStringLiteral("id"), customer);
                m_customerNames.insert(customer, lastName.toString());
            } else if (request.path == QLatin1String("/api/customers") && lastName.isString()) {
                m_customerNames.insert(500 + effect, lastName.toString());
            }
            if (!key.isEmpty())
                m_keys.insert(key, {request.body, answered});
        }
        StandInService::Answer reply = StandInService::json(answered, 200);
        reply.hold = fault == KeptModelFault::late || fault == KeptModelFault::lateLost;
        reply.drop = fault == KeptModelFault::lostAfterCommit || fault == KeptModelFault::lateLost;
        return reply;
    }

    KeptModelFault drawFault()
    {
        const int draw = int(m_random.bounded(100));
        if (draw < 40)
            return KeptModelFault::none;
        if (draw < 55)
            return KeptModelFault::lostAfterCommit;
        if (draw < 63)
            return KeptModelFault::serverError;
        if (draw < 70)
            return KeptModelFault::conflict;
        if (draw < 77)
            return KeptModelFault::tooMany;
        if (draw < 92)
            return KeptModelFault::late;
        return KeptModelFault::lateLost;
    }

    // The page's request for a press; the page holds it while it stands.
    KeyedRequestPtr pageRequest(KeptModelKind kind, int entity, KeptModelArgs args, const KeptName &name)
    {
        KeyedRequestPtr request;
        if (kind == KeptModelKind::draftSeriesCreate) {
            // The invoice editor names it: by its draft while new, by the invoice once stored.
            const KeptModelSeriesOrigin origin = seriesOrigin(entity);
            DocumentEditorState state;
            if (origin.invoiceId)
                state = keptModelSeriesEditorState(*origin.invoiceId, args);
            request = keptRequest(*m_rig.controller,
                                  invoiceEditorSeriesCreateName(state, std::nullopt, origin.draftId));
        } else {
            request = keptModelPageRequest(*m_rig.controller, kind, entity, args, m_random.bounded(2) == 1);
        }
        m_pages[name.text()] = request;
        return request;
    }

    static QString editorKey(KeptModelKind kind, int entity)
    {
        return QLatin1String(keptModelKindWord(kind)) + QString::number(entity);
    }

    // The editor of a press: a new invoice's, named by its local draft, or the stored invoice's
    // as it is read now. A page opened again takes the same draft up.
    std::shared_ptr<KeptModelEditor> editorFor(KeptModelKind kind, int entity)
    {
        std::shared_ptr<KeptModelEditor> &editor = m_editors[editorKey(kind, entity)];
        if (!editor) {
            std::optional<QJsonObject> stored;
            if (kind == KeptModelKind::invoiceSave)
                stored = storedInvoice(QStringLiteral("invoices-%1").arg(keptModelDocumentId(kind, entity)));
            editor = std::make_shared<KeptModelEditor>(
                *m_rig.controller, stored,
                keptModelDraftId(kind, entity, m_draftRounds.value(editorKey(kind, entity))),
                kind == KeptModelKind::editorCustomerCreate);
            if (stored) {
                editor->form.target =
                    stored->value(QStringLiteral("customerName")).toString().back().digitValue();
                editor->form.edit = stored->value(QStringLiteral("notes")).toString().toInt();
            }
        }
        return editor;
    }

    bool editorRuns(const KeptModelEditor &editor) const
    {
        return editor.runningPress >= 0 && !m_presses.at(editor.runningPress)->done;
    }

    // The editors that stand are left: a running one stays until its answer.
    void leaveEditors()
    {
        for (auto &[key, editor] : m_editors)
            if (editorRuns(*editor))
                m_leftEditors.push_back(editor);
        m_editors.clear();
    }

    QList<QString> runningNames(bool withTargets) const
    {
        QList<QString> found;
        for (const auto &[name, state] : m_names) {
            if (state.runningPress < 0)
                continue;
            const KeptModelKind kind = m_presses.at(state.runningPress)->kind;
            if (!keptModelByEditor(kind) && (!withTargets || keptModelHasTargets(kind)))
                found.append(name);
        }
        return found;
    }

    // A seed presses a few kinds, so that the same requests meet again within its steps.
    void drawKinds()
    {
        // One of the editors' workflows in every seed, each in turn.
        static const KeptModelKind editorKinds[] = {KeptModelKind::invoiceCreate, KeptModelKind::invoiceSave,
                                                    KeptModelKind::editorCustomerCreate};
        m_kinds.append(editorKinds[m_seed % std::size(editorKinds)]);
        // A new invoice's series meets its create.
        if (m_kinds.first() == KeptModelKind::invoiceCreate && m_random.bounded(2) == 1)
            m_kinds.append(KeptModelKind::draftSeriesCreate);
        while (m_kinds.size() < 4) {
            const auto kind = KeptModelKind(m_random.bounded(kKeptModelKinds));
            if (!m_kinds.contains(kind))
                m_kinds.append(kind);
        }
    }

    // The seed's editor workflow is drawn more often than the rest: its draft's requests meet again.
    KeptModelKind drawKind()
    {
        if (m_random.bounded(100) < 40)
            return m_kinds.first();
        return m_kinds.at(int(m_random.bounded(m_kinds.size())));
    }
    // Mostly the first of two, so that its requests meet again; the second keeps them apart.
    int drawEntity() { return m_random.bounded(100) < 70 ? 0 : 1; }

    void takeStep()
    {
        // What ended meanwhile is known before the next press names its request.
        settle();
        if (m_scripted) {
            const KeptModelScripted &step = m_script.at(m_step - 1);
            if (!step.kind)
                return leaveAndComeBack();
            m_forcedFault = step.fault;
            press(*step.kind, step.entity, false);
            m_forcedFault.reset();
            return;
        }
        // A person who was told that the answer was lost often tries again soon.
        if (hasHeldName() && m_random.bounded(100) < 25)
            return pressHeldEdited();
        const int draw = int(m_random.bounded(100));
        if (draw < 45)
            return press(drawKind(), drawEntity(), false);
        if (draw < 55)
            return pressRunning(false);
        if (draw < 63)
            return pressRunning(true);
        if (draw < 66)
            return press(KeptModelKind::publicDecision, int(m_random.bounded(2)), false);
        if (draw < 76)
            return pressHeldEdited();
        if (draw < 82)
            return leaveAndComeBack();
        if (draw < 88)
            return reload();
        if (draw < 92)
            return signOutAndIn();
        trace(QStringLiteral("late answers arrive"));
        m_rig.service.release();
        if (!waitUntilClientIdle(m_rig.controller->api()))
            fail(QStringLiteral("the client is still busy after the late answers"));
    }

    bool allSent() const { return m_received >= m_expectedSends; }

    // A press again of a running request (the same request: it joins) or of another target
    // (busy, unsent). An editor is busy while its request runs: it offers nothing to press.
    void pressRunning(bool otherTarget)
    {
        const QList<QString> running = runningNames(otherTarget);
        if (running.isEmpty())
            return press(drawKind(), drawEntity(), false);
        const QString name = running.at(int(m_random.bounded(running.size())));
        const std::shared_ptr<KeptModelPress> first = m_presses.at(m_names.at(name).runningPress);
        // What runs is the intent's first request (a held one repeats it).
        KeptModelArgs args = m_names.at(name).openArgs;
        if (otherTarget)
            args.target = 1 - args.target;
        startPress(first->kind, first->entity, args,
                   otherTarget ? QStringLiteral("another target while running")
                               : QStringLiteral("press again while running"));
    }

    bool hasHeldName() const
    {
        for (const auto &[text, state] : m_names)
            if (state.held && state.runningPress < 0)
                return true;
        return false;
    }

    // A held request pressed again, the form changed or not: the repeat is the first request.
    void pressHeldEdited()
    {
        QList<std::pair<KeptModelKind, int>> held;
        for (int kind = 0; kind < kKeptModelKinds; ++kind)
            for (int entity = 0; entity < 2; ++entity) {
                const auto found = m_names.find(modelName(KeptModelKind(kind), entity).text());
                if (found != m_names.end() && found->second.held && found->second.runningPress < 0)
                    held.append({KeptModelKind(kind), entity});
            }
        if (held.isEmpty())
            return press(drawKind(), drawEntity(), false);
        const auto [kind, entity] = held.at(int(m_random.bounded(held.size())));
        // A recipient typed for a lost customer create is mostly corrected before the next try.
        const bool edited = m_random.bounded(2) == 1 || kind == KeptModelKind::editorCustomerCreate;
        press(kind, entity, edited);
    }

    void press(KeptModelKind kind, int entity, bool edited)
    {
        if (kind == KeptModelKind::draftSeriesCreate) {
            // The series is set up from the editor: not while its create runs.
            if (const auto editor = m_editors.find(editorKey(KeptModelKind::invoiceCreate, entity));
                editor != m_editors.end() && editorRuns(*editor->second)) {
                trace(QStringLiteral("draft series #%1: the editor's create runs").arg(entity));
                return;
            }
            // A series no longer open is set up anew, from the editor's draft now.
            if (!nameOpen(modelName(kind, entity)))
                m_seriesOrigins.insert(entity,
                                       KeptModelSeriesOrigin{currentInvoiceDraft(entity), std::nullopt});
        }
        if (kind == KeptModelKind::invoiceCreate &&
            nameRunning(modelName(KeptModelKind::draftSeriesCreate, entity))) {
            // The series dialog stands over the editor while its request runs.
            trace(QStringLiteral("invoice create #%1: the series dialog is open").arg(entity));
            return;
        }
        const KeptName name = modelName(kind, entity);
        KeptModelName &state = m_names[name.text()];
        KeptModelArgs args;
        args.target = int(m_random.bounded(2));
        args.edit = int(m_random.bounded(1000));
        args.version = m_clientVersions.value(entityKey(kind, entity), 1);
        if (keptModelByEditor(kind)) {
            const std::shared_ptr<KeptModelEditor> editor = editorFor(kind, entity);
            if (editorRuns(*editor)) {
                trace(QStringLiteral("%1 #%2: the editor is busy")
                          .arg(QLatin1String(keptModelKindWord(kind)))
                          .arg(entity));
                if (!editor->state.busy)
                    fail(QStringLiteral("an editor whose request runs does not show it busy"));
                return;
            }
            if (kind == KeptModelKind::editorCustomerCreate && state.runningPress >= 0) {
                // An editor that was left still makes the draft's customer: the model lets it end
                // before the draft is saved again.
                trace(QStringLiteral("editor customer #%1: the left editor's create still runs").arg(entity));
                return;
            }
            // The editor sends its form; a held request goes out as first sent all the same.
            if (edited || m_random.bounded(2) == 1) {
                // An edit of a typed recipient corrects its name.
                if (kind == KeptModelKind::editorCustomerCreate)
                    args.target = 1 - editor->form.target;
                editor->edit(args);
            }
            args = editor->form;
            if (editor->state.document)
                args.version = editor->state.document->value(QStringLiteral("version")).toInt();
        } else if (state.runningPress >= 0) {
            // Running: the page offers what runs (its inputs are locked).
            args = state.openArgs;
        } else if (state.held) {
            const bool keyed = !isVersioned(kind);
            // A held keyed request: the page offers its held inputs; an edit changes the rest of
            // the form, which the repeat must not carry. A versioned change asked for the same
            // target is the same intent; another target is a change of its own.
            if (keyed || args.target == state.openArgs.target) {
                args.target = state.openArgs.target;
                if (!edited)
                    args.edit = state.openArgs.edit;
            }
        }
        startPress(kind, entity, args, edited ? QStringLiteral("edit, then press") : QStringLiteral("press"));
    }

    static bool isVersioned(KeptModelKind kind)
    {
        return kind == KeptModelKind::invoicePayment || kind == KeptModelKind::offerStatus ||
               kind == KeptModelKind::invoiceUnlock;
    }

    static bool actsOnDocument(KeptModelKind kind)
    {
        return kind != KeptModelKind::invoiceCreate && kind != KeptModelKind::seriesCreate &&
               kind != KeptModelKind::draftSeriesCreate && kind != KeptModelKind::invoiceDunning &&
               kind != KeptModelKind::publicDecision && kind != KeptModelKind::customerCreate &&
               kind != KeptModelKind::dunningClaim && kind != KeptModelKind::editorCustomerCreate;
    }

    static QString entityKey(KeptModelKind kind, int entity)
    {
        return (keptModelOnOffer(kind) ? QStringLiteral("offers-") : QStringLiteral("invoices-")) +
               QString::number(keptModelDocumentId(kind, entity));
    }

    void startPress(KeptModelKind kind, int entity, KeptModelArgs args, const QString &what)
    {
        const KeptName name = modelName(kind, entity);
        KeptModelName &state = m_names[name.text()];
        state.kind = kind;
        auto entry = std::make_shared<KeptModelPress>();
        entry->step = m_step;
        entry->name = name.text();
        entry->keptName = name;
        entry->link = name.belongsToLink();
        entry->kind = kind;
        entry->entity = entity;
        entry->args = args;
        entry->generation = m_rig.controller->sessionGeneration();
        std::shared_ptr<KeptModelEditor> editor;
        KeyedRequestPtr request;
        if (keptModelByEditor(kind))
            editor = editorFor(kind, entity);
        else
            request = pageRequest(kind, entity, args, name);
        if (state.runningPress >= 0) {
            const std::shared_ptr<KeptModelPress> running = m_presses.at(state.runningPress);
            // The editor's create offers a held request's first body whatever its form holds.
            const bool same = (state.openArgs.target == args.target && state.openArgs.edit == args.edit &&
                               state.openArgs.version == args.version) ||
                              (kind == KeptModelKind::invoiceCreate && running->expectRepeat);
            entry->expectJoin = same;
            entry->expectBusy = !same;
            entry->joins = state.runningPress;
            entry->intent = same ? running->intent : ++m_intents;
        } else if (state.held && (!isVersioned(kind) || args.target == state.openArgs.target)) {
            entry->intent = state.openIntent;
            entry->expectRepeat = true;
            entry->repeatKey = state.firstKey;
            entry->repeatBody = state.firstBody;
        } else {
            if (state.held)
                request->supersede(); // another target of a versioned change (as the pages ask)
            entry->intent = ++m_intents;
            state.openIntent = entry->intent;
            state.openArgs = args;
            state.held = false;
            state.firstKey.clear();
            state.firstBody.clear();
            entry->afterRefusal = std::exchange(state.refused, false);
            entry->refusedKey = state.refusedKey;
        }
        const bool sends = !entry->expectJoin && !entry->expectBusy;
        entry->fault = sends ? (m_forcedFault ? *m_forcedFault : drawFault()) : KeptModelFault::none;
        // The client keeps six connections to a host: answers held back beyond four would leave
        // the next request waiting for a connection.
        if ((entry->fault == KeptModelFault::late || entry->fault == KeptModelFault::lateLost) &&
            m_rig.service.heldCount() >= 4)
            entry->fault = KeptModelFault::lostAfterCommit;
        trace(QStringLiteral("%1: %2 #%3, target %4, edit %5, version %6 (intent %7, %8)")
                  .arg(what, QLatin1String(keptModelKindWord(kind)))
                  .arg(entity)
                  .arg(args.target)
                  .arg(args.edit)
                  .arg(args.version)
                  .arg(entry->intent)
                  .arg(QLatin1String(keptModelFaultWord(entry->fault))));
        const int index = int(m_presses.size());
        m_presses.push_back(entry);
        const int before = m_received;
        const int heldBefore = m_rig.service.heldCount();
        m_currentPress = index;
        if (sends) {
            ++m_expectedSends;
            state.runningPress = index;
        }
        if (editor) {
            editor->runningPress = index;
            m_tasks.push_back(runKeptModelEditorPress(*m_rig.controller, editor, entry));
        } else {
            m_tasks.push_back(runKeptModelPress(*m_rig.controller, request, entry));
        }
        if (sends) {
            if (!QTest::qWaitFor([&] { return m_received > before || entry->done; }, 5000))
                fail(QStringLiteral("the press neither sent nor ended"));
            if (m_received > before)
                entry->logIndex = before;
            // The answer comes, or stays held for later.
            const bool answered =
                QTest::qWaitFor([&] { return entry->done || m_rig.service.heldCount() > heldBefore; }, 5000);
            if (!answered)
                fail(QStringLiteral("the press neither ended nor waits for a held answer"));
        } else {
            QCoreApplication::processEvents();
            if (entry->expectBusy && !entry->done)
                fail(QStringLiteral("another intent while one runs was not refused at once"));
        }
        m_currentPress = -1;
        if (sends && entry->logIndex < 0)
            fail(QStringLiteral("the press was not sent"));
        if (entry->logIndex >= 0) {
            const StandInService::Request sent = m_sent.at(entry->logIndex);
            const QByteArray key = sent.header("Idempotency-Key");
            if (entry->expectRepeat) {
                if (key != entry->repeatKey || sent.body != entry->repeatBody)
                    fail(QStringLiteral("a held request went out changed (key %1, body %2)")
                             .arg(QString::fromLatin1(key), QString::fromUtf8(sent.body)));
            } else if (state.openIntent == entry->intent && state.firstBody.isEmpty()) {
                state.firstKey = key;
                state.firstBody = sent.body;
            }
            if (entry->afterRefusal && !key.isEmpty() && key == entry->refusedKey)
                fail(QStringLiteral("the attempt after a refusal went out under the refused key"));
        }
    }

    void leaveAndComeBack()
    {
        trace(QStringLiteral("leave the pages and come back"));
        m_pages.clear();
        leaveEditors();
        for (const auto &[text, state] : m_names) {
            if (!state.held && state.runningPress < 0)
                continue;
            // Found again by name, whoever made it.
            for (int kind = 0; kind < kKeptModelKinds; ++kind)
                for (int entity = 0; entity < 2; ++entity) {
                    const KeptName name = modelName(KeptModelKind(kind), entity);
                    if (name.text() != text)
                        continue;
                    const KeyedRequestPtr found = findKeptRequest(*m_rig.controller, name);
                    if (!found || !(found->isHeld() || found->isRunning()))
                        fail(QStringLiteral("%1 is no longer kept after the page went").arg(text));
                }
        }
    }

    // A reload that shows the effect of a held request ends it; the pages read the versions.
    void reload()
    {
        trace(QStringLiteral("reload"));
        for (auto &[text, state] : m_names) {
            if (!state.held || state.runningPress >= 0 || m_effects.value(state.openIntent) == 0)
                continue;
            // Nothing a page shows ends the editor's held customer create: only its repeat does.
            if (state.kind == KeptModelKind::editorCustomerCreate)
                continue;
            for (int kind = 0; kind < kKeptModelKinds; ++kind)
                for (int entity = 0; entity < 2; ++entity) {
                    const KeptName name = modelName(KeptModelKind(kind), entity);
                    if (name.text() != text)
                        continue;
                    if (const KeyedRequestPtr found = findKeptRequest(*m_rig.controller, name))
                        found->endOnEvidence();
                }
            state.held = false;
            state.openIntent = -1;
        }
        for (auto it = m_versions.constBegin(); it != m_versions.constEnd(); ++it)
            m_clientVersions.insert(it.key(), it.value());
        // An editor that stands reads the stored invoice again.
        for (auto &[key, editor] : m_editors)
            if (!editorRuns(*editor) && editor->state.document)
                editor->state.document =
                    storedInvoice(QStringLiteral("invoices-%1")
                                      .arg(asInt(editor->state.document->value(QStringLiteral("id")))));
    }

    void signOutAndIn()
    {
        trace(QStringLiteral("sign out and in"));
        await(m_rig.controller->logout(false));
        m_rig.signIn();
        leaveEditors();
        for (auto it = m_names.begin(); it != m_names.end();) {
            const bool link = it->first.startsWith(QLatin1String("public-offer-"));
            if (!link) {
                m_pages.erase(it->first);
                it = m_names.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Ends what the model knows of every press that ended, checking what its page is shown.
    void settle()
    {
        for (int index = 0; index < int(m_presses.size()); ++index) {
            const std::shared_ptr<KeptModelPress> &entry = m_presses.at(index);
            if (!entry->done || entry->settled)
                continue;
            if (entry->joins >= 0 && !m_presses.at(entry->joins)->done)
                continue;
            entry->settled = true;
            settleEditor(index);
            const KeyedOutcome outcome = entry->outcome;
            const QString label =
                QStringLiteral("press of step %1 (intent %2)").arg(entry->step).arg(entry->intent);
            trace(
                QStringLiteral("%1 ended: outcome %2%3")
                    .arg(label)
                    .arg(int(outcome))
                    .arg(entry->shown.isEmpty() ? QString() : QStringLiteral(", \"%1\"").arg(entry->shown)));
            const bool oldSession = entry->generation != entry->endGeneration && !entry->link;
            if (entry->expectBusy) {
                if (outcome != KeyedOutcome::busy)
                    fail(label + QStringLiteral(": another intent while one ran was not refused as busy"));
                continue;
            }
            if (outcome == KeyedOutcome::busy) {
                fail(label + QStringLiteral(": refused as busy though nothing else ran"));
                continue;
            }
            if (entry->expectJoin) {
                const std::shared_ptr<KeptModelPress> first = m_presses.at(entry->joins);
                if (first->outcome != outcome || first->answer != entry->answer)
                    fail(label + QStringLiteral(": a joined press did not share the end of the one it joined "
                                                "(%1 %2, it: %3 %4)")
                                     .arg(int(outcome))
                                     .arg(QString::fromUtf8(
                                         QJsonDocument(entry->answer).toJson(QJsonDocument::Compact)))
                                     .arg(int(first->outcome))
                                     .arg(QString::fromUtf8(
                                         QJsonDocument(first->answer).toJson(QJsonDocument::Compact))));
            }
            if (outcome == KeyedOutcome::dropped && !oldSession)
                fail(label + QStringLiteral(": dropped in its own session"));
            if (oldSession && outcome != KeyedOutcome::dropped)
                fail(label + QStringLiteral(": an answer of an ended session was not dropped"));
            // A 429 is a refusal the caller is told with its wait; the next attempt is new.
            const KeptModelFault fault = entry->expectJoin ? m_presses.at(entry->joins)->fault : entry->fault;
            if (fault == KeptModelFault::tooMany && !oldSession &&
                (outcome != KeyedOutcome::refused || !entry->shown.contains(QLatin1String("Sekunden"))))
                fail(label + QStringLiteral(": a 429 was told as %1 (\"%2\"), not as a refusal with its wait")
                                 .arg(int(outcome))
                                 .arg(entry->shown));
            // A held request repeated without a fault, which the service had stored, is done: a
            // keyed one meets its key, the editor's save finds the stored invoice holding it.
            if (entry->expectRepeat && entry->fault == KeptModelFault::none && !oldSession &&
                m_effects.value(entry->intent) > 0 && outcome != KeyedOutcome::success &&
                (!isVersioned(entry->kind) || entry->kind == KeptModelKind::invoiceSave))
                fail(label + QStringLiteral(": the repeat of a stored request was not shown done"));
            if (outcome == KeyedOutcome::success) {
                const int effect = entry->answer.value(QStringLiteral("effect")).toInt(-1);
                const QList<int> own = QList<int>{entry->intent} + entry->followIntents;
                // A repeated save that meets 409 is done when the stored invoice already holds
                // what it sent, whichever save stored that (before the edits since follow it).
                const QJsonObject held = QJsonDocument::fromJson(entry->repeatBody).object();
                const QJsonObject found = entry->storedBeforeFollow.value_or(entry->answer);
                const bool storedAlready =
                    entry->kind == KeptModelKind::invoiceSave && entry->expectRepeat &&
                    m_effects.value(entry->intent) == 0 &&
                    held.value(QStringLiteral("notes")) == found.value(QStringLiteral("notes")) &&
                    held.value(QStringLiteral("customerName")) == found.value(QStringLiteral("customerName"));
                if (storedAlready)
                    trace(label + QStringLiteral(": the stored invoice holds it already"));
                else if (m_effects.value(entry->intent) == 0)
                    fail(label + QStringLiteral(": shown done, but the service holds nothing of it"));
                else if (effect < 0 || effect >= m_effectIntent.size() ||
                         !own.contains(m_effectIntent.at(effect)))
                    fail(label + QStringLiteral(": received the answer of another intent"));
                // A step on a document answers its version; a create, a notice or a link's
                // decision answers another record's.
                // The customer made for a typed recipient holds the name typed last: a correction
                // since a lost create reached it.
                const QString typed = keptModelRecipient(entry->args.target).lastName;
                const qint64 customer = asInt(entry->answer.value(QStringLiteral("id")));
                if (entry->kind == KeptModelKind::editorCustomerCreate && !oldSession &&
                    m_customerNames.value(customer) != typed)
                    fail(label +
                         QStringLiteral(": customer %1 holds \"%2\", the editor's recipient is \"%3\"")
                             .arg(customer)
                             .arg(m_customerNames.value(customer), typed));
                if (actsOnDocument(entry->kind))
                    m_clientVersions.insert(entityKey(entry->kind, entry->entity),
                                            entry->answer.value(QStringLiteral("version")).toInt(1));
            }
            if (entry->expectJoin ||
                (!entry->link && entry->generation != m_rig.controller->sessionGeneration()))
                continue;
            auto found = m_names.find(entry->name);
            if (found == m_names.end())
                continue;
            KeptModelName &state = found->second;
            if (state.runningPress == index)
                state.runningPress = -1;
            if (state.openIntent != entry->intent)
                continue;
            if (outcome == KeyedOutcome::unknown) {
                state.held = true;
            } else {
                state.held = false;
                state.openIntent = -1;
                state.refused = outcome != KeyedOutcome::success && entry->logIndex >= 0;
                state.refusedKey = entry->logIndex >= 0 ? m_sent.at(entry->logIndex).header("Idempotency-Key")
                                                        : QByteArray();
            }
        }
    }

    // The editor whose press ended is free again; a new draft, once its request succeeded, is done.
    void settleEditor(int index)
    {
        const std::shared_ptr<KeptModelPress> &entry = m_presses.at(index);
        if (!keptModelByEditor(entry->kind))
            return;
        const auto release = [index](const std::shared_ptr<KeptModelEditor> &editor) {
            if (editor->runningPress == index)
                editor->runningPress = -1;
        };
        for (auto &[key, editor] : m_editors)
            release(editor);
        for (const auto &editor : m_leftEditors)
            release(editor);
        m_leftEditors.remove_if([this](const auto &editor) { return !editorRuns(*editor); });
        const bool ownSession = entry->generation == m_rig.controller->sessionGeneration();
        if (keptModelEndsDraft(entry->kind) && entry->outcome == KeyedOutcome::success && ownSession &&
            entry->keptName->text() == modelName(entry->kind, entry->entity).text()) {
            const QString key = editorKey(entry->kind, entry->entity);
            if (entry->kind == KeptModelKind::invoiceCreate)
                followSeriesCarry(entry->entity, currentInvoiceDraft(entry->entity),
                                  asInt(entry->answer.value(QStringLiteral("id"))));
            m_editors.erase(key);
            m_names.erase(entry->name);
            ++m_draftRounds[key];
        }
    }

    void check()
    {
        for (auto it = m_effects.constBegin(); it != m_effects.constEnd(); ++it)
            if (it.value() > 1)
                fail(QStringLiteral("intent %1 was stored %2 times").arg(it.key()).arg(it.value()));
        if (!QTest::qWaitFor([this] { return allSent(); }, 2000) || m_received != m_expectedSends)
            fail(QStringLiteral("%1 requests reached the service, %2 were meant")
                     .arg(m_received)
                     .arg(m_expectedSends));
        int open = 0;
        for (const auto &[text, state] : m_names)
            if (state.held || state.runningPress >= 0)
                ++open;
        const int kept = keptRequestCount(*m_rig.controller);
        if (kept > open)
            fail(QStringLiteral("the stores keep %1 requests, %2 are held or running").arg(kept).arg(open));
    }

    quint32 m_seed;
    QRandomGenerator m_random;
    QList<KeptModelScripted> m_script;
    bool m_scripted = false;
    std::optional<KeptModelFault> m_forcedFault;
    QHash<int, KeptModelSeriesOrigin> m_seriesOrigins;
    ControllerRig m_rig;
    int m_step = 0;
    int m_intents = 0;
    int m_received = 0;
    int m_expectedSends = 0;
    int m_currentPress = -1;
    QHash<QString, int> m_draftRounds; // by editor key
    QHash<qint64, QString> m_customerNames;
    QList<KeptModelKind> m_kinds;
    QList<int> m_logIntent;
    QList<StandInService::Request> m_sent;
    QList<int> m_effectIntent;
    QHash<int, int> m_effects;
    QHash<QByteArray, std::pair<QByteArray, QJsonObject>> m_keys;
    QHash<QString, int> m_versions;
    QHash<QString, int> m_clientVersions;
    QHash<QString, QJsonObject> m_stored;
    std::map<QString, KeptModelName> m_names;
    std::map<QString, KeyedRequestPtr> m_pages;
    std::map<QString, std::shared_ptr<KeptModelEditor>> m_editors;
    std::list<std::shared_ptr<KeptModelEditor>> m_leftEditors;
    std::vector<std::shared_ptr<KeptModelPress>> m_presses;
    std::list<QCoro::Task<void>> m_tasks;
    QStringList m_trace;
    QString m_violation;
};

// Written sequences around a new invoice's series: its answer lost, then the invoice created from
// the same draft.
const QList<std::pair<const char *, QList<KeptModelScripted>>> &keptModelSeriesScripts()
{
    using F = KeptModelFault;
    const auto series = [](F fault) { return KeptModelScripted{KeptModelKind::draftSeriesCreate, 0, fault}; };
    const auto create = [](F fault) { return KeptModelScripted{KeptModelKind::invoiceCreate, 0, fault}; };
    const KeptModelScripted leave{};
    static const QList<std::pair<const char *, QList<KeptModelScripted>>> scripts{
        {"series lost, invoice created, series again",
         {series(F::lostAfterCommit), create(F::none), series(F::none)}},
        {"series lost, invoice lost and repeated, series again",
         {series(F::lostAfterCommit), create(F::lostAfterCommit), create(F::none), series(F::none)}},
        {"series lost, invoice created, pages left, series again",
         {series(F::lostAfterCommit), create(F::none), leave, series(F::none)}},
        {"series lost twice, invoice created, series again",
         {series(F::lostAfterCommit), series(F::serverError), create(F::none), series(F::none),
          series(F::none)}},
        {"series set up, invoice created, another series",
         {series(F::none), create(F::none), series(F::none)}},
    };
    return scripts;
}

} // namespace

class TestKeyedRequestModel : public QObject
{
    Q_OBJECT

private slots:
    void generatedSequencesKeepEveryInvariant()
    {
        QList<quint32> seeds;
        bool picked = false;
        const quint32 one = qEnvironmentVariable("TORVANA_KEPT_MODEL_SEED").toUInt(&picked);
        if (picked) {
            seeds.append(one);
        } else {
            bool counted = false;
            int count = qEnvironmentVariable("TORVANA_KEPT_MODEL_SEEDS").toInt(&counted);
            if (!counted || count <= 0)
                count = 25;
            for (int seed = 1; seed <= count; ++seed)
                seeds.append(quint32(seed));
        }
        for (const quint32 seed : std::as_const(seeds)) {
            const QString violation = KeptModelRun(seed).run();
            if (!violation.isEmpty())
                QFAIL(
                    qPrintable(violation + QStringLiteral("\nReplay: TORVANA_KEPT_MODEL_SEED=%1").arg(seed)));
        }
    }

    // A new invoice's series whose answer was lost, then the invoice created from the same draft:
    // the series goes on under the stored invoice's name, and its next press repeats the first
    // request (never a second series), also after the pages were left; one that was not held is
    // set up anew for the stored invoice.
    void newInvoiceSeriesGoesOnUnderTheStoredInvoice_data()
    {
        QTest::addColumn<int>("index");
        for (int index = 0; index < int(keptModelSeriesScripts().size()); ++index)
            QTest::newRow(keptModelSeriesScripts().at(index).first) << index;
    }

    void newInvoiceSeriesGoesOnUnderTheStoredInvoice()
    {
        QFETCH(int, index);
        const QString violation = KeptModelRun(keptModelSeriesScripts().at(index).second).run();
        if (!violation.isEmpty())
            QFAIL(qPrintable(violation));
    }
};

QTEST_MAIN(TestKeyedRequestModel)
#include "tst_keyed_request_model.moc"
