/*
 * Shows one stored offer and runs the steps a user can take on it. The shared detail page loads
 * the document and carries out keyed requests; the code here supplies the offer's wording, rules
 * and requests, and builds a desktop and a handset layout from the JSON in m_document. Tiles, bar
 * buttons and sheet entries are made from action ids, and runStep turns such an id into the
 * matching method. That method checks the current document again, asks first where the step needs
 * it, and then hands the request on. Several methods keep a QPointer across a wait, because the
 * page can be closed while a dialog or an answer is pending.
 */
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
#include "documents/document_detail_lines.h"
#include "documents/document_detail_views.h"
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
// Used by the deadline tile whenever the deadline has not passed, which includes an offer without
// any deadline.
const QColor kOfferDeadlineAmber{0xB4, 0x53, 0x09};
const QColor kOfferReviewAmber{0xF5, 0x9E, 0x0B};

// A compact viewport gets 12 at the sides and every other class 16, while top and bottom stay at
// 16. The function's address goes into the kind below, so its signature has to keep matching that
// callback.
QMargins offerDetailHandsetPadding(AppViewportClass viewport)
{
    const int side = viewport == AppViewportClass::compact ? 12 : 16;
    return QMargins(side, 16, side, 16);
}

// Gathers everything the shared detail page has to know about offers. It is called while the base
// class is still being constructed, so it is a free function and its lambdas capture nothing: they
// work from their arguments alone and must not reach for members of the page.
DocumentDetailKind offerDetailKind()
{
    DocumentDetailKind kind;
    kind.key = QStringLiteral("offer");
    kind.deliveryType = QStringLiteral("OFFER");
    kind.noun = QStringLiteral("Angebot");
    kind.withArticle = QStringLiteral("Das Angebot");
    kind.demonstrative = QStringLiteral("Dieses Angebot");
    kind.notFoundIcon = Icon(ShellIcon::requestQuote);
    kind.statusAction = QStringLiteral("status");
    kind.statusField = QStringLiteral("status");
    // Larger touch targets, a success said at once and a warning when the lists stay behind.
    kind.largeRetry = kind.successBeforeReload = kind.warnWhenCoreDataFails = true;
    kind.handsetPadding = &offerDetailHandsetPadding;
    kind.numberField = QStringLiteral("offerNumber");
    kind.collection = DocumentCollection::offers;
    kind.email.kind = [](const QJsonObject &) { return DocumentEmailKind::offer; };
    // SEND is judged together with the lock state, while FINALIZE below passes a plain false:
    // nothing on this page argues for finalising, so that permission has to come from the
    // document.
    kind.email.maySend = [](const QJsonObject &offer) {
        return documentAllows(offer, QStringLiteral("SEND"), !isOfferLocked(offer));
    };
    kind.email.mayFinalize = [](const QJsonObject &offer) {
        return documentAllows(offer, QStringLiteral("FINALIZE"), false);
    };
    kind.email.refusal = &offerValidityErrorForEmailSend;
    kind.email.recipient = &preferredOfferRecipientEmail;
    kind.email.sentMessage = [](const QJsonObject &, const QString &recipient, const QString &note) {
        QString message = QStringLiteral("Angebot wurde per E-Mail an ") + recipient + QStringLiteral(" versendet.");
        // The separating space is added together with the note, so a message without a note ends
        // cleanly at its full stop.
        if (!note.isEmpty())
            message += QLatin1Char(' ') + note;
        return message;
    };
    // Outside the class this name means the request function from offer_api.h. Inside the page's
    // methods the same name finds the method instead, which is why they write torvana:: in front
    // of it.
    kind.email.finalize = &finalizeOffer;
    // A new line is a flat amount; a failed save opens its sheet again with the edit.
    kind.lineNoun = QStringLiteral("Angebotsposition");
    kind.newLineUnitType = QStringLiteral("FLAT");
    kind.reopenLineSheetAfterFailure = true;
    return kind;
}

// Amount and currency are read from the same offer, so every figure formatted here carries that
// offer's own currency. A missing key reaches formatMoney as an undefined value, not as zero, and
// it is formatMoney that decides how this looks.
QString offerMoney(const QJsonObject &offer, const char *key)
{
    return formatMoney(offer.value(QLatin1String(key)), offerCurrency(offer));
}

// Names only the icons that are particular to offers. Other ids, for example "finalize" or
// "delete", fall through to the icons shared by the document pages. An id added for offers alone
// needs its own line here, above that last return.
Icon offerActionIcon(const QString &id)
{
    if (id == QLatin1String("accept"))
        return IconKind::checkCircle;
    if (id == QLatin1String("decline"))
        return IconKind::block;
    if (id == QLatin1String("template"))
        return LineEditorIcon::copy;
    if (id == QLatin1String("create-invoice"))
        return ShellIcon::receipt;
    if (id == QLatin1String("open-invoice"))
        return IconKind::openInNew;
    return DocumentDetailPage::commonActionIcon(id);
}

QColor offerAccentColor(OfferActionAccent accent)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when an accent is added. Until then such an accent would come out in the primary
    // colour, as blue does.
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

} // namespace

OfferDetailPage::OfferDetailPage(AppController &controller, qint64 offerId, QWidget *parent)
    : DocumentDetailPage(controller, offerId, offerDetailKind(), parent)
{
    setObjectName(QStringLiteral("offer-detail-page"));
    // Called in this body and not earlier, because the base class and the members are complete by
    // now. A virtual call made from a base constructor would not reach the versions this class
    // defines.
    start();
}

OfferDetailPage::~OfferDetailPage() = default;

// The list is worked out anew from m_document on each call and is empty before the first load.
// Tiles, action bar and sheet all ask here, so after a reload they agree on what is possible
// without any list having to be refreshed.
QList<OfferDetailAction> OfferDetailPage::actions() const
{
    if (!m_document)
        return {};
    return offerDetailActions(*m_document);
}

// Compares with a real JSON true. A missing field, null, the number 1 or the text "true" all count
// as false, and so does having no selected company.
bool OfferDetailPage::smallBusiness() const
{
    const std::optional<QJsonObject> company = m_controller.selectedCompany();
    return company && company->value(QLatin1String("smallBusiness")) == QJsonValue(true);
}

// The company's setting is only one of the two inputs, the offer itself is the other. Code that
// decides whether tax is shown should ask this method and not smallBusiness() alone.
bool OfferDetailPage::taxFree(const QJsonObject &offer) const
{
    return isTaxFreeOffer(offer, smallBusiness());
}

// ---------------------------------------------------------------- loading

QStringList OfferDetailPage::keyedSteps() const
{
    // These names have to equal the first argument of the runKeyedChange and runKeyedCreation
    // calls further down. The status change is not among them: it goes through runStatusChange and
    // has its name in the kind's statusAction.
    return {QStringLiteral("finalize"), QStringLiteral("unlock"), QStringLiteral("conversion")};
}

void OfferDetailPage::addTopBarActions(PageTopBar *bar, bool handset)
{
    // On a handset the button is left out while the offer loads, on the desktop it stays. An offer
    // that may not be edited gets no button in either layout.
    if (!m_document || !canEditOffer(*m_document) || (handset && m_loading))
        return;
    QToolButton *edit = createTopBarIconButton(IconKind::edit, QStringLiteral("Angebot bearbeiten"),
                                               QStringLiteral("offer-edit"), bar);
    // Editing is a change of its own: it waits while another one runs.
    edit->setEnabled(!isChanging());
    connect(edit, &QToolButton::clicked, this, [this] { editOffer(); });
    bar->addAction(edit);
}

// The decision dialog builds its summary with the same helper, so every confirmation on this page
// describes the offer in the same way.
ConfirmDialogSummaryData OfferDetailPage::confirmSummary(const QJsonObject &offer) const
{
    return offerConfirmSummary(offer);
}

// ---------------------------------------------------------------- e-mail

void OfferDetailPage::previewForEmail(const QJsonObject &offer)
{
    // The returned task is dropped on purpose. A QCoro task starts at once and runs on without its
    // task object, so the preview continues while the caller goes ahead.
    previewPdf(offer);
}

// Opens the editor with the loaded document, not with the id alone. It refuses to start while
// another change runs, the same condition that disables the button in the top bar; the check is
// repeated here because the handset sheet can reach this method as well.
QCoro::Task<void> OfferDetailPage::editOffer()
{
    if (!m_document || isChanging())
        co_return;
    const QPointer<OfferDetailPage> self(this);
    AppController &controller = m_controller;
    co_await push(this, createOfferEditorPage(controller, *m_document));
    if (!self)
        co_return;
    // The editor's result is not looked at, so the offer is loaded again whether or not anything
    // was saved. The page's own document comes first and the shared data after it, with a check in
    // between because the page may have been closed during the load.
    co_await self->load();
    if (self)
        co_await self->reloadCoreData(false);
}

QCoro::Task<void> OfferDetailPage::openLinkedCustomer()
{
    if (!m_linkedCustomer)
        co_return;
    const qint64 customerId = asInt(m_linkedCustomer->value(QLatin1String("id")));
    // Only a positive id opens a page. A linked customer whose id reads as zero leads nowhere, and
    // no message is shown.
    if (customerId > 0)
        co_await push(this, createCustomerDetailPage(m_controller, customerId));
}

// ---------------------------------------------------------------- actions

QCoro::Task<void> OfferDetailPage::setStatus(QString target)
{
    if (!m_document)
        co_return;
    const QPointer<OfferDetailPage> self(this);
    // A copy taken before the dialog opens, with the id of this page set in it. Permission,
    // validity and the dialog's summary all look at this one state, even if m_document is replaced
    // while the user is deciding.
    const QJsonObject offer = documentWithId(*m_document, m_documentId);
    // Everything other than "ACCEPTED" is handled as a decline, in the permission check, the
    // dialog and the message alike. runStep passes only the two known statuses; a third would need
    // its own branch here.
    const bool accept = target == QLatin1String("ACCEPTED");
    // Statuses and actions use different words. Tapping accept arrives as the status "ACCEPTED",
    // is checked as the action "ACCEPT", and is sent as the status "ACCEPTED" again.
    const QString actionName = accept ? QStringLiteral("ACCEPT") : QStringLiteral("DECLINE");
    if (!documentAllows(offer, actionName, canDecideOffer(offer))) {
        snack(this, QStringLiteral("Diese Statusänderung ist nicht mehr erlaubt."), FeedbackSeverity::info);
        co_return;
    }
    // Leaves without a message, since the offer already has the wanted status and there is nothing
    // to change. As the permission check stands above it, an offer that no longer allows the
    // action still gets that explanation.
    if (text(offer, "status") == target)
        co_return;
    // The validity rule is given the target, so it can answer differently for accepting and
    // declining. It comes before the dialog so that nobody confirms a step that is then refused.
    if (const std::optional<QString> refusal = offerValidityErrorForStatusChange(offer, target)) {
        snack(this, *refusal, FeedbackSeverity::info);
        co_return;
    }
    const std::optional<bool> confirmed = co_await confirmOfferDecisionDialog(this, accept, offer);
    // An empty answer counts as no. The page is tested first, because it may be gone by the time
    // the dialog returns.
    if (!self || !confirmed.value_or(false))
        co_return;
    const QString wanted = target;
    const QString message = accept ? QStringLiteral("Angebot wurde als angenommen markiert.")
                                   : QStringLiteral("Angebot wurde als abgelehnt markiert.");
    co_await self->runStatusChange(wanted, &updateOfferStatus, message);
}

// Needs "FINALIZE" in the document's own list of allowed actions. Unlike the status change and the
// deletion there is no second rule to go by, so an offer that arrives without such a list is
// refused with the warning.
QCoro::Task<void> OfferDetailPage::finalizeOffer()
{
    if (!m_document || !documentContract(*m_document).allowedActions.contains(QStringLiteral("FINALIZE"))) {
        snack(this, QStringLiteral("Dieses Angebot kann nicht finalisiert werden."), FeedbackSeverity::warning);
        co_return;
    }
    const QPointer<OfferDetailPage> self(this);
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::info;
    options.headerIcon = Icon(DocumentEditorIcon::lock);
    options.confirmIcon = Icon(DocumentEditorIcon::lock);
    const bool confirmed = co_await confirmStep(
        QStringLiteral("Finalisieren"),
        QStringLiteral("Der aktuelle Stand wird für PDF, Kundenlink und Versand unveränderlich gespeichert. "
                       "Änderungen sind danach nur nach dem Entsperren möglich."),
        QStringLiteral("Angebot finalisieren?"), options);
    if (!confirmed)
        co_return;
    // The step name picks the kept request, so a retry after a lost answer repeats the same
    // request. The qualified name selects the request function, as the plain name would mean this
    // very method.
    co_await self->runKeyedChange(QStringLiteral("finalize"), &torvana::finalizeOffer,
                                  QStringLiteral("Angebot wurde finalisiert."));
}

// Mirrors finalizeOffer: the action must be named by the document itself, a locked offer alone is
// not enough. The confirmation tells the user that changes afterwards require finalising again.
QCoro::Task<void> OfferDetailPage::unlockOffer()
{
    if (!m_document || !documentContract(*m_document).allowedActions.contains(QStringLiteral("UNLOCK"))) {
        snack(this, QStringLiteral("Dieses Angebot kann nicht entsperrt werden."), FeedbackSeverity::warning);
        co_return;
    }
    const QPointer<OfferDetailPage> self(this);
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::warning;
    options.headerIcon = Icon(IconKind::lockOpen);
    options.confirmIcon = Icon(IconKind::lockOpen);
    const bool confirmed = co_await confirmStep(
        QStringLiteral("Entsperren"),
        QStringLiteral("Der versendete Stand bleibt nachvollziehbar. Nach Änderungen muss das Angebot erneut "
                       "finalisiert werden."),
        QStringLiteral("Angebot entsperren?"), options);
    if (!confirmed)
        co_return;
    // An unlock that succeeds also ends a held finalisation: the next one is a new request.
    co_await self->runKeyedChange(QStringLiteral("unlock"), &torvana::unlockOffer,
                                  QStringLiteral("Angebot wurde entsperrt."));
}

// Fetches the PDF by the page's id; the offer passed in only supplies the number shown with the
// preview. It is taken by value so that it survives the wait for the download, whatever happens to
// m_document in the meantime.
QCoro::Task<void> OfferDetailPage::previewPdf(QJsonObject offer)
{
    const QPointer<OfferDetailPage> self(this);
    QByteArray bytes;
    try {
        bytes = co_await fetchOfferPdf(m_controller, m_documentId);
    } catch (...) {
        // Keeps the actual exception so that the message can be chosen from what went wrong, with
        // the preview text as the fallback. If the page was closed in the meantime the failure is
        // dropped, because there is nowhere left to show it.
        const std::exception_ptr failure = std::current_exception();
        if (self)
            snack(self, failure, kOfferPreviewFallback);
        co_return;
    }
    if (self)
        co_await previewPdfBytes(self, bytes, self->documentNumber(offer));
}

QCoro::Task<void> OfferDetailPage::openPdf()
{
    if (!m_document)
        co_return;
    const QJsonObject offer = *m_document;
    // A stored PDF is demanded only when the document comes with a list of allowed actions. An
    // offer without that list skips this check and goes straight to the download.
    if (documentContract(offer).hasAllowedActions && !isDocumentSnapshotReady(offer)) {
        snack(this, QStringLiteral("Finalisiere das Angebot, bevor du das PDF öffnest."), FeedbackSeverity::warning);
        co_return;
    }
    AppController &controller = m_controller;
    const qint64 offerId = m_documentId;
    // Captures the controller and the id but not the page, so the download can be started without
    // the page having to exist still. The controller is held by reference and has to outlive the
    // call.
    std::function<QCoro::Task<QByteArray>()> fetch = [&controller, offerId]() {
        return fetchOfferPdf(controller, offerId);
    };
    // An offer numbered "AN-7" is saved as "AN-7.pdf", and one without a number as "angebot.pdf".
    const QString fileName = asString(offer.value(QLatin1String("offerNumber")), QStringLiteral("angebot")) +
                             QStringLiteral(".pdf");
    co_await openServiceFile(std::move(fetch), fileName, QStringLiteral("PDF"));
}

void OfferDetailPage::copyEmailTemplate()
{
    if (!m_document)
        return;
    const std::optional<QJsonObject> company = m_controller.selectedCompany();
    // Without a selected company the sender's name goes in as an empty string, and the template is
    // still built and copied.
    const QString body = offerEmailTemplateText(*m_document, company ? text(*company, "name") : QString());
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
    if (!m_document)
        co_return;
    const QPointer<OfferDetailPage> self(this);
    const DocumentContract contract = documentContract(*m_document);
    // Two separate barriers. An offer that already has an invoice is turned away even if the
    // action is listed as allowed. Otherwise the contract is asked, together with the local view
    // that the effective status must be "ACCEPTED"; the effective status is used here, not the raw
    // status field.
    if (contract.convertedInvoiceId ||
        !contract.allows(QStringLiteral("CREATE_INVOICE"),
                         documentEffectiveStatus(*m_document) == QLatin1String("ACCEPTED"))) {
        snack(this, QStringLiteral("Eine Rechnung kann erst aus einem angenommenen Angebot erstellt werden."),
              FeedbackSeverity::warning);
        co_return;
    }
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::info;
    options.headerIcon = Icon(ShellIcon::receipt);
    const bool confirmed = co_await confirmStep(
        QStringLiteral("Rechnung als Entwurf erstellen"),
        QStringLiteral(
            "Es wird eine vorausgefüllte Rechnung als Entwurf erstellt, die du anschließend prüfst "
            "und finalisierst."),
        QStringLiteral("Rechnung aus Angebot erstellen?"), options);
    if (!confirmed)
        co_return;
    // Kept until the invoice exists, so that a retry after a lost answer makes no second one.
    // The invoice opens at once as a draft to check.
    co_await self->runKeyedCreation(QStringLiteral("conversion"), &convertOfferToInvoice,
                                    kOfferConversionFallback,
                                    QStringLiteral("Rechnungsentwurf wurde erstellt."), true);
}

// Does nothing until the offer names an invoice made from it. When the invoice page returns the
// offer is loaded again, so that this page shows its current state; unlike after editing, the
// shared data is left as it is.
QCoro::Task<void> OfferDetailPage::openConvertedInvoice()
{
    if (!m_document)
        co_return;
    const std::optional<qint64> invoiceId = documentContract(*m_document).convertedInvoiceId;
    if (!invoiceId)
        co_return;
    const QPointer<OfferDetailPage> self(this);
    co_await push(this, createInvoiceDetailPage(m_controller, *invoiceId, false, false));
    if (self)
        co_await self->load();
}

// Hands over only the id, not the loaded document, and does not reload afterwards: the copy is a
// document of its own and this offer stays as it was.
QCoro::Task<void> OfferDetailPage::duplicateOffer()
{
    if (!m_document)
        co_return;
    co_await push(this, createOfferEditorPageForDuplicate(m_controller, m_documentId));
}

QCoro::Task<void> OfferDetailPage::deleteOffer()
{
    if (!m_document)
        co_return;
    // The lock state is given as the local rule, so an unlocked offer argues for deletion and a
    // locked one against it. The check runs on tapping as well, since the entry may have been
    // built from an earlier state of the document.
    if (!documentAllows(*m_document, QStringLiteral("DELETE"), !isOfferLocked(*m_document))) {
        snack(this, QStringLiteral("Dieses Angebot kann nicht gelöscht werden."), FeedbackSeverity::info);
        co_return;
    }
    // The confirmation texts go along with the request, so asking and deleting happen in one call.
    // The request takes only the id and no kept key, in contrast to the steps above.
    co_await runDeletion(
        QStringLiteral("Angebot löschen?"),
        QStringLiteral("Das Angebot wird dauerhaft gelöscht. Das kann nicht rückgängig gemacht werden."),
        &torvana::deleteOffer, defaultSnackFallback);
}

// The one place where an action id becomes a method call. It expects a loaded document, since
// "preview" reads it directly, and an unknown id does nothing. The tasks are not awaited: each
// step runs on by itself and reports its own outcome. A new action needs a branch here, and an
// icon if the shared ones do not cover it.
void OfferDetailPage::runStep(const QString &action)
{
    if (action == QLatin1String("accept") || action == QLatin1String("decline"))
        setStatus(action == QLatin1String("accept") ? QStringLiteral("ACCEPTED")
                                                    : QStringLiteral("DECLINED"));
    else if (action == QLatin1String("finalize"))
        finalizeOffer();
    else if (action == QLatin1String("unlock"))
        unlockOffer();
    else if (action == QLatin1String("email"))
        sendEmail();
    else if (action == QLatin1String("preview"))
        previewPdf(*m_document);
    else if (action == QLatin1String("pdf"))
        openPdf();
    else if (action == QLatin1String("template"))
        copyEmailTemplate();
    else if (action == QLatin1String("create-invoice"))
        createInvoice();
    else if (action == QLatin1String("open-invoice"))
        openConvertedInvoice();
    else if (action == QLatin1String("duplicate"))
        duplicateOffer();
    else if (action == QLatin1String("delete"))
        deleteOffer();
    else if (action == QLatin1String("edit"))
        editOffer();
}

// Builds the handset's sheet from those actions that have no other place on the page. Entries are
// grouped by purpose, with editing, unlocking and deleting in the last group. Everything is
// computed before the sheet opens, so it shows the offer as it was at that moment.
QCoro::Task<void> OfferDetailPage::showMoreActions()
{
    if (!m_document)
        co_return;
    const QList<OfferDetailAction> list = actions();
    const OfferHandsetBar bar = offerHandsetBar(list);
    // An action counts as placed if it is either of the at most two buttons on the bar. Comparing
    // ids is enough, as the bar was made from the same list.
    const auto onBar = [&bar](const OfferDetailAction &action) {
        return (bar.primary && bar.primary->id == action.id) || (bar.secondary && bar.secondary->id == action.id);
    };
    // Prefers the short label because a sheet row is narrow, and takes the full one when there is
    // none. Declining is always marked as destructive here, even if the action itself does not say
    // so.
    const auto entry = [this](const OfferDetailAction &action) {
        AppSheetAction item = sheetAction(offerActionIcon(action.id),
                                          action.shortLabel.isEmpty() ? action.label : action.shortLabel,
                                          action.description, action.id, handlerFor(action.id));
        item.destructive = action.destructive || action.id == QLatin1String("decline");
        return item;
    };
    QList<QList<AppSheetAction>> groups;
    // The order of this list is the order of the groups in the sheet. The change group is missing
    // on purpose, because it is assembled separately below. A group left without entries is not
    // added.
    for (OfferActionGroup group : {OfferActionGroup::decision, OfferActionGroup::delivery,
                                   OfferActionGroup::document, OfferActionGroup::reuse}) {
        QList<AppSheetAction> entries;
        // "pdf" and "open-invoice" are left out because the handset's facts card has its own
        // button and link for them. Removing either from that card would make the action
        // unreachable unless it is let in again here.
        for (const OfferDetailAction &action : list)
            if (action.group == group && action.id != QLatin1String("pdf") &&
                action.id != QLatin1String("open-invoice") && !onBar(action))
                entries.append(entry(action));
        if (!entries.isEmpty())
            groups.append(entries);
    }
    QList<AppSheetAction> last;
    // Editing is not taken from the action list but added by its own rule, and it comes first in
    // the group.
    if (canEditOffer(*m_document))
        last.append(sheetAction(IconKind::edit, QStringLiteral("Angebot bearbeiten"),
                                QStringLiteral("Empfänger, Positionen und Schlusstext ändern."),
                                QStringLiteral("edit"), handlerFor(QStringLiteral("edit"))));
    // Both flags are set before the bar is considered, so an unlock shown on the bar still counts
    // for the hint below.
    bool hasDelete = false;
    bool hasUnlock = false;
    for (const OfferDetailAction &action : list) {
        hasDelete = hasDelete || action.id == QLatin1String("delete");
        hasUnlock = hasUnlock || action.id == QLatin1String("unlock");
        if (action.group == OfferActionGroup::change && !onBar(action))
            last.append(entry(action));
    }
    // True for a locked offer that can be unlocked but not yet deleted, so that the sheet can tell
    // that deletion comes after unlocking. The last group is then appended even when empty: with
    // unlock on the bar and no editing allowed it has no entries, but the sheet still receives it.
    const bool deleteAfterUnlock = !hasDelete && hasUnlock;
    if (!last.isEmpty() || deleteAfterUnlock)
        groups.append(last);
    co_await showMoreSheet(std::move(groups), deleteAfterUnlock);
}

// ---------------------------------------------------------------- lines

bool OfferDetailPage::linesEditable(const QJsonObject &offer) const
{
    return canEditOffer(offer);
}

// Rebuilds the editable lines from the stored offer each time, so drafts are never kept between
// calls. The company's default tax rate is passed for the conversion; without a selected company
// an empty object stands in for it.
QList<InvoiceLineDraft> OfferDetailPage::lineDrafts(const QJsonObject &offer) const
{
    const QJsonObject company = m_controller.selectedCompany().value_or(QJsonObject());
    return offerLineDraftsFromOffer(offer, defaultLineTaxRate(company));
}

InvoiceLineEditorSheetInputs OfferDetailPage::lineSheetInputs(const QJsonObject &offer,
                                                              const QList<InvoiceLineDraft> &lines,
                                                              int index) const
{
    InvoiceLineEditorSheetInputs inputs;
    inputs.currency = offerCurrency(offer);
    inputs.aiContextKind = QStringLiteral("OFFER_LINE");
    // The text helper is given all lines and the index of the edited one, so its suggestion can
    // take the rest of the offer into account.
    inputs.aiDocumentContext = offerDetailLineAiContext(offer, m_controller.selectedCompany(), lines, index);
    inputs.footnote = QStringLiteral("Änderungen werden über die Angebots-API gespeichert und aktualisieren "
                                     "Netto, USt. und Brutto sofort.");
    return inputs;
}

// Turns the offer and its complete list of drafts into one request, so the list has to contain the
// untouched lines too, as lineDrafts returns them. The company's tax setting and today's date are
// read at the moment of saving, not when the page was opened.
QJsonObject OfferDetailPage::lineSaveRequest(const QJsonObject &offer, const QList<InvoiceLineDraft> &drafts) const
{
    return offerRequestFromLineDrafts(offer, drafts, smallBusiness(), m_controller.selectedCompanyId(), Clock::today());
}

// ---------------------------------------------------------------- layout

QWidget *OfferDetailPage::desktopContent(const QJsonObject &offer, QWidget *parent)
{
    // Stacks the desktop's cards in reading order. Sections that have nothing to show are left out
    // entirely, so no empty card or gap remains between the others.
    QVBoxLayout *column = nullptr;
    QWidget *content = pageContent(parent, 10, column);
    column->addWidget(summaryCard(offer, content));
    if (QWidget *section = actionSection(content))
        column->addWidget(section);
    // The test for the context section uses the filtered notes, the same text the section will
    // show. With the raw field, an offer whose notes are all filtered out could get a section
    // without content.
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
    addDeliveryCard(column, offer, QStringLiteral("diesem Angebot"), content);
    column->addWidget(linesSection(offer, content));
    column->addWidget(activitySection(content));
    return content;
}

QWidget *OfferDetailPage::summaryCard(const QJsonObject &offer, QWidget *parent)
{
    // One colour, derived from the status, runs through the card, its header and the status label,
    // so they cannot disagree.
    const QColor statusColor = statusToneColor(offerStatusTone(offer));
    const auto [card, column] = documentSummaryCard(QStringLiteral("offer"), statusColor, parent);
    auto *hero = new DetailHeroHeader(ShellIcon::requestQuote, statusColor, documentNumber(offer),
                                      asString(offer.value(QLatin1String("customerName")), QStringLiteral("Kunde")),
                                      offerDetailStatusLabel(offer), statusColor, card);
    hero->setObjectName(QStringLiteral("offer-hero"));
    column->addWidget(hero);
    column->addSpacing(16);

    const DocumentAmountPanel panel =
        documentAmountPanel(QStringLiteral("offer-value-panel"), QStringLiteral("offer"),
                            QStringLiteral("Angebotswert"), offerMoney(offer, "grossAmount"), true, card);
    Card *box = panel.card;
    QVBoxLayout *boxColumn = panel.column;
    // A tax-free offer gets words in place of an amount, so that no tax of zero is shown.
    const QString tax = taxFree(offer) ? QStringLiteral("USt. entfällt")
                                       : QStringLiteral("USt. ") + offerMoney(offer, "taxAmount");
    boxColumn->addWidget(documentDetailText(QStringLiteral("Netto ") + offerMoney(offer, "netAmount") +
                                             QStringLiteral(" · ") + tax,
                                         13, 600, colors::muted, box, QStringLiteral("offer-net-line")));
    column->addWidget(box);
    column->addSpacing(14);

    QGridLayout *gridLayout = documentFactsGrid(QStringLiteral("offer"), 8, card);
    QWidget *grid = gridLayout->parentWidget();
    int place = 0;
    // Places tiles four to a row by counting: the first has place 0 and lands in row 0, column 0,
    // the fourth in column 3, and a fifth would start row 1. The counter moves only when a tile is
    // really added, so an optional tile leaves no hole.
    const auto addTile = [&](Icon icon, const QString &label, const QString &value, const QColor &color,
                             const QString &key) {
        auto *tile = new DetailInfoTile(icon, label, value, color, {}, grid);
        tile->setObjectName(key);
        gridLayout->addWidget(tile, place / 4, place % 4);
        ++place;
    };
    addTile(IconKind::calendar, QStringLiteral("Angebotsdatum"), formatDate(text(offer, "offerDate")),
            colors::primary, QStringLiteral("offer-tile-date"));
    // Trimmed first, so a deadline made of spaces counts as none and is not passed to the date
    // formatter.
    const QString validUntil = text(offer, "validUntil").trimmed();
    addTile(IconKind::schedule, QStringLiteral("Gültig bis"),
            validUntil.isEmpty() ? QStringLiteral("Keine Frist") : formatDate(validUntil),
            offerDetailDeadlinePassed(offer) ? kOfferExpiredRed : kOfferDeadlineAmber,
            QStringLiteral("offer-tile-valid-until"));
    addTile(IconKind::document, QStringLiteral("Bindung"),
            offerBindingTypeLabel(offer.value(QLatin1String("bindingType"))), colors::primary,
            QStringLiteral("offer-tile-binding"));
    const QString salutation = customerGenderLabel(offer.value(QLatin1String("customerGender")));
    // The label helper answers "-" when there is no salutation to show. The tile is then skipped
    // and the row holds three tiles, otherwise four.
    if (salutation != QLatin1String("-"))
        addTile(IconKind::person, QStringLiteral("Anrede"), salutation, colors::primary,
                QStringLiteral("offer-tile-salutation"));
    column->addWidget(grid);

    const bool review = documentContract(offer).snapshotState == DocumentSnapshotState::reviewRequired;
    // Either summary may be empty, so only those with text are collected. The lifecycle text is
    // asked for with false when a review is due, as the badge below then speaks about the state.
    QStringList lines;
    for (const QString &line : {documentLifecycleSummary(offer, !review), documentStoredPdfSummary(offer)})
        if (!line.isEmpty())
            lines.append(line);
    // The gap above belongs to this block. With no review and no lines nothing is added, and the
    // card ends directly after the grid.
    if (review || !lines.isEmpty()) {
        column->addSpacing(10);
        if (review) {
            auto *badge = new StatusBadge(QStringLiteral("Positionen müssen geprüft werden"), kOfferReviewAmber, card);
            badge->setObjectName(QStringLiteral("offer-review-required"));
            column->addWidget(badge, 0, Qt::AlignLeft);
        }
        for (const QString &line : lines) {
            column->addSpacing(6);
            column->addWidget(documentDetailText(line, 12, 500, colors::muted, card));
        }
    }
    return card;
}

QWidget *OfferDetailPage::actionSection(QWidget *parent)
{
    // While loading the list is treated as empty, so the whole section disappears and no step can
    // be started on data that is about to be replaced.
    const QList<OfferDetailAction> list = m_loading ? QList<OfferDetailAction>() : actions();
    if (list.isEmpty())
        return nullptr;
    auto *card = new SectionCard(QStringLiteral("Aktionen"), {}, parent);
    card->setObjectName(QStringLiteral("offer-actions"));
    QList<DocumentDetailTile> tiles;
    // Two passes bring the primary actions to the front and keep the given order within each half.
    // With A and C secondary and B primary, the tiles come out as B, A, C.
    for (const bool primary : {true, false}) {
        for (const OfferDetailAction &action : list) {
            if (action.primary == primary)
                tiles.append({action.id, action.label, offerActionIcon(action.id),
                              offerAccentColor(action.accent), action.primary, action.destructive});
        }
    }
    QWidget *grid = actionTileGrid(tiles, 8, card);
    card->addWidget(grid);
    return card;
}

QWidget *OfferDetailPage::lineButtons(int index, int count, QWidget *parent)
{
    return documentLineActionRow(QStringLiteral("offer"), index, count, lineActions(), parent);
}

// Builds the desktop's line list with its totals. An empty offer gets a note instead of tiles and
// no totals, but an editable one still gets the button to add a first line. While lines are being
// saved the button stays visible, disabled, with a busy indicator beside it.
QWidget *OfferDetailPage::linesSection(const QJsonObject &offer, QWidget *parent)
{
    auto *card = new SectionCard(QStringLiteral("Positionen"), {}, parent);
    card->setObjectName(QStringLiteral("offer-lines"));
    card->contentLayout()->setSpacing(8);
    const bool editable = canEditOffer(offer);
    const bool small = smallBusiness();
    const bool free = taxFree(offer);
    const QString currency = offerCurrency(offer);
    const QList<OfferLineDisplay> shown = offerLineDisplays(lineDrafts(offer), currency, small, free, offer);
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
        // The desktop shows the gross amount of a line, whereas the handset row shows net and says
        // so in the heading of its card.
        content.amount = formatMoney(line.gross, currency);
        content.summary = line.summary;
        // Made without a parent because the tile that receives the buttons does not exist yet; it
        // is created right after with this content.
        if (editable)
            content.actions.append(lineButtons(i, int(shown.size()), nullptr));
        auto *tile = new DocumentLineTile(content, card);
        tile->setObjectName(QStringLiteral("offer-line-") + QString::number(i));
        card->addWidget(tile);
    }
    if (!shown.isEmpty()) {
        DocumentTotalsSummary::Values values;
        // The totals are the amounts stored with the offer, not a sum over the lines above. They
        // therefore change only when the offer is loaded or saved anew, and rounding done
        // elsewhere is not repeated here.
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
        add->setEnabled(!isChanging());
        connect(add, &QPushButton::clicked, this, [this] { addLine(); });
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

// Serves both layouts. On the handset it gets the recipient header and leaves the notes to a card
// of their own; on the desktop it is the other way round.
QWidget *OfferDetailPage::contextSection(const QJsonObject &offer, bool handset, QWidget *parent)
{
    DocumentContextSection::Options options;
    options.document = offer;
    if (!handset)
        options.notes = visibleOfferNotes(text(offer, "notes"));
    options.showRecipientHeader = handset;
    // Without a linked customer there is neither a link to open nor a phone number to dial. The
    // callback goes through a guarded pointer, so a late tap after the page is gone does nothing.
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

QWidget *OfferDetailPage::createActivitySection(QWidget *parent)
{
    // The load generation is passed as the initial reload token, so the section starts in step
    // with the offer. The method below hands it the new number later, which lets an existing
    // section refresh without being built again.
    return new EntityActivitySection(m_controller, EntityActivityKind::offer, m_documentId, true, {}, parent,
                                     m_loadGeneration);
}

void OfferDetailPage::reloadActivitySection(QWidget *section)
{
    // The cast relies on the section being the one made by createActivitySection. If that method
    // ever returns another widget type, this line has to change with it.
    static_cast<EntityActivitySection *>(section)->setReloadToken(m_loadGeneration);
}

// ---------------------------------------------------------------- handset

QWidget *OfferDetailPage::handsetContent(const QJsonObject &offer, QWidget *parent)
{
    QVBoxLayout *column = nullptr;
    QWidget *content = pageContent(parent, 16, column);
    // The status comes first and the context section is always added, whereas the desktop asks
    // beforehand whether there is anything to show in it.
    column->addWidget(handsetStatusCard(offer, content));
    column->addWidget(contextSection(offer, true, content));
    column->addWidget(handsetFactsCard(offer, content));
    column->addWidget(handsetLinesCard(offer, content));
    // An offer without lines gets no totals card; the lines card above already says that there are
    // none.
    if (!lineDrafts(offer).isEmpty())
        column->addWidget(handsetTotalsCard(offer, content));
    addNotesCard(column, visibleOfferNotes(text(offer, "notes")).trimmed(),
                 QStringLiteral("Hinweis auf dem Angebot"), content);
    addDeliveryCard(column, offer, QStringLiteral("diesem Angebot"), content);
    column->addWidget(activitySection(content));
    return content;
}

QWidget *OfferDetailPage::handsetStatusCard(const QJsonObject &offer, QWidget *parent)
{
    const auto [card, column, pills] = documentHandsetStatusCard(QStringLiteral("offer"), parent);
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
    column->addWidget(documentDetailText(QStringLiteral("Angebotswert"), 13, 600, colors::muted, card));
    TextLabel *gross =
        documentDetailText(offerMoney(offer, "grossAmount"), 30, 700, colors::ink, card, QStringLiteral("offer-gross-amount"));
    // The amount is set in large type and must stay on one line, since a price broken in the
    // middle is easily misread.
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
    // The branches are tried in a fixed order: a running countdown, an expired offer, a plain
    // deadline, no deadline. The first two are highlighted and put the date on the second line. A
    // deadline without a countdown shows its date as the main line in muted style, with the hint,
    // if there is one, below.
    if (!countdown.isEmpty()) {
        icon = IconKind::schedule;
        main = countdown;
        second = until;
    } else if (isOfferExpired(offer)) {
        icon = IconKind::warning;
        main = offerDeadlineHint(offer);
        // The hint may be empty, and then the word for expired takes its place, so that the
        // warning icon never stands next to an empty line.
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
    texts->addWidget(documentDetailText(main, 14, 600, highlighted ? colors::warningInk : colors::ink, card,
                                     QStringLiteral("offer-deadline-text")));
    if (!second.isEmpty())
        texts->addWidget(documentDetailText(second, 13, 500, colors::muted, card));
    deadline->addLayout(texts, 1);
    column->addLayout(deadline);
    return card;
}

// Collects the rows first and hands them to the card at the end, which is why they are created
// without a parent. The state and PDF rows appear only when there is text for them. This card is
// also where the handset offers the PDF and the resulting invoice, and the sheet with more actions
// leaves both out for that reason.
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
    // Asks the same action list the other controls are built from, so the button and the link
    // appear exactly when the action is offered.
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
    // The link closes the card itself, so the spacing of 16 used without it drops to 0.
    auto *card = new DocumentInfoCard(QStringLiteral("Angebotsdaten"), nullptr, rows, 8, link ? 0 : 16, link, parent);
    card->setObjectName(QStringLiteral("offer-facts-card"));
    return card;
}

// The handset's version of the line list. A locked offer starts with a note, followed by its lines
// without buttons; an editable one ends with the button to add a line. As with the facts card, all
// rows are made before the card that receives them.
QWidget *OfferDetailPage::handsetLinesCard(const QJsonObject &offer, QWidget *parent)
{
    const bool editable = canEditOffer(offer);
    const bool free = taxFree(offer);
    const QString currency = offerCurrency(offer);
    const QList<OfferLineDisplay> shown =
        offerLineDisplays(lineDrafts(offer), currency, smallBusiness(), free, offer);
    QList<QWidget *> rows;
    if (isOfferLocked(offer)) {
        QPushButton *unlock = nullptr;
        // Being locked does not by itself bring the button: the false makes unlocking depend on
        // the document allowing it. Without permission the note is given a null button and shows
        // only its text.
        if (documentAllows(offer, QStringLiteral("UNLOCK"), false)) {
            unlock = createButton(QStringLiteral("Entsperren"), ButtonVariant::text);
            unlock->setObjectName(QStringLiteral("offer-unlock-inline"));
            unlock->setMinimumSize(48, 48);
            const std::function<void()> run = handlerFor(QStringLiteral("unlock"));
            // Enabled only while nothing is loading and there is a handler for the step. The
            // handler is fetched when the card is built, so the card has to be built again for a
            // change in permissions to show.
            unlock->setEnabled(!m_loading && bool(run));
            connect(unlock, &QPushButton::clicked, this, [run] {
                if (run)
                    run();
            });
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
        add->setEnabled(!isChanging());
        connect(add, &QPushButton::clicked, this, [this] { addLine(); });
        rows.append(add);
    }
    // One line reads "1 Position", three read "3 Positionen, Preise netto". The addition is left
    // out for a tax-free offer, where net needs no mention, and for an empty one, where there are
    // no prices.
    QString count = shown.size() == 1 ? QStringLiteral("1 Position")
                                      : QString::number(shown.size()) + QStringLiteral(" Positionen");
    if (!shown.isEmpty() && !free)
        count += QStringLiteral(", Preise netto");
    auto *trailing = documentDetailText(count, 13, 500, colors::muted, nullptr, QStringLiteral("offer-lines-count"));
    trailing->setWrapping(false);
    auto *card = new DocumentInfoCard(QStringLiteral("Positionen"), trailing, rows, 8, 16, nullptr, parent);
    card->setObjectName(QStringLiteral("offer-lines-card"));
    return card;
}

QWidget *OfferDetailPage::handsetTotalsCard(const QJsonObject &offer, QWidget *parent)
{
    QList<QWidget *> rows;
    // A tax-free offer gets one row explaining the missing tax and then the total; a separate net
    // row would only repeat that figure. Otherwise net and tax come first, the tax row labelled
    // from the rates of the lines. All amounts are read from the offer and none is added up here.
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

// Creates the bar with at most two main steps, or returns null when there is nothing to offer, so
// the caller must expect that. What does not fit here is found in the sheet of showMoreActions,
// which works from the same offerHandsetBar result.
QWidget *OfferDetailPage::handsetActionBar(QWidget *parent)
{
    const OfferHandsetBar bar = offerHandsetBar(actions());
    if (bar.isEmpty())
        return nullptr;
    const auto button = [this](const OfferDetailAction &action, bool filled, const QString &label,
                               std::optional<Icon> icon) {
        QPushButton *made = createButton(label, filled ? ButtonVariant::filled : ButtonVariant::outlined, std::nullopt);
        // Icons are drawn in the colour that suits the button's style: white on a filled button,
        // primary on an outlined one. Without an icon the button keeps only its text.
        if (icon)
            made->setIcon(kitIcon(*icon, filled ? colors::white : colors::primary));
        // The object name contains the action's id, for example "offer-accept-action", so it stays
        // the same when a label is reworded.
        made->setObjectName(QStringLiteral("offer-") + action.id + QStringLiteral("-action"));
        made->setMinimumHeight(48);
        const std::function<void()> run = handlerFor(action.id);
        made->setEnabled(!m_loading && bool(run));
        connect(made, &QPushButton::clicked, this, [run] {
            if (run)
                run();
        });
        return made;
    };
    QPushButton *primary = nullptr;
    QPushButton *secondary = nullptr;
    // The decision has its own wording and no icons, so that the longer text for marking the offer
    // as accepted fits next to the decline button. Other steps use the label of the action itself.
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
    // If there is only a secondary step it moves into the first place and keeps its outlined look.
    // Since an empty bar has already returned above, one of the two buttons always exists here.
    auto *actionBar = primary ? new OfferActionBar(primary, secondary, std::nullopt, parent)
                              : new OfferActionBar(secondary, nullptr, std::nullopt, parent);
    actionBar->setObjectName(QStringLiteral("offer-action-bar"));
    return actionBar;
}

} // namespace torvana
