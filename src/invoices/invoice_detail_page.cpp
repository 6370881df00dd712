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

QString numberOf(const QJsonObject &invoice)
{
    return asString(invoice.value(QLatin1String("invoiceNumber")), QStringLiteral("Rechnung"));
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

// "RE-2025-0042 · Tischlerei Holzmann": the non-empty parts, trimmed.
QString numberAndCustomer(const QJsonObject &invoice)
{
    QStringList parts;
    for (const char *key : {"invoiceNumber", "customerName"}) {
        const QString part = text(invoice, key).trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(" · "));
}

Icon actionIcon(const QString &id, const QJsonObject &invoice)
{
    const bool paid = text(invoice, "paymentStatus") == QLatin1String("PAID");
    if (id == QLatin1String("payment-toggle"))
        return paid ? Icon(InvoiceDetailIcon::circle) : Icon(IconKind::checkCircle);
    if (id == QLatin1String("payment-choose"))
        return AreaIcon::banknote;
    if (id == QLatin1String("dunning"))
        return ShellIcon::notificationImportant;
    if (id == QLatin1String("finalize"))
        return DocumentEditorIcon::lock;
    if (id == QLatin1String("send"))
        return IconKind::send;
    if (id == QLatin1String("preview"))
        return IconKind::eye;
    if (id == QLatin1String("pdf"))
        return DocumentFileIcon::pdf;
    if (id == QLatin1String("xml"))
        return InvoiceDetailIcon::code;
    if (id == QLatin1String("duplicate"))
        return LineEditorIcon::copy;
    if (id == QLatin1String("recurring"))
        return AreaIcon::calendarRepeat;
    if (id == QLatin1String("unlock"))
        return IconKind::lockOpen;
    if (id == QLatin1String("credit-note"))
        return ShellIcon::requestQuote;
    return IconKind::deleteBin;
}

QCoro::Task<void> reloadCoreDataOf(AppController &controller, bool silent = false)
{
    CoreLoadOptions options;
    options.silent = silent;
    try {
        co_await controller.loadCoreData(options);
    } catch (...) {
        // The shared lists catch up with the next load; the page's own step already stands.
    }
}

} // namespace

InvoiceDetailPage::InvoiceDetailPage(AppController &controller, qint64 invoiceId,
                                     bool openHeaderDialogAfterCreate, bool openSendDialogAfterCreate,
                                     QWidget *parent)
    : QWidget(parent), m_controller(controller), m_invoiceId(invoiceId),
      m_openHeaderDialogAfterCreate(openHeaderDialogAfterCreate),
      m_openSendDialogAfterCreate(openSendDialogAfterCreate),
      m_keys(QStringLiteral("invoice-") + QString::number(invoiceId))
{
    setObjectName(QStringLiteral("invoice-detail-page"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_viewport = new ViewportTracker(this, [this] {
        if (m_handset != !isDesktopLayout(this))
            rebuild();
    });
    rebuild();
    load();
}

InvoiceDetailPage::~InvoiceDetailPage() = default;

QList<InvoiceDetailAction> InvoiceDetailPage::actions() const
{
    if (!m_invoice)
        return {};
    return invoiceDetailActions(*m_invoice, m_controller.selectedCompanyId());
}

// ---------------------------------------------------------------- loading

QCoro::Task<bool> InvoiceDetailPage::load()
{
    const QPointer<InvoiceDetailPage> self(this);
    const int serial = ++m_loadSerial;
    m_loading = true;
    rebuild();
    AppController &controller = m_controller;
    const qint64 invoiceId = m_invoiceId;

    QJsonObject invoice;
    std::exception_ptr failure;
    try {
        const QJsonValue answer = co_await fetchInvoice(controller, invoiceId);
        if (!self)
            co_return false;
        invoice = asMap(answer);
        QJsonObject delivery;
        try {
            delivery = co_await fetchLatestEmailDelivery(controller, QStringLiteral("INVOICE"), invoiceId);
        } catch (...) {
            // Without a fresh delivery the invoice shows what it carries itself.
        }
        if (!delivery.isEmpty())
            invoice.insert(QStringLiteral("latestEmailDelivery"), delivery);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    // Only the newest load decides what the page shows.
    if (serial != self->m_loadSerial)
        co_return !failure;
    if (failure) {
        snack(self, failure, defaultSnackFallback);
    } else {
        self->m_invoice = invoice;
        ++self->m_invoiceSerial;
        // Edits that failed to save stay over a reload of the same stored state; once the
        // invoice has changed or its lines are locked they no longer fit it.
        if (!self->m_savingLines && (!invoiceLinesEditable(invoice) ||
                                     documentContract(invoice).version != self->m_pendingLinesVersion))
            self->m_pendingLineDrafts.reset();
        self->resolveLinkedCustomer(invoice);
    }
    self->m_loading = false;
    ++self->m_loadGeneration;
    self->rebuild();
    if (!failure)
        self->maybeOpenDialogsAfterCreate();
    co_return !failure;
}

QCoro::Task<void> InvoiceDetailPage::resolveLinkedCustomer(QJsonObject invoice)
{
    const QPointer<InvoiceDetailPage> self(this);
    const int serial = m_invoiceSerial;
    std::optional<QJsonObject> customer = co_await resolveLinkedDocumentCustomer(m_controller, invoice);
    // A newer invoice asks for its own customer; this answer belongs to an older one.
    if (!self || serial != self->m_invoiceSerial)
        co_return;
    self->m_linkedCustomer = std::move(customer);
    self->rebuild();
}

void InvoiceDetailPage::maybeOpenDialogsAfterCreate()
{
    const QPointer<InvoiceDetailPage> self(this);
    if (m_openSendDialogAfterCreate && !m_sendDialogOpened) {
        m_sendDialogOpened = true;
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_invoice)
                self->sendEmail();
        });
    }
    if (m_openHeaderDialogAfterCreate && !m_headerDialogOpened) {
        m_headerDialogOpened = true;
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_invoice && canEditInvoiceHeader(*self->m_invoice))
                self->editHeader(*self->m_invoice);
        });
    }
}

QCoro::Task<void> InvoiceDetailPage::editHeader(QJsonObject invoice)
{
    const QPointer<InvoiceDetailPage> self(this);
    AppController &controller = m_controller;
    const bool goOn = co_await confirmDropPendingLines();
    if (!self || !goOn)
        co_return;
    const std::optional<InvoiceHeaderEditOutcome> outcome =
        co_await showInvoiceHeaderEditDialog(this, controller, invoice);
    if (!self || !outcome)
        co_return;
    if (outcome->conflict) {
        self->m_keys.clearAll();
        self->m_conflict = true;
        self->rebuild();
        self->revealConflictBanner();
        co_return;
    }
    self->m_conflict = false;
    self->rebuild();
    co_await self->load();
    if (!self)
        co_return;
    self->reloadCoreData(true);
    snack(self, QStringLiteral("Kopfdaten wurden gespeichert."), FeedbackSeverity::success);
}

QCoro::Task<void> InvoiceDetailPage::reloadCoreData(bool silent)
{
    co_await reloadCoreDataOf(m_controller, silent);
}

// ---------------------------------------------------------------- changes

QCoro::Task<bool> InvoiceDetailPage::runChange(std::function<QCoro::Task<QJsonValue>()> request,
                                               QString successMessage, std::function<void()> settle)
{
    const QPointer<InvoiceDetailPage> self(this);
    const auto call = std::make_shared<std::function<QCoro::Task<QJsonValue>()>>(std::move(request));
    const auto settleKeys = std::make_shared<std::function<void()>>(std::move(settle));
    const QString message = std::move(successMessage);
    QJsonObject answer;
    try {
        const QJsonValue raw = co_await (*call)();
        answer = asMap(raw);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self && !self->handleInvoiceConflict(failure))
            snack(self, failure, defaultSnackFallback);
        co_return false;
    }
    if (!self)
        co_return true;
    // The service took the change: its key is spent and the page shows its answer,
    // whatever the reloads bring.
    if (*settleKeys)
        (*settleKeys)();
    if (!answer.isEmpty()) {
        self->m_invoice = answer;
        ++self->m_invoiceSerial;
    }
    self->m_conflict = false;
    self->rebuild();
    co_await self->load();
    if (!self)
        co_return true;
    co_await self->reloadCoreData(false);
    if (self)
        snack(self, message, FeedbackSeverity::success);
    co_return true;
}

QCoro::Task<void> InvoiceDetailPage::patchInvoice(QString step, QString successMessage)
{
    if (!m_invoice)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    AppController &controller = m_controller;
    const QJsonObject invoice = documentWithId(*m_invoice, m_invoiceId);
    const bool finalize = step == QLatin1String("finalize");
    const KeyedRequestPtr keyed = finalize ? m_keys.requestFor(QStringLiteral("finalize")) : KeyedRequestPtr();
    std::function<QCoro::Task<QJsonValue>()> request;
    if (finalize)
        request = [&controller, invoice, keyed]() { return finalizeInvoice(controller, keyed, invoice); };
    else
        request = [&controller, invoice]() { return torvana::unlockInvoice(controller, invoice); };
    // The next finalisation, for instance after an unlock, is a new request.
    std::function<void()> settle = [self] {
        if (self)
            self->m_keys.clear(QStringLiteral("finalize"));
    };
    co_await runChange(std::move(request), std::move(successMessage), std::move(settle));
}

bool InvoiceDetailPage::handleInvoiceConflict(const std::exception_ptr &failure)
{
    if (!isDocumentVersionConflict(failure))
        return false;
    m_keys.clearAll();
    m_conflict = true;
    rebuild();
    revealConflictBanner();
    return true;
}

QCoro::Task<void> InvoiceDetailPage::reloadAfterConflict()
{
    if (m_reloadingAfterConflict)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    m_reloadingAfterConflict = true;
    m_keys.clearAll();
    rebuild();
    std::function<QCoro::Task<bool>()> loadPage = [this] { return load(); };
    const QPointer<QObject> page(this);
    const bool current = co_await reloadDocumentThenCoreData(std::move(loadPage), m_controller, page);
    if (!self)
        co_return;
    if (current)
        self->m_conflict = false;
    self->m_reloadingAfterConflict = false;
    self->rebuild();
}

QCoro::Task<void> InvoiceDetailPage::finalizeInvoiceWithPdf(bool fromPreview)
{
    if (!m_invoice)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    const bool goOn = co_await confirmDropPendingLines();
    if (!self || !goOn || !self->m_invoice)
        co_return;
    QString message;
    if (fromPreview)
        message = QStringLiteral("Der angezeigte Stand wird unveränderlich gespeichert. Prüfe die Vorschau, "
                                 "bevor du fortfährst.");
    else if (documentContract(*m_invoice).lifecycleStatus == QLatin1String("DRAFT"))
        message =
            QStringLiteral("Der aktuelle Stand wird unveränderlich gespeichert. Prüfe vorher Empfänger, "
                           "Positionen und Summen.");
    else
        message =
            QStringLiteral("Der aktuelle Stand wird unveränderlich gespeichert und kann danach versendet "
                           "werden.");
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::info;
    options.summary = invoiceSummaryData(*m_invoice);
    const std::optional<bool> confirmed = co_await confirmDialog(
        this, QStringLiteral("Finalisieren"), message, QStringLiteral("Rechnung finalisieren?"), options);
    if (!self || !confirmed.value_or(false))
        co_return;
    co_await self->patchInvoice(QStringLiteral("finalize"), QStringLiteral("Rechnung wurde finalisiert."));
}

QCoro::Task<void> InvoiceDetailPage::openPdfPreview(QJsonObject invoice, bool overDialog)
{
    const QPointer<InvoiceDetailPage> self(this);
    AppController &controller = m_controller;
    const qint64 invoiceId = m_invoiceId;
    const bool offersFinalize = !overDialog && invoicePreviewOffersFinalize(invoice);
    QByteArray bytes;
    try {
        if (invoiceUsesStoredPdf(invoice)) {
            bytes = co_await fetchInvoicePdf(controller, invoiceId);
        } else {
            const qint64 companyId = controller.selectedCompanyId().value_or(0);
            const QJsonObject body = invoicePreviewRequest(invoice, companyId);
            bytes = co_await renderInvoicePreviewPdf(controller, invoiceId, body);
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self)
            snack(self, failure, kPreviewFallback);
        co_return;
    }
    if (!self)
        co_return;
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
        QObject::connect(finalize, &QPushButton::clicked, preview, [page] {
            if (Navigator *owner = page ? Navigator::of(page) : nullptr)
                owner->remove(page, QVariant(true));
        });
    }
    const QVariant result = co_await navigator->push(preview);
    if (self && result.toBool())
        co_await self->finalizeInvoiceWithPdf(true);
}

QCoro::Task<void> InvoiceDetailPage::choosePaymentStatus()
{
    if (!m_invoice)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    if (!documentAllows(*m_invoice, QStringLiteral("UPDATE_PAYMENT_STATUS"), isInvoiceLocked(*m_invoice))) {
        snack(this, QStringLiteral("Der Zahlungsstatus kann für diese Rechnung nicht geändert werden."));
        co_return;
    }
    const QString current = text(*m_invoice, "paymentStatus");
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
    if (!self || !chosen || chosen->isEmpty() || *chosen == current)
        co_return;
    co_await self->confirmPaymentStatus(*chosen);
}

QCoro::Task<void> InvoiceDetailPage::confirmPaymentStatus(QString status)
{
    if (!m_invoice)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    QString title = QStringLiteral("Zahlungsstatus ändern?");
    QString message = QStringLiteral("Der Zahlungsstatus wird in den Übersichten entsprechend aktualisiert.");
    QString confirm = QStringLiteral("Status ändern");
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::warning;
    options.summary = invoiceSummaryData(*m_invoice);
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
    const std::optional<bool> confirmed = co_await confirmDialog(this, confirm, message, title, options);
    if (!self || !confirmed.value_or(false) || !self->m_invoice)
        co_return;
    AppController &controller = self->m_controller;
    const QJsonObject invoice = documentWithId(*self->m_invoice, self->m_invoiceId);
    const QString wanted = status;
    std::function<QCoro::Task<QJsonValue>()> request = [&controller, invoice, wanted]() {
        return setInvoicePaymentStatus(controller, invoice, wanted);
    };
    co_await self->runChange(std::move(request), QStringLiteral("Zahlungsstatus wurde geändert."));
}

QCoro::Task<void> InvoiceDetailPage::startDunning()
{
    const QPointer<InvoiceDetailPage> self(this);
    AppController &controller = m_controller;
    const qint64 invoiceId = m_invoiceId;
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
    if (!self || !notice)
        co_return;
    snack(self, dunningCreatedMessage(*notice), FeedbackSeverity::success);
    co_await self->load();
    if (!self)
        co_return;
    // Nobody waits for the shared lists; the notice already stands.
    self->reloadCoreData(true);
}

QCoro::Task<void> InvoiceDetailPage::openFile(QString kind)
{
    if (!m_invoice)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    AppController &controller = m_controller;
    const bool xml = kind == QLatin1String("xml");
    const QString number = text(*m_invoice, "invoiceNumber").trimmed();
    const qint64 invoiceId = m_invoiceId;
    QByteArray bytes;
    try {
        if (xml)
            bytes = co_await fetchInvoiceXml(controller, invoiceId);
        else
            bytes = co_await fetchInvoicePdf(controller, invoiceId);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self)
            snack(self, failure, defaultSnackFallback);
        co_return;
    }
    if (!self)
        co_return;
    const QString fileName = (number.isEmpty() ? QStringLiteral("rechnung") : number) + QLatin1Char('.') +
                             (xml ? QStringLiteral("xml") : QStringLiteral("pdf"));
    const QString label = (xml ? QStringLiteral("XML") : QStringLiteral("PDF")) + QStringLiteral(" (") +
                          fileSizeLabel(bytes.size()) + QLatin1Char(')');
    co_await openDocumentBytes(self, bytes, fileName, label);
}

QCoro::Task<void> InvoiceDetailPage::duplicateInvoice(bool recurring)
{
    if (!m_invoice)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    QJsonObject source = *m_invoice;
    if (asInt(source.value(QLatin1String("id"))) < 1)
        source.insert(QStringLiteral("id"), m_invoiceId);
    co_await push(this, createInvoiceEditorPageFromSource(m_controller, source, recurring));
    if (self && !recurring)
        co_await self->reloadCoreData(false);
}

QCoro::Task<void> InvoiceDetailPage::unlockInvoice()
{
    if (!m_invoice)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::warning;
    options.summary = invoiceSummaryData(*m_invoice);
    const std::optional<bool> confirmed = co_await confirmDialog(
        this, QStringLiteral("Entsperren"),
        QStringLiteral(
            "Der gespeicherte Stand bleibt nachvollziehbar. Nach Änderungen muss die Rechnung erneut "
            "finalisiert werden."),
        QStringLiteral("Rechnung entsperren?"), options);
    if (!self || !confirmed.value_or(false))
        co_return;
    co_await self->patchInvoice(QStringLiteral("unlock"), QStringLiteral("Rechnung wurde entsperrt."));
}

QCoro::Task<void> InvoiceDetailPage::createCreditNote()
{
    if (!m_invoice)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    if (isCreditNoteInvoice(*m_invoice)) {
        snack(this, QStringLiteral("Für eine Gutschrift kann keine weitere Gutschrift erstellt werden."));
        co_return;
    }
    if (!documentAllows(*m_invoice, QStringLiteral("CREATE_CREDIT_NOTE"), isInvoiceLocked(*m_invoice))) {
        snack(this, QStringLiteral("Für diese Rechnung kann keine Gutschrift erstellt werden."));
        co_return;
    }
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::warning;
    options.summary = invoiceSummaryData(*m_invoice);
    const std::optional<bool> confirmed = co_await confirmDialog(
        this, QStringLiteral("Gutschrift erstellen"),
        QStringLiteral("Die Rechnung wird mit einer Gutschrift über die Gegenbeträge storniert und als "
                       "ausgeglichen markiert."),
        QStringLiteral("Gutschrift erstellen?"), options);
    if (!self || !confirmed.value_or(false) || !self->m_invoice)
        co_return;
    AppController &controller = self->m_controller;
    const QJsonObject invoice = documentWithId(*self->m_invoice, self->m_invoiceId);
    // Kept until the credit note exists, so that a retry after a lost answer cannot make a second one.
    const KeyedRequestPtr keyed = self->m_keys.requestFor(QStringLiteral("credit-note"));
    QJsonObject creditNote;
    try {
        const QJsonValue answer = co_await createInvoiceCreditNote(controller, keyed, invoice);
        creditNote = asMap(answer);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self && !self->handleInvoiceConflict(failure))
            snack(self, failure, defaultSnackFallback);
        co_return;
    }
    if (self)
        self->m_keys.clear(QStringLiteral("credit-note"));
    co_await reloadCoreDataOf(controller);
    if (!self)
        co_return;
    snack(self, QStringLiteral("Gutschrift wurde erstellt."), FeedbackSeverity::success);
    const qint64 creditId = asInt(creditNote.value(QLatin1String("id")));
    if (creditId < 1) {
        co_await self->load();
        co_return;
    }
    // In this page's own place: a page opened meanwhile stays on top. A page a link opened
    // stays under the credit note and shows the credited invoice.
    if (showDocumentInPlaceOf(self, createInvoiceDetailPage(controller, creditId, false, false)) !=
            DocumentPageSwap::replaced &&
        self)
        co_await self->load();
}

QCoro::Task<void> InvoiceDetailPage::deleteInvoice()
{
    if (!m_invoice)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    if (!documentAllows(*m_invoice, QStringLiteral("DELETE"), !isInvoiceLocked(*m_invoice))) {
        snack(this, QStringLiteral("Diese Rechnung ist gesperrt. Entsperre sie, bevor du sie löschst."),
              FeedbackSeverity::warning);
        co_return;
    }
    ConfirmDialogOptions options;
    options.destructive = true;
    options.confirmIcon = IconKind::deleteBin;
    options.summary = invoiceSummaryData(*m_invoice);
    const std::optional<bool> confirmed =
        co_await confirmDialog(this, QStringLiteral("Löschen"),
                               QStringLiteral("Die Rechnung und ihr Verlauf werden endgültig gelöscht."),
                               QStringLiteral("Rechnung löschen?"), options);
    if (!self || !confirmed.value_or(false))
        co_return;
    AppController &controller = self->m_controller;
    try {
        co_await torvana::deleteInvoice(controller, self->m_invoiceId);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self)
            snack(self, failure, kDeleteFallback);
        co_return;
    }
    // The invoice is gone on the service: the page goes even when the lists cannot be refreshed.
    co_await reloadCoreDataOf(controller);
    if (!self || leaveDocumentPage(self))
        co_return;
    // A page that cannot go (a link opened it) forgets the invoice and shows that it is gone.
    self->m_invoice.reset();
    self->m_linkedCustomer.reset();
    ++self->m_invoiceSerial;
    ++self->m_loadSerial;
    self->m_loading = false;
    self->rebuild();
}

QCoro::Task<void> InvoiceDetailPage::openRecurringSeries()
{
    if (!m_invoice)
        co_return;
    const qint64 seriesId = asInt(m_invoice->value(QLatin1String("recurringInvoiceId")));
    co_await openPage(createRecurringInvoiceDetailPage(m_controller, seriesId), false);
}

QCoro::Task<void> InvoiceDetailPage::openPage(QWidget *page, bool reloadAfter)
{
    const QPointer<InvoiceDetailPage> self(this);
    co_await push(this, page);
    if (self && reloadAfter)
        co_await self->load();
}

void InvoiceDetailPage::runAction(const QString &id)
{
    if (const std::function<void()> handler = handlerFor(id))
        handler();
}

std::function<void()> InvoiceDetailPage::handlerFor(const QString &id)
{
    const QPointer<InvoiceDetailPage> self(this);
    if (id == QLatin1String("send") && m_sending)
        return {};
    const QString action = id;
    return [self, action] {
        if (!self || !self->m_invoice)
            return;
        const QJsonObject invoice = *self->m_invoice;
        if (action == QLatin1String("payment-toggle"))
            self->confirmPaymentStatus(text(invoice, "paymentStatus") == QLatin1String("PAID")
                                           ? QStringLiteral("OPEN")
                                           : QStringLiteral("PAID"));
        else if (action == QLatin1String("payment-choose"))
            self->choosePaymentStatus();
        else if (action == QLatin1String("dunning"))
            self->startDunning();
        else if (action == QLatin1String("finalize"))
            self->finalizeInvoiceWithPdf(false);
        else if (action == QLatin1String("send"))
            self->sendEmail();
        else if (action == QLatin1String("preview"))
            self->openPdfPreview(invoice, false);
        else if (action == QLatin1String("pdf") || action == QLatin1String("xml"))
            self->openFile(action);
        else if (action == QLatin1String("duplicate"))
            self->duplicateInvoice(false);
        else if (action == QLatin1String("recurring"))
            self->duplicateInvoice(true);
        else if (action == QLatin1String("unlock"))
            self->unlockInvoice();
        else if (action == QLatin1String("credit-note"))
            self->createCreditNote();
        else if (action == QLatin1String("delete"))
            self->deleteInvoice();
    };
}

// ---------------------------------------------------------------- lines

bool InvoiceDetailPage::startLineFlow(const QJsonObject &invoice)
{
    if (invoiceLinesEditable(invoice))
        return true;
    snack(this, QStringLiteral("Diese Rechnung kann nicht bearbeitet werden."), FeedbackSeverity::info);
    return false;
}

QList<InvoiceLineDraft> InvoiceDetailPage::workingLineDrafts(const QJsonObject &invoice) const
{
    // Edits whose save failed are not lost: the next change starts from them.
    return m_pendingLineDrafts ? *m_pendingLineDrafts : invoiceLineDraftsFromInvoice(invoice);
}

QCoro::Task<void> InvoiceDetailPage::addInvoiceLine()
{
    if (!m_invoice || m_savingLines)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    const QJsonObject invoice = *m_invoice;
    if (!startLineFlow(invoice))
        co_return;
    auto drafts = std::make_shared<QList<InvoiceLineDraft>>(workingLineDrafts(invoice));
    const QJsonObject company = m_controller.selectedCompany().value_or(QJsonObject());
    drafts->append(InvoiceLineDraft(int(drafts->size()) + 1, defaultLineTaxRate(company)));
    const int index = int(drafts->size()) - 1;
    const bool saved = co_await openLineSheet(invoice, drafts, index, QStringLiteral("Position hinzufügen"));
    if (!self || !saved)
        co_return;
    co_await self->saveInvoiceLines(*drafts, QStringLiteral("Rechnungsposition wurde hinzugefügt."));
}

QCoro::Task<void> InvoiceDetailPage::editInvoiceLine(int index)
{
    if (!m_invoice || m_savingLines)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    const QJsonObject invoice = *m_invoice;
    if (!startLineFlow(invoice))
        co_return;
    auto drafts = std::make_shared<QList<InvoiceLineDraft>>(workingLineDrafts(invoice));
    if (index < 0 || index >= drafts->size())
        co_return;
    const QString title =
        QStringLiteral("Position ") + QString::number(index + 1) + QStringLiteral(" bearbeiten");
    const bool saved = co_await openLineSheet(invoice, drafts, index, title);
    if (!self || !saved)
        co_return;
    co_await self->saveInvoiceLines(*drafts, QStringLiteral("Rechnungsposition wurde gespeichert."));
}

QCoro::Task<void> InvoiceDetailPage::moveInvoiceLine(int index, int delta)
{
    if (!m_invoice || m_savingLines)
        co_return;
    const QJsonObject invoice = *m_invoice;
    if (!startLineFlow(invoice))
        co_return;
    QList<InvoiceLineDraft> drafts = workingLineDrafts(invoice);
    if (!moveInvoiceLineDraft(drafts, index, delta))
        co_return;
    co_await saveInvoiceLines(std::move(drafts),
                              QStringLiteral("Reihenfolge der Rechnungspositionen wurde gespeichert."));
}

QCoro::Task<bool> InvoiceDetailPage::openLineSheet(QJsonObject invoice,
                                                   std::shared_ptr<QList<InvoiceLineDraft>> drafts, int index,
                                                   QString title)
{
    const QPointer<InvoiceDetailPage> self(this);
    const std::shared_ptr<QList<InvoiceLineDraft>> list = std::move(drafts);
    // The sheet edits a copy, so that cancelling leaves the list as it was.
    auto line = std::make_shared<InvoiceLineDraft>(list->at(index));
    InvoiceLineEditorSheetInputs inputs;
    inputs.controller = &m_controller;
    inputs.line = line;
    inputs.index = index;
    inputs.currency = asString(invoice.value(QLatin1String("currency")), QStringLiteral("EUR"));
    inputs.title = std::move(title);
    inputs.aiContextKind = QStringLiteral("INVOICE_LINE");
    inputs.aiDocumentContext = invoiceLineAiContext(invoice, m_controller.selectedCompany(), *list, index);
    inputs.footnote = QStringLiteral("Änderungen werden über die Rechnungs-API gespeichert und aktualisieren "
                                     "Netto, USt. und Brutto sofort.");
    const bool saved = co_await showInvoiceLineEditorSheet(this, std::move(inputs));
    if (!self || !saved)
        co_return false;
    (*list)[index] = *line;
    co_return true;
}

QCoro::Task<void> InvoiceDetailPage::saveInvoiceLines(QList<InvoiceLineDraft> drafts, QString successMessage)
{
    if (!m_invoice || m_savingLines)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    AppController &controller = m_controller;
    const qint64 invoiceId = m_invoiceId;
    const QString message = std::move(successMessage);
    const QJsonObject invoice = *m_invoice;
    const QJsonObject body =
        invoiceRequestFromLineDrafts(invoice, drafts, companySmallBusiness(invoice), Clock::today());
    m_savingLines = true;
    // Shown while the save runs, and kept when it fails, so that no edit is lost.
    m_pendingLineDrafts = std::move(drafts);
    m_pendingLinesVersion = documentContract(invoice).version;
    rebuild();
    QJsonObject answer;
    std::exception_ptr failure;
    try {
        const QJsonValue raw = co_await updateInvoice(controller, invoiceId, body);
        answer = asMap(raw);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (isDocumentVersionConflict(failure)) {
            // The edits were made on a stale invoice; the reload the banner offers starts afresh.
            self->m_pendingLineDrafts.reset();
            self->handleInvoiceConflict(failure);
        } else {
            snack(self, failure, defaultSnackFallback);
        }
        self->m_savingLines = false;
        self->rebuild();
        co_return;
    }
    self->m_pendingLineDrafts.reset();
    if (!answer.isEmpty()) {
        self->m_invoice = answer;
        ++self->m_invoiceSerial;
    }
    self->m_conflict = false;
    self->rebuild();
    co_await self->load();
    if (!self)
        co_return;
    co_await self->reloadCoreData(false);
    if (!self)
        co_return;
    snack(self, message, FeedbackSeverity::info);
    self->m_savingLines = false;
    self->rebuild();
}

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
    if (!self || drop != true)
        co_return false;
    self->m_pendingLineDrafts.reset();
    self->rebuild();
    co_return true;
}

InvoiceLineControls InvoiceDetailPage::lineControls(const QJsonObject &invoice)
{
    const QPointer<InvoiceDetailPage> self(this);
    InvoiceLineControls controls;
    controls.editable = invoiceLinesEditable(invoice);
    controls.saving = m_savingLines;
    controls.unsaved = m_pendingLineDrafts.has_value() && !m_savingLines;
    controls.add = [self] {
        if (self)
            self->addInvoiceLine();
    };
    controls.move = [self](int index, int delta) {
        if (self)
            self->moveInvoiceLine(index, delta);
    };
    controls.edit = [self](int index) {
        if (self)
            self->editInvoiceLine(index);
    };
    return controls;
}

QJsonObject InvoiceDetailPage::shownLinesInvoice(const QJsonObject &invoice) const
{
    if (!m_pendingLineDrafts)
        return invoice;
    return invoiceWithLineDrafts(invoice, *m_pendingLineDrafts, companySmallBusiness(invoice));
}

// ---------------------------------------------------------------- e-mail

QCoro::Task<void> InvoiceDetailPage::sendEmail()
{
    if (!m_invoice || m_sending)
        co_return;
    const QPointer<InvoiceDetailPage> self(this);
    const bool goOn = co_await confirmDropPendingLines();
    if (!self || !goOn || !self->m_invoice || self->m_sending)
        co_return;
    const QJsonObject atOpen = *m_invoice;
    const bool locked = isInvoiceLocked(atOpen);
    const bool maySend = documentAllows(atOpen, QStringLiteral("SEND"), !locked);
    const bool mayFinalize = documentAllows(atOpen, QStringLiteral("FINALIZE"), !locked);
    if (!maySend && !mayFinalize) {
        snack(this, QStringLiteral("Diese Rechnung kann im aktuellen Status nicht versendet werden."),
              FeedbackSeverity::warning);
        co_return;
    }
    const bool creditNote = isCreditNoteInvoice(atOpen);
    m_sending = true;
    m_acceptedDelivery.reset();
    m_finalizedDuringSend = false;
    rebuild();

    AppController &controller = m_controller;
    DocumentEmailDialogInputs inputs;
    inputs.controller = &controller;
    inputs.kind = creditNote ? DocumentEmailKind::creditNote : DocumentEmailKind::invoice;
    inputs.documentId = m_invoiceId;
    inputs.documentNumber = numberOf(atOpen);
    inputs.customerName = text(atOpen, "customerName");
    inputs.amountText = formatMoney(atOpen.value(QLatin1String("grossAmount")),
                                    asString(atOpen.value(QLatin1String("currency")), QStringLiteral("EUR")));
    inputs.companyName = documentEmailCompanyName(atOpen, controller);
    inputs.initialRecipient = preferredInvoiceRecipientEmail(atOpen, m_linkedCustomer);
    inputs.canSend = maySend;
    inputs.canFinalize = mayFinalize;
    inputs.onOpenPdf = [self, atOpen] {
        if (self)
            self->openPdfPreview(self->m_invoice.value_or(atOpen), true);
    };
    inputs.onSend = [self, atOpen](DocumentEmailRequest request) -> QCoro::Task<void> {
        if (!self)
            return documentDeliveryWithoutPage(QStringLiteral("Die Rechnung konnte nicht gesendet werden."));
        return self->deliverInvoiceEmail(atOpen, std::move(request));
    };
    const bool sent = co_await showDocumentEmailDialog(this, std::move(inputs));
    if (!self)
        co_return;
    const std::optional<AcceptedDelivery> delivery = std::move(self->m_acceptedDelivery);
    self->m_acceptedDelivery.reset();
    if (sent && delivery) {
        const std::optional<QJsonObject> linked = self->m_linkedCustomer;
        const QString note = co_await storeSentDocumentRecipientAtLinkedCustomer(
            controller, delivery->invoice, delivery->answer, delivery->recipient, linked);
        if (self)
            co_await self->load();
        if (self)
            co_await self->reloadCoreData(false);
        if (self) {
            const QString recipient = documentSentRecipient(delivery->answer, delivery->recipient);
            snack(self, invoiceSentMessage(creditNote, recipient, note), FeedbackSeverity::success);
        }
    } else if (self->m_finalizedDuringSend && !self->m_conflict) {
        // The dialog finalised the invoice but sent nothing: show the finalised state.
        co_await self->load();
        if (self)
            co_await self->reloadCoreData(false);
    }
    if (!self)
        co_return;
    self->m_finalizedDuringSend = false;
    self->m_sending = false;
    self->rebuild();
}

QCoro::Task<void> InvoiceDetailPage::deliverInvoiceEmail(QJsonObject invoiceAtOpen,
                                                         DocumentEmailRequest request)
{
    const QPointer<InvoiceDetailPage> self(this);
    AppController &controller = m_controller;
    const qint64 invoiceId = m_invoiceId;
    QJsonObject invoice = documentWithId(m_invoice.value_or(invoiceAtOpen), invoiceId);
    const DocumentEmailRequest attempt = std::move(request);
    // Only this attempt's own finalise changes how its failure reads; a later attempt's
    // failure stays what it is, so that a refused key is dropped.
    bool finalizedNow = false;
    std::exception_ptr failure;
    try {
        if (attempt.autoFinalize && !documentAllows(invoice, QStringLiteral("SEND"), false)) {
            const KeyedRequestPtr keyed = m_keys.requestFor(QStringLiteral("finalize"));
            const QJsonValue finalizeAnswer = co_await finalizeInvoice(controller, keyed, invoice);
            const QJsonObject finalized = documentWithId(asMap(finalizeAnswer), invoiceId);
            finalizedNow = true;
            if (!self)
                failDocumentStep(QStringLiteral(
                    "Die Rechnung wurde finalisiert, konnte aber nicht per E-Mail versendet werden."));
            // Finalised on the service: the key is spent and the page shows the new state.
            self->m_keys.clear(QStringLiteral("finalize"));
            self->m_finalizedDuringSend = true;
            self->m_invoice = finalizedWithShownDelivery(finalized, invoiceAtOpen);
            ++self->m_invoiceSerial;
            self->m_conflict = false;
            self->rebuild();
            invoice = finalized;
            if (!documentAllows(finalized, QStringLiteral("SEND"), true))
                failDocumentStep(
                    QStringLiteral("Die Rechnung wurde finalisiert, kann aber aktuell nicht versendet "
                                   "werden."));
        }
        const DocumentEmailKind kind =
            isCreditNoteInvoice(invoice) ? DocumentEmailKind::creditNote : DocumentEmailKind::invoice;
        const QJsonObject answer = co_await sendDocumentEmail(controller, kind, invoice, attempt);
        if (self)
            self->m_acceptedDelivery = AcceptedDelivery{invoice, attempt.recipientEmail, answer};
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (isDocumentStepFailure(failure))
        std::rethrow_exception(failure);
    if (self && self->handleInvoiceConflict(failure)) {
        // A conflict ends the dialog; the banner on the page offers the reload.
        closeDocumentEmailDialogs(self);
        std::rethrow_exception(failure);
    }
    if (!finalizedNow)
        std::rethrow_exception(failure);
    failDocumentStep(userFacingErrorMessage(
        failure,
        QStringLiteral("Die Rechnung wurde finalisiert, konnte aber nicht per E-Mail versendet werden.")));
}

// ---------------------------------------------------------------- more actions

QCoro::Task<void> InvoiceDetailPage::showMoreActions()
{
    if (!m_invoice)
        co_return;
    const QJsonObject invoice = *m_invoice;
    const QList<InvoiceDetailAction> list = actions();
    const std::optional<InvoiceDetailAction> excluded = invoiceHandsetPrimaryAction(list);
    const auto entry = [this, &invoice](const InvoiceDetailAction &action) {
        AppSheetAction item;
        item.icon = actionIcon(action.id, invoice);
        item.label = action.sheetLabel.isEmpty() ? action.label : action.sheetLabel;
        item.subtitle = action.description;
        item.destructive = action.destructive || action.id == QLatin1String("credit-note");
        item.key = QStringLiteral("invoice-action-") + action.id;
        item.onSelected = handlerFor(action.id);
        if (!item.onSelected)
            item.disabledReason = QStringLiteral("Wird gerade ausgeführt.");
        return item;
    };
    QList<QList<AppSheetAction>> groups(4);
    for (const InvoiceDetailAction &action : list) {
        if (excluded && excluded->id == action.id)
            continue;
        groups[int(action.group)].append(entry(action));
    }
    if (invoicePaymentStatusNeedsFinalize(invoice)) {
        AppSheetAction locked;
        locked.icon = IconKind::checkCircle;
        locked.label = QStringLiteral("Als bezahlt markieren");
        locked.disabledReason = QStringLiteral("Erst nach dem Finalisieren möglich.");
        locked.key = QStringLiteral("invoice-action-payment-locked");
        groups[0].append(locked);
    }
    QList<AppSheetAction> change;
    if (canEditInvoiceHeader(invoice)) {
        AppSheetAction edit;
        edit.icon = IconKind::edit;
        edit.label = QStringLiteral("Kopfdaten bearbeiten");
        edit.subtitle = QStringLiteral("Empfänger, Datum und Hinweis ändern.");
        edit.key = QStringLiteral("invoice-action-edit-header");
        const QPointer<InvoiceDetailPage> self(this);
        edit.onSelected = [self, invoice] {
            if (self)
                self->editHeader(invoice);
        };
        change.append(edit);
    }
    change.append(groups[3]);
    const auto has = [&list](const char *id) {
        return std::any_of(list.cbegin(), list.cend(),
                           [id](const InvoiceDetailAction &a) { return a.id == QLatin1String(id); });
    };
    if (!has("delete") && has("unlock")) {
        AppSheetAction remove;
        remove.icon = IconKind::deleteBin;
        remove.label = QStringLiteral("Rechnung löschen");
        remove.disabledReason = QStringLiteral("Erst nach dem Entsperren möglich.");
        remove.key = QStringLiteral("invoice-action-delete-locked");
        change.append(remove);
    }
    groups[3] = change;
    co_await showAppActionSheet(this, QStringLiteral("Weitere Aktionen"), numberAndCustomer(invoice), groups);
}

// ---------------------------------------------------------------- layout

bool InvoiceDetailPage::companySmallBusiness(const QJsonObject &invoice) const
{
    return torvana::companySmallBusiness(invoice, m_controller.companies(), m_controller.selectedCompany());
}

bool InvoiceDetailPage::isTaxFreeInvoice(const QJsonObject &invoice) const
{
    return invoiceIsTaxFree(invoice, companySmallBusiness(invoice));
}

void InvoiceDetailPage::rebuild()
{
    const FrameSwapMemory kept = retireFrame(this, m_frame, m_scroll);
    m_handset = !isDesktopLayout(this);
    m_frame = m_handset ? buildHandset() : buildDesktop();
    m_column->addWidget(m_frame, 1);
    m_frame->show();
    restoreAfterFrameSwap(this, m_scroll, kept);
}

QWidget *InvoiceDetailPage::buildDesktop()
{
    auto *frame = new QWidget(this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    PageTopBar *bar = documentDetailTopBar(this, m_invoice ? numberOf(*m_invoice) : QStringLiteral("Rechnung"),
                                           QString(), QStringLiteral("invoice"), frame);
    addDocumentDetailRefresh(bar, QStringLiteral("invoice"), [this] { load(); });
    if (m_invoice && !m_loading && canEditInvoiceHeader(*m_invoice)) {
        QToolButton *edit = createTopBarIconButton(IconKind::edit, QStringLiteral("Kopfdaten bearbeiten"),
                                          QStringLiteral("invoice-edit-header"), bar);
        const QJsonObject shown = *m_invoice;
        connect(edit, &QToolButton::clicked, this, [this, shown] { editHeader(shown); });
        bar->addAction(edit);
    }
    column->addWidget(bar);

    m_scroll = nullptr;
    if (m_loading) {
        addDocumentDetailLoading(column, QStringLiteral("invoice"), frame);
        return frame;
    }
    if (!m_invoice) {
        column->addWidget(notFound(frame, false), 1);
        return frame;
    }
    auto *scroll = new PageScrollArea(frame);
    scroll->setObjectName(QStringLiteral("invoice-detail-scroll"));
    m_scroll = scroll;
    scroll->contentLayout()->addWidget(desktopContent(*m_invoice, scroll->content()));
    scroll->contentLayout()->addStretch(1);
    column->addWidget(scroll, 1);
    return frame;
}

// The invoice's context card; a linked customer opens from it.
DocumentContextSection::Options InvoiceDetailPage::contextOptions(const QJsonObject &invoice)
{
    DocumentContextSection::Options options;
    options.document = invoice;
    if (m_linkedCustomer) {
        const qint64 customerId = asInt(m_linkedCustomer->value(QLatin1String("id")));
        const QPointer<InvoiceDetailPage> self(this);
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
    auto *content = new QWidget(parent);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (m_conflict)
        column->addWidget(conflictBanner(content));
    column->addWidget(invoiceSummaryCard(invoice, isTaxFreeInvoice(invoice), content));
    if (invoiceShowsRecurringLink(invoice)) {
        QPushButton *link =
            createButton(invoiceRecurringLinkLabel(invoice), ButtonVariant::text, std::nullopt, content);
        link->setIcon(kitIcon(AreaIcon::calendarRepeat, colors::primary));
        link->setObjectName(QStringLiteral("invoice-recurring-link"));
        connect(link, &QPushButton::clicked, this, [this] { openRecurringSeries(); });
        column->addWidget(link, 0, Qt::AlignLeft);
    }
    if (QWidget *section = actionSection(invoice, content))
        column->addWidget(section);
    const QString notes = visibleInvoiceNotes(invoice);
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
    const QJsonObject linesInvoice = shownLinesInvoice(invoice);
    column->addWidget(invoiceLinesSection(linesInvoice, isTaxFreeInvoice(linesInvoice),
                                          companySmallBusiness(invoice), lineControls(invoice), content));
    const QJsonObject delivery = asMap(invoice.value(QLatin1String("latestEmailDelivery")));
    if (!delivery.isEmpty()) {
        auto *card = new EmailDeliveryStatusCard(delivery, QStringLiteral("dieser Rechnung"), content);
        card->setObjectName(QStringLiteral("invoice-delivery-card"));
        column->addWidget(card);
    }
    column->addWidget(activitySection(content));
    return content;
}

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
    auto *grid = new QWidget(card);
    grid->setObjectName(QStringLiteral("invoice-action-grid"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    int index = 0;
    for (const InvoiceDetailAction &action : list) {
        DetailActionTile::Options look;
        look.color = colors::primary;
        look.primary = action.primary;
        look.destructive = action.destructive;
        auto *tile = new DetailActionTile(actionIcon(action.id, invoice), action.label, handlerFor(action.id),
                                          look, grid);
        tile->setObjectName(QStringLiteral("invoice-action-") + action.id);
        layout->addWidget(tile, index / 3, index % 3);
        ++index;
    }
    for (int c = 0; c < 3; ++c)
        layout->setColumnStretch(c, 1);
    card->addWidget(grid);
    return card;
}

void InvoiceDetailPage::revealConflictBanner()
{
    // The action was taken further down; the banner with its way out sits on top.
    if (m_frame)
        revealInScrollArea(m_frame->findChild<QWidget *>(QStringLiteral("invoice-conflict-banner")));
}

QWidget *InvoiceDetailPage::conflictBanner(QWidget *parent)
{
    const QPointer<InvoiceDetailPage> self(this);
    auto *banner = new DocumentConflictBanner(
        QStringLiteral("Diese Rechnung"),
        [self] {
            if (self)
                self->reloadAfterConflict();
        },
        m_reloadingAfterConflict, parent);
    banner->setObjectName(QStringLiteral("invoice-conflict-banner"));
    return banner;
}

QWidget *InvoiceDetailPage::activitySection(QWidget *parent)
{
    // One card for the page's life: a rebuild moves it into the new frame, where it keeps
    // what it loaded, paged in and opened; only a new load of the invoice reloads it.
    if (m_activity) {
        if (QWidget *previous = m_activity->parentWidget(); previous && previous->layout())
            previous->layout()->removeWidget(m_activity);
        m_activity->setReloadToken(m_loadGeneration);
        return m_activity;
    }
    const QPointer<InvoiceDetailPage> self(this);
    const qint64 invoiceId = m_invoiceId;
    m_activity = new EntityActivitySection(
        m_controller, EntityActivityKind::invoice, invoiceId, true,
        [self, invoiceId] {
            if (self)
                self->openPage(createInvoiceHistoryPage(self->m_controller, invoiceId), false);
        },
        parent, m_loadGeneration);
    m_activity->setObjectName(QStringLiteral("invoice-activity"));
    return m_activity;
}

QWidget *InvoiceDetailPage::notFound(QWidget *parent, bool withRetry)
{
    auto *scroll = new PageScrollArea(parent);
    QVBoxLayout *column = scroll->contentLayout();
    if (withRetry)
        column->addStretch(1);
    auto *empty =
        new EmptyState(Icon(ShellIcon::receipt), QStringLiteral("Rechnung nicht gefunden"),
                       QStringLiteral("Die Rechnung konnte nicht geladen werden."), scroll->content());
    empty->setObjectName(QStringLiteral("invoice-not-found"));
    column->addWidget(empty);
    if (withRetry) {
        column->addSpacing(12);
        QPushButton *retry = createButton(QStringLiteral("Erneut versuchen"), ButtonVariant::outlined,
                                          IconKind::refresh, scroll->content());
        retry->setObjectName(QStringLiteral("invoice-load-retry"));
        connect(retry, &QPushButton::clicked, this, [this] { load(); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return scroll;
}

QWidget *InvoiceDetailPage::buildHandset()
{
    auto *frame = new QWidget(this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::optional<QJsonObject> &invoice = m_invoice;
    PageTopBar *bar = documentDetailTopBar(this, invoice ? numberOf(*invoice) : QStringLiteral("Rechnung"),
                                           invoice ? text(*invoice, "customerName").trimmed() : QString(),
                                           QStringLiteral("invoice"), frame);
    if (invoice) {
        if (canEditInvoiceHeader(*invoice)) {
            QToolButton *edit = createTopBarIconButton(IconKind::edit, QStringLiteral("Kopfdaten bearbeiten"),
                                              QStringLiteral("invoice-edit-header"), bar);
            const QJsonObject shown = *invoice;
            edit->setEnabled(!m_loading);
            connect(edit, &QToolButton::clicked, this, [this, shown] { editHeader(shown); });
            bar->addAction(edit);
        }
        addDocumentDetailMoreActions(bar, QStringLiteral("invoice"), !m_loading, [this] { showMoreActions(); });
    }
    column->addWidget(bar);
    if (invoice && m_loading)
        column->addWidget(documentDetailReloadStrip(QStringLiteral("invoice"), frame));

    m_scroll = nullptr;
    if (!invoice) {
        if (m_loading) {
            addDocumentDetailLoading(column, QStringLiteral("invoice"), frame);
        } else {
            column->addWidget(notFound(frame, true), 1);
        }
        return frame;
    }
    auto *scroll = new PageScrollArea(frame);
    scroll->setObjectName(QStringLiteral("invoice-detail-scroll"));
    m_scroll = scroll;
    scroll->contentLayout()->addWidget(handsetContent(*invoice, scroll->content()));
    scroll->contentLayout()->addStretch(1);
    // The content stays on screen during a reload but takes no input.
    scroll->content()->setAttribute(Qt::WA_TransparentForMouseEvents, m_loading);
    column->addWidget(scroll, 1);
    if (QWidget *actionBar = handsetActionBar(frame))
        column->addWidget(actionBar);
    return frame;
}

QWidget *InvoiceDetailPage::handsetContent(const QJsonObject &invoice, QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const QPointer<InvoiceDetailPage> self(this);
    const bool creditNote = isCreditNoteInvoice(invoice);
    if (m_conflict)
        column->addWidget(conflictBanner(content));
    column->addWidget(invoiceHandsetStatusCard(invoice, content));
    DocumentContextSection::Options options = contextOptions(invoice);
    options.showRecipientHeader = true;
    if (m_linkedCustomer)
        options.phone = dialablePhoneNumber(text(*m_linkedCustomer, "phone"));
    column->addWidget(new DocumentContextSection(options, content));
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
    if (isInvoiceLocked(invoice) &&
        documentAllows(invoice, QStringLiteral("UNLOCK"), isInvoiceLocked(invoice) && !creditNote)) {
        unlock = createButton(QStringLiteral("Entsperren"), ButtonVariant::text);
        unlock->setObjectName(QStringLiteral("invoice-unlock-inline"));
        unlock->setEnabled(!m_loading);
        connect(unlock, &QPushButton::clicked, this, [this] { unlockInvoice(); });
    }
    const QJsonObject linesInvoice = shownLinesInvoice(invoice);
    column->addWidget(invoiceHandsetLinesCard(linesInvoice, isTaxFreeInvoice(linesInvoice),
                                              lineControls(invoice), unlock, content));
    if (!sortedInvoiceLines(invoice).isEmpty())
        column->addWidget(invoiceHandsetTotalsCard(invoice, isTaxFreeInvoice(invoice), content));
    const QString notes = visibleInvoiceNotes(invoice);
    if (!notes.isEmpty()) {
        auto *notesText = new RichNotesText(notes);
        auto *card = new DocumentInfoCard(creditNote ? QStringLiteral("Hinweis auf der Gutschrift")
                                                     : QStringLiteral("Hinweis auf der Rechnung"),
                                          nullptr, {notesText}, 8, 16, nullptr, content);
        card->setObjectName(QStringLiteral("invoice-notes-card"));
        column->addWidget(card);
    }
    const QJsonObject delivery = asMap(invoice.value(QLatin1String("latestEmailDelivery")));
    if (!delivery.isEmpty()) {
        auto *card = new EmailDeliveryStatusCard(delivery, QStringLiteral("dieser Rechnung"), content);
        card->setObjectName(QStringLiteral("invoice-delivery-card"));
        column->addWidget(card);
    }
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
    if (!primary && !hasPreview)
        return nullptr;
    const QJsonObject invoice = *m_invoice;
    QPushButton *previewButton = nullptr;
    if (hasPreview) {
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
        main->setEnabled(!m_loading && bool(run));
        if (run)
            connect(main, &QPushButton::clicked, this, [run] { run(); });
    }
    auto *bar = main ? new ResponsiveEditorActionBar(main, previewButton, QString(), QString(), parent)
                     : new ResponsiveEditorActionBar(previewButton, nullptr, QString(), QString(), parent);
    bar->setObjectName(QStringLiteral("invoice-action-bar"));
    return bar;
}

} // namespace torvana
