// The local draft of a new invoice and the sources a new invoice starts from: the stored
// draft, a copy of a saved invoice and the template of a recurring series.

#include "invoices/invoice_editor_page.h"

#include "documents/document_draft_record.h"
#include "documents/document_editor_texts.h"
#include "documents/document_local_draft.h"

#include "documents/document_line_list.h"

#include "core/app_controller.h"
#include "core/app_draft_store.h"
#include "core/clock.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "customers/customer_api.h"
#include "documents/document_recipient_form.h"
#include "documents/document_recipient_names.h"
#include "documents/invoice_line_draft.h"
#include "documents/invoice_line_editor.h"
#include "documents/invoice_status_rules.h"
#include "documents/rich_notes_controller.h"
#include "invoices/invoice_api.h"
#include "invoices/invoice_editor_draft.h"
#include "invoices/invoice_editor_rules.h"
#include "kit/app_segmented.h"
#include "kit/app_text_field.h"
#include "kit/austrian_date_field.h"
#include "kit/confirm_dialog.h"
#include "kit/date_input_arithmetic.h"
#include "kit/feedback.h"
#include "kit/suggestion_fields.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Writes a missing id as an explicit null, so that the key stays in the stored form.
QJsonValue orNull(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

// --- Start-up ---

void InvoiceEditorPage::setUpDraft()
{
    // The draft helper gets saveCreateDraft as its callback, so the conditions checked there hold
    // at the time of writing and not only when the save was scheduled.
    m_localDraft.setUp(this, m_controller, AppDraftKind::invoice, [this] { saveCreateDraft(); });
}

// Picks one source, and the order of the checks decides: saved invoice, recurring series, copy,
// empty recurring template, stored draft, given customer. Draft saving is switched on at the end
// of each path, not before, so that a half-filled page is not written over the stored draft.
void InvoiceEditorPage::startSource(const InvoiceEditorStart &start)
{
    if (m_state.document) {
        m_draftSavingEnabled = true;
        if (!m_linkedCustomer)
            resolveLinkedCustomer();
        return;
    }
    // Sources start once the page stands in its window, so that their notices show there.
    if (start.recurringInvoice) {
        m_loadingSource = true;
        // The series is copied into the lambda because the timer fires after this method has
        // returned, when the start options may be gone.
        const QJsonObject series = *start.recurringInvoice;
        QTimer::singleShot(0, this, [this, series] { loadRecurringTemplate(series); });
        return;
    }
    // An id below 1 counts as no copy and falls through to the next source.
    if (start.duplicateId && *start.duplicateId >= 1) {
        m_loadingSource = true;
        const qint64 invoiceId = *start.duplicateId;
        QTimer::singleShot(0, this, [this, invoiceId] { loadDuplicateSource(invoiceId); });
        return;
    }
    // A recurring template without a source starts empty and leaves the stored draft alone, since
    // that one belongs to an ordinary new invoice.
    if (m_recurringMode) {
        m_draftSavingEnabled = true;
        return;
    }
    // Only a start without a customer brings the stored draft back. With a customer the draft may
    // hold someone else's invoice, so startForCustomer asks before it is replaced.
    if (!start.initialCustomer) {
        QTimer::singleShot(0, this, [this] { restoreCreateDraft(); });
        return;
    }
    loadAutomaticInvoiceNumber();
    QTimer::singleShot(0, this, [this] { startForCustomer(); });
}

// Saving is enabled only after the user's answer. Enabled earlier, a scheduled save could replace
// the stored draft while the question is still open.
QCoro::Task<void> InvoiceEditorPage::startForCustomer()
{
    QPointer self(this);
    co_await claimStoredDraft();
    if (self)
        m_draftSavingEnabled = true;
}

// A new invoice that does not start from the stored draft would write over it: when that
// draft holds another unfinished invoice, the user decides first.
QCoro::Task<void> InvoiceEditorPage::claimStoredDraft()
{
    // The page can be closed while the coroutine waits. The guard is therefore tested after each
    // co_await, before any member is touched.
    QPointer self(this);
    // Any company's draft counts here; an unreadable store holds no draft to keep.
    const DocumentDraftRestore other = co_await m_localDraft.read(true);
    if (!self)
        co_return;
    // The stored draft is measured against what a fresh invoice would hold now. One that has
    // nothing beyond that is given up without a question.
    InvoiceDraftDefaults defaults;
    defaults.today = Clock::today();
    defaults.defaultDueDays = defaultDueDays();
    defaults.defaultTaxRate = defaultTaxRate();
    if (other.outcome != DocumentDraftRestore::Outcome::apply ||
        !invoiceDraftHasContent(
            other.form, other.customerId >= 1 ? std::optional<qint64>(other.customerId) : std::nullopt,
            defaults))
        co_return;
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::warning;
    options.cancelLabel = QStringLiteral("Entwurf behalten");
    const std::optional<bool> replace = co_await confirmDialog(
        this, QStringLiteral("Ersetzen"),
        QStringLiteral("Eine andere neue Rechnung ist noch nicht gespeichert. Ihr lokaler Entwurf wird "
                       "durch diese Rechnung ersetzt. Behältst du ihn, legt diese Rechnung keinen lokalen "
                       "Entwurf an."),
        QStringLiteral("Offenen Rechnungsentwurf ersetzen?"), options);
    if (!self)
        co_return;
    // Only a clear yes replaces the draft. A dialog that ends without an answer gives no value,
    // which differs from true and so keeps it. The flag then stops scheduleDraftSave,
    // saveCreateDraft and clearCreateDraft for this page.
    m_otherDraftKept = replace != true;
}

// Only ever raises the unsaved mark; a form without content leaves the mark as it was.
void InvoiceEditorPage::refreshDraftUi()
{
    if (!m_state.document && hasCreateDraftContent())
        m_state.hasUnsavedChanges = true;
    redraw();
}

// Ends the loading state for copies and series alike. A second call returns early and causes no
// further redraw.
void InvoiceEditorPage::setDuplicateLoading()
{
    if (!m_loadingSource)
        return;
    m_loadingSource = false;
    redraw();
}

QWidget *InvoiceEditorPage::sourceLoadingBar()
{
    if (!m_loadingSource) {
        m_sourceLoadingBar = nullptr; // the frame deletes what it is no longer given
        return nullptr;
    }
    // Made once per loading phase. Later redraws get the same widget back as long as it is
    // remembered here.
    if (!m_sourceLoadingBar) {
        auto *bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("invoice-duplicate-loading"));
        // An equal minimum and maximum of 0 makes Qt show a busy bar without a percentage, as the
        // length of the loading is not known.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(3);
        bar->setAccessibleName(QStringLiteral("Vorlage wird geladen"));
        m_sourceLoadingBar = bar;
    }
    return m_sourceLoadingBar;
}

// --- Writing ---

void InvoiceEditorPage::scheduleDraftSave()
{
    // Texts set by code, a source still being applied, a saved invoice, a recurring template and a
    // page that left another draft in place must not start a write.
    if (m_silentUpdate || m_state.document || !m_draftSavingEnabled || m_applyingSource || m_recurringMode ||
        m_otherDraftKept)
        return;
    m_localDraft.schedule();
}

QCoro::Task<void> InvoiceEditorPage::saveCreateDraft()
{
    // Checked again here because the page may have changed since the save was scheduled, for
    // instance when the invoice has been saved in the meantime.
    const bool keepsNone = m_state.document || m_applyingSource || m_otherDraftKept;
    return writeLocalDraft(keepsNone, [this] {
        // The form is built when the writer asks for it, so it holds the latest input. No value
        // means that nothing in it is worth keeping.
        return hasCreateDraftContent() ? std::optional<QJsonObject>(createDraftPayload()) : std::nullopt;
    });
}

QCoro::Task<void> InvoiceEditorPage::clearCreateDraft()
{
    // A series template keeps no local draft: the stored one is another new invoice's.
    return clearLocalDraft(m_state.document || m_otherDraftKept || m_recurringMode);
}

// --- Content ---

bool InvoiceEditorPage::hasCustomInvoiceNumber() const
{
    // A number equal to the automatic one is not the user's choice, and a saved invoice has no
    // custom number in this sense.
    return !m_state.document && isCustomInvoiceNumber(m_invoiceNumber->text(), m_automaticInvoiceNumber);
}

// Tests the very form that would be written, so a field added to createDraftPayload is seen by the
// test only when invoiceDraftHasContent knows its key too.
bool InvoiceEditorPage::hasCreateDraftContent() const
{
    InvoiceDraftDefaults defaults;
    defaults.today = Clock::today();
    defaults.defaultDueDays = defaultDueDays();
    defaults.defaultTaxRate = defaultTaxRate();
    return invoiceDraftHasContent(createDraftPayload(), selectedCustomerIdForDraft(), defaults);
}

// Collects the fields as typed: dates stay text, even unreadable ones, so that a restored draft
// shows what the user left. applyCreateDraftPayload reads these keys back.
QJsonObject InvoiceEditorPage::createDraftPayload() const
{
    QJsonObject form;
    form.insert(QStringLiteral("companyId"), orNull(m_controller.selectedCompanyId()));
    // An automatic number is left out. By the time the draft is restored it may belong to another
    // invoice, and loadAutomaticInvoiceNumber is called again then.
    form.insert(QStringLiteral("invoiceNumber"),
                hasCustomInvoiceNumber() ? m_invoiceNumber->text() : QString());
    form.insert(QStringLiteral("customerName"), displayCustomerName());
    form.insert(QStringLiteral("customerPersonName"),
                m_customerPersonName ? m_customerPersonName->text() : QString());
    insertDocumentDraftRecipient(form, *m_recipientForm, m_customerGender);
    form.insert(QStringLiteral("customerUidNumber"), m_uidNumber->text());
    form.insert(QStringLiteral("customerCommercialRegisterNumber"), m_registerNumber->text());
    form.insert(QStringLiteral("invoiceDate"), m_invoiceDate->text());
    form.insert(QStringLiteral("dueDate"), m_dueDate->text());
    form.insert(QStringLiteral("currency"), m_currency);
    form.insert(QStringLiteral("notes"), m_notes->markup());
    form.insert(QStringLiteral("lines"), documentLinesDraftPayload(m_lineList->drafts()));
    return form;
}

// --- Applying a form ---

void InvoiceEditorPage::applyCreateDraftPayload(const QJsonObject &form, qint64 customerId)
{
    // Nothing of this counts as typing: no link is dropped, no city looked up on the way.
    const bool wasSilent = m_silentUpdate;
    // The former value is put back at the end instead of false, so a caller that is already silent
    // stays silent.
    m_silentUpdate = true;
    auto text = [&form](const char *key) { return asString(form.value(QLatin1String(key))); };

    m_invoiceNumber->setText(text("invoiceNumber"));
    if (m_customerPersonName && m_customerName)
        m_customerPersonName->setText(text("customerPersonName"));
    m_customerGender = applyDocumentDraftRecipient(*m_recipientForm, form);
    m_uidNumber->setText(text("customerUidNumber"));
    m_registerNumber->setText(text("customerCommercialRegisterNumber"));

    const QDate today = Clock::today();
    const QJsonValue invoiceDateValue = form.value(QStringLiteral("invoiceDate"));
    // Only an absent date becomes today. One that is present goes through formatDateInput, even if
    // it is empty, so a date the user cleared is not filled in again.
    const QString invoiceDate =
        isAbsent(invoiceDateValue) ? dateInputText(today) : formatDateInput(asString(invoiceDateValue));
    m_invoiceDate->setText(invoiceDate);
    m_lastInvoiceDateInput = invoiceDate;
    const QJsonValue dueDateValue = form.value(QStringLiteral("dueDate"));
    // A missing due date counts from the invoice date of the form: 1 March with 14 days gives 15
    // March. Today is the base only when that date cannot be read.
    const QDate dueBase = parseFlexibleDate(invoiceDate).value_or(today);
    m_dueDate->setText(isAbsent(dueDateValue) ? dateInputText(dueBase.addDays(defaultDueDays()))
                                              : formatDateInput(asString(dueDateValue)));

    m_currency = normalizedDocumentCurrency(text("currency"));
    m_notes->setMarkup(text("notes"));
    // This overwrites any earlier link. A caller that brings its own customer, as
    // loadRecurringTemplate does, has to set it after this call.
    m_linkedCustomer = findDocumentCustomerForDraft(m_controller, customerId);

    m_lineList->setLines(documentLinesFromDraft(form));
    m_lineList->renumber();

    // A city that came with the form must not be replaced by one looked up from the postal code,
    // so the city follows the code only when it is blank. Both steps have to run before the silent
    // mode ends.
    m_recipientForm->setCityFollowsPostalCode(m_city->text().trimmed().isEmpty());
    resolveCustomerCityFromPostalCode(false);
    m_silentUpdate = wasSilent;
}

// --- Restoring ---

QCoro::Task<void> InvoiceEditorPage::restoreCreateDraft()
{
    const QString restored = QStringLiteral("Rechnungsentwurf wiederhergestellt.");
    const bool stays = co_await restoreLocalDraft(restored);
    // The page is not to be used any further in this case, so no member is touched.
    if (!stays)
        co_return;
    // Saving starts after the restore, so the still empty page cannot overwrite the draft it is
    // about to read. The automatic number comes last, when a number from the draft is already in
    // its field.
    m_draftSavingEnabled = true;
    loadAutomaticInvoiceNumber();
}

QCoro::Task<void> InvoiceEditorPage::loadDraftCustomer(qint64 customerId)
{
    QPointer self(this);
    // The recipient as the draft brought it; a late customer must not replace a typed one.
    auto identity = [this] {
        // Name, address, postal code and city make up the recipient here. A change to the e-mail
        // alone does not keep the customer from being linked.
        return QStringList{displayCustomerName(), m_address->text(), m_postalCode->text(), m_city->text()};
    };
    // Has to be taken before the wait, as it is what the fields are compared with afterwards.
    const QStringList restored = identity();
    const std::optional<QJsonObject> customer = co_await fetchDraftCustomer(customerId);
    // The user has chosen or typed someone else meanwhile.
    if (!self || !customer || m_linkedCustomer || m_unlinkedByHand || identity() != restored)
        co_return;
    applyDraftCustomer(*customer);
}

// Sets the link alone; the recipient texts stay as the draft brought them, even where the customer
// record differs.
void InvoiceEditorPage::applyDraftCustomer(const QJsonObject &customer)
{
    m_linkedCustomer = customer;
    redraw();
}

// --- Copy of a saved invoice ---

QCoro::Task<void> InvoiceEditorPage::loadDuplicateSource(qint64 invoiceId)
{
    DocumentEditorCopy copy;
    copy.numberKey = QStringLiteral("invoiceNumber");
    copy.unnumbered = QStringLiteral("der Rechnung");
    copy.failedText = QStringLiteral("Die Rechnung konnte nicht als Vorlage übernommen werden.");
    copy.collection = DocumentCollection::invoices;
    // Runs once the source has been fetched, so the due days, tax rate and date are those of that
    // moment.
    copy.form = [this](const QJsonObject &invoice, const std::optional<QJsonObject> &customer) {
        return invoiceDuplicateDraftForm(invoice, customer, defaultDueDays(), smallBusiness(),
                                         defaultTaxRate(), Clock::today());
    };
    QPointer self(this);
    const std::optional<bool> applied = co_await applyCopy(invoiceId, std::move(copy));
    // No value ends the work here. A value of false goes on, so the page gets its number and can
    // save later, but the copy is not written as a draft below.
    if (!self || !applied)
        co_return;
    setDuplicateLoading();
    loadAutomaticInvoiceNumber();
    // The copy is the new invoice's draft at once, unless the user keeps another one. A
    // recurring template keeps no local draft: its copy would replace the draft of another
    // new invoice and come back as that one.
    if (!m_recurringMode) {
        co_await claimStoredDraft();
        if (!self)
            co_return;
    }
    m_draftSavingEnabled = true;
    // Written directly instead of scheduled, so the copy is stored without waiting for the first
    // edit.
    if (*applied && !m_recurringMode)
        co_await saveCreateDraft();
}

// --- Template of a recurring series ---

QCoro::Task<void> InvoiceEditorPage::loadRecurringTemplate(QJsonObject series)
{
    // The series comes in by value, so it lives in the coroutine and outlasts the caller. The page
    // itself may not, hence the guard.
    QPointer self(this);
    AppController &controller = m_controller;
    const QJsonObject source = series;
    // Blocks draft writes while the form is only partly filled; it has to be cleared on each path
    // that leaves the page open.
    m_applyingSource = true;
    // Without a selected company the comparison runs against 0, so a series that belongs to a
    // company is refused.
    std::optional<QString> refusal =
        recurringTemplateProblem(source, controller.selectedCompanyId().value_or(0));
    bool failed = false;
    if (!refusal) {
        try {
            const QJsonObject invoiceTemplate = asMap(source.value(QStringLiteral("template")));
            const qint64 customerId = asInt(invoiceTemplate.value(QStringLiteral("customerId")));
            std::optional<QJsonObject> customer;
            if (customerId >= 1) {
                try {
                    customer = documentCustomerAnswer(co_await fetchCustomer(controller, customerId));
                } catch (...) {
                    // A customer that cannot be fetched does not stop the template: the form then
                    // takes the recipient texts stored in it.
                    customer.reset();
                }
                if (!self)
                    co_return;
            }
            // The template keeps its own invoice date instead of today's. One dated 1 May with 14
            // days becomes due on 15 May.
            const QDate templateDate =
                parseFlexibleDate(asString(invoiceTemplate.value(QStringLiteral("invoiceDate"))))
                    .value_or(Clock::today());
            const QJsonObject form = invoiceDuplicateDraftForm(
                invoiceTemplate, customer, defaultDueDays(), smallBusiness(), defaultTaxRate(), templateDate);
            applyCreateDraftPayload(form, 0);
            // Set after the form, because applyCreateDraftPayload assigns the link as well and
            // would replace it.
            m_linkedCustomer = customer;
            m_unlinkedByHand = false;
            refreshDraftUi();
        } catch (...) {
            failed = true;
        }
    }
    if (!self)
        co_return;
    if (refusal)
        snack(this, *refusal, FeedbackSeverity::error);
    else if (failed)
        snack(this, QStringLiteral("Die Rechnungsvorlage konnte nicht geladen werden."),
              FeedbackSeverity::error);
    // Reached after a refusal or a failure too, so the page stays usable. The flags change before
    // setDuplicateLoading, whose redraw then sees the finished state.
    m_applyingSource = false;
    m_draftSavingEnabled = true;
    setDuplicateLoading();
}

} // namespace torvana
