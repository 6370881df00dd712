/*
 * Runs the detail page of one saved invoice on top of the shared DocumentDetailPage: it describes
 * invoices to that base, maps step ids to coroutines and builds the desktop and handset layouts
 * from the loaded JSON. The layouts offer steps by id, runStep starts the matching coroutine, and
 * that one usually checks the stored invoice, asks for confirmation and hands a request to a
 * helper of the base. Coroutines that go on using the page after a wait hold a QPointer to it,
 * because the page can be gone by then. Line edits take a path of their own: drafts whose save
 * failed lie over the stored invoice in m_pendingLineDrafts until they are saved, dropped or no
 * longer fit. Steps that depend on the stored lines therefore go through confirmDropPendingLines
 * first.
 */
#include "invoices/invoice_detail_page.h"

#include "activity/entity_activity_section.h"
#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/state_error.h"
#include "documents/customer_record_texts.h"
#include "documents/document_api.h"
#include "documents/document_context_address.h"
#include "documents/document_context_section.h"
#include "documents/document_contract.h"
#include "documents/document_customer_linking.h"
#include "documents/document_detail_frame.h"
#include "documents/document_detail_steps.h"
#include "documents/document_editor_icons.h"
#include "documents/document_editor_requests.h"
#include "documents/document_email_dialog.h"
#include "documents/document_email_progress.h"
#include "documents/document_file_icons.h"
#include "documents/document_files.h"
#include "documents/document_preview_page.h"
#include "documents/invoice_line_editor_sheet.h"
#include "documents/line_editor_icons.h"
#include "documents/rich_notes_text.h"
#include "dunning/dunning_api.h"
#include "dunning/dunning_entry.h"
#include "dunning/dunning_rules.h"
#include "invoices/invoice_api.h"
#include "invoices/invoice_detail_icons.h"
#include "invoices/invoice_detail_line_rules.h"
#include "invoices/invoice_detail_lines.h"
#include "invoices/invoice_detail_views.h"
#include "invoices/invoice_header_edit_dialog.h"
#include "invoices/invoice_relations_section.h"
#include "kit/app_action_sheet.h"
#include "kit/app_choice_card.h"
#include "kit/app_sheet_scaffold.h"
#include "kit/area_glyphs.h"
#include "kit/busy_indicator.h"
#include "kit/button_style.h"
#include "kit/confirm_dialog.h"
#include "kit/confirm_dialog_summary.h"
#include "kit/detail_action_tile.h"
#include "kit/document_conflict_banner.h"
#include "kit/document_info_card.h"
#include "kit/email_delivery_status_card.h"
#include "kit/empty_state.h"
#include "kit/error_messages.h"
#include "kit/feedback.h"
#include "kit/frame_swap.h"
#include "kit/info_box.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/responsive_editor_action_bar.h"
#include "kit/scroll_reveal.h"
#include "kit/section_card.h"
#include "kit/shell_icons.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/modal_layer.h"
#include "platform/navigator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace torvana {

namespace {

const QString kDeleteFallback = QStringLiteral("Rechnung konnte nicht gelöscht werden.");
const QString kPreviewFallback = QStringLiteral("Die PDF-Vorschau konnte nicht erstellt werden.");
const QString kDunningFallback = QStringLiteral("Die Mahnung konnte nicht vorbereitet werden.");

// The second argument of asString is the fallback, so an invoice without a number is titled
// "Rechnung". openFile reads the number itself instead, because a file name needs it trimmed and
// has a fallback of its own.
QString numberOf(const QJsonObject &invoice)
{
    return asString(invoice.value(QLatin1String("invoiceNumber")), QStringLiteral("Rechnung"));
}

// Built in the constructor's initializer list, before the page exists. That is why its callbacks
// capture nothing and decide purely from the invoice they are handed.
DocumentDetailKind invoiceDetailKind()
{
    DocumentDetailKind kind;
    kind.key = QStringLiteral("invoice");
    kind.deliveryType = QStringLiteral("INVOICE");
    kind.noun = QStringLiteral("Rechnung");
    kind.withArticle = QStringLiteral("Die Rechnung");
    kind.demonstrative = QStringLiteral("Diese Rechnung");
    kind.notFoundIcon = Icon(ShellIcon::receipt);
    kind.statusAction = QStringLiteral("payment-status");
    kind.statusField = QStringLiteral("paymentStatus");
    kind.numberField = QStringLiteral("invoiceNumber");
    kind.collection = DocumentCollection::invoices;
    kind.email.kind = [](const QJsonObject &invoice) {
        return isCreditNoteInvoice(invoice) ? DocumentEmailKind::creditNote : DocumentEmailKind::invoice;
    };
    // The third argument of documentAllows follows the lock state: sending, finalizing and
    // deleting pass the unlocked state, while payment status, unlocking and credit notes pass the
    // locked one. Swapping the sign in one place would offer a step in the wrong half of the
    // invoice's life.
    kind.email.maySend = [](const QJsonObject &invoice) {
        return documentAllows(invoice, QStringLiteral("SEND"), !isInvoiceLocked(invoice));
    };
    kind.email.mayFinalize = [](const QJsonObject &invoice) {
        return documentAllows(invoice, QStringLiteral("FINALIZE"), !isInvoiceLocked(invoice));
    };
    kind.email.recipient = &preferredInvoiceRecipientEmail;
    kind.email.sentMessage = [](const QJsonObject &invoice, const QString &recipient, const QString &note) {
        return invoiceSentMessage(isCreditNoteInvoice(invoice), recipient, note);
    };
    kind.email.finalize = &finalizeInvoice;
    kind.lineNoun = QStringLiteral("Rechnungsposition");
    return kind;
}

ConfirmDialogSummaryData invoiceSummaryData(const QJsonObject &invoice)
{
    ConfirmDialogSummaryData summary;
    summary.title = numberOf(invoice);
    summary.subtitle = asString(invoice.value(QLatin1String("customerName")), QStringLiteral("Kunde"));
    summary.value = formatMoney(invoice.value(QLatin1String("grossAmount")),
                                asString(invoice.value(QLatin1String("currency")), QStringLiteral("EUR")));
    return summary;
}

// Looks in three places in turn: the payment toggle, whose icon depends on the invoice, then the
// table of invoice steps, then the icons common to all documents. An id missing from the table
// falls through to the common ones.
Icon actionIcon(const QString &id, const QJsonObject &invoice)
{
    // The toggle shows where it leads, not where the invoice stands: a PAID invoice gets the empty
    // circle because the step sets it back to OPEN, any other status gets the check mark.
    const bool paid = text(invoice, "paymentStatus") == QLatin1String("PAID");
    if (id == QLatin1String("payment-toggle"))
        return paid ? Icon(InvoiceDetailIcon::circle) : Icon(IconKind::checkCircle);
    // The table is static and shared by all invoices, so an icon that varies with the invoice
    // cannot live in it; the payment toggle is answered above for that reason.
    static const QHash<QString, Icon> own{
        {QStringLiteral("payment-choose"), AreaIcon::banknote},
        {QStringLiteral("dunning"), ShellIcon::notificationImportant},
        {QStringLiteral("xml"), InvoiceDetailIcon::code},
        {QStringLiteral("recurring"), AreaIcon::calendarRepeat},
        {QStringLiteral("credit-note"), ShellIcon::requestQuote},
    };
    const auto found = own.constFind(id);
    return found != own.constEnd() ? *found : DocumentDetailPage::commonActionIcon(id);
}

} // namespace

// start() is called in this body and not left to the base constructor: while a base constructor
// runs, virtual calls do not reach the overrides of this class. Both flags are stored by then too,
// so loaded() can rely on them.
InvoiceDetailPage::InvoiceDetailPage(AppController &controller, qint64 invoiceId,
                                     bool openHeaderDialogAfterCreate, bool openSendDialogAfterCreate,
                                     QWidget *parent)
    : DocumentDetailPage(controller, invoiceId, invoiceDetailKind(), parent),
      m_openHeaderDialogAfterCreate(openHeaderDialogAfterCreate),
      m_openSendDialogAfterCreate(openSendDialogAfterCreate)
{
    setObjectName(QStringLiteral("invoice-detail-page"));
    start();
}

InvoiceDetailPage::~InvoiceDetailPage() = default;

// Worked out afresh from m_document on each call, so the list follows every reload without being
// refreshed. Before an invoice is loaded it is empty, which callers such as handsetActionBar rely
// on.
QList<InvoiceDetailAction> InvoiceDetailPage::actions() const
{
    if (!m_document)
        return {};
    return invoiceDetailActions(*m_document, m_controller.selectedCompanyId());
}

// ---------------------------------------------------------------- loading

QStringList InvoiceDetailPage::keyedSteps() const
{
    // These ids must equal the ones finalizeInvoiceWithPdf and createCreditNote pass along with
    // their requests; a different spelling would part a step from its key.
    return {QStringLiteral("finalize"), QStringLiteral("credit-note")};
}

void InvoiceDetailPage::documentLoaded(const QJsonObject &invoice)
{
    // Edits that failed to save stay over a reload of the same stored state; once the
    // invoice has changed or its lines are locked they no longer fit it.
    if (!m_savingLines &&
        (!invoiceLinesEditable(invoice) || documentContract(invoice).version != m_pendingLinesVersion))
        m_pendingLineDrafts.reset();
}

void InvoiceDetailPage::loaded()
{
    maybeOpenDialogsAfterCreate();
}

// Answers false when the person wants to keep the unsaved lines, or when the page went away while
// the question was open. The caller must then leave the stored invoice alone.
QCoro::Task<bool> InvoiceDetailPage::readyForStoredChange()
{
    co_return co_await confirmDropPendingLines();
}

// The two layouts treat a running load differently. On the desktop the button is left out until
// the load ends; on a handset it stays in the bar but is disabled. A finished load or change shows
// up when the bar is built again.
void InvoiceDetailPage::addTopBarActions(PageTopBar *bar, bool handset)
{
    if (!m_document || !canEditInvoiceHeader(*m_document) || (!handset && m_loading))
        return;
    QToolButton *edit = createTopBarIconButton(IconKind::edit, QStringLiteral("Kopfdaten bearbeiten"),
                                               QStringLiteral("invoice-edit-header"), bar);
    // A copy taken while the bar is built: a click edits the invoice this bar was drawn for, even
    // if m_document has been replaced since. The version in that copy is then what the dialog
    // works from.
    const QJsonObject shown = *m_document;
    // The header is a change of its own: it waits while another one runs.
    edit->setEnabled(!m_loading && !isChanging());
    connect(edit, &QToolButton::clicked, this, [this, shown] { editHeader(shown); });
    bar->addAction(edit);
}

// Called after a load, and loads repeat, so the two "opened" flags limit each dialog to one
// opening per page. The flag is set before the timer fires: if the header turns out not to be
// editable, the attempt is used up and later loads do not try again.
void InvoiceDetailPage::maybeOpenDialogsAfterCreate()
{
    const QPointer<InvoiceDetailPage> self(this);
    if (m_openSendDialogAfterCreate && !m_sendDialogOpened) {
        m_sendDialogOpened = true;
        // The zero timer opens the dialog from the event loop, after the code that reported the
        // load has returned. Page and document are tested again there, since both may have changed
        // in between.
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_document)
                self->sendEmail();
        });
    }
    if (m_openHeaderDialogAfterCreate && !m_headerDialogOpened) {
        m_headerDialogOpened = true;
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_document && canEditInvoiceHeader(*self->m_document))
                self->editHeader(*self->m_document);
        });
    }
}

// Takes the invoice by value because a coroutine's frame keeps its own copy; a reference could
// dangle after the first wait. The dialog ends in one of three ways: closed without an outcome, a
// conflict, or a saved header, and just the last one reports success.
QCoro::Task<void> InvoiceDetailPage::editHeader(QJsonObject invoice)
{
    if (isChanging())
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    AppController &controller = m_controller;
    const bool goOn = co_await confirmDropPendingLines();
    // isChanging is asked a second time because the question above leaves time for another change
    // to start. Without this check two changes of the same invoice could overlap.
    if (!self || !goOn || self->isChanging())
        co_return;
    // While the dialog may save the header, the page's other changes wait. The page shows the ends
    // of the dialog's saves itself, with its one load after the dialog.
    beginChange();
    // Noted before the dialog opens and compared after it closes. If the number is the same,
    // nothing was changed through the controller and the page skips the reload.
    const quint64 revisionBefore = controller.dataRevision();
    // Nobody reads this handle; it matters by being alive. It lasts until the coroutine returns
    // and so still covers the load that follows the dialog. Discarding the return value would end
    // its effect at once.
    const std::shared_ptr<void> shownHere =
        showsChangeEnds(controller, keptSubject(KeptEntity::invoice, invoiceId()), this);
    const std::optional<InvoiceHeaderEditOutcome> outcome =
        co_await showInvoiceHeaderEditDialog(this, controller, invoice);
    if (!self)
        co_return;
    // Released before the outcome is looked at, so that all three branches below leave the page's
    // controls usable again, and so that the redraw and the load already see the change as ended.
    self->endChange();
    if (!outcome) {
        // Closed without a saved header: a save whose answer was lost may have been made all the same.
        if (controller.dataRevision() != revisionBefore)
            co_await self->load();
        co_return;
    }
    if (outcome->conflict) {
        self->showConflict();
        co_return;
    }
    // A header that was saved settles an earlier conflict. The redraw takes that state off the
    // page right away instead of leaving it up until the load has come back.
    self->m_conflict = false;
    self->rebuild();
    co_await self->load();
    if (!self)
        co_return;
    // Not awaited on purpose of order: a QCoro task starts running when it is called, so the lists
    // refresh alongside while the success message appears without waiting for them.
    self->reloadCoreData(true);
    snack(self, QStringLiteral("Kopfdaten wurden gespeichert."), FeedbackSeverity::success);
}

// ---------------------------------------------------------------- changes

QCoro::Task<void> InvoiceDetailPage::finalizeInvoiceWithPdf(bool fromPreview)
{
    // Finalizing fixes the invoice as the service has stored it, not the drafts on the page, so
    // unsaved lines have to be dropped first. After that question the document is tested again,
    // since a load may have run meanwhile.
    if (!m_document)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    const bool goOn = co_await confirmDropPendingLines();
    if (!self || !goOn || !self->m_document)
        co_return;
    QString message;
    // The wording follows the way here. From the preview the person has just seen the result, so
    // the text speaks of the shown state; a draft gets the advice to check recipient, lines and
    // totals; any other state hears that sending comes next.
    if (fromPreview)
        message = QStringLiteral("Der angezeigte Stand wird unveränderlich gespeichert. Prüfe die Vorschau, "
                                 "bevor du fortfährst.");
    else if (documentContract(*m_document).lifecycleStatus == QLatin1String("DRAFT"))
        message =
            QStringLiteral("Der aktuelle Stand wird unveränderlich gespeichert. Prüfe vorher Empfänger, "
                           "Positionen und Summen.");
    else
        message =
            QStringLiteral("Der aktuelle Stand wird unveränderlich gespeichert und kann danach versendet "
                           "werden.");
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::info;
    const bool confirmed = co_await confirmStep(QStringLiteral("Finalisieren"), message,
                                                QStringLiteral("Rechnung finalisieren?"), options);
    if (!confirmed)
        co_return;
    co_await self->runKeyedChange(QStringLiteral("finalize"), &finalizeInvoice,
                                  QStringLiteral("Rechnung wurde finalisiert."));
}

// Used in two settings. As a page of its own it can offer to finalize; with overDialog set it lies
// above the e-mail dialog, offers nothing and returns as soon as it is shown. The invoice comes by
// value so that it outlives the waits.
QCoro::Task<void> InvoiceDetailPage::openPdfPreview(QJsonObject invoice, bool overDialog)
{
    const QPointer<InvoiceDetailPage> self(this);
    AppController &controller = m_controller;
    const qint64 invoiceId = m_documentId;
    const bool offersFinalize = !overDialog && invoicePreviewOffersFinalize(invoice);
    QByteArray bytes;
    try {
        // An invoice with a stored PDF shows exactly that file. Otherwise the service renders one
        // from a request built out of the given invoice, with company id 0 when no company is
        // selected.
        if (invoiceUsesStoredPdf(invoice)) {
            bytes = co_await fetchInvoicePdf(controller, invoiceId);
        } else {
            const qint64 companyId = controller.selectedCompanyId().value_or(0);
            const QJsonObject body = invoicePreviewRequest(invoice, companyId);
            bytes = co_await renderInvoicePreviewPdf(controller, invoiceId, body);
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // Covers both ways of getting the bytes. The error is reported if the page is still there,
        // and the return keeps an empty preview from opening.
        if (self)
            snack(self, failure, kPreviewFallback);
        co_return;
    }
    if (!self)
        co_return;
    // The document type always leads and the customer follows when the name is not blank: a credit
    // note for "Muster" reads "Gutschrift · Muster", one without a name just "Gutschrift".
    QStringList subtitleParts{isCreditNoteInvoice(invoice) ? QStringLiteral("Gutschrift")
                                                           : QStringLiteral("Rechnung")};
    const QString customer = text(invoice, "customerName").trimmed();
    if (!customer.isEmpty())
        subtitleParts.append(customer);
    const QString title = numberOf(invoice);
    const QString subtitle = subtitleParts.join(QStringLiteral(" · "));

    if (overDialog) {
        // The e-mail dialog lies over the pages; its preview lies over the dialog.
        showPdfPreviewAbove(this, bytes, title, subtitle, QStringLiteral("invoice-preview-close"));
        co_return;
    }

    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QPushButton *finalize = nullptr;
    if (offersFinalize) {
        finalize = createButton(QStringLiteral("Finalisieren"), ButtonVariant::filled, std::nullopt);
        finalize->setIcon(kitIcon(DocumentEditorIcon::lock, colors::white));
        finalize->setObjectName(QStringLiteral("invoice-preview-finalize"));
        finalize->setMinimumHeight(48);
    }
    auto *preview = new DocumentPreviewPage(title, bytes, subtitle, finalize);
    if (finalize) {
        const QPointer<DocumentPreviewPage> page(preview);
        // The button does not finalize by itself. It removes the preview with the result true, and
        // the push awaited below receives that, so the confirmation and the request run on the
        // invoice page and not on a page that is closing. The QPointer turns a late click into
        // nothing.
        QObject::connect(finalize, &QPushButton::clicked, preview, [page] {
            if (Navigator *owner = page ? Navigator::of(page) : nullptr)
                owner->remove(page, QVariant(true));
        });
    }
    const QVariant result = co_await navigator->push(preview);
    // Leaving the preview in any other way yields a value that is not true; an empty QVariant
    // converts to false. Finalizing thus needs the explicit button, and finalizeInvoiceWithPdf
    // still asks for confirmation afterwards.
    if (self && result.toBool())
        co_await self->finalizeInvoiceWithPdf(true);
}

QCoro::Task<void> InvoiceDetailPage::choosePaymentStatus()
{
    if (!m_document)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    // Checked again at the moment of the step, because the invoice may have been reloaded since
    // the action was drawn. A refusal is explained to the person instead of ending silently.
    if (!documentAllows(*m_document, QStringLiteral("UPDATE_PAYMENT_STATUS"), isInvoiceLocked(*m_document))) {
        snack(this, QStringLiteral("Der Zahlungsstatus kann für diese Rechnung nicht geändert werden."));
        co_return;
    }
    const QString current = text(*m_document, "paymentStatus");
    // Captures the status by value, as the sheet builds its content while this coroutine is
    // suspended. The same value is compared after the sheet closes, so the highlighted card and
    // the "nothing changed" test agree.
    AppSheetBuilder builder = [current](AppBottomSheet *sheet) -> QWidget * {
        auto *body = new QWidget();
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        const QList<std::pair<QString, QString>> choices{
            {QStringLiteral("OPEN"), QStringLiteral("Offen")},
            {QStringLiteral("PARTIALLY_PAID"), QStringLiteral("Teilweise bezahlt")},
            {QStringLiteral("PAID"), QStringLiteral("Bezahlt")},
            {QStringLiteral("OVERDUE"), QStringLiteral("Fällig")}};
        for (const auto &[value, caption] : choices) {
            const bool chosen = value == current;
            const QString option = value;
            auto *card = new AppChoiceCard(
                caption, chosen ? QStringLiteral("Aktueller Status") : QString(), std::nullopt, chosen,
                [sheet, option, chosen] { sheet->close(chosen ? QVariant() : QVariant(option)); },
                QStringLiteral("invoice-payment-status-") + value, body);
            column->addWidget(card);
        }
        return body;
    };
    const std::optional<QString> chosen = co_await showAppSheet<QString>(
        this, std::move(builder), QStringLiteral("Zahlungsstatus wählen"),
        QStringLiteral("Dieser Status erscheint in Übersichten, Auswertungen und beim Kunden."));
    // Four cases end here without a change: the page is gone, the sheet was dismissed, the value
    // is empty, or it is the status the invoice already had.
    if (!self || !chosen || chosen->isEmpty() || *chosen == current)
        co_return;
    co_await self->confirmPaymentStatus(*chosen);
}

// Shared by the one-tap toggle and the status sheet. PAID and OPEN have their own wording because
// they move the invoice in or out of the open amounts; the other statuses, such as OVERDUE, keep
// the general texts and the warning tone set first.
QCoro::Task<void> InvoiceDetailPage::confirmPaymentStatus(QString status)
{
    if (!m_document)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    QString title = QStringLiteral("Zahlungsstatus ändern?");
    QString message = QStringLiteral("Der Zahlungsstatus wird in den Übersichten entsprechend aktualisiert.");
    QString confirm = QStringLiteral("Status ändern");
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::warning;
    if (status == QLatin1String("PAID")) {
        title = QStringLiteral("Rechnung als bezahlt markieren?");
        message =
            QStringLiteral("Die Rechnung gilt danach in Übersichten und Auswertungen als bezahlt. Du kannst "
                           "das jederzeit wieder ändern.");
        confirm = QStringLiteral("Als bezahlt markieren");
        options.tone = ConfirmDialogTone::success;
        options.confirmIcon = IconKind::checkCircle;
    } else if (status == QLatin1String("OPEN")) {
        title = QStringLiteral("Rechnung als unbezahlt markieren?");
        message =
            QStringLiteral("Die Rechnung gilt danach wieder als offen und zählt zu den offenen Beträgen.");
        confirm = QStringLiteral("Als unbezahlt markieren");
    }
    const bool confirmed = co_await confirmStep(confirm, message, title, options);
    if (!confirmed)
        co_return;
    const QString wanted = status;
    co_await self->runStatusChange(wanted, &setInvoicePaymentStatus,
                                   QStringLiteral("Zahlungsstatus wurde geändert."));
}

// Two waits follow each other in one try block, first the candidate and then the dialog, so a
// failure in either ends with the same fallback text. The page is checked between them because the
// dialog needs it as its parent.
QCoro::Task<void> InvoiceDetailPage::startDunning()
{
    const QPointer<InvoiceDetailPage> self(this);
    AppController &controller = m_controller;
    const qint64 invoiceId = m_documentId;
    std::optional<QJsonObject> notice;
    try {
        const QJsonObject candidate = co_await fetchDunningCandidate(controller, invoiceId);
        if (!self)
            co_return;
        notice = co_await openInvoiceDunningDialog(self, controller, candidate);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self)
            snack(self, failure, kDunningFallback);
        co_return;
    }
    // An empty notice means the dialog ended without creating one; then neither a message nor a
    // reload is due.
    if (!self || !notice)
        co_return;
    // The message comes before the reload, so a slow or failing load does not hide that the notice
    // was created.
    snack(self, dunningCreatedMessage(*notice), FeedbackSeverity::success);
    co_await self->load();
    if (!self)
        co_return;
    // Nobody waits for the shared lists; the notice already stands.
    self->reloadCoreData(true);
}

QCoro::Task<void> InvoiceDetailPage::openFile(QString kind)
{
    if (!m_document)
        co_return;
    AppController &controller = m_controller;
    // Only "xml" selects the XML file; every other kind falls to the PDF.
    const bool xml = kind == QLatin1String("xml");
    const QString number = text(*m_document, "invoiceNumber").trimmed();
    const qint64 invoiceId = m_documentId;
    // The lambda is not a coroutine itself, it just passes on the task of the function it calls.
    // Its captures are therefore needed only during that call. It holds the controller and plain
    // values, not the page.
    std::function<QCoro::Task<QByteArray>()> fetch = [&controller, invoiceId, xml]() {
        return xml ? fetchInvoiceXml(controller, invoiceId) : fetchInvoicePdf(controller, invoiceId);
    };
    // A number "R-12" gives "R-12.xml" or "R-12.pdf"; a missing or blank number gives
    // "rechnung.pdf", so the name does not start with the dot.
    const QString fileName = (number.isEmpty() ? QStringLiteral("rechnung") : number) + QLatin1Char('.') +
                             (xml ? QStringLiteral("xml") : QStringLiteral("pdf"));
    const QString format = xml ? QStringLiteral("XML") : QStringLiteral("PDF");
    co_await openServiceFile(std::move(fetch), fileName, format);
}

// Opens the editor with this invoice as its source, either for a plain copy or for a recurring
// series. The source is the stored document, so line edits that failed to save do not travel into
// the copy.
QCoro::Task<void> InvoiceDetailPage::duplicateInvoice(bool recurring)
{
    if (!m_document)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    QJsonObject source = *m_document;
    // The editor receives the invoice as bare JSON. If that JSON carries no positive id, the id
    // this page was opened with is filled in, so the source can still be identified.
    if (asInt(source.value(QLatin1String("id"))) < 1)
        source.insert(QStringLiteral("id"), m_documentId);
    co_await push(this, createInvoiceEditorPageFromSource(m_controller, source, recurring));
    // Runs once the editor page has come back. Just the plain copy refreshes the shared data here;
    // the recurring case returns without it.
    if (self && !recurring)
        co_await self->reloadCoreData(false);
}

// The request is written as torvana::unlockInvoice because inside this method the bare name finds
// the method itself, not the function that talks to the service. deleteInvoice needs the same
// prefix, while finalizeInvoice does not, its method having a different name.
QCoro::Task<void> InvoiceDetailPage::unlockInvoice()
{
    if (!m_document)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::warning;
    const bool confirmed = co_await confirmStep(
        QStringLiteral("Entsperren"),
        QStringLiteral(
            "Der gespeicherte Stand bleibt nachvollziehbar. Nach Änderungen muss die Rechnung erneut "
            "finalisiert werden."),
        QStringLiteral("Rechnung entsperren?"), options);
    if (!confirmed)
        co_return;
    // The confirmation leaves time for a load, so the presence of a document is established anew
    // before the request is started.
    if (!self->m_document)
        co_return;
    // An unlock that succeeds also ends a held finalisation: the next one is a new request.
    co_await self->runKeyedChange(QStringLiteral("unlock"), &torvana::unlockInvoice,
                                  QStringLiteral("Rechnung wurde entsperrt."));
}

QCoro::Task<void> InvoiceDetailPage::createCreditNote()
{
    if (!m_document)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    // Asked before the general permission so that a credit note gets the precise reason. In the
    // other order it might be answered with the vaguer text below.
    if (isCreditNoteInvoice(*m_document)) {
        snack(this, QStringLiteral("Für eine Gutschrift kann keine weitere Gutschrift erstellt werden."));
        co_return;
    }
    if (!documentAllows(*m_document, QStringLiteral("CREATE_CREDIT_NOTE"), isInvoiceLocked(*m_document))) {
        snack(this, QStringLiteral("Für diese Rechnung kann keine Gutschrift erstellt werden."));
        co_return;
    }
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::warning;
    const bool confirmed = co_await confirmStep(
        QStringLiteral("Gutschrift erstellen"),
        QStringLiteral("Die Rechnung wird mit einer Gutschrift über die Gegenbeträge storniert und als "
                       "ausgeglichen markiert."),
        QStringLiteral("Gutschrift erstellen?"), options);
    if (!confirmed)
        co_return;
    // Kept until the credit note exists, so that a retry after a lost answer cannot make a second one.
    co_await self->runKeyedCreation(QStringLiteral("credit-note"), &createInvoiceCreditNote,
                                    defaultSnackFallback, QStringLiteral("Gutschrift wurde erstellt."),
                                    false);
}

QCoro::Task<void> InvoiceDetailPage::deleteInvoice()
{
    if (!m_document)
        co_return;
    // Refuses before any question is asked, and the message names the way out: unlock first, then
    // delete. Confirmation, request and error text are handed to runDeletion together, and nothing
    // here touches the page afterwards.
    if (!documentAllows(*m_document, QStringLiteral("DELETE"), !isInvoiceLocked(*m_document))) {
        snack(this, QStringLiteral("Diese Rechnung ist gesperrt. Entsperre sie, bevor du sie löschst."),
              FeedbackSeverity::warning);
        co_return;
    }
    co_await runDeletion(QStringLiteral("Rechnung löschen?"),
                         QStringLiteral("Die Rechnung und ihr Verlauf werden endgültig gelöscht."),
                         &torvana::deleteInvoice, kDeleteFallback);
}

// Relies on recurringInvoiceId in the stored invoice. Both layouts offer this step only when
// invoiceShowsRecurringLink agrees, so that test and this field have to stay in line.
QCoro::Task<void> InvoiceDetailPage::openRecurringSeries()
{
    if (!m_document)
        co_return;
    const qint64 seriesId = asInt(m_document->value(QLatin1String("recurringInvoiceId")));
    co_await openPage(createRecurringInvoiceDetailPage(m_controller, seriesId), false);
}

// The wait lasts until the pushed page returns, and reloadAfter decides whether the invoice is
// then fetched again. Pages that merely show something pass false and leave the current content in
// place.
QCoro::Task<void> InvoiceDetailPage::openPage(QWidget *page, bool reloadAfter)
{
    const QPointer<InvoiceDetailPage> self(this);
    co_await push(this, page);
    if (self && reloadAfter)
        co_await self->load();
}

// Sending is the one step with a condition here: it is held back while an e-mail is on its way.
// Other reasons to hold a step are not this method's concern.
bool InvoiceDetailPage::stepAvailable(const QString &id) const
{
    return id != QLatin1String("send") || !m_sending;
}

void InvoiceDetailPage::runStep(const QString &id)
{
    using Step = std::function<void(InvoiceDetailPage &, const QJsonObject &)>;
    // The table is static and serves every page of this class, so each step receives the page as
    // an argument. Capturing this would tie all later pages to the first one. The coroutines are
    // started without being awaited: each runs up to its first wait, then control returns to the
    // caller.
    static const QHash<QString, Step> steps{
        {QStringLiteral("payment-toggle"),
         [](InvoiceDetailPage &page, const QJsonObject &invoice) {
             // The toggle knows two directions. PAID leads to OPEN; everything else, including
             // PARTIALLY_PAID and OVERDUE, leads to PAID. The finer statuses are reached through
             // "payment-choose".
             const bool paid = text(invoice, "paymentStatus") == QLatin1String("PAID");
             page.confirmPaymentStatus(paid ? QStringLiteral("OPEN") : QStringLiteral("PAID"));
         }},
        {QStringLiteral("payment-choose"),
         [](InvoiceDetailPage &page, const QJsonObject &) { page.choosePaymentStatus(); }},
        {QStringLiteral("dunning"),
         [](InvoiceDetailPage &page, const QJsonObject &) { page.startDunning(); }},
        {QStringLiteral("finalize"),
         [](InvoiceDetailPage &page, const QJsonObject &) { page.finalizeInvoiceWithPdf(false); }},
        {QStringLiteral("send"), [](InvoiceDetailPage &page, const QJsonObject &) { page.sendEmail(); }},
        {QStringLiteral("preview"),
         [](InvoiceDetailPage &page, const QJsonObject &invoice) { page.openPdfPreview(invoice, false); }},
        {QStringLiteral("pdf"),
         [](InvoiceDetailPage &page, const QJsonObject &) { page.openFile(QStringLiteral("pdf")); }},
        {QStringLiteral("xml"),
         [](InvoiceDetailPage &page, const QJsonObject &) { page.openFile(QStringLiteral("xml")); }},
        {QStringLiteral("duplicate"),
         [](InvoiceDetailPage &page, const QJsonObject &) { page.duplicateInvoice(false); }},
        {QStringLiteral("recurring"),
         [](InvoiceDetailPage &page, const QJsonObject &) { page.duplicateInvoice(true); }},
        {QStringLiteral("unlock"),
         [](InvoiceDetailPage &page, const QJsonObject &) { page.unlockInvoice(); }},
        {QStringLiteral("credit-note"),
         [](InvoiceDetailPage &page, const QJsonObject &) { page.createCreditNote(); }},
        {QStringLiteral("delete"),
         [](InvoiceDetailPage &page, const QJsonObject &) { page.deleteInvoice(); }},
    };
    // An id missing from the table is ignored. For a known id an invoice must be loaded, because
    // the step gets a reference to it; a new action therefore needs both an entry here and a place
    // in the action list.
    const auto found = steps.constFind(id);
    if (found != steps.constEnd())
        (*found)(*this, *m_document);
}

// ---------------------------------------------------------------- lines

bool InvoiceDetailPage::linesEditable(const QJsonObject &invoice) const
{
    return invoiceLinesEditable(invoice);
}

QList<InvoiceLineDraft> InvoiceDetailPage::lineDrafts(const QJsonObject &invoice) const
{
    // Edits whose save failed are not lost: the next change starts from them.
    return m_pendingLineDrafts ? *m_pendingLineDrafts : invoiceLineDraftsFromInvoice(invoice);
}

// The AI context is built from the given lines, not from the invoice's own, so it matches what the
// person sees when unsaved drafts are shown. The index tells which of them is being edited.
InvoiceLineEditorSheetInputs InvoiceDetailPage::lineSheetInputs(const QJsonObject &invoice,
                                                                const QList<InvoiceLineDraft> &lines,
                                                                int index) const
{
    InvoiceLineEditorSheetInputs inputs;
    inputs.currency = asString(invoice.value(QLatin1String("currency")), QStringLiteral("EUR"));
    inputs.aiContextKind = QStringLiteral("INVOICE_LINE");
    inputs.aiDocumentContext = invoiceLineAiContext(invoice, m_controller.selectedCompany(), lines, index);
    inputs.footnote = QStringLiteral("Änderungen werden über die Rechnungs-API gespeichert und aktualisieren "
                                     "Netto, USt. und Brutto sofort.");
    return inputs;
}

// Built from the whole list of drafts on top of the invoice, so lines the person did not touch
// must be in the list too. The current day comes from Clock, the same source for every save.
QJsonObject InvoiceDetailPage::lineSaveRequest(const QJsonObject &invoice,
                                               const QList<InvoiceLineDraft> &drafts) const
{
    return invoiceRequestFromLineDrafts(invoice, drafts, companySmallBusiness(invoice), Clock::today());
}

void InvoiceDetailPage::lineSaveStarted(const QList<InvoiceLineDraft> &drafts)
{
    // Shown while the save runs, and kept when it fails, so that no edit is lost.
    m_pendingLineDrafts = drafts;
    // Remembers which stored version the drafts were made for; documentLoaded compares it. With
    // drafts from version 5, a reload that brings 5 again keeps them, one that brings 6 drops
    // them.
    m_pendingLinesVersion = documentContract(*m_document).version;
}

void InvoiceDetailPage::lineSaveEnded(bool stored, bool conflict)
{
    // Edits made on a stale invoice go too: the reload the banner offers starts afresh.
    if (stored || conflict)
        m_pendingLineDrafts.reset();
}

// Returns true when the caller may go on. That is immediate if there are no drafts, and also while
// a save runs, since the drafts then belong to that save and lineSaveEnded decides about them.
QCoro::Task<bool> InvoiceDetailPage::confirmDropPendingLines()
{
    if (!m_pendingLineDrafts || m_savingLines)
        co_return true;
    const QPointer<InvoiceDetailPage> self(this);
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::warning;
    const std::optional<bool> drop = co_await confirmDialog(
        this, QStringLiteral("Verwerfen"),
        QStringLiteral(
            "Die Positionen zeigen Änderungen, die nicht gespeichert wurden. Diese Aktion verwendet "
            "den gespeicherten Stand; die Änderungen gehen dabei verloren."),
        QStringLiteral("Nicht gespeicherte Positionen verwerfen?"), options);
    // The answer is optional, and an empty one is unequal to true, so dismissing the dialog counts
    // as "keep the edits", just like declining it.
    if (!self || drop != true)
        co_return false;
    self->m_pendingLineDrafts.reset();
    // Redraws at once so that the stored lines are visible again before the caller's own dialog or
    // request follows.
    self->rebuild();
    co_return true;
}

// Brings together what the line views need: the permission from the invoice, the unsaved mark from
// the drafts, and the move and edit handlers from the base. The views keep these callbacks, hence
// the QPointer in the add handler.
InvoiceLineControls InvoiceDetailPage::lineControls(const QJsonObject &invoice)
{
    const QPointer<InvoiceDetailPage> self(this);
    InvoiceLineControls controls;
    controls.editable = invoiceLinesEditable(invoice);
    // Drafts exist both during a save and after a failed one, so their presence alone is not
    // enough. They count as unsaved only when no save is running any more.
    controls.unsaved = m_pendingLineDrafts.has_value() && !m_savingLines;
    controls.add = [self] {
        if (self)
            self->addLine();
    };
    const DocumentLineActions lines = lineActions();
    controls.saving = lines.saving;
    controls.changing = lines.changing;
    controls.move = lines.move;
    controls.edit = lines.edit;
    return controls;
}

// Gives the line views an invoice with the drafts laid over it and leaves the stored one
// untouched. Both layouts also derive the tax-free flag for the lines from this result, so the
// lines and their tax text match.
QJsonObject InvoiceDetailPage::shownLinesInvoice(const QJsonObject &invoice) const
{
    if (!m_pendingLineDrafts)
        return invoice;
    return invoiceWithLineDrafts(invoice, *m_pendingLineDrafts, companySmallBusiness(invoice));
}

ConfirmDialogSummaryData InvoiceDetailPage::confirmSummary(const QJsonObject &invoice) const
{
    return invoiceSummaryData(invoice);
}

// ---------------------------------------------------------------- e-mail

void InvoiceDetailPage::previewForEmail(const QJsonObject &invoice)
{
    // The true selects the preview above the dialog, which has no finalize button. The task is not
    // awaited: it starts at once and reports its own errors.
    openPdfPreview(invoice, true);
}

// ---------------------------------------------------------------- more actions

QCoro::Task<void> InvoiceDetailPage::showMoreActions()
{
    if (!m_document)
        co_return;
    const QJsonObject invoice = *m_document;
    const QList<InvoiceDetailAction> list = actions();
    // The step that the handset action bar shows as its main button is left out of the sheet, so
    // that it is not offered twice. Both places ask invoiceHandsetPrimaryAction with the same
    // list.
    const std::optional<InvoiceDetailAction> excluded = invoiceHandsetPrimaryAction(list);
    // The group of an action is used directly as an index, so its numeric value has to lie between
    // 0 and 3. A new group needs a larger list here; the last entry also takes the header edit.
    QList<QList<AppSheetAction>> groups(4);
    for (const InvoiceDetailAction &action : list) {
        if (excluded && excluded->id == action.id)
            continue;
        AppSheetAction item = sheetAction(actionIcon(action.id, invoice),
                                          action.sheetLabel.isEmpty() ? action.label : action.sheetLabel,
                                          action.description, action.id, handlerFor(action.id));
        // A credit note cancels the invoice, so it gets the destructive look whatever its own flag
        // says.
        item.destructive = action.destructive || action.id == QLatin1String("credit-note");
        // handlerFor gives an empty function while the step cannot run. The entry stays visible
        // with a reason, so the sheet does not change its make-up during a running step.
        if (!item.onSelected)
            item.disabledReason = QStringLiteral("Wird gerade ausgeführt.");
        groups[int(action.group)].append(item);
    }
    // Shows the payment step before it is possible: no handler and a reason that names finalizing
    // as the condition. It goes to the first group, at the end of what is already there.
    if (invoicePaymentStatusNeedsFinalize(invoice)) {
        AppSheetAction locked = sheetAction(IconKind::checkCircle, QStringLiteral("Als bezahlt markieren"),
                                            QString(), QStringLiteral("payment-locked"), {});
        locked.disabledReason = QStringLiteral("Erst nach dem Finalisieren möglich.");
        groups[0].append(locked);
    }
    if (canEditInvoiceHeader(invoice)) {
        const QPointer<InvoiceDetailPage> self(this);
        std::function<void()> editHeaderAction;
        // Without a handler while another change runs, which matches the disabled edit button in
        // the top bar. The lambda holds its own copy of the invoice and a QPointer, because the
        // sheet may outlast both the document and the page.
        if (!isChanging())
            editHeaderAction = [self, invoice] {
                if (self)
                    self->editHeader(invoice);
            };
        groups[3].prepend(sheetAction(IconKind::edit, QStringLiteral("Kopfdaten bearbeiten"),
                                      QStringLiteral("Empfänger, Datum und Hinweis ändern."),
                                      QStringLiteral("edit-header"), std::move(editHeaderAction)));
    }
    const auto has = [&list](const char *id) {
        return std::any_of(list.cbegin(), list.cend(),
                           [id](const InvoiceDetailAction &a) { return a.id == QLatin1String(id); });
    };
    // The flag is true only if deleting is not offered but unlocking is, as on a locked invoice.
    // With "delete" in the list it is false, whether or not "unlock" is there too.
    co_await showMoreSheet(groups, !has("delete") && has("unlock"));
}

// ---------------------------------------------------------------- layout

bool InvoiceDetailPage::companySmallBusiness(const QJsonObject &invoice) const
{
    // The prefix picks the function of the namespace; the bare name would find this method, which
    // takes a single argument. All companies are passed along with the selected one, so the choice
    // among them is made there.
    return torvana::companySmallBusiness(invoice, m_controller.companies(), m_controller.selectedCompany());
}

bool InvoiceDetailPage::isTaxFreeInvoice(const QJsonObject &invoice) const
{
    return invoiceIsTaxFree(invoice, companySmallBusiness(invoice));
}

// The invoice's context card; a linked customer opens from it.
DocumentContextSection::Options InvoiceDetailPage::contextOptions(const QJsonObject &invoice)
{
    DocumentContextSection::Options options;
    options.document = invoice;
    if (m_linkedCustomer) {
        const qint64 customerId = asInt(m_linkedCustomer->value(QLatin1String("id")));
        const QPointer<InvoiceDetailPage> self(this);
        // The handler is set only for a positive customer id; otherwise it stays empty and the
        // card has nothing to open. It captures the id, not the customer, so a later load cannot
        // change the target under it.
        if (customerId > 0)
            options.onOpenCustomer = [self, customerId] {
                if (self)
                    self->openPage(createCustomerDetailPage(self->m_controller, customerId), false);
            };
    }
    return options;
}

QWidget *InvoiceDetailPage::desktopContent(const QJsonObject &invoice, QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QWidget *content = pageContent(parent, 10, column);
    column->addWidget(invoiceSummaryCard(invoice, isTaxFreeInvoice(invoice), content));
    if (invoiceShowsRecurringLink(invoice)) {
        QPushButton *link =
            createButton(invoiceRecurringLinkLabel(invoice), ButtonVariant::text, std::nullopt, content);
        link->setIcon(kitIcon(AreaIcon::calendarRepeat, colors::primary));
        link->setObjectName(QStringLiteral("invoice-recurring-link"));
        connect(link, &QPushButton::clicked, this, [this] { openRecurringSeries(); });
        column->addWidget(link, 0, Qt::AlignLeft);
    }
    // actionSection may return null, and a null widget must not reach the layout, hence the test.
    if (QWidget *section = actionSection(invoice, content))
        column->addWidget(section);
    const QString notes = visibleInvoiceNotes(invoice);
    // On the desktop the notes are part of the context section, so they are passed to the check as
    // well as to the options. The handset layout shows them in a card of their own further down.
    if (m_linkedCustomer || hasDocumentContext(invoice, notes)) {
        DocumentContextSection::Options options = contextOptions(invoice);
        options.notes = notes;
        column->addWidget(new DocumentContextSection(options, content));
    }
    if (isInvoiceLocked(invoice)) {
        auto *locked = new InfoBox(DocumentEditorIcon::lock, QStringLiteral("Rechnung gesperrt"),
                                   lockedInvoiceText(invoice), nullptr, content);
        locked->setObjectName(QStringLiteral("invoice-locked-note"));
        column->addWidget(locked);
    }
    if (hasInvoiceRelations(invoice))
        column->addWidget(new InvoiceRelationSection(m_controller, invoice, content));
    // Only the lines show unsaved drafts. The summary card above was built from the stored
    // invoice, so its amounts follow once the drafts are saved.
    const QJsonObject linesInvoice = shownLinesInvoice(invoice);
    column->addWidget(invoiceLinesSection(linesInvoice, isTaxFreeInvoice(linesInvoice),
                                          companySmallBusiness(invoice), lineControls(invoice), content));
    addDeliveryCard(column, invoice, QStringLiteral("dieser Rechnung"), content);
    column->addWidget(activitySection(content));
    return content;
}

// During a load the actions are treated as none, so no tile can start a step on an invoice about
// to be replaced. The card can still appear then, holding just the hint about finalizing; with
// neither hint nor actions the result is null.
QWidget *InvoiceDetailPage::actionSection(const QJsonObject &invoice, QWidget *parent)
{
    const QList<InvoiceDetailAction> list = m_loading ? QList<InvoiceDetailAction>() : actions();
    const bool needsFinalize = invoicePaymentStatusNeedsFinalize(invoice);
    if (list.isEmpty() && !needsFinalize)
        return nullptr;
    auto *card = new SectionCard(QStringLiteral("Aktionen"), {}, parent);
    card->setObjectName(QStringLiteral("invoice-actions"));
    card->contentLayout()->setSpacing(12);
    if (needsFinalize) {
        auto *box =
            new InfoBox(IconKind::info, QStringLiteral("Zahlungsstatus nach Finalisierung"),
                        QStringLiteral("Der Zahlungsstatus kann geändert werden, sobald die Rechnung als "
                                       "PDF gespeichert und gesperrt ist."),
                        nullptr, card);
        box->setObjectName(QStringLiteral("invoice-payment-needs-finalize"));
        card->addWidget(box);
    }
    if (list.isEmpty())
        return card;
    QList<DocumentDetailTile> tiles;
    for (const InvoiceDetailAction &action : list)
        tiles.append({action.id, action.label, actionIcon(action.id, invoice), colors::primary,
                      action.primary, action.destructive});
    QWidget *grid = actionTileGrid(tiles, 10, card);
    card->addWidget(grid);
    return card;
}

// Created with the current load generation, which reloadActivitySection later raises. The history
// handler reaches the page through a QPointer, as the section keeps it for later clicks.
QWidget *InvoiceDetailPage::createActivitySection(QWidget *parent)
{
    const QPointer<InvoiceDetailPage> self(this);
    const qint64 invoiceId = m_documentId;
    return new EntityActivitySection(
        m_controller, EntityActivityKind::invoice, invoiceId, true,
        [self, invoiceId] {
            if (self)
                self->openPage(createInvoiceHistoryPage(self->m_controller, invoiceId), false);
        },
        parent, m_loadGeneration);
}

void InvoiceDetailPage::reloadActivitySection(QWidget *section)
{
    // The cast relies on the section being the one createActivitySection made; if that type
    // changes, this line has to change with it. Passing a new generation refreshes the existing
    // widget instead of building another.
    static_cast<EntityActivitySection *>(section)->setReloadToken(m_loadGeneration);
}

QWidget *InvoiceDetailPage::handsetContent(const QJsonObject &invoice, QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QWidget *content = pageContent(parent, 16, column);
    const QPointer<InvoiceDetailPage> self(this);
    const bool creditNote = isCreditNoteInvoice(invoice);
    column->addWidget(invoiceHandsetStatusCard(invoice, content));
    DocumentContextSection::Options options = contextOptions(invoice);
    options.showRecipientHeader = true;
    if (m_linkedCustomer)
        options.phone = dialablePhoneNumber(text(*m_linkedCustomer, "phone"));
    column->addWidget(new DocumentContextSection(options, content));
    // Stays empty when no recurring link is due, and the facts card is then built without an
    // action for it.
    std::function<void()> openSeries;
    if (invoiceShowsRecurringLink(invoice))
        openSeries = [self] {
            if (self)
                self->openRecurringSeries();
        };
    column->addWidget(invoiceHandsetFactsCard(invoice, openSeries, content));
    if (hasInvoiceRelations(invoice))
        column->addWidget(new InvoiceRelationSection(m_controller, invoice, content));
    QPushButton *unlock = nullptr;
    // Stays null unless the invoice is locked and may be unlocked; for a credit note the last
    // argument is false even when it is locked. The lines card takes the button for the end of its
    // lock note.
    if (isInvoiceLocked(invoice) &&
        documentAllows(invoice, QStringLiteral("UNLOCK"), isInvoiceLocked(invoice) && !creditNote)) {
        unlock = createButton(QStringLiteral("Entsperren"), ButtonVariant::text);
        unlock->setObjectName(QStringLiteral("invoice-unlock-inline"));
        // The handler is fetched once, while the content is built. An empty one disables the
        // button, and the next rebuild fetches it again.
        const std::function<void()> run = handlerFor(QStringLiteral("unlock"));
        unlock->setEnabled(!m_loading && bool(run));
        connect(unlock, &QPushButton::clicked, this, [run] {
            if (run)
                run();
        });
    }
    const QJsonObject linesInvoice = shownLinesInvoice(invoice);
    column->addWidget(invoiceHandsetLinesCard(linesInvoice, isTaxFreeInvoice(linesInvoice),
                                              companySmallBusiness(invoice), lineControls(invoice), unlock,
                                              content));
    // Looks at the stored invoice and not at the drafts. If a first line failed to save, the lines
    // card shows it but no totals appear, because the stored invoice has none to add up.
    if (!sortedInvoiceLines(invoice).isEmpty())
        column->addWidget(invoiceHandsetTotalsCard(invoice, isTaxFreeInvoice(invoice), content));
    addNotesCard(column, visibleInvoiceNotes(invoice),
                 creditNote ? QStringLiteral("Hinweis auf der Gutschrift")
                            : QStringLiteral("Hinweis auf der Rechnung"),
                 content);
    addDeliveryCard(column, invoice, QStringLiteral("dieser Rechnung"), content);
    column->addWidget(activitySection(content));
    return content;
}

QWidget *InvoiceDetailPage::handsetActionBar(QWidget *parent)
{
    const QList<InvoiceDetailAction> list = actions();
    const std::optional<InvoiceDetailAction> primary = invoiceHandsetPrimaryAction(list);
    const bool hasPreview = std::any_of(list.cbegin(), list.cend(), [](const InvoiceDetailAction &a) {
        return a.id == QLatin1String("preview");
    });
    // Also covers the page before its first load: without a document the action list is empty, so
    // this returns before m_document is read below.
    if (!primary && !hasPreview)
        return nullptr;
    const QJsonObject invoice = *m_document;
    QPushButton *previewButton = nullptr;
    if (hasPreview) {
        // Beside a main button there is room only for "PDF"; alone the button carries the full
        // caption. The accessible name stays complete in both cases.
        previewButton = createButton(primary ? QStringLiteral("PDF") : QStringLiteral("PDF-Vorschau"),
                                     ButtonVariant::outlined, std::nullopt);
        previewButton->setIcon(kitIcon(DocumentFileIcon::pdf, colors::primary));
        previewButton->setAccessibleName(QStringLiteral("PDF-Vorschau"));
        previewButton->setObjectName(QStringLiteral("invoice-preview-action"));
        previewButton->setMinimumHeight(48);
        previewButton->setEnabled(!m_loading);
        const std::function<void()> run = handlerFor(QStringLiteral("preview"));
        connect(previewButton, &QPushButton::clicked, this, [run] { run(); });
    }
    QPushButton *main = nullptr;
    if (primary) {
        main = createButton(primary->label, ButtonVariant::filled, std::nullopt);
        main->setIcon(kitIcon(actionIcon(primary->id, invoice), colors::white));
        main->setObjectName(QStringLiteral("invoice-primary-action"));
        main->setMinimumHeight(48);
        const std::function<void()> run = handlerFor(primary->id);
        // A step that cannot run right now leaves the button visible but disabled, and no click is
        // connected, so an empty function is not called.
        main->setEnabled(!m_loading && bool(run));
        if (run)
            connect(main, &QPushButton::clicked, this, [run] { run(); });
    }
    // The first argument is the bar's main place. If there is no primary step, the preview moves
    // up into it and the second place stays empty; the early return above guarantees that at least
    // one of the two exists.
    auto *bar = main ? new ResponsiveEditorActionBar(main, previewButton, QString(), QString(), parent)
                     : new ResponsiveEditorActionBar(previewButton, nullptr, QString(), QString(), parent);
    bar->setObjectName(QStringLiteral("invoice-action-bar"));
    return bar;
}

} // namespace torvana
