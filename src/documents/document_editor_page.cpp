/*
 * Holds what the document editor pages share: the linked customer, the two frames, the local draft
 * and the asynchronous steps around them. openDocument() sets the starting state and
 * setUpDocumentActions() then creates m_actions, on which most later calls depend. On each redraw
 * the editor asks followHandsetLayout() which frame applies and fills that one; both work on the
 * same state, so switching loses nothing. Many steps are coroutines that may outlive the page, so
 * they hold it through a QPointer and check that before touching members after a wait.
 */
#include "documents/document_editor_page.h"

#include "core/app_controller.h"
#include "core/customer_record_api.h"
#include "core/json_readers.h"
#include "core/keyed_request.h"
#include "documents/document_contract.h"
#include "documents/document_customer_linking.h"
#include "documents/document_editor_handset_layout.h"
#include "documents/document_editor_handset_view.h"
#include "documents/document_editor_layout.h"
#include "documents/document_line_editor_page.h"
#include "documents/document_line_list.h"
#include "documents/invoice_line_draft.h"
#include "documents/rich_notes_controller.h"
#include "documents/rich_notes_field.h"
#include "kit/button_style.h"
#include "kit/feedback.h"
#include "kit/icons.h"
#include "kit/plain_tooltip.h"
#include "kit/status_tones.h"
#include "kit/viewport_tracker.h"
#include "platform/page_close_guard.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

// A task that is already finished without an answer, for callers that must return a task although
// there is nothing to ask.
QCoro::Task<std::optional<QString>> documentEditorPageNoImprovement()
{
    co_return std::nullopt;
}

} // namespace

// The desktop frame is created at once and serves as the active one until a handset view exists.
// The guard looks the active frame up at closing time, since it can change while the page is open.
DocumentEditorPage::DocumentEditorPage(AppController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_layout = new DocumentEditorLayout(this);
    outer->addWidget(m_layout);
    // The page's own guard comes first: it closes through whichever frame is shown.
    auto *guard = new PageCloseGuard(this, [this] { activeFrame()->requestClose(); });
    guard->setLeaveQuestion([this] { return confirmLeave(); });
}

DocumentEditorPage::~DocumentEditorPage() = default;

QJsonObject DocumentEditorPage::openDocument(const std::optional<QJsonObject> &document,
                                             const std::optional<QJsonObject> &initialCustomer)
{
    m_state.document = document;
    // The same test as isPersisted(): a record without a usable id gets the new form's fields.
    m_structuredRecipient = !m_state.isPersisted();
    std::optional<QJsonObject> customer = initialCustomer;
    // A customer passed in wins; the document's own link is looked up only without one. The return
    // value is an empty object when neither gives a customer.
    if (!customer && document)
        customer = findLinkedDocumentCustomer(m_controller, *document);
    m_linkedCustomer = customer;
    return customer.value_or(QJsonObject());
}

// Fills in the hooks that need the page's own members, replacing any the editor set under the same
// names. Must run before anything that uses m_actions or m_redraw.
void DocumentEditorPage::setUpDocumentActions(DocumentEditorTexts texts, DocumentEditorServiceCalls calls,
                                              DocumentEditorHooks hooks)
{
    // Copied before the hooks are moved into the actions below, because the page calls it too.
    m_redraw = hooks.redraw;
    hooks.linkedCustomer = [this] { return m_linkedCustomer; };
    hooks.linkCustomer = [this](const QJsonObject &customer) {
        m_linkedCustomer = customer;
        // A new link ends the earlier choice to stay unlinked.
        m_unlinkedByHand = false;
        m_redraw();
    };
    hooks.unlinkedByHand = [this] { return m_unlinkedByHand; };
    hooks.takeCustomUnits = [this](const QStringList &names) {
        m_customUnitNames = names;
        m_redraw();
    };
    hooks.activeFrame = [this] { return activeFrame(); };
    hooks.draftId = [this] { return m_localDraft.draftId(); };
    m_actions = std::make_unique<DocumentEditorActions>(this, m_controller, m_state, std::move(texts),
                                                        std::move(calls), std::move(hooks));
    // A change of the stored document belongs to the document: while one runs on any page the form
    // waits, and one that another page made shows here when it ends.
    connect(&dataChanges(m_controller), &DataChanges::started, this,
            [this](const QString &, const QString &subject) {
                if (m_actions->changesDocument(subject))
                    m_redraw();
            });
    connect(&dataChanges(m_controller), &DataChanges::ended, this,
            [this](const QString &, const QString &subject, ChangeOutcome outcome, const QList<QObject *> &) {
                if (!m_actions->changesDocument(subject))
                    return;
                // The editor's own steps keep it busy until their end is shown.
                if (changeMayHaveChanged(outcome) && !m_state.busy)
                    m_actions->followOtherChange();
                // Also runs when the change failed or altered nothing: the form began to wait at
                // the start signal and has to be released.
                m_redraw();
            });
}

// --- Frames ---

DocumentEditorHandsetLayout *DocumentEditorPage::handsetLayout() const
{
    return m_handsetView ? m_handsetView->frame.data() : nullptr;
}

bool DocumentEditorPage::showsHandsetLayout() const
{
    return m_handsetView && m_handsetView->active;
}

DocumentEditorFrame *DocumentEditorPage::activeFrame() const
{
    // Without a handset view the desktop frame is the only one; with one, the view decides.
    return m_handsetView ? m_handsetView->frameOr(m_layout) : m_layout;
}

bool DocumentEditorPage::followHandsetLayout(QWidget *dateQuickSelect,
                                             const std::function<DocumentEditorHandsetView *()> &makeView)
{
    // View and tracker are created together and only once, so repeated redraws do not add further
    // trackers.
    if (!m_handsetView) {
        m_handsetView = makeView();
        // A window that crosses 600 pixels switches the frame; the state stays.
        new ViewportTracker(this, [this] { m_redraw(); });
    }
    return m_handsetView->follow(this, m_layout, dateQuickSelect);
}

// Needs the view made by followHandsetLayout(). Existing cards are reused and only their status
// and contents renewed, which keeps the focus in a field that is being typed in.
void DocumentEditorPage::showHandsetFrame(const DocumentEditorHandsetCards &cards,
                                          DocumentEditorLayoutContent content,
                                          const QList<DocumentEditorWorkflowCommand> &commands)
{
    DocumentEditorHandsetView &view = *m_handsetView;
    const bool noCompany = !m_controller.selectedCompanyId().has_value();
    // The recipient card also depends on whether a company is selected, so it is built again when
    // that changes; the other cards are built only when absent.
    auto buildRecipient = [&] {
        if (!view.recipient || view.noCompany != noCompany)
            view.recipient = cards.recipient();
    };
    // Cards are created in the order in which they are shown, matching the section lists further
    // down.
    if (cards.recipientFirst)
        buildRecipient();
    if (!view.basis)
        view.basis = cards.basis();
    if (!cards.recipientFirst)
        buildRecipient();
    if (!view.positions)
        view.positions = cards.positions();
    if (!view.notes)
        view.notes = cards.notes();

    view.basis->setStatus(documentHandsetCardStatus(cards.basisComplete, m_showValidation));
    view.recipient->setStatus(documentHandsetCardStatus(cards.recipientComplete, m_showValidation));
    view.positions->setStatus(documentHandsetCardStatus(cards.positionsComplete, m_showValidation));
    // Comes after all cards exist, because refreshing fills parts that live inside them.
    cards.refresh();

    // The frequent steps stay in the bottom bar, the others go into their own card.
    QList<DocumentEditorWorkflowCommand> bar;
    QList<DocumentEditorWorkflowCommand> further;
    splitDocumentHandsetCommands(commands, bar, further);
    if (cards.recipientFirst)
        content.sections = {view.recipient, view.basis, view.positions, view.notes};
    else
        content.sections = {view.basis, view.recipient, view.positions, view.notes};
    // No card comes back when there are no further steps, and then no section is added.
    if (QWidget *steps = view.stepsCard(further, cards.stepsKey))
        content.sections << steps;
    // Replaces the full command list, so that a step shown in its own card does not appear in the
    // bar as well.
    content.commands = bar;
    view.frame->setContent(std::move(content));
}

void DocumentEditorPage::refreshHandsetLines(DocumentLineList *list, bool shows, bool complete,
                                             bool smallBusiness, const InvoiceTotals &totals,
                                             const QString &prefix, const QString &emptyText,
                                             std::function<void(int index)> open)
{
    DocumentEditorHandsetView::Positions positions;
    positions.list = list;
    positions.shows = shows;
    // An incomplete list counts as missing only once validation is shown, so a new form does not
    // open with an error.
    positions.missing = m_showValidation && !complete;
    positions.busy = m_state.busy;
    positions.checked = m_showValidation;
    positions.smallBusiness = smallBusiness;
    positions.currency = m_currency;
    positions.totals = totals;
    positions.prefix = prefix;
    positions.emptyText = emptyText;
    // Everything but the page's own state is captured by value, since the function outlives this
    // call's arguments. Busy state, currency and validation are read when a row is built.
    positions.row = [this, list, smallBusiness, prefix, open](int index) {
        // Stays empty while busy, which leaves the row without a tap action.
        std::function<void()> onTap;
        if (!m_state.busy)
            onTap = [open, index] { open(index); };
        // With the prefix "offer", the row at index 2 gets the key "offer-line-row-2".
        return documentHandsetLineRow(*list->lines().at(index), index, m_currency, smallBusiness,
                                      m_showValidation, std::move(onTap),
                                      prefix + QStringLiteral("-line-row-") + QString::number(index));
    };
    m_handsetView->refreshPositions(positions);
}

// A stored choice wins; otherwise the fields show while the recipient is incomplete. That first
// answer is kept once draft saving is on and no source is loading. An incomplete recipient thus
// stores true, and the fields stay open when the last one is filled in instead of folding away
// during typing.
bool DocumentEditorPage::showsRecipientFields(bool complete)
{
    if (m_recipientFieldsOpen)
        return *m_recipientFieldsOpen;
    const bool visible = !complete;
    if (m_draftSavingEnabled && !m_loadingSource)
        m_recipientFieldsOpen = visible;
    return visible;
}

// The caller supplies the texts and keys; link, busy state and button actions are set here and
// override what it passed. Using the toggle stores the person's choice, which
// showsRecipientFields() then follows.
void DocumentEditorPage::refreshHandsetRecipientHead(DocumentEditorHandsetView::RecipientHead head,
                                                     bool fieldsOpen, const QString &fieldsLine,
                                                     const QString &toggleKey)
{
    const bool named = !head.name.isEmpty();
    head.linked = m_linkedCustomer.has_value();
    head.busy = m_state.busy;
    head.onPick = [this] { pickCustomer(); };
    head.onCreate = [this] { createCustomer(); };
    m_handsetView->refreshRecipientHead(head);
    m_handsetView->refreshRecipientToggle(named, fieldsOpen, fieldsLine, toggleKey, [this](bool expanded) {
        m_recipientFieldsOpen = expanded;
        m_redraw();
    });
}

// Opens the line page for an existing line, or for a new one when there is no index, and applies
// the answer. Page and list are held weakly because both may be gone when the person finishes.
QCoro::Task<void> DocumentEditorPage::editHandsetLine(DocumentEditorHandsetLineEdit edit)
{
    QPointer<QWidget> self(this);
    const DocumentEditorHandsetLineEdit line = std::move(edit);
    QPointer<DocumentLineList> list(line.list);
    // The index may no longer match the list; nothing opens then.
    if (line.index && (*line.index < 0 || *line.index >= list->count()))
        co_return;
    const bool isNew = !line.index.has_value();
    // Decided now: the first line of a new document is replaced only while it stays untouched.
    const bool replaceBlank = isNew && line.onlyBlankLine();
    // Positions count from 1. In a list of three, index 1 gives position 2 and a new line position
    // 4; a new line that replaces the only blank one gets 1.
    const int position = !isNew ? *line.index + 1 : replaceBlank ? 1 : list->count() + 1;
    // The shared pointer identifies the line after the wait even if its index has changed, and
    // keeps it alive if the list drops it.
    const std::shared_ptr<InvoiceLineDraft> existing = isNew ? nullptr : list->lines().at(*line.index);

    // A copy, so the list is untouched until an answer is applied.
    const InvoiceLineDraft shown = existing ? *existing : line.newLine(position);
    DocumentLineEditorInputs inputs =
        documentHandsetLineInputs(shown, position, isNew, m_controller, [list](InvoiceLineDraft draft) {
            if (!list)
                return documentEditorPageNoImprovement();
            return list->requestImprovedLineDetails(std::move(draft));
        });
    inputs.subtitle = line.subtitle;
    inputs.currency = m_currency;
    inputs.smallBusiness = line.smallBusiness;
    inputs.customUnitNames = m_customUnitNames;
    // Runs last, so an editor can override any of the inputs set above.
    if (line.adjust)
        line.adjust(inputs);

    const std::optional<DocumentLineEditResult> result =
        co_await showDocumentLineEditor(this, std::move(inputs));
    // The page is checked first. An empty result means that the line page gave no answer, and then
    // done() is not called either.
    if (!self || !list || !result)
        co_return;
    // The blank line must have been untouched both before opening and now; if it was filled
    // meanwhile, the new line is added beside it.
    const DocumentHandsetLineOutcome outcome = applyDocumentHandsetLineEdit(
        *list, existing, replaceBlank && line.onlyBlankLine(), *result, line.steps);
    line.done(outcome);
}

// Listens to the notes controller rather than the field, so edits from any view of the same notes
// reach onEdited. Each call adds another connection, so call it once per page.
QWidget *DocumentEditorPage::closingTextContent(const QString &label, const QString &key,
                                                const QString &helperText, std::function<void()> onEdited)
{
    m_notesField = documentEditorClosingTextField(m_notes, label, key, helperText, [this] { m_redraw(); });
    connect(m_notes, &RichNotesController::changed, this, std::move(onEdited));
    return m_notesField;
}

void DocumentEditorPage::createDiscardButton(const QString &key, std::function<void()> onPressed)
{
    m_discard = createButton(QString(), ButtonVariant::text, IconKind::deleteBin);
    m_discard->setObjectName(key);
    m_discard->setToolTip(plainToolTip(QStringLiteral("Werte verwerfen")));
    // The button shows only an icon, so screen readers need this name.
    m_discard->setAccessibleName(QStringLiteral("Werte verwerfen"));
    connect(m_discard, &QPushButton::clicked, this, std::move(onPressed));
}

QCoro::Task<bool> DocumentEditorPage::confirmDiscardValues()
{
    QPointer self(this);
    // Copied into the coroutine, so the text does not depend on the actions while the question is
    // open.
    const QString message = m_actions->texts().discardMessage;
    const bool confirmed = co_await confirmDocumentEditorDiscard(this, message);
    // False also when the page is gone, so a caller that stops on false needs no check of its own.
    co_return confirmed && !self.isNull();
}

// --- What both frames show ---

QString DocumentEditorPage::documentStatus() const
{
    return m_state.document ? documentEffectiveStatus(*m_state.document) : QStringLiteral("DRAFT");
}

bool DocumentEditorPage::smallBusiness() const
{
    const std::optional<QJsonObject> company = m_controller.selectedCompany();
    // False without a selected company, and also when the field is absent or not a boolean.
    return company && company->value(QStringLiteral("smallBusiness")).toBool();
}

DocumentEditorFrameFacts DocumentEditorPage::frameFacts(const InvoiceTotals &totals, bool basis,
                                                        bool recipient, bool positions, QWidget *banner)
{
    DocumentEditorFrameFacts facts;
    facts.formKey = m_actions->texts().formKey;
    facts.banner = banner;
    facts.basisComplete = basis;
    facts.recipientComplete = recipient;
    facts.linesComplete = positions;
    facts.totals = totals;
    facts.currency = m_currency;
    facts.smallBusiness = smallBusiness();
    // A stored document never counts as having draft content, whatever its fields hold.
    facts.hasDraftContent = !isPersisted() && hasCreateDraftContent();
    return facts;
}

// Empty titles and recipient names fall back to the editor's standard texts. The tone function is
// called only when there is a document to judge.
QWidget *DocumentEditorPage::showHeader(QString title, QString recipientName,
                                        StatusTone (*toneOf)(const QJsonObject &), const QString &statusLabel,
                                        const QList<DocumentEditorHeaderMetric> &figures,
                                        const InvoiceTotals &totals)
{
    const DocumentEditorTexts &texts = m_actions->texts();
    if (title.isEmpty())
        title = texts.newTitle;
    if (recipientName.isEmpty())
        recipientName = texts.headerHint;
    // A new document has no status of its own yet: its badge stays grey.
    const QColor statusColor =
        m_state.document ? statusToneColor(toneOf(*m_state.document)) : QColor(0x66, 0x70, 0x85);
    // The three amounts come first, followed by the editor's own figures.
    const QList<DocumentEditorHeaderMetric> metrics =
        documentEditorAmountMetrics(totals.net, totals.tax, totals.gross, m_currency, smallBusiness()) +
        figures;
    return m_header.show(texts.headerKey, title, recipientName, statusLabel, statusColor, metrics,
                         m_state.reviewState);
}

// --- The shared steps ---

void DocumentEditorPage::setBusy(bool busy)
{
    m_actions->setBusy(busy);
}

// This and the following wrappers are no coroutines themselves: they pass on the task of the
// actions, which must therefore already exist.
QCoro::Task<bool> DocumentEditorPage::confirmLeave()
{
    return m_actions->confirmLeave();
}

QCoro::Task<void> DocumentEditorPage::loadCustomUnits()
{
    return m_actions->loadCustomUnits();
}

QCoro::Task<void> DocumentEditorPage::pickCustomer()
{
    return m_actions->pickCustomer();
}

QCoro::Task<void> DocumentEditorPage::createCustomer()
{
    return m_actions->createCustomer();
}

QCoro::Task<void> DocumentEditorPage::resolveLinkedCustomer()
{
    return m_actions->resolveLinkedCustomer();
}

QCoro::Task<std::optional<QJsonObject>> DocumentEditorPage::ensureRecipientCustomer()
{
    return m_actions->ensureRecipientCustomer();
}

// --- Local draft ---

void DocumentEditorPage::flushDraft()
{
    m_localDraft.flush();
}

std::optional<qint64> DocumentEditorPage::selectedCustomerIdForDraft() const
{
    if (!m_linkedCustomer)
        return std::nullopt;
    const qint64 id = asInt(m_linkedCustomer->value(QStringLiteral("id")));
    // An id below 1 is no usable customer: 0 gives no value, 1 is the lowest accepted.
    return id >= 1 ? std::optional<qint64>(id) : std::nullopt;
}

QCoro::Task<void> DocumentEditorPage::writeLocalDraft(bool keepsNone,
                                                      std::function<std::optional<QJsonObject>()> form)
{
    m_localDraft.stop();
    if (keepsNone || !m_localDraft.sessionLasts())
        co_return;
    // Form and customer are both taken before the wait, so the written draft describes one moment
    // even if typing goes on.
    const std::optional<QJsonObject> written = form();
    const std::optional<qint64> customerId = selectedCustomerIdForDraft();
    co_await m_localDraft.write(written, customerId);
}

QCoro::Task<void> DocumentEditorPage::clearLocalDraft(bool keepsNone)
{
    m_localDraft.stop();
    // Also when nothing is stored: a create from what is typed next is a create of its own.
    m_localDraft.beginNewDraft();
    if (keepsNone || !m_localDraft.sessionLasts())
        co_return;
    co_await m_localDraft.clear();
}

QCoro::Task<bool> DocumentEditorPage::restoreLocalDraft(QString restoredText)
{
    QPointer<QWidget> self(this);
    const QString restoredNotice = restoredText;
    // Stays set through the reading and applying, and is cleared before a broken draft is removed.
    m_applyingSource = true;
    const DocumentDraftRestore restore = co_await m_localDraft.read();
    if (!self)
        co_return false;
    // The function refers to locals of this coroutine, so it has to run within this call and must
    // not be kept.
    const bool broken = applyStoredDocumentDraft(restore, [this, &restore, &restoredNotice] {
        // The same draft taken up again: a create sent from it before is the same create.
        m_localDraft.continueDraft(restore.draftId);
        applyCreateDraftPayload(restore.form, restore.customerId);
        // Only when applying the form linked nobody and the draft names a usable id is the
        // customer loaded separately.
        if (!m_linkedCustomer && restore.customerId >= 1)
            loadDraftCustomer(restore.customerId);
        refreshDraftUi();
        // Asked after the form was applied, so a draft without content is restored without a
        // notice.
        if (hasCreateDraftContent())
            snack(this, restoredNotice, FeedbackSeverity::info);
    });
    // A broken draft goes without a word; the editor starts empty.
    m_applyingSource = false;
    if (broken)
        co_await clearCreateDraft();
    co_return !self.isNull();
}

// Gives a customer only when the page still exists and the answer carries the requested id. Asked
// for 7, an answer with id 9 counts as none, as does a failed request.
QCoro::Task<std::optional<QJsonObject>> DocumentEditorPage::fetchDraftCustomer(qint64 customerId)
{
    QPointer<QWidget> self(this);
    const qint64 wanted = customerId;
    std::optional<QJsonObject> customer;
    try {
        customer = documentCustomerAnswer(co_await fetchCustomer(m_controller, wanted));
    } catch (...) {
        // Unlinked, the recipient texts of the draft stay as they are.
    }
    if (!self || !customer || asInt(customer->value(QStringLiteral("id"))) != wanted)
        co_return std::nullopt;
    co_return customer;
}

// Three answers are possible: true when the copy was applied, false when a step failed, and no
// value when the page is gone and the caller must not touch it.
QCoro::Task<std::optional<bool>> DocumentEditorPage::applyCopy(qint64 sourceId, DocumentEditorCopy copy)
{
    QPointer<QWidget> self(this);
    AppController &controller = m_controller;
    const qint64 wanted = sourceId;
    const DocumentEditorCopy parts = std::move(copy);
    m_applyingSource = true;
    bool applied = false;
    // The error is kept and shown after the handler, where the page is first checked: without a
    // page there is nowhere to show it.
    std::exception_ptr failure;
    try {
        const QJsonObject source = asMap(co_await fetchDocument(controller, parts.collection, wanted));
        if (!self)
            co_return std::nullopt;
        const std::optional<QJsonObject> customer = co_await fetchDocumentCopyCustomer(controller, source);
        if (!self)
            co_return std::nullopt;
        // Passes 0 as the customer id because the fetched customer is linked directly on the next
        // line, without a second load.
        applyCreateDraftPayload(parts.form(source, customer), 0);
        m_linkedCustomer = customer;
        m_unlinkedByHand = false;
        if (parts.filled)
            parts.filled();
        refreshDraftUi();
        // Surrounding blanks do not count: a number of spaces only is treated as empty, and the
        // editor's text for unnumbered documents is used.
        const QString number = asString(source.value(parts.numberKey)).trimmed();
        snack(this,
              QStringLiteral("Vorlage aus ") + (number.isEmpty() ? parts.unnumbered : number) +
                  QStringLiteral(" übernommen."),
              FeedbackSeverity::success);
        applied = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    if (failure)
        snack(this, failure, parts.failedText);
    // Reached after success and failure alike, so a failed copy does not leave the flag set.
    m_applyingSource = false;
    co_return applied;
}

} // namespace torvana
