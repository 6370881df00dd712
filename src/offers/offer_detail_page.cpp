#include "offers/offer_detail_page.h"

#include "activity/entity_activity_section.h"
#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/state_error.h"
#include "documents/customer_record_texts.h"
#include "documents/document_amount_texts.h"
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
#include "documents/document_file_icons.h"
#include "documents/document_files.h"
#include "documents/document_line_tile.h"
#include "documents/document_preview_page.h"
#include "documents/document_recipient_names.h"
#include "documents/document_totals_summary.h"
#include "documents/invoice_line_editor_sheet.h"
#include "documents/line_editor_icons.h"
#include "documents/offer_status_rules.h"
#include "documents/pdf_files.h"
#include "documents/rich_notes_text.h"
#include "kit/app_action_sheet.h"
#include "kit/busy_indicator.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/confirm_dialog.h"
#include "kit/detail_action_tile.h"
#include "kit/detail_hero_header.h"
#include "kit/detail_info_tile.h"
#include "kit/document_conflict_banner.h"
#include "kit/document_info_card.h"
#include "kit/document_info_card_link.h"
#include "kit/document_info_row.h"
#include "kit/email_delivery_status_card.h"
#include "kit/empty_state.h"
#include "kit/error_messages.h"
#include "kit/feedback.h"
#include "kit/frame_swap.h"
#include "kit/horizontal_divider.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/info_box.h"
#include "kit/list_square_icon_button.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/scroll_reveal.h"
#include "kit/section_card.h"
#include "kit/shell_icons.h"
#include "kit/status_badge.h"
#include "kit/status_pill.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "offers/offer_api.h"
#include "offers/offer_decision_dialog.h"
#include "offers/offer_email_template.h"
#include "offers/offer_handset_controls.h"
#include "offers/offer_line_notes.h"
#include "offers/offer_validity_guard.h"
#include "platform/navigator.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace torvana {

namespace {

const QString kOfferConversionFallback = QStringLiteral("Die Rechnung konnte nicht aus dem Angebot erzeugt werden.");
const QString kOfferPreviewFallback = QStringLiteral("Die PDF-Vorschau konnte nicht erstellt werden.");
const QColor kOfferExpiredRed{0xD1, 0x1F, 0x35};
const QColor kOfferDeadlineAmber{0xB4, 0x53, 0x09};
const QColor kOfferReviewAmber{0xF5, 0x9E, 0x0B};

QString offerNumberOf(const QJsonObject &offer)
{
    return asString(offer.value(QLatin1String("offerNumber")), QStringLiteral("Angebot"));
}

QString offerMoney(const QJsonObject &offer, const char *key)
{
    return formatMoney(offer.value(QLatin1String(key)), offerCurrency(offer));
}

TextLabel *offerDetailText(const QString &value, double size, int weight, const QColor &color, QWidget *parent,
                           const QString &key = QString())
{
    auto *label = new TextLabel(value, parent);
    label->setTextFont(size, weight);
    label->setTextColor(color);
    label->setWrapping(true);
    if (!key.isEmpty())
        label->setObjectName(key);
    return label;
}

// The core data catch up with the next load; a failure here only warns.
QCoro::Task<void> offerDetailReloadCore(AppController &controller, QPointer<QWidget> warnOn)
{
    try {
        co_await controller.loadCoreData();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (warnOn)
            snack(warnOn, userFacingErrorMessage(failure, defaultSnackFallback), FeedbackSeverity::warning);
    }
}

Icon offerActionIcon(const QString &id)
{
    if (id == QLatin1String("accept"))
        return IconKind::checkCircle;
    if (id == QLatin1String("decline"))
        return IconKind::block;
    if (id == QLatin1String("finalize"))
        return DocumentEditorIcon::lock;
    if (id == QLatin1String("unlock"))
        return IconKind::lockOpen;
    if (id == QLatin1String("email"))
        return IconKind::send;
    if (id == QLatin1String("preview"))
        return IconKind::eye;
    if (id == QLatin1String("pdf"))
        return DocumentFileIcon::pdf;
    if (id == QLatin1String("template") || id == QLatin1String("duplicate"))
        return LineEditorIcon::copy;
    if (id == QLatin1String("create-invoice"))
        return ShellIcon::receipt;
    if (id == QLatin1String("open-invoice"))
        return IconKind::openInNew;
    return IconKind::deleteBin;
}

QColor offerAccentColor(OfferActionAccent accent)
{
    switch (accent) {
    case OfferActionAccent::green:
        return colors::green;
    case OfferActionAccent::red:
        return colors::red;
    case OfferActionAccent::blue:
        break;
    }
    return colors::primary;
}

ListSquareIconButton *offerLineMoveButton(Icon icon, const QString &tooltip, const QString &key, bool enabled,
                                          std::function<void()> action, QWidget *parent)
{
    auto painter = [icon](QPainter &p, const QRectF &rect, const QColor &shown) { paintIcon(p, icon, rect, shown); };
    auto *button = new ListSquareIconButton(painter, tooltip, std::move(action), colors::muted, key, parent);
    button->setAccessibleName(tooltip);
    button->setEnabled(enabled);
    return button;
}

} // namespace

OfferDetailPage::OfferDetailPage(AppController &controller, qint64 offerId, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_offerId(offerId),
      m_keys(QStringLiteral("offer-") + QString::number(offerId))
{
    setObjectName(QStringLiteral("offer-detail-page"));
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

OfferDetailPage::~OfferDetailPage() = default;

QList<OfferDetailAction> OfferDetailPage::actions() const
{
    if (!m_offer)
        return {};
    return offerDetailActions(*m_offer);
}

bool OfferDetailPage::smallBusiness() const
{
    const std::optional<QJsonObject> company = m_controller.selectedCompany();
    return company && company->value(QLatin1String("smallBusiness")) == QJsonValue(true);
}

bool OfferDetailPage::taxFree(const QJsonObject &offer) const
{
    return isTaxFreeOffer(offer, smallBusiness());
}

// ---------------------------------------------------------------- loading

QCoro::Task<bool> OfferDetailPage::load()
{
    const QPointer<OfferDetailPage> self(this);
    const int serial = ++m_loadSerial;
    m_loading = true;
    rebuild();
    AppController &controller = m_controller;
    const qint64 offerId = m_offerId;
    QJsonObject offer;
    std::exception_ptr failure;
    try {
        const QJsonValue answer = co_await fetchOffer(controller, offerId);
        if (!self)
            co_return false;
        offer = asMap(answer);
        QJsonObject delivery;
        try {
            delivery = co_await fetchLatestEmailDelivery(controller, QStringLiteral("OFFER"), offerId);
        } catch (...) {
            // Without a delivery the page shows no delivery card; nothing to report.
        }
        if (!delivery.isEmpty())
            offer.insert(QStringLiteral("latestEmailDelivery"), delivery);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (serial != self->m_loadSerial)
        co_return !failure;
    if (failure) {
        snack(self, failure, defaultSnackFallback);
    } else {
        self->m_offer = offer;
        ++self->m_offerSerial;
        self->resolveLinkedCustomer(offer);
    }
    self->m_loading = false;
    ++self->m_activityReloadToken;
    self->rebuild();
    co_return !failure;
}

QCoro::Task<void> OfferDetailPage::resolveLinkedCustomer(QJsonObject offer)
{
    const QPointer<OfferDetailPage> self(this);
    const int serial = m_offerSerial;
    std::optional<QJsonObject> customer = co_await resolveLinkedDocumentCustomer(m_controller, offer);
    if (!self || serial != self->m_offerSerial)
        co_return;
    self->m_linkedCustomer = std::move(customer);
    self->rebuild();
}

bool OfferDetailPage::handleOfferConflict(const std::exception_ptr &failure)
{
    if (!isDocumentVersionConflict(failure))
        return false;
    m_keys.clearAll();
    m_conflict = true;
    rebuild();
    if (m_frame)
        revealInScrollArea(m_frame->findChild<QWidget *>(QStringLiteral("offer-conflict-banner")));
    return true;
}

QCoro::Task<void> OfferDetailPage::reloadAfterConflict()
{
    if (m_reloadingAfterConflict)
        co_return;
    const QPointer<OfferDetailPage> self(this);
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

QCoro::Task<bool> OfferDetailPage::runChange(std::function<QCoro::Task<QJsonValue>()> request,
                                             QString successMessage, std::function<void()> settle)
{
    const QPointer<OfferDetailPage> self(this);
    const auto call = std::make_shared<std::function<QCoro::Task<QJsonValue>()>>(std::move(request));
    const auto settleKeys = std::make_shared<std::function<void()>>(std::move(settle));
    const QString message = std::move(successMessage);
    AppController &controller = m_controller;
    QJsonObject answer;
    try {
        const QJsonValue raw = co_await (*call)();
        answer = asMap(raw);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self && !self->handleOfferConflict(failure))
            snack(self, failure, defaultSnackFallback);
        co_return false;
    }
    if (!self)
        co_return true;
    // The service took the change: its key is spent and the page shows its answer, whatever
    // the reloads bring.
    if (*settleKeys)
        (*settleKeys)();
    if (!answer.isEmpty()) {
        self->m_offer = answer;
        ++self->m_offerSerial;
    }
    self->m_conflict = false;
    self->rebuild();
    snack(self, message, FeedbackSeverity::success);
    co_await self->load();
    if (!self)
        co_return true;
    const QPointer<QWidget> warnOn(self.data());
    co_await offerDetailReloadCore(controller, warnOn);
    co_return true;
}

QCoro::Task<void> OfferDetailPage::editOffer()
{
    if (!m_offer)
        co_return;
    const QPointer<OfferDetailPage> self(this);
    AppController &controller = m_controller;
    co_await push(this, createOfferEditorPage(controller, *m_offer));
    if (!self)
        co_return;
    co_await self->load();
    if (self) {
        const QPointer<QWidget> warnOn(self.data());
        co_await offerDetailReloadCore(controller, warnOn);
    }
}

QCoro::Task<void> OfferDetailPage::openLinkedCustomer()
{
    if (!m_linkedCustomer)
        co_return;
    const qint64 customerId = asInt(m_linkedCustomer->value(QLatin1String("id")));
    if (customerId > 0)
        co_await push(this, createCustomerDetailPage(m_controller, customerId));
}

// ---------------------------------------------------------------- actions

QCoro::Task<void> OfferDetailPage::setStatus(QString target)
{
    if (!m_offer)
        co_return;
    const QPointer<OfferDetailPage> self(this);
    const QJsonObject offer = documentWithId(*m_offer, m_offerId);
    const bool accept = target == QLatin1String("ACCEPTED");
    const QString actionName = accept ? QStringLiteral("ACCEPT") : QStringLiteral("DECLINE");
    if (!documentAllows(offer, actionName, canDecideOffer(offer))) {
        snack(this, QStringLiteral("Diese Statusänderung ist nicht mehr erlaubt."), FeedbackSeverity::info);
        co_return;
    }
    if (text(offer, "status") == target)
        co_return;
    if (const std::optional<QString> refusal = offerValidityErrorForStatusChange(offer, target)) {
        snack(this, *refusal, FeedbackSeverity::info);
        co_return;
    }
    const std::optional<bool> confirmed = co_await confirmOfferDecisionDialog(this, accept, offer);
    if (!self || !confirmed.value_or(false))
        co_return;
    AppController &controller = self->m_controller;
    const QString wanted = target;
    std::function<QCoro::Task<QJsonValue>()> request = [&controller, offer, wanted]() {
        return updateOfferStatus(controller, offer, wanted);
    };
    co_await self->runChange(std::move(request), accept ? QStringLiteral("Angebot wurde als angenommen markiert.")
                                                        : QStringLiteral("Angebot wurde als abgelehnt markiert."));
}

QCoro::Task<void> OfferDetailPage::finalizeOffer()
{
    if (!m_offer || !documentContract(*m_offer).allowedActions.contains(QStringLiteral("FINALIZE"))) {
        snack(this, QStringLiteral("Dieses Angebot kann nicht finalisiert werden."), FeedbackSeverity::warning);
        co_return;
    }
    const QPointer<OfferDetailPage> self(this);
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::info;
    options.headerIcon = Icon(DocumentEditorIcon::lock);
    options.confirmIcon = Icon(DocumentEditorIcon::lock);
    options.summary = offerConfirmSummary(*m_offer);
    const std::optional<bool> confirmed = co_await confirmDialog(
        this, QStringLiteral("Finalisieren"),
        QStringLiteral("Der aktuelle Stand wird für PDF, Kundenlink und Versand unveränderlich gespeichert. "
                       "Änderungen sind danach nur nach dem Entsperren möglich."),
        QStringLiteral("Angebot finalisieren?"), options);
    if (!self || !confirmed.value_or(false) || !self->m_offer)
        co_return;
    AppController &controller = self->m_controller;
    const QJsonObject offer = documentWithId(*self->m_offer, self->m_offerId);
    const KeyedRequestPtr keyed = self->m_keys.requestFor(QStringLiteral("finalize"));
    std::function<QCoro::Task<QJsonValue>()> request = [&controller, offer, keyed]() {
        return torvana::finalizeOffer(controller, keyed, offer);
    };
    std::function<void()> settle = [self] {
        if (self)
            self->m_keys.clear(QStringLiteral("finalize"));
    };
    co_await self->runChange(std::move(request), QStringLiteral("Angebot wurde finalisiert."), std::move(settle));
}

QCoro::Task<void> OfferDetailPage::unlockOffer()
{
    if (!m_offer || !documentContract(*m_offer).allowedActions.contains(QStringLiteral("UNLOCK"))) {
        snack(this, QStringLiteral("Dieses Angebot kann nicht entsperrt werden."), FeedbackSeverity::warning);
        co_return;
    }
    const QPointer<OfferDetailPage> self(this);
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::warning;
    options.headerIcon = Icon(IconKind::lockOpen);
    options.confirmIcon = Icon(IconKind::lockOpen);
    options.summary = offerConfirmSummary(*m_offer);
    const std::optional<bool> confirmed = co_await confirmDialog(
        this, QStringLiteral("Entsperren"),
        QStringLiteral("Der versendete Stand bleibt nachvollziehbar. Nach Änderungen muss das Angebot erneut "
                       "finalisiert werden."),
        QStringLiteral("Angebot entsperren?"), options);
    if (!self || !confirmed.value_or(false) || !self->m_offer)
        co_return;
    AppController &controller = self->m_controller;
    const QJsonObject offer = documentWithId(*self->m_offer, self->m_offerId);
    const KeyedRequestPtr keyed = self->m_keys.requestFor(QStringLiteral("unlock"));
    std::function<QCoro::Task<QJsonValue>()> request = [&controller, offer, keyed]() {
        return torvana::unlockOffer(controller, keyed, offer);
    };
    std::function<void()> settle = [self] {
        if (!self)
            return;
        self->m_keys.clear(QStringLiteral("unlock"));
        self->m_keys.clear(QStringLiteral("finalize"));
    };
    co_await self->runChange(std::move(request), QStringLiteral("Angebot wurde entsperrt."), std::move(settle));
}

QCoro::Task<void> OfferDetailPage::sendEmail()
{
    if (!m_offer || m_sendingEmail)
        co_return;
    const QPointer<OfferDetailPage> self(this);
    const QJsonObject atOpen = documentWithId(*m_offer, m_offerId);
    const bool locked = isOfferLocked(atOpen);
    const bool maySend = documentAllows(atOpen, QStringLiteral("SEND"), !locked);
    const bool mayFinalize = documentAllows(atOpen, QStringLiteral("FINALIZE"), false);
    if (!maySend && !mayFinalize) {
        snack(this, QStringLiteral("Dieses Angebot kann im aktuellen Status nicht versendet werden."),
              FeedbackSeverity::warning);
        co_return;
    }
    if (const std::optional<QString> refusal = offerValidityErrorForEmailSend(atOpen)) {
        snack(this, *refusal, FeedbackSeverity::info);
        co_return;
    }
    m_sendingEmail = true;
    m_pendingEmail.reset();
    m_finalizedDuringSend = false;
    rebuild();

    AppController &controller = m_controller;
    DocumentEmailDialogInputs inputs;
    inputs.controller = &controller;
    inputs.kind = DocumentEmailKind::offer;
    inputs.documentId = m_offerId;
    inputs.documentNumber = offerNumberOf(atOpen);
    inputs.customerName = text(atOpen, "customerName");
    inputs.amountText = offerMoney(atOpen, "grossAmount");
    inputs.companyName = documentEmailCompanyName(atOpen, controller);
    inputs.initialRecipient = preferredOfferRecipientEmail(atOpen, m_linkedCustomer);
    inputs.canSend = maySend;
    inputs.canFinalize = mayFinalize;
    inputs.onOpenPdf = [self, atOpen] {
        if (self)
            self->previewPdf(self->m_offer.value_or(atOpen));
    };
    inputs.onSend = [self, atOpen](DocumentEmailRequest request) -> QCoro::Task<void> {
        if (!self)
            return documentDeliveryWithoutPage(QStringLiteral("Das Angebot konnte nicht gesendet werden."));
        return self->deliverOfferEmail(atOpen, std::move(request));
    };
    const bool sent = co_await showDocumentEmailDialog(this, std::move(inputs));
    if (!self)
        co_return;
    const std::optional<PendingEmailResult> pending = std::move(self->m_pendingEmail);
    self->m_pendingEmail.reset();
    if (sent && pending) {
        const std::optional<QJsonObject> linked = self->m_linkedCustomer;
        const QString note = co_await storeSentDocumentRecipientAtLinkedCustomer(
            controller, pending->offer, pending->answer, pending->recipient, linked);
        if (self) {
            QString message = QStringLiteral("Angebot wurde per E-Mail an ") +
                              documentSentRecipient(pending->answer, pending->recipient) +
                              QStringLiteral(" versendet.");
            if (!note.isEmpty())
                message += QLatin1Char(' ') + note;
            snack(self, message, FeedbackSeverity::success);
            co_await self->load();
        }
        if (self) {
            const QPointer<QWidget> warnOn(self.data());
            co_await offerDetailReloadCore(controller, warnOn);
        }
    } else if (self->m_finalizedDuringSend && !self->m_conflict) {
        // The dialog finalised the offer but sent nothing: show the finalised state.
        co_await self->load();
        if (self) {
            const QPointer<QWidget> warnOn(self.data());
            co_await offerDetailReloadCore(controller, warnOn);
        }
    }
    if (!self)
        co_return;
    self->m_finalizedDuringSend = false;
    self->m_sendingEmail = false;
    self->rebuild();
}

QCoro::Task<void> OfferDetailPage::deliverOfferEmail(QJsonObject offerAtOpen, DocumentEmailRequest request)
{
    const QPointer<OfferDetailPage> self(this);
    AppController &controller = m_controller;
    const qint64 offerId = m_offerId;
    QJsonObject offer = documentWithId(m_offer.value_or(offerAtOpen), offerId);
    const DocumentEmailRequest attempt = std::move(request);
    bool finalizedNow = false;
    std::exception_ptr failure;
    try {
        if (attempt.autoFinalize && !documentAllows(offer, QStringLiteral("SEND"), false)) {
            QJsonObject finalized;
            try {
                const KeyedRequestPtr keyed = m_keys.requestFor(QStringLiteral("finalize"));
                const QJsonValue answer = co_await torvana::finalizeOffer(controller, keyed, offer);
                finalized = documentWithId(asMap(answer), offerId);
            } catch (...) {
                const std::exception_ptr finalizeFailure = std::current_exception();
                if (isDocumentVersionConflict(finalizeFailure))
                    std::rethrow_exception(finalizeFailure);
                failDocumentStep(userFacingErrorMessage(
                    finalizeFailure,
                    QStringLiteral("Angebot konnte nicht finalisiert und daher nicht versendet werden.")));
            }
            finalizedNow = true;
            if (!self)
                failDocumentStep(QStringLiteral("Angebot wurde finalisiert, konnte aber nicht per E-Mail versendet werden."));
            self->m_keys.clear(QStringLiteral("finalize"));
            self->m_finalizedDuringSend = true;
            self->m_offer = finalizedWithShownDelivery(finalized, offerAtOpen);
            ++self->m_offerSerial;
            self->m_conflict = false;
            self->rebuild();
            offer = finalized;
            if (!documentAllows(finalized, QStringLiteral("SEND"), true))
                failDocumentStep(
                    QStringLiteral("Das Angebot wurde finalisiert, kann aber aktuell nicht versendet werden."));
        }
        const QJsonObject answer = co_await sendDocumentEmail(controller, DocumentEmailKind::offer, offer, attempt);
        if (self)
            self->m_pendingEmail = PendingEmailResult{offer, attempt.recipientEmail, answer};
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (isDocumentStepFailure(failure))
        std::rethrow_exception(failure);
    if (self && self->handleOfferConflict(failure)) {
        // A conflict ends the dialog; the banner on the page offers the reload.
        closeDocumentEmailDialogs(self);
        std::rethrow_exception(failure);
    }
    if (!finalizedNow)
        std::rethrow_exception(failure);
    failDocumentStep(userFacingErrorMessage(
        failure, QStringLiteral("Angebot wurde finalisiert, konnte aber nicht per E-Mail versendet werden.")));
}

QCoro::Task<void> OfferDetailPage::previewPdf(QJsonObject offer)
{
    const QPointer<OfferDetailPage> self(this);
    QByteArray bytes;
    try {
        bytes = co_await fetchOfferPdf(m_controller, m_offerId);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self)
            snack(self, failure, kOfferPreviewFallback);
        co_return;
    }
    if (self)
        co_await previewPdfBytes(self, bytes, offerNumberOf(offer));
}

QCoro::Task<void> OfferDetailPage::openPdf()
{
    if (!m_offer)
        co_return;
    const QJsonObject offer = *m_offer;
    if (documentContract(offer).hasAllowedActions && !isDocumentSnapshotReady(offer)) {
        snack(this, QStringLiteral("Finalisiere das Angebot, bevor du das PDF öffnest."), FeedbackSeverity::warning);
        co_return;
    }
    const QPointer<OfferDetailPage> self(this);
    QByteArray bytes;
    try {
        bytes = co_await fetchOfferPdf(m_controller, m_offerId);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self)
            snack(self, failure, defaultSnackFallback);
        co_return;
    }
    if (!self)
        co_return;
    const QString fileName = asString(offer.value(QLatin1String("offerNumber")), QStringLiteral("angebot")) +
                             QStringLiteral(".pdf");
    const QString label = QStringLiteral("PDF (") + fileSizeLabel(bytes.size()) + QLatin1Char(')');
    co_await openDocumentBytes(self, bytes, fileName, label);
}

void OfferDetailPage::copyEmailTemplate()
{
    if (!m_offer)
        return;
    const std::optional<QJsonObject> company = m_controller.selectedCompany();
    const QString body = offerEmailTemplateText(*m_offer, company ? text(*company, "name") : QString());
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard)
        clipboard->setText(body);
    // A clipboard that did not take the text must not be reported as copied.
    if (!clipboard || clipboard->text() != body) {
        snack(this, QStringLiteral("E-Mail-Textvorlage konnte nicht kopiert werden."), FeedbackSeverity::error);
        return;
    }
    snack(this, QStringLiteral("E-Mail-Textvorlage wurde kopiert."), FeedbackSeverity::success);
}

QCoro::Task<void> OfferDetailPage::createInvoice()
{
    if (!m_offer)
        co_return;
    const QPointer<OfferDetailPage> self(this);
    const DocumentContract contract = documentContract(*m_offer);
    if (contract.convertedInvoiceId ||
        !contract.allows(QStringLiteral("CREATE_INVOICE"),
                         documentEffectiveStatus(*m_offer) == QLatin1String("ACCEPTED"))) {
        snack(this, QStringLiteral("Eine Rechnung kann erst aus einem angenommenen Angebot erstellt werden."),
              FeedbackSeverity::warning);
        co_return;
    }
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::info;
    options.headerIcon = Icon(ShellIcon::receipt);
    options.summary = offerConfirmSummary(*m_offer);
    const std::optional<bool> confirmed = co_await confirmDialog(
        this, QStringLiteral("Rechnung als Entwurf erstellen"),
        QStringLiteral("Es wird eine vorausgefüllte Rechnung als Entwurf erstellt, die du anschließend prüfst "
                       "und finalisierst."),
        QStringLiteral("Rechnung aus Angebot erstellen?"), options);
    if (!self || !confirmed.value_or(false) || !self->m_offer)
        co_return;
    AppController &controller = self->m_controller;
    const QJsonObject offer = documentWithId(*self->m_offer, self->m_offerId);
    // Kept until the invoice exists, so that a retry after a lost answer makes no second one.
    const KeyedRequestPtr keyed = self->m_keys.requestFor(QStringLiteral("conversion"));
    QJsonObject invoice;
    try {
        const QJsonValue answer = co_await convertOfferToInvoice(controller, keyed, offer);
        invoice = asMap(answer);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self && !self->handleOfferConflict(failure))
            snack(self, failure, kOfferConversionFallback);
        co_return;
    }
    if (!self) {
        const QPointer<QWidget> noPage;
        co_await offerDetailReloadCore(controller, noPage);
        co_return;
    }
    self->m_keys.clear(QStringLiteral("conversion"));
    snack(self, QStringLiteral("Rechnungsentwurf wurde erstellt."), FeedbackSeverity::success);
    const qint64 invoiceId = asInt(invoice.value(QLatin1String("id")));
    if (invoiceId >= 1) {
        // The invoice exists: it opens at once, in this page's place (above it when a link
        // opened this page, which then shows the converted offer underneath).
        QWidget *invoicePage = createInvoiceDetailPage(controller, invoiceId, true, false);
        const QPointer<QWidget> shown(invoicePage);
        if (showDocumentInPlaceOf(self, invoicePage) == DocumentPageSwap::replaced) {
            co_await offerDetailReloadCore(controller, shown);
            co_return;
        }
    }
    const QPointer<QWidget> warnOn(self.data());
    co_await offerDetailReloadCore(controller, warnOn);
    if (self)
        co_await self->load();
}

QCoro::Task<void> OfferDetailPage::openConvertedInvoice()
{
    if (!m_offer)
        co_return;
    const std::optional<qint64> invoiceId = documentContract(*m_offer).convertedInvoiceId;
    if (!invoiceId)
        co_return;
    const QPointer<OfferDetailPage> self(this);
    co_await push(this, createInvoiceDetailPage(m_controller, *invoiceId, false, false));
    if (self)
        co_await self->load();
}

QCoro::Task<void> OfferDetailPage::duplicateOffer()
{
    if (!m_offer)
        co_return;
    co_await push(this, createOfferEditorPageForDuplicate(m_controller, m_offerId));
}

QCoro::Task<void> OfferDetailPage::deleteOffer()
{
    if (!m_offer)
        co_return;
    if (!documentAllows(*m_offer, QStringLiteral("DELETE"), !isOfferLocked(*m_offer))) {
        snack(this, QStringLiteral("Dieses Angebot kann nicht gelöscht werden."), FeedbackSeverity::info);
        co_return;
    }
    const QPointer<OfferDetailPage> self(this);
    ConfirmDialogOptions options;
    options.destructive = true;
    options.confirmIcon = IconKind::deleteBin;
    options.summary = offerConfirmSummary(*m_offer);
    const std::optional<bool> confirmed = co_await confirmDialog(
        this, QStringLiteral("Löschen"),
        QStringLiteral("Das Angebot wird dauerhaft gelöscht. Das kann nicht rückgängig gemacht werden."),
        QStringLiteral("Angebot löschen?"), options);
    if (!self || !confirmed.value_or(false))
        co_return;
    AppController &controller = self->m_controller;
    try {
        co_await torvana::deleteOffer(controller, self->m_offerId);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self)
            snack(self, failure, defaultSnackFallback);
        co_return;
    }
    // The offer is gone on the service: the page goes even when the lists cannot be refreshed.
    // A page that cannot go (a link opened it) forgets the offer and shows that it is gone.
    if (self && !leaveDocumentPage(self)) {
        self->m_offer.reset();
        self->m_linkedCustomer.reset();
        ++self->m_offerSerial;
        ++self->m_loadSerial;
        self->m_loading = false;
        self->rebuild();
    }
    const QPointer<QWidget> noPage;
    co_await offerDetailReloadCore(controller, noPage);
}

void OfferDetailPage::runAction(const QString &id)
{
    if (const std::function<void()> handler = handlerFor(id))
        handler();
}

std::function<void()> OfferDetailPage::handlerFor(const QString &id)
{
    const QPointer<OfferDetailPage> self(this);
    const QString action = id;
    return [self, action] {
        if (!self || !self->m_offer)
            return;
        if (action == QLatin1String("accept"))
            self->setStatus(QStringLiteral("ACCEPTED"));
        else if (action == QLatin1String("decline"))
            self->setStatus(QStringLiteral("DECLINED"));
        else if (action == QLatin1String("finalize"))
            self->finalizeOffer();
        else if (action == QLatin1String("unlock"))
            self->unlockOffer();
        else if (action == QLatin1String("email"))
            self->sendEmail();
        else if (action == QLatin1String("preview"))
            self->previewPdf(*self->m_offer);
        else if (action == QLatin1String("pdf"))
            self->openPdf();
        else if (action == QLatin1String("template"))
            self->copyEmailTemplate();
        else if (action == QLatin1String("create-invoice"))
            self->createInvoice();
        else if (action == QLatin1String("open-invoice"))
            self->openConvertedInvoice();
        else if (action == QLatin1String("duplicate"))
            self->duplicateOffer();
        else if (action == QLatin1String("delete"))
            self->deleteOffer();
        else if (action == QLatin1String("edit"))
            self->editOffer();
    };
}

QCoro::Task<void> OfferDetailPage::showMoreActions()
{
    if (!m_offer)
        co_return;
    const QJsonObject offer = *m_offer;
    const QList<OfferDetailAction> list = actions();
    const OfferHandsetBar bar = offerHandsetBar(list);
    const auto onBar = [&bar](const OfferDetailAction &action) {
        return (bar.primary && bar.primary->id == action.id) || (bar.secondary && bar.secondary->id == action.id);
    };
    const auto entry = [this](const OfferDetailAction &action) {
        AppSheetAction item;
        item.icon = offerActionIcon(action.id);
        item.label = action.shortLabel.isEmpty() ? action.label : action.shortLabel;
        item.subtitle = action.description;
        item.destructive = action.destructive || action.id == QLatin1String("decline");
        item.key = QStringLiteral("offer-action-") + action.id;
        item.onSelected = handlerFor(action.id);
        return item;
    };
    QList<QList<AppSheetAction>> groups;
    for (OfferActionGroup group : {OfferActionGroup::decision, OfferActionGroup::delivery,
                                   OfferActionGroup::document, OfferActionGroup::reuse}) {
        QList<AppSheetAction> entries;
        for (const OfferDetailAction &action : list)
            if (action.group == group && action.id != QLatin1String("pdf") &&
                action.id != QLatin1String("open-invoice") && !onBar(action))
                entries.append(entry(action));
        if (!entries.isEmpty())
            groups.append(entries);
    }
    QList<AppSheetAction> last;
    if (canEditOffer(offer)) {
        AppSheetAction edit;
        edit.icon = IconKind::edit;
        edit.label = QStringLiteral("Angebot bearbeiten");
        edit.subtitle = QStringLiteral("Empfänger, Positionen und Schlusstext ändern.");
        edit.key = QStringLiteral("offer-action-edit");
        edit.onSelected = handlerFor(QStringLiteral("edit"));
        last.append(edit);
    }
    bool hasDelete = false;
    bool hasUnlock = false;
    for (const OfferDetailAction &action : list) {
        hasDelete = hasDelete || action.id == QLatin1String("delete");
        hasUnlock = hasUnlock || action.id == QLatin1String("unlock");
        if (action.group == OfferActionGroup::change && !onBar(action))
            last.append(entry(action));
    }
    if (!hasDelete && hasUnlock) {
        AppSheetAction locked;
        locked.icon = IconKind::deleteBin;
        locked.label = QStringLiteral("Angebot löschen");
        locked.disabledReason = QStringLiteral("Erst nach dem Entsperren möglich.");
        locked.key = QStringLiteral("offer-action-delete-locked");
        last.append(locked);
    }
    if (!last.isEmpty())
        groups.append(last);
    QStringList subtitle;
    for (const char *key : {"offerNumber", "customerName"}) {
        const QString part = text(offer, key).trimmed();
        if (!part.isEmpty())
            subtitle.append(part);
    }
    co_await showAppActionSheet(this, QStringLiteral("Weitere Aktionen"), subtitle.join(QStringLiteral(" · ")),
                                std::move(groups));
}

// ---------------------------------------------------------------- lines

bool OfferDetailPage::startLineChange(const QJsonObject &offer)
{
    if (canEditOffer(offer))
        return true;
    snack(this, QStringLiteral("Dieses Angebot kann nicht bearbeitet werden."), FeedbackSeverity::info);
    return false;
}

QList<InvoiceLineDraft> OfferDetailPage::lineDrafts(const QJsonObject &offer) const
{
    const QJsonObject company = m_controller.selectedCompany().value_or(QJsonObject());
    return offerLineDraftsFromOffer(offer, defaultLineTaxRate(company));
}

QCoro::Task<void> OfferDetailPage::addOfferLine()
{
    if (!m_offer || m_savingLines)
        co_return;
    const QJsonObject offer = *m_offer;
    if (!startLineChange(offer))
        co_return;
    auto drafts = std::make_shared<QList<InvoiceLineDraft>>(lineDrafts(offer));
    const QJsonObject company = m_controller.selectedCompany().value_or(QJsonObject());
    InvoiceLineDraft line(int(drafts->size()) + 1, defaultLineTaxRate(company));
    line.unitType = QStringLiteral("FLAT");
    drafts->append(line);
    const int index = int(drafts->size()) - 1;
    co_await editLineUntilSaved(offer, drafts, index, QStringLiteral("Position hinzufügen"),
                                QStringLiteral("Angebotsposition wurde hinzugefügt."));
}

QCoro::Task<void> OfferDetailPage::editOfferLine(int index)
{
    if (!m_offer || m_savingLines)
        co_return;
    const QJsonObject offer = *m_offer;
    if (!startLineChange(offer))
        co_return;
    auto drafts = std::make_shared<QList<InvoiceLineDraft>>(lineDrafts(offer));
    if (index < 0 || index >= drafts->size())
        co_return;
    co_await editLineUntilSaved(offer, drafts, index,
                                QStringLiteral("Position ") + QString::number(index + 1) + QStringLiteral(" bearbeiten"),
                                QStringLiteral("Angebotsposition wurde gespeichert."));
}

QCoro::Task<void> OfferDetailPage::editLineUntilSaved(QJsonObject offer,
                                                      std::shared_ptr<QList<InvoiceLineDraft>> drafts, int index,
                                                      QString title, QString successMessage)
{
    const QPointer<OfferDetailPage> self(this);
    const std::shared_ptr<QList<InvoiceLineDraft>> list = std::move(drafts);
    const QJsonObject shown = std::move(offer);
    const QString sheetTitle = std::move(title);
    const QString message = std::move(successMessage);
    for (;;) {
        const bool saved = co_await openLineSheet(shown, list, index, sheetTitle);
        if (!self || !saved)
            co_return;
        const bool stored = co_await self->saveOfferLines(*list, message);
        // A failed save keeps the edit: the sheet opens again with it, unless the offer
        // changed meanwhile (a conflict) or the page went.
        if (!self || stored || self->m_conflict)
            co_return;
    }
}

QCoro::Task<void> OfferDetailPage::moveOfferLine(int index, int step)
{
    if (!m_offer || m_savingLines)
        co_return;
    const QJsonObject offer = *m_offer;
    if (!startLineChange(offer))
        co_return;
    QList<InvoiceLineDraft> drafts = lineDrafts(offer);
    const int target = index + step;
    if (index < 0 || index >= drafts.size() || target < 0 || target >= drafts.size())
        co_return;
    drafts.move(index, target);
    co_await saveOfferLines(std::move(drafts), QStringLiteral("Reihenfolge der Angebotspositionen wurde gespeichert."));
}

QCoro::Task<bool> OfferDetailPage::openLineSheet(QJsonObject offer, std::shared_ptr<QList<InvoiceLineDraft>> drafts,
                                                 int index, QString title)
{
    const QPointer<OfferDetailPage> self(this);
    const std::shared_ptr<QList<InvoiceLineDraft>> list = std::move(drafts);
    // The sheet edits a copy, so that cancelling leaves the list as it was.
    auto line = std::make_shared<InvoiceLineDraft>(list->at(index));
    InvoiceLineEditorSheetInputs inputs;
    inputs.controller = &m_controller;
    inputs.line = line;
    inputs.index = index;
    inputs.currency = offerCurrency(offer);
    inputs.title = std::move(title);
    inputs.aiContextKind = QStringLiteral("OFFER_LINE");
    inputs.aiDocumentContext = offerDetailLineAiContext(offer, m_controller.selectedCompany(), *list, index);
    inputs.footnote = QStringLiteral("Änderungen werden über die Angebots-API gespeichert und aktualisieren "
                                     "Netto, USt. und Brutto sofort.");
    const bool saved = co_await showInvoiceLineEditorSheet(this, std::move(inputs));
    if (!self || !saved)
        co_return false;
    (*list)[index] = *line;
    co_return true;
}

QCoro::Task<bool> OfferDetailPage::saveOfferLines(QList<InvoiceLineDraft> drafts, QString successMessage)
{
    if (!m_offer || m_savingLines)
        co_return false;
    const QPointer<OfferDetailPage> self(this);
    AppController &controller = m_controller;
    const qint64 offerId = m_offerId;
    const QString message = std::move(successMessage);
    const QJsonObject body = offerRequestFromLineDrafts(*m_offer, drafts, smallBusiness(),
                                                        controller.selectedCompanyId(), Clock::today());
    m_savingLines = true;
    rebuild();
    QJsonObject answer;
    std::exception_ptr failure;
    try {
        const QJsonValue raw = co_await updateOffer(controller, offerId, body);
        answer = asMap(raw);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return !failure;
    if (failure) {
        self->m_savingLines = false;
        if (!self->handleOfferConflict(failure)) {
            snack(self, failure, defaultSnackFallback);
            self->rebuild();
        }
        co_return false;
    }
    if (!answer.isEmpty()) {
        self->m_offer = answer;
        ++self->m_offerSerial;
    }
    self->m_conflict = false;
    self->rebuild();
    snack(self, message, FeedbackSeverity::info);
    co_await self->load();
    if (self) {
        const QPointer<QWidget> warnOn(self.data());
        co_await offerDetailReloadCore(controller, warnOn);
    }
    if (self) {
        self->m_savingLines = false;
        self->rebuild();
    }
    co_return true;
}

// ---------------------------------------------------------------- layout

void OfferDetailPage::rebuild()
{
    const FrameSwapMemory kept = retireFrame(this, m_frame, m_scroll);
    m_handset = !isDesktopLayout(this);
    m_frame = m_handset ? buildHandset() : buildDesktop();
    m_column->addWidget(m_frame, 1);
    m_frame->show();
    restoreAfterFrameSwap(this, m_scroll, kept);
}

QWidget *OfferDetailPage::buildDesktop()
{
    auto *frame = new QWidget(this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    PageTopBar *bar = documentDetailTopBar(this, m_offer ? offerNumberOf(*m_offer) : QStringLiteral("Angebot"),
                                           QString(), QStringLiteral("offer"), frame);
    addDocumentDetailRefresh(bar, QStringLiteral("offer"), [this] { load(); });
    if (m_offer && canEditOffer(*m_offer)) {
        QToolButton *edit = createTopBarIconButton(IconKind::edit, QStringLiteral("Angebot bearbeiten"),
                                                   QStringLiteral("offer-edit"), bar);
        connect(edit, &QToolButton::clicked, this, [this] { editOffer(); });
        bar->addAction(edit);
    }
    column->addWidget(bar);
    m_scroll = nullptr;
    if (m_loading) {
        addDocumentDetailLoading(column, QStringLiteral("offer"), frame);
        return frame;
    }
    if (!m_offer) {
        column->addWidget(notFound(frame, false), 1);
        return frame;
    }
    auto *scroll = new PageScrollArea(frame);
    scroll->setObjectName(QStringLiteral("offer-detail-scroll"));
    m_scroll = scroll;
    scroll->contentLayout()->addWidget(desktopContent(*m_offer, scroll->content()));
    scroll->contentLayout()->addStretch(1);
    column->addWidget(scroll, 1);
    return frame;
}

QWidget *OfferDetailPage::desktopContent(const QJsonObject &offer, QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (m_conflict)
        column->addWidget(conflictBanner(content));
    column->addWidget(summaryCard(offer, content));
    if (QWidget *section = actionSection(content))
        column->addWidget(section);
    const QString notes = visibleOfferNotes(text(offer, "notes"));
    if (hasDocumentContext(offer, notes))
        column->addWidget(contextSection(offer, false, content));
    if (isOfferLocked(offer)) {
        auto *locked = new InfoBox(DocumentEditorIcon::lock, QStringLiteral("Angebot gesperrt"),
                                   QStringLiteral("Der versandte Stand ist unveränderlich. Verfügbar bleiben nur "
                                                  "die vom Server freigegebenen Aktionen."),
                                   nullptr, content);
        locked->setObjectName(QStringLiteral("offer-locked-note"));
        column->addWidget(locked);
    }
    const QJsonObject delivery = asMap(offer.value(QLatin1String("latestEmailDelivery")));
    if (!delivery.isEmpty()) {
        auto *card = new EmailDeliveryStatusCard(delivery, QStringLiteral("diesem Angebot"), content);
        card->setObjectName(QStringLiteral("offer-delivery-card"));
        column->addWidget(card);
    }
    column->addWidget(linesSection(offer, content));
    column->addWidget(activitySection(content));
    return content;
}

QWidget *OfferDetailPage::summaryCard(const QJsonObject &offer, QWidget *parent)
{
    const QColor statusColor = statusToneColor(offerStatusTone(offer));
    auto *card = new Card(parent);
    card->setObjectName(QStringLiteral("offer-summary-card"));
    auto *column = new QVBoxLayout(card);
    const QMargins padding = adaptiveCardPadding(card);
    column->setContentsMargins(padding.left(), 0, padding.right(), padding.bottom());
    column->setSpacing(0);
    auto *strip = new QWidget(card);
    strip->setObjectName(QStringLiteral("offer-status-bar"));
    strip->setFixedHeight(4);
    strip->setStyleSheet(QStringLiteral("background: %1; border-bottom-left-radius: 2px; "
                                        "border-bottom-right-radius: 2px;")
                             .arg(statusColor.name()));
    column->addWidget(strip);
    column->addSpacing(padding.top());
    auto *hero = new DetailHeroHeader(ShellIcon::requestQuote, statusColor, offerNumberOf(offer),
                                      asString(offer.value(QLatin1String("customerName")), QStringLiteral("Kunde")),
                                      offerDetailStatusLabel(offer), statusColor, card);
    hero->setObjectName(QStringLiteral("offer-hero"));
    column->addWidget(hero);
    column->addSpacing(16);

    auto *box = new Card(card);
    box->setObjectName(QStringLiteral("offer-value-panel"));
    box->setElevated(false);
    box->setFill(withAlpha(colors::primary, 18));
    box->setBorder(withAlpha(colors::primary, 40));
    box->setRadius(14);
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(18, 16, 18, 16);
    boxColumn->setSpacing(6);
    boxColumn->addWidget(offerDetailText(QStringLiteral("Angebotswert"), 12, 700, colors::darkTone, box));
    TextLabel *gross = offerDetailText(offerMoney(offer, "grossAmount"), 30, 700, colors::ink, box,
                                       QStringLiteral("offer-gross-amount"));
    gross->setMaxLines(2);
    boxColumn->addWidget(gross);
    const QString tax = taxFree(offer) ? QStringLiteral("USt. entfällt")
                                       : QStringLiteral("USt. ") + offerMoney(offer, "taxAmount");
    boxColumn->addWidget(offerDetailText(QStringLiteral("Netto ") + offerMoney(offer, "netAmount") +
                                             QStringLiteral(" · ") + tax,
                                         13, 600, colors::muted, box, QStringLiteral("offer-net-line")));
    column->addWidget(box);
    column->addSpacing(14);

    auto *grid = new QWidget(card);
    grid->setObjectName(QStringLiteral("offer-facts"));
    auto *gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(8);
    int place = 0;
    const auto addTile = [&](Icon icon, const QString &label, const QString &value, const QColor &color,
                             const QString &key) {
        auto *tile = new DetailInfoTile(icon, label, value, color, {}, grid);
        tile->setObjectName(key);
        gridLayout->addWidget(tile, place / 4, place % 4);
        ++place;
    };
    addTile(IconKind::calendar, QStringLiteral("Angebotsdatum"), formatDate(text(offer, "offerDate")),
            colors::primary, QStringLiteral("offer-tile-date"));
    const QString validUntil = text(offer, "validUntil").trimmed();
    addTile(IconKind::schedule, QStringLiteral("Gültig bis"),
            validUntil.isEmpty() ? QStringLiteral("Keine Frist") : formatDate(validUntil),
            offerDetailDeadlinePassed(offer) ? kOfferExpiredRed : kOfferDeadlineAmber,
            QStringLiteral("offer-tile-valid-until"));
    addTile(IconKind::document, QStringLiteral("Bindung"),
            offerBindingTypeLabel(offer.value(QLatin1String("bindingType"))), colors::primary,
            QStringLiteral("offer-tile-binding"));
    const QString salutation = customerGenderLabel(offer.value(QLatin1String("customerGender")));
    if (salutation != QLatin1String("-"))
        addTile(IconKind::person, QStringLiteral("Anrede"), salutation, colors::primary,
                QStringLiteral("offer-tile-salutation"));
    for (int c = 0; c < 4; ++c)
        gridLayout->setColumnStretch(c, 1);
    column->addWidget(grid);

    const bool review = documentContract(offer).snapshotState == DocumentSnapshotState::reviewRequired;
    QStringList lines;
    for (const QString &line : {documentLifecycleSummary(offer, !review), documentStoredPdfSummary(offer)})
        if (!line.isEmpty())
            lines.append(line);
    if (review || !lines.isEmpty()) {
        column->addSpacing(10);
        if (review) {
            auto *badge = new StatusBadge(QStringLiteral("Positionen müssen geprüft werden"), kOfferReviewAmber, card);
            badge->setObjectName(QStringLiteral("offer-review-required"));
            column->addWidget(badge, 0, Qt::AlignLeft);
        }
        for (const QString &line : lines) {
            column->addSpacing(6);
            column->addWidget(offerDetailText(line, 12, 500, colors::muted, card));
        }
    }
    return card;
}

QWidget *OfferDetailPage::actionSection(QWidget *parent)
{
    const QList<OfferDetailAction> list = m_loading ? QList<OfferDetailAction>() : actions();
    if (list.isEmpty())
        return nullptr;
    auto *card = new SectionCard(QStringLiteral("Aktionen"), {}, parent);
    card->setObjectName(QStringLiteral("offer-actions"));
    auto *grid = new QWidget(card);
    grid->setObjectName(QStringLiteral("offer-action-grid"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QList<OfferDetailAction> ordered;
    for (const OfferDetailAction &action : list)
        if (action.primary)
            ordered.append(action);
    for (const OfferDetailAction &action : list)
        if (!action.primary)
            ordered.append(action);
    int index = 0;
    for (const OfferDetailAction &action : ordered) {
        DetailActionTile::Options look;
        look.color = offerAccentColor(action.accent);
        look.primary = action.primary;
        look.destructive = action.destructive;
        auto *tile = new DetailActionTile(offerActionIcon(action.id), action.label, handlerFor(action.id), look, grid);
        tile->setObjectName(QStringLiteral("offer-action-") + action.id);
        layout->addWidget(tile, index / 3, index % 3);
        ++index;
    }
    for (int c = 0; c < 3; ++c)
        layout->setColumnStretch(c, 1);
    card->addWidget(grid);
    return card;
}

QWidget *OfferDetailPage::lineButtons(int index, int count, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("offer-line-actions-") + QString::number(index));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const QPointer<OfferDetailPage> self(this);
    const QString suffix = QString::number(index);
    layout->addWidget(offerLineMoveButton(
        Icon(LineEditorIcon::arrowUp), QStringLiteral("Nach oben"), QStringLiteral("offer-line-move-up-") + suffix,
        !m_savingLines && index > 0,
        [self, index] {
            if (self)
                self->moveOfferLine(index, -1);
        },
        row));
    layout->addWidget(offerLineMoveButton(
        Icon(LineEditorIcon::arrowDown), QStringLiteral("Nach unten"),
        QStringLiteral("offer-line-move-down-") + suffix, !m_savingLines && index < count - 1,
        [self, index] {
            if (self)
                self->moveOfferLine(index, 1);
        },
        row));
    QPushButton *edit = createButton(QStringLiteral("Bearbeiten"), ButtonVariant::text, IconKind::edit, row);
    edit->setObjectName(QStringLiteral("offer-line-edit-") + suffix);
    edit->setEnabled(!m_savingLines);
    connect(edit, &QPushButton::clicked, this, [self, index] {
        if (self)
            self->editOfferLine(index);
    });
    layout->addWidget(edit);
    return row;
}

QWidget *OfferDetailPage::linesSection(const QJsonObject &offer, QWidget *parent)
{
    auto *card = new SectionCard(QStringLiteral("Positionen"), {}, parent);
    card->setObjectName(QStringLiteral("offer-lines"));
    card->contentLayout()->setSpacing(8);
    const bool editable = canEditOffer(offer);
    const bool small = smallBusiness();
    const bool free = taxFree(offer);
    const QString currency = offerCurrency(offer);
    const QList<OfferLineDisplay> shown = offerLineDisplays(lineDrafts(offer), currency, small, free);
    if (shown.isEmpty()) {
        auto *empty = new InfoBox(ShellIcon::requestQuote, QStringLiteral("Keine Positionen"),
                                  QStringLiteral("Füge eine Position hinzu, bevor das Angebot versendet wird."),
                                  nullptr, card);
        empty->setObjectName(QStringLiteral("offer-lines-empty"));
        card->addWidget(empty);
    }
    for (int i = 0; i < shown.size(); ++i) {
        const OfferLineDisplay &line = shown.at(i);
        DocumentLineTile::Content content;
        content.position = line.position;
        content.title = line.title;
        content.subtitle = line.subtitle;
        content.amount = formatMoney(line.gross, currency);
        content.summary = line.summary;
        if (editable)
            content.actions.append(lineButtons(i, int(shown.size()), nullptr));
        auto *tile = new DocumentLineTile(content, card);
        tile->setObjectName(QStringLiteral("offer-line-") + QString::number(i));
        card->addWidget(tile);
    }
    if (!shown.isEmpty()) {
        DocumentTotalsSummary::Values values;
        values.net = asDouble(offer.value(QLatin1String("netAmount")));
        values.tax = asDouble(offer.value(QLatin1String("taxAmount")));
        values.gross = asDouble(offer.value(QLatin1String("grossAmount")));
        values.currency = currency;
        values.lineTaxRates = offerLineTaxRates(offer);
        values.smallBusiness = small;
        auto *totals = new DocumentTotalsSummary(values, card);
        totals->setObjectName(QStringLiteral("offer-totals"));
        card->addWidget(totals);
    }
    if (editable) {
        QPushButton *add = createButton(QStringLiteral("Position hinzufügen"), ButtonVariant::outlined,
                                        m_savingLines ? std::nullopt : std::optional<IconKind>(IconKind::add), card);
        add->setObjectName(QStringLiteral("offer-add-line"));
        add->setEnabled(!m_savingLines);
        connect(add, &QPushButton::clicked, this, [this] { addOfferLine(); });
        if (m_savingLines) {
            auto *row = new QHBoxLayout();
            row->addWidget(new BusyIndicator(16, colors::primary, 2, card));
            row->addWidget(add, 1);
            card->contentLayout()->addLayout(row);
        } else {
            card->addWidget(add);
        }
    }
    return card;
}

QWidget *OfferDetailPage::conflictBanner(QWidget *parent)
{
    const QPointer<OfferDetailPage> self(this);
    auto *banner = new DocumentConflictBanner(
        QStringLiteral("Dieses Angebot"),
        [self] {
            if (self)
                self->reloadAfterConflict();
        },
        m_reloadingAfterConflict, parent);
    banner->setObjectName(QStringLiteral("offer-conflict-banner"));
    return banner;
}

QWidget *OfferDetailPage::contextSection(const QJsonObject &offer, bool handset, QWidget *parent)
{
    DocumentContextSection::Options options;
    options.document = offer;
    if (!handset)
        options.notes = visibleOfferNotes(text(offer, "notes"));
    options.showRecipientHeader = handset;
    if (m_linkedCustomer) {
        const QPointer<OfferDetailPage> self(this);
        options.onOpenCustomer = [self] {
            if (self)
                self->openLinkedCustomer();
        };
        if (handset)
            options.phone = dialablePhoneNumber(text(*m_linkedCustomer, "phone"));
    }
    auto *section = new DocumentContextSection(options, parent);
    section->setObjectName(QStringLiteral("offer-context"));
    return section;
}

QWidget *OfferDetailPage::activitySection(QWidget *parent)
{
    // One card for the page's life: a rebuild moves it into the new frame, where it keeps
    // what it loaded; only a new load of the offer reloads it.
    if (m_activity) {
        if (QWidget *previous = m_activity->parentWidget(); previous && previous->layout())
            previous->layout()->removeWidget(m_activity);
        m_activity->setReloadToken(m_activityReloadToken);
        return m_activity;
    }
    m_activity = new EntityActivitySection(m_controller, EntityActivityKind::offer, m_offerId, true, {}, parent,
                                           m_activityReloadToken);
    m_activity->setObjectName(QStringLiteral("offer-activity"));
    return m_activity;
}

QWidget *OfferDetailPage::notFound(QWidget *parent, bool withRetry)
{
    auto *scroll = new PageScrollArea(parent);
    QVBoxLayout *column = scroll->contentLayout();
    if (withRetry)
        column->addStretch(1);
    auto *empty = new EmptyState(Icon(ShellIcon::requestQuote), QStringLiteral("Angebot nicht gefunden"),
                                 QStringLiteral("Das Angebot konnte nicht geladen werden."), scroll->content());
    empty->setObjectName(QStringLiteral("offer-not-found"));
    column->addWidget(empty);
    if (withRetry) {
        column->addSpacing(12);
        QPushButton *retry = createButton(QStringLiteral("Erneut versuchen"), ButtonVariant::outlined,
                                          IconKind::refresh, scroll->content());
        retry->setObjectName(QStringLiteral("offer-load-retry"));
        retry->setMinimumSize(48, 48);
        connect(retry, &QPushButton::clicked, this, [this] { load(); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return scroll;
}

// ---------------------------------------------------------------- handset

QWidget *OfferDetailPage::buildHandset()
{
    auto *frame = new QWidget(this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const std::optional<QJsonObject> &offer = m_offer;
    PageTopBar *bar = documentDetailTopBar(this, offer ? offerNumberOf(*offer) : QStringLiteral("Angebot"),
                                           offer ? text(*offer, "customerName").trimmed() : QString(),
                                           QStringLiteral("offer"), frame);
    if (offer) {
        if (!m_loading && canEditOffer(*offer)) {
            QToolButton *edit = createTopBarIconButton(IconKind::edit, QStringLiteral("Angebot bearbeiten"),
                                                       QStringLiteral("offer-edit"), bar);
            connect(edit, &QToolButton::clicked, this, [this] { editOffer(); });
            bar->addAction(edit);
        }
        addDocumentDetailMoreActions(bar, QStringLiteral("offer"), !m_loading, [this] { showMoreActions(); });
    }
    column->addWidget(bar);
    if (offer && m_loading)
        column->addWidget(documentDetailReloadStrip(QStringLiteral("offer"), frame));
    m_scroll = nullptr;
    if (!offer) {
        if (m_loading) {
            addDocumentDetailLoading(column, QStringLiteral("offer"), frame);
        } else {
            column->addWidget(notFound(frame, true), 1);
        }
        return frame;
    }
    auto *scroll = new PageScrollArea(frame, [](AppViewportClass viewport) {
        const int side = viewport == AppViewportClass::compact ? 12 : 16;
        return QMargins(side, 16, side, 16);
    });
    scroll->setObjectName(QStringLiteral("offer-detail-scroll"));
    m_scroll = scroll;
    scroll->contentLayout()->addWidget(handsetContent(*offer, scroll->content()));
    scroll->contentLayout()->addStretch(1);
    // The content stays on screen during a reload but takes no input.
    scroll->content()->setAttribute(Qt::WA_TransparentForMouseEvents, m_loading);
    column->addWidget(scroll, 1);
    if (QWidget *actionBar = handsetActionBar(frame))
        column->addWidget(actionBar);
    return frame;
}

QWidget *OfferDetailPage::handsetContent(const QJsonObject &offer, QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (m_conflict)
        column->addWidget(conflictBanner(content));
    column->addWidget(handsetStatusCard(offer, content));
    column->addWidget(contextSection(offer, true, content));
    column->addWidget(handsetFactsCard(offer, content));
    column->addWidget(handsetLinesCard(offer, content));
    if (!lineDrafts(offer).isEmpty())
        column->addWidget(handsetTotalsCard(offer, content));
    const QString notes = visibleOfferNotes(text(offer, "notes")).trimmed();
    if (!notes.isEmpty()) {
        auto *card = new DocumentInfoCard(QStringLiteral("Hinweis auf dem Angebot"), nullptr,
                                          {new RichNotesText(notes)}, 8, 16, nullptr, content);
        card->setObjectName(QStringLiteral("offer-notes-card"));
        column->addWidget(card);
    }
    const QJsonObject delivery = asMap(offer.value(QLatin1String("latestEmailDelivery")));
    if (!delivery.isEmpty()) {
        auto *card = new EmailDeliveryStatusCard(delivery, QStringLiteral("diesem Angebot"), content);
        card->setObjectName(QStringLiteral("offer-delivery-card"));
        column->addWidget(card);
    }
    column->addWidget(activitySection(content));
    return content;
}

QWidget *OfferDetailPage::handsetStatusCard(const QJsonObject &offer, QWidget *parent)
{
    auto *card = new Card(parent);
    card->setObjectName(QStringLiteral("offer-status-card"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto *pills = new QHBoxLayout();
    pills->setSpacing(6);
    auto *status = new StatusPill(offerListStatusLabel(offer), offerListStatusTone(offer), card);
    status->setObjectName(QStringLiteral("offer-status-pill"));
    pills->addWidget(status);
    pills->addWidget(new StatusPill(offerBindingTypeLabel(offer.value(QLatin1String("bindingType"))),
                                    accentPillTone(colors::blueGrey), card));
    if (documentContract(offer).snapshotState == DocumentSnapshotState::reviewRequired) {
        auto *review = new StatusPill(QStringLiteral("Positionen müssen geprüft werden"),
                                      accentPillTone(kOfferReviewAmber), card);
        review->setObjectName(QStringLiteral("offer-review-required"));
        pills->addWidget(review);
    }
    pills->addStretch(1);
    column->addLayout(pills);
    column->addWidget(offerDetailText(QStringLiteral("Angebotswert"), 13, 600, colors::muted, card));
    TextLabel *gross =
        offerDetailText(offerMoney(offer, "grossAmount"), 30, 700, colors::ink, card, QStringLiteral("offer-gross-amount"));
    gross->setWrapping(false);
    column->addWidget(gross);
    column->addWidget(new HorizontalDivider(1, card));

    const QString validUntil = text(offer, "validUntil").trimmed();
    const QString until = validUntil.isEmpty() ? QString() : QStringLiteral("Gültig bis ") + formatDate(validUntil);
    const QString countdown = offerDeadlineCountdown(offer);
    Icon icon = IconKind::calendar;
    QString main;
    QString second;
    bool highlighted = true;
    if (!countdown.isEmpty()) {
        icon = IconKind::schedule;
        main = countdown;
        second = until;
    } else if (isOfferExpired(offer)) {
        icon = IconKind::warning;
        main = offerDeadlineHint(offer);
        if (main.isEmpty())
            main = QStringLiteral("Abgelaufen");
        second = until;
    } else if (!validUntil.isEmpty()) {
        main = until;
        second = offerDeadlineHint(offer);
        highlighted = false;
    } else {
        main = QStringLiteral("Keine Frist festgelegt");
        highlighted = false;
    }
    auto *deadline = new QHBoxLayout();
    deadline->setSpacing(10);
    deadline->addWidget(new IconView(icon, 20, highlighted ? colors::warningIcon : colors::muted, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(offerDetailText(main, 14, 600, highlighted ? colors::warningInk : colors::ink, card,
                                     QStringLiteral("offer-deadline-text")));
    if (!second.isEmpty())
        texts->addWidget(offerDetailText(second, 13, 500, colors::muted, card));
    deadline->addLayout(texts, 1);
    column->addLayout(deadline);
    return card;
}

QWidget *OfferDetailPage::handsetFactsCard(const QJsonObject &offer, QWidget *parent)
{
    QList<QWidget *> rows;
    rows.append(new DocumentInfoRow(QStringLiteral("Angebotsdatum"), formatDate(text(offer, "offerDate"))));
    const bool review = documentContract(offer).snapshotState == DocumentSnapshotState::reviewRequired;
    const QString lifecycle = documentLifecycleSummary(offer, !review);
    if (!lifecycle.isEmpty())
        rows.append(new DocumentInfoRow(QStringLiteral("Stand"), lifecycle));
    const QString pdf = documentStoredPdfSummary(offer);
    if (!pdf.isEmpty())
        rows.append(new DocumentInfoRow(QStringLiteral("PDF"), pdf));
    const QList<OfferDetailAction> list = actions();
    const auto has = [&list](const char *id) {
        return std::any_of(list.cbegin(), list.cend(),
                           [id](const OfferDetailAction &action) { return action.id == QLatin1String(id); });
    };
    if (has("pdf")) {
        QPushButton *open = createButton(QStringLiteral("PDF öffnen"), ButtonVariant::outlined, std::nullopt);
        open->setIcon(kitIcon(DocumentFileIcon::pdf, colors::primary));
        open->setObjectName(QStringLiteral("offer-open-pdf"));
        open->setMinimumHeight(48);
        const std::function<void()> run = handlerFor(QStringLiteral("pdf"));
        connect(open, &QPushButton::clicked, this, [run] { run(); });
        rows.append(open);
    }
    DocumentInfoCardLink *link = nullptr;
    if (has("open-invoice")) {
        link = new DocumentInfoCardLink(QStringLiteral("Rechnung öffnen"), handlerFor(QStringLiteral("open-invoice")),
                                        Icon(ShellIcon::receipt));
        link->setObjectName(QStringLiteral("offer-converted-invoice-link"));
    }
    auto *card = new DocumentInfoCard(QStringLiteral("Angebotsdaten"), nullptr, rows, 8, link ? 0 : 16, link, parent);
    card->setObjectName(QStringLiteral("offer-facts-card"));
    return card;
}

QWidget *OfferDetailPage::handsetLinesCard(const QJsonObject &offer, QWidget *parent)
{
    const bool editable = canEditOffer(offer);
    const bool free = taxFree(offer);
    const QString currency = offerCurrency(offer);
    const QList<OfferLineDisplay> shown = offerLineDisplays(lineDrafts(offer), currency, smallBusiness(), free);
    QList<QWidget *> rows;
    if (isOfferLocked(offer)) {
        QPushButton *unlock = nullptr;
        if (documentAllows(offer, QStringLiteral("UNLOCK"), false)) {
            unlock = createButton(QStringLiteral("Entsperren"), ButtonVariant::text);
            unlock->setObjectName(QStringLiteral("offer-unlock-inline"));
            unlock->setMinimumSize(48, 48);
            unlock->setEnabled(!m_loading);
            connect(unlock, &QPushButton::clicked, this, [this] { unlockOffer(); });
        }
        auto *note = new OfferInlineNote(QStringLiteral("Angebot gesperrt"), lockedOfferText(offer),
                                         DocumentEditorIcon::lock, unlock);
        note->setObjectName(QStringLiteral("offer-locked-note"));
        rows.append(note);
    }
    for (int i = 0; i < shown.size(); ++i) {
        const OfferLineDisplay &line = shown.at(i);
        QList<QWidget *> buttons;
        if (editable)
            buttons.append(lineButtons(i, int(shown.size()), nullptr));
        auto *row = new OfferLineRow(line.position, line.title, formatMoney(line.net, currency), line.summary,
                                     line.subtitle, buttons);
        row->setObjectName(QStringLiteral("offer-line-") + QString::number(i));
        rows.append(row);
    }
    if (shown.isEmpty()) {
        auto *note = new OfferInlineNote(QStringLiteral("Keine Positionen"),
                                         QStringLiteral("Füge eine Position hinzu, bevor das Angebot versendet wird."),
                                         ShellIcon::requestQuote);
        note->setObjectName(QStringLiteral("offer-lines-empty"));
        rows.append(note);
    }
    if (editable) {
        QPushButton *add = createButton(QStringLiteral("Position hinzufügen"), ButtonVariant::outlined,
                                        m_savingLines ? std::nullopt : std::optional<IconKind>(IconKind::add));
        add->setObjectName(QStringLiteral("offer-add-line"));
        add->setMinimumHeight(48);
        add->setEnabled(!m_savingLines);
        connect(add, &QPushButton::clicked, this, [this] { addOfferLine(); });
        rows.append(add);
    }
    QString count = shown.size() == 1 ? QStringLiteral("1 Position")
                                      : QString::number(shown.size()) + QStringLiteral(" Positionen");
    if (!shown.isEmpty() && !free)
        count += QStringLiteral(", Preise netto");
    auto *trailing = offerDetailText(count, 13, 500, colors::muted, nullptr, QStringLiteral("offer-lines-count"));
    trailing->setWrapping(false);
    auto *card = new DocumentInfoCard(QStringLiteral("Positionen"), trailing, rows, 8, 16, nullptr, parent);
    card->setObjectName(QStringLiteral("offer-lines-card"));
    return card;
}

QWidget *OfferDetailPage::handsetTotalsCard(const QJsonObject &offer, QWidget *parent)
{
    QList<QWidget *> rows;
    if (taxFree(offer)) {
        rows.append(new DocumentInfoRow(QStringLiteral("Umsatzsteuer"), QStringLiteral("entfällt (Kleinunternehmer)")));
    } else {
        rows.append(new DocumentInfoRow(QStringLiteral("Nettobetrag"), offerMoney(offer, "netAmount")));
        rows.append(new DocumentInfoRow(documentTaxLabel(offerLineTaxRates(offer)), offerMoney(offer, "taxAmount")));
    }
    rows.append(new HorizontalDivider(1));
    auto *total = new OfferTotalLine(QStringLiteral("Gesamtbetrag"), offerMoney(offer, "grossAmount"));
    total->setObjectName(QStringLiteral("offer-total"));
    rows.append(total);
    auto *card = new DocumentInfoCard(QStringLiteral("Summen"), nullptr, rows, 8, 16, nullptr, parent);
    card->setObjectName(QStringLiteral("offer-totals-card"));
    return card;
}

QWidget *OfferDetailPage::handsetActionBar(QWidget *parent)
{
    const OfferHandsetBar bar = offerHandsetBar(actions());
    if (bar.isEmpty())
        return nullptr;
    const auto button = [this](const OfferDetailAction &action, bool filled, const QString &label,
                               std::optional<Icon> icon) {
        QPushButton *made = createButton(label, filled ? ButtonVariant::filled : ButtonVariant::outlined, std::nullopt);
        if (icon)
            made->setIcon(kitIcon(*icon, filled ? colors::white : colors::primary));
        made->setObjectName(QStringLiteral("offer-") + action.id + QStringLiteral("-action"));
        made->setMinimumHeight(48);
        made->setEnabled(!m_loading);
        const std::function<void()> run = handlerFor(action.id);
        connect(made, &QPushButton::clicked, this, [run] { run(); });
        return made;
    };
    QPushButton *primary = nullptr;
    QPushButton *secondary = nullptr;
    if (bar.primary && bar.primary->id == QLatin1String("accept")) {
        primary = button(*bar.primary, true, QStringLiteral("Als angenommen markieren"), std::nullopt);
        if (bar.secondary)
            secondary = button(*bar.secondary, false, QStringLiteral("Ablehnen"), std::nullopt);
    } else {
        if (bar.primary)
            primary = button(*bar.primary, true, bar.primary->label, offerActionIcon(bar.primary->id));
        if (bar.secondary)
            secondary =
                button(*bar.secondary, false, bar.secondary->label, Icon(DocumentFileIcon::pdf));
    }
    auto *actionBar = primary ? new OfferActionBar(primary, secondary, std::nullopt, parent)
                              : new OfferActionBar(secondary, nullptr, std::nullopt, parent);
    actionBar->setObjectName(QStringLiteral("offer-action-bar"));
    return actionBar;
}

} // namespace torvana
