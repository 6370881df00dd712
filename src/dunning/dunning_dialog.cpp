/*
 * Takes one dunning notice from prefilled fields through the letter and delivery steps to its
 * creation by the service. The constructor fetches the kept request, fills the fields from the
 * candidate or the draft and, if that request is held, overwrites them with the body it was formed
 * from. Edits change the fields, and letterInput() gathers them afresh for the check, the previews
 * and the request body, so these work on the same state. Network calls run as coroutines that test
 * after a wait whether the dialog still exists and is open. closeWith() ends the dialog, and
 * showDunningDialog() waits for that, then opens a PDF notice.
 */
#include "dunning/dunning_dialog.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "core/customer_record_api.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_api.h"
#include "documents/document_email_preview.h"
#include "documents/document_email_progress.h"
#include "documents/document_preview_page.h"
#include "documents/rich_notes_controller.h"
#include "dunning/dunning_api.h"
#include "dunning/dunning_bulk_dialog.h"
#include "dunning/dunning_notice_list.h"
#include "dunning/dunning_rules.h"
#include "kit/error_messages.h"
#include "kit/page_directory.h"
#include "kit/suggestion_fields.h"
#include "kit/viewport_tracker.h"
#include "platform/dialog_result.h"
#include "platform/modal_layer.h"
#include "platform/navigator.h"
#include "platform/page_refresh.h"
#include "platform/result_slot.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace torvana {

namespace {

// Starting interest rate in percent for a claim, and for a candidate that carries no readable
// suggestion.
constexpr int kDunningRateFallback = 4;

// Waits on the event loop; ends early when the owner goes.
QCoro::Task<void> dunningPause(QObject *owner, int milliseconds)
{
    // Qt drops the timer when its context object dies, so without the second connection the
    // waiting coroutine would not resume after the owner is gone. Callers must test their own
    // guard after the wait, since both endings look the same here.
    const ResultSlot slot;
    QTimer::singleShot(milliseconds, owner, [slot] { slot.complete(); });
    QObject::connect(owner, &QObject::destroyed, [slot] { slot.complete(); });
    co_await slot;
}

// The kept request of one invoice's (or claim's) notice, shared with bulk dunning and with
// the next dialog for it.
KeyedRequestPtr dunningKeptRequest(AppController &controller, const std::optional<QJsonObject> &candidate,
                                   const DunningClaimDraft &draft)
{
    // A candidate is matched by its invoice id. A claim has no invoice, so the notice id of its
    // draft takes that place; fromNotice() sets it for a follow-up letter.
    if (candidate)
        return dunningNoticeRequest(controller, asInt(candidate->value(QLatin1String("invoiceId"))));
    return dunningClaimRequest(controller, draft.noticeId);
}

// What changed on the invoice since the dialog read it, for a notice the service refused as made
// on an older state; empty when the invoice cannot be read.
QCoro::Task<QString> dunningChangeMeanwhileText(AppController &controller, qint64 invoiceId)
{
    QJsonValue answer;
    try {
        answer = co_await fetchDocument(controller, DocumentCollection::invoices, invoiceId);
    } catch (...) {
        // The text only refines an error that is already known, so a failed read is swallowed and
        // runSend() keeps its general message.
        co_return QString();
    }
    const QJsonObject invoice = asMap(answer);
    const QString reload = QStringLiteral(" Die Ansicht wird neu geladen.");
    // Payment is tested first, so an invoice that is both paid and cancelled is reported as paid.
    if (asString(invoice.value(QLatin1String("paymentStatus"))) == QLatin1String("PAID"))
        co_return QStringLiteral(
            "Die Rechnung wurde inzwischen als bezahlt markiert und braucht keine Mahnung "
            "mehr.") +
            reload;
    // A credit note id above 0 counts as a cancellation even when the status says something else.
    if (asString(invoice.value(QLatin1String("status"))) == QLatin1String("CANCELLED") ||
        asInt(invoice.value(QLatin1String("creditNoteId"))) > 0)
        co_return QStringLiteral("Die Rechnung wurde inzwischen storniert und braucht keine Mahnung mehr.") +
            reload;
    co_return QStringLiteral(
        "Die Rechnung wurde inzwischen geändert, etwa durch eine Zahlung oder eine andere "
        "Mahnung.") +
        reload;
}

QString dunningDateShown(const QString &iso)
{
    // An unreadable date becomes empty text, which leaves the field blank and makes the later date
    // check ask for one.
    const std::optional<QDate> date = parseFlexibleDate(iso);
    return date ? date->toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace

// The draft counts only when there is no candidate. Fields are filled first, then replaced by a
// held letter, and the view is built last, so it shows the final values.
DunningDialog::DunningDialog(AppController &controller, std::optional<QJsonObject> candidate,
                             DunningClaimDraft draft, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_candidate(std::move(candidate)),
      m_message(new RichNotesController(QString(), this)), m_previewTimer(new QTimer(this)),
      m_viewport(new ViewportTracker(this,
                                     [this] {
                                         // The tracker may report before the first rebuild, when
                                         // there is no view to compare yet; m_built holds such
                                         // reports back.
                                         if (m_built && layoutChanged())
                                             rebuild();
                                     })),
      m_outer(new QVBoxLayout(this)), m_preview(new DocumentEmailPreview(std::nullopt, this))
{
    EmailSuggestionFieldOptions address;
    address.label = QStringLiteral("E-Mail an");
    address.key = QStringLiteral("dunning-recipient-email");
    address.validator = [](const QString &text) { return dunningRecipientEmailError(text); };
    address.onChanged = [this](const QString &text) { onRecipientEmailChanged(text); };
    m_emailField = new EmailSuggestionField(address, this);
    m_emailField->hide();
    setObjectName(QStringLiteral("dunning-dialog"));
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    m_preview->hide();
    m_previewTimer->setSingleShot(true);
    connect(m_previewTimer, &QTimer::timeout, this, [this] { loadPreview(); });
    // The same request object serves the dialog for its whole life: it decides on the lock below
    // and is the one runSend() hands to the service.
    m_request = dunningKeptRequest(controller, m_candidate, draft);
    fillIn(draft);
    // A notice whose answer was lost goes out again before any other for this invoice.
    if (m_request->isHeld())
        showKeptLetter(m_request->body().toObject());
    setWindowTitle(dunningLevelLabel(m_level));
    rebuild();
    // Only a held letter starts on the delivery step. A fresh dialog starts on the letter and gets
    // its first preview from next().
    if (m_step == 1)
        schedulePreview(true);
}

DunningDialog::~DunningDialog()
{
    m_closed = true;
    // Stops a pending preview, so that no load begins while the dialog is being taken down.
    m_previewTimer->stop();
}

DocumentEmailSendProgress *DunningDialog::progress() const
{
    return m_progress;
}

std::optional<QString> DunningDialog::idempotencyKey() const
{
    // A kept request carries a key from its start; it belongs to a send once one went out.
    if (!m_request->isHeld() && !m_request->isRunning())
        return std::nullopt;
    return m_request->key();
}

bool DunningDialog::isLocked() const
{
    // Asked of the request each time and not stored, so the lock follows the request as soon as an
    // answer is lost or a repeat succeeds.
    return m_request->isHeld();
}

// Reverses dunningRequestBody(): the body's numbers and ISO dates become field texts again. It
// relies on fillIn() having run, because values the body leaves out keep what was filled in.
void DunningDialog::showKeptLetter(const QJsonObject &body)
{
    const auto text = [&body](const char *key) { return asString(body.value(QLatin1String(key))); };
    m_level = text("level");
    m_deadline = dunningDateShown(text("paymentDeadline"));
    m_openAmount = formatDecimalInput(asDouble(body.value(QLatin1String("openAmount"))), 2, 2);
    const double fee = asDouble(body.value(QLatin1String("feeAmount")));
    // The body carries 0 for an empty fee field, so 0 is shown as an empty field again.
    m_fee = fee > 0 ? formatDecimalInput(fee, 2, 2) : QString();
    m_interestEnabled = body.value(QLatin1String("interestEnabled")).toBool();
    const QJsonValue rate = body.value(QLatin1String("interestRatePercent"));
    // The body holds null here when interest was off. The prefilled rate then stays, ready for
    // when interest is switched on.
    if (rate.isDouble())
        m_interestRate = formatDunningInterestRate(rate.toDouble());
    m_message->setMarkup(text("message"));
    m_delivery = text("delivery");
    m_recipientEmail = text("recipientEmail");
    // Counts the address as the user's own, so that a later customer pick does not replace it.
    m_emailEdited = true;
    if (!m_candidate) {
        const QJsonValue customerId = body.value(QLatin1String("customerId"));
        const std::optional<qint64> draftCustomer = m_claimCustomerId;
        m_claimCustomerId = customerId.isDouble() ? std::optional<qint64>(asInt(customerId)) : std::nullopt;
        // fillIn() may already be loading the draft's customer. A different id makes that answer
        // stale, which loadClaimCustomer() notices by comparing ids; an equal id leaves the
        // running load to finish.
        if (m_claimCustomerId != draftCustomer) {
            m_claimCustomer.reset();
            if (m_claimCustomerId)
                loadClaimCustomer(*m_claimCustomerId);
        }
        m_recipientName = text("recipientName");
        m_recipientAddress = text("recipientAddress");
        m_claimTitle = text("claimTitle");
        m_claimDueDate = dunningDateShown(text("claimDueDate"));
    }
    m_step = 1;
}

// The level is settled first, because the deadline, the interest switch and the default message
// are all derived from it.
void DunningDialog::fillIn(const DunningClaimDraft &draft)
{
    if (m_candidate) {
        m_level = dunningCandidateNextLevel(*m_candidate);
    } else {
        m_level = draft.level.value_or(QString(paymentReminderLevel));
    }
    m_today = Clock::today().toString(QStringLiteral("dd.MM.yyyy"));
    m_deadline = dunningDateShown(defaultDunningDeadline(m_level));
    if (m_candidate)
        m_openAmount = formatDecimalInput(asDouble(m_candidate->value(QLatin1String("grossAmount"))), 2, 2);
    else if (draft.openAmount)
        m_openAmount = formatDecimalInput(*draft.openAmount, 2, 2);
    m_interestEnabled = defaultDunningInterest(m_level);
    double rate = kDunningRateFallback;
    if (m_candidate) {
        const QJsonValue suggested = m_candidate->value(QLatin1String("suggestedInterestRatePercent"));
        // A missing or null suggestion keeps the fallback of 4, and so does a value that does not
        // read as a number.
        if (!suggested.isUndefined() && !suggested.isNull())
            rate = asDouble(suggested, kDunningRateFallback);
    }
    m_interestRate = formatDunningInterestRate(rate);
    m_message->setMarkup(dunningDefaultMessage(m_level));
    m_recipientEmail =
        (m_candidate ? asString(m_candidate->value(QLatin1String("customerEmail"))) : draft.recipientEmail)
            .trimmed();
    // Without an address the letter starts as PDF, a delivery for which no recipient address is
    // checked.
    m_delivery = m_recipientEmail.isEmpty() ? QStringLiteral("PDF") : QStringLiteral("EMAIL");
    if (!m_candidate) {
        m_claimCustomerId = draft.customerId;
        m_recipientName = draft.customerName;
        m_recipientAddress = draft.recipientAddress;
        m_claimTitle = draft.claimTitle;
        m_claimDueDate = draft.claimDueDate ? dunningDateShown(*draft.claimDueDate) : QString();
        // Runs in the background; until the answer comes, the dialog works with the name and
        // address from the draft.
        if (m_claimCustomerId)
            loadClaimCustomer(*m_claimCustomerId);
    }
}

QCoro::Task<void> DunningDialog::loadClaimCustomer(qint64 customerId)
{
    QPointer self(this);
    AppController &controller = m_controller;
    QJsonObject customer;
    try {
        customer = asMap(co_await fetchCustomer(controller, customerId));
    } catch (...) {
        // The dialog goes on with what was typed.
        co_return;
    }
    // The link may have been cut or moved to another customer during the wait. An answer for the
    // former id must not bring that customer back.
    if (!self || m_closed || m_claimCustomerId != customerId)
        co_return;
    m_claimCustomer = customer;
    rebuild();
}

std::optional<double> DunningDialog::grossAmount() const
{
    if (!m_candidate)
        return std::nullopt;
    return asDouble(m_candidate->value(QLatin1String("grossAmount")));
}

QString DunningDialog::currency() const
{
    if (!m_candidate)
        return QStringLiteral("EUR");
    return asString(m_candidate->value(QLatin1String("currency")), QStringLiteral("EUR"));
}

QString DunningDialog::salutation() const
{
    if (m_candidate)
        return asString(m_candidate->value(QLatin1String("salutation")), QStringLiteral("Guten Tag"));
    return dunningClaimSalutation(m_claimCustomer, m_recipientName);
}

// Passes texts on as typed. Trimming, parsing and rounding belong to the dunning rules, so the
// fields keep the user's own spelling.
DunningLetterInput DunningDialog::letterInput() const
{
    DunningLetterInput input;
    input.candidate = m_candidate;
    input.companyId = m_controller.selectedCompanyId();
    input.claimCustomerId = m_claimCustomerId;
    input.recipientName = m_recipientName;
    input.recipientAddress = m_recipientAddress;
    input.claimTitle = m_claimTitle;
    input.claimDueDate = m_claimDueDate;
    input.level = m_level;
    input.deadline = m_deadline;
    input.openAmount = m_openAmount;
    input.fee = m_fee;
    input.interestEnabled = m_interestEnabled;
    input.interestRate = m_interestRate;
    input.messageMarkup = m_message->markup();
    input.delivery = m_delivery;
    input.recipientEmail = m_recipientEmail;
    return input;
}

bool DunningDialog::letterStepValid() const
{
    return dunningLetterValid(letterInput());
}

QJsonObject DunningDialog::requestBody() const
{
    return dunningRequestBody(letterInput());
}

QString DunningDialog::headerSubtitle() const
{
    if (!m_candidate)
        return QStringLiteral("Sonstige Forderung");
    // Blank parts are dropped before joining, so the dot stands only between two texts: an invoice
    // without a customer name shows just its number.
    QStringList parts;
    for (const char *key : {"invoiceNumber", "customerName"}) {
        const QString part = asString(m_candidate->value(QLatin1String(key))).trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(" · "));
}

QString DunningDialog::sendButtonText() const
{
    if (m_delivery == QLatin1String("EMAIL"))
        return dunningLevelLabel(m_level) + QStringLiteral(" senden");
    return QStringLiteral("PDF erstellen");
}

// ---------------------------------------------------------------- edits

void DunningDialog::letterEdited()
{
    // Typing on the letter step needs no preview, as next() asks for one on the way to the
    // delivery step.
    if (m_step == 1)
        schedulePreview(false);
    refreshDerived();
}

void DunningDialog::changeLevel(const QString &level)
{
    // A held letter must go out again unchanged, so this and the other edit handlers refuse while
    // it is locked.
    if (level == m_level || isLocked())
        return;
    const QString oldLevel = m_level;
    // Only what the user left at the old level's defaults follows the new level.
    if (m_message->markup().trimmed() == dunningDefaultMessage(oldLevel).trimmed())
        m_message->setMarkup(dunningDefaultMessage(level));
    // Compared as shown text, so a deadline typed by hand that happens to equal the old default
    // moves along too.
    if (m_deadline == dunningDateShown(defaultDunningDeadline(oldLevel)))
        m_deadline = dunningDateShown(defaultDunningDeadline(level));
    // The switch has just two states: if it matches the old level's default it counts as
    // untouched, otherwise the user's choice stays.
    if (m_interestEnabled == defaultDunningInterest(oldLevel))
        m_interestEnabled = defaultDunningInterest(level);
    m_level = level;
    setWindowTitle(dunningLevelLabel(m_level));
    rebuild();
}

void DunningDialog::chooseDelivery(const QString &delivery)
{
    if (isLocked())
        return;
    m_delivery = delivery;
    // Needs the new delivery already stored: for EMAIL it loads a preview at once, for PDF it
    // merely cancels a pending one.
    schedulePreview(true);
    rebuild();
}

void DunningDialog::onRecipientNameChanged(const QString &text)
{
    if (isLocked())
        return;
    m_recipientName = text;
    bool unlinked = false;
    // The comparison is trimmed, so a trailing space keeps the customer linked. A different name
    // cuts the link, and the request then carries the typed name and address without a customer
    // id.
    if (m_claimCustomer && text.trimmed() != dunningCustomerLabel(*m_claimCustomer)) {
        m_claimCustomer.reset();
        m_claimCustomerId.reset();
        unlinked = true;
    }
    if (unlinked)
        rebuild();
    else
        refreshDerived();
}

void DunningDialog::onRecipientEmailChanged(const QString &text)
{
    if (isLocked())
        return;
    m_recipientEmail = text;
    // From here on runPickCustomer() leaves address and delivery alone, even if the user empties
    // the field again.
    m_emailEdited = true;
    letterEdited();
}

void DunningDialog::pickCustomer()
{
    if (isLocked())
        return;
    runPickCustomer();
}

QCoro::Task<void> DunningDialog::runPickCustomer()
{
    QPointer self(this);
    // On wide windows the picker is a page, which must not stand beneath this dialog.
    QPointer<ModalLayer> layer = qobject_cast<ModalLayer *>(parentWidget());
    // Decided once before the wait. If the window crosses 600 pixels while the picker is open, the
    // layer that was hidden is still shown again.
    const bool pickerIsPage = window()->width() >= 600;
    if (layer && pickerIsPage)
        layer->hide();
    std::optional<QJsonObject> picked;
    try {
        picked = co_await pickDocumentCustomer(this, m_controller, false, m_claimCustomer);
    } catch (...) {
        // A picker that fails is treated like one closed without a choice.
        picked.reset();
    }
    // Comes before the checks below, so the layer also returns when nothing was picked.
    if (layer && pickerIsPage)
        layer->show();
    // The lock is tested again because the request is shared and may have become held while the
    // picker was open.
    if (!self || m_closed || !picked || isLocked())
        co_return;
    const QJsonObject customer = *picked;
    const qint64 id = asInt(customer.value(QLatin1String("id")));
    m_claimCustomer = customer;
    // An id below 1 cannot be linked. The name is still taken over, and the body then sends a null
    // customer id.
    m_claimCustomerId = id >= 1 ? std::optional<qint64>(id) : std::nullopt;
    m_recipientName = dunningCustomerLabel(customer);
    // A business name that is not blank makes the customer a business for the suggested interest
    // rate.
    const bool business = !asString(customer.value(QLatin1String("businessName"))).trimmed().isEmpty();
    m_interestRate =
        formatDunningInterestRate(suggestedDunningInterestRate(m_controller.selectedCompany(), business));
    if (!m_emailEdited) {
        m_recipientEmail = asString(customer.value(QLatin1String("email"))).trimmed();
        m_delivery = m_recipientEmail.isEmpty() ? QStringLiteral("PDF") : QStringLiteral("EMAIL");
    }
    rebuild();
}

// ---------------------------------------------------------------- steps

void DunningDialog::next()
{
    // Set before the check, so the rebuild after a failed one already knows of the attempt. A
    // passed check clears it, and the delivery step starts unattempted.
    m_attempted = true;
    if (!letterStepValid()) {
        rebuild();
        return;
    }
    m_step = 1;
    m_attempted = false;
    m_error.reset();
    m_scrollValue = 0;
    rebuild();
    scrollToTopLater();
    schedulePreview(true);
}

void DunningDialog::back()
{
    // runSend() puts its outcome on the delivery step, so the step must not change beneath it.
    if (m_sending)
        return;
    m_step = 0;
    m_scrollValue = 0;
    rebuild();
    scrollToTopLater();
}

void DunningDialog::showLetterAfterFailedCheck()
{
    m_attempted = true;
    m_step = 0;
    rebuild();
}

// ---------------------------------------------------------------- previews

void DunningDialog::schedulePreview(bool now)
{
    // Stopping first restarts the wait with each edit: edits at 0, 200 and 300 ms lead to one load
    // at 700 ms.
    m_previewTimer->stop();
    if (m_delivery != QLatin1String("EMAIL"))
        return;
    // Even a delay of 0 passes through the event loop, so the load starts after the calling
    // handler has finished, its rebuild included.
    m_previewTimer->start(now ? 0 : previewDebounceMs);
}

QCoro::Task<void> DunningDialog::loadPreview()
{
    QPointer self(this);
    // An invalid letter is not sent for a preview. The function leaves before taking a number, so
    // an earlier load still running keeps its right to answer.
    if (m_closed || !letterStepValid())
        co_return;
    // Numbers the loads so that the newest wins: if load 2 starts before load 1 answers, the
    // answer to 1 no longer matches and is dropped.
    const int request = ++m_previewRequest;
    m_previewLoading = true;
    m_previewError.reset();
    // The former answer is handed over together with the loading flag, so the preview does not
    // lose it during the wait.
    m_preview->setState(m_previewAnswer, m_previewLoading, m_previewError);
    AppController &controller = m_controller;
    const QJsonObject body = requestBody();
    std::exception_ptr failure;
    QJsonObject answer;
    try {
        answer = co_await previewDunningEmail(controller, body);
    } catch (...) {
        // Kept for later, so that success and failure both pass the same test for a closed dialog
        // or an outdated load.
        failure = std::current_exception();
    }
    if (!self || m_closed || request != m_previewRequest)
        co_return;
    m_previewLoading = false;
    if (failure) {
        // An old preview beside the error would no longer match the letter, so it is cleared.
        m_previewAnswer.reset();
        m_previewError = QStringLiteral("Die Vorschau ist derzeit nicht verfügbar.");
    } else {
        m_previewAnswer = answer;
    }
    m_preview->setState(m_previewAnswer, m_previewLoading, m_previewError);
    refreshDerived();
}

void DunningDialog::showPdfPreview()
{
    // A second click while the PDF is loading does nothing.
    if (m_pdfLoading)
        return;
    runPdfPreview();
}

QCoro::Task<void> DunningDialog::runPdfPreview()
{
    QPointer self(this);
    if (!letterStepValid()) {
        showLetterAfterFailedCheck();
        co_return;
    }
    m_pdfLoading = true;
    rebuild();
    AppController &controller = m_controller;
    // Body and title are both taken before the wait, so the title names the level of the letter in
    // the PDF even if the level changes meanwhile.
    const QJsonObject body = requestBody();
    const QString title = dunningLevelLabel(m_level) + QStringLiteral(" – Vorschau");
    std::exception_ptr failure;
    QByteArray bytes;
    try {
        bytes = co_await previewDunningPdf(controller, body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_closed)
        co_return;
    m_pdfLoading = false;
    if (failure)
        m_error =
            userFacingErrorMessage(failure, QStringLiteral("Das Mahnschreiben konnte nicht geladen werden."));
    // The loading state is cleared in the view before the preview opens above it.
    rebuild();
    if (!failure)
        showPdfPreviewAbove(this, bytes, title, headerSubtitle(),
                            QStringLiteral("dunning-pdf-preview-close"));
}

// ---------------------------------------------------------------- sending

void DunningDialog::send()
{
    runSend();
}

QCoro::Task<void> DunningDialog::runSend()
{
    QPointer self(this);
    // A second click returns here before it can touch the error or the state of the running send.
    if (m_sending || m_closed)
        co_return;
    m_attempted = true;
    m_error.reset();
    // Fixed before the wait: the minimum time and the success display follow the delivery that was
    // sent.
    const bool email = m_delivery == QLatin1String("EMAIL");
    // A held request goes out again as it was, whatever the checks say today.
    if (!isLocked()) {
        if (!letterStepValid()) {
            showLetterAfterFailedCheck();
            co_return;
        }
        // dunningLetterValid() does not look at the mail address. It is checked here, and a
        // failure stays on the delivery step.
        if (m_step == 1 && email && dunningRecipientEmailError(m_recipientEmail)) {
            rebuild();
            co_return;
        }
    }
    const QJsonObject body = requestBody();
    const KeyedRequestPtr request = m_request;
    m_sending = true;
    m_sent = false;
    m_previewTimer->stop();
    rebuild();

    QElapsedTimer elapsed;
    elapsed.start();
    // Gives each progress step its time on screen: three steps for an invoice, two for a claim.
    // PDF delivery has no minimum.
    const int minimumMs =
        email ? int(dunningSendingSteps(isClaim()).size()) * DocumentEmailSendProgress::stepMs : 0;
    AppController &controller = m_controller;
    std::exception_ptr failure;
    QJsonObject notice;
    try {
        notice = co_await createDunningNotice(controller, request, body);
    } catch (...) {
        // C++ allows no co_await inside a catch block, and the conflict handling below has to wait
        // for the invoice.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (m_closed)
            co_return;
        // The dialog stays sending until it shows the outcome: a conflict first asks what changed.
        std::optional<QString> error;
        // A lost answer is no failure: the notice may exist, and the locked letter says so.
        switch (keyedOutcomeOf(failure)) {
        case KeyedOutcome::success:
        case KeyedOutcome::unknown:
        case KeyedOutcome::dropped:
            break;
        case KeyedOutcome::busy:
            error = keyedBusyNote();
            break;
        case KeyedOutcome::conflict:
        case KeyedOutcome::refused:
            error =
                userFacingErrorMessage(failure, QStringLiteral("Die Mahnung konnte nicht erstellt werden."));
            break;
        }
        // Made on an older state of the invoice: say what changed, and reload what the page shows
        // once the dialog closes.
        bool metNewerState = false;
        // Only an invoice can be read again to see what changed; a conflict on a claim keeps the
        // general message.
        if (m_candidate && keyedOutcomeOf(failure) == KeyedOutcome::conflict) {
            const QString changed = co_await dunningChangeMeanwhileText(
                controller, asInt(m_candidate->value(QLatin1String("invoiceId"))));
            if (!self || m_closed)
                co_return;
            // Set even when the invoice could not be read, because the conflict alone shows that
            // its state has moved on.
            metNewerState = true;
            if (!changed.isEmpty())
                error = changed;
        }
        m_sending = false;
        m_sent = false;
        // The outcome belongs to the delivery step, also when sending began on the letter step.
        m_step = 1;
        m_error = error;
        if (metNewerState) {
            m_metNewerState = true;
            // The page under the dialog shows that older state: it loads again now.
            if (Navigator *navigator = Navigator::of(this))
                PageRefresh::reloadShownIn(navigator->currentPage());
        }
        rebuild();
        co_return;
    }
    // The notice exists from here on; the rest only shows it.
    m_result = notice;
    // With a minimum of 1800 ms and an answer after 500 ms, 1300 ms remain; a slower answer gives
    // a negative rest and no wait. m_sending stays set throughout, so reject() cannot close the
    // dialog as if no notice existed.
    const qint64 remaining = minimumMs - elapsed.elapsed();
    if (remaining > 0) {
        co_await dunningPause(this, int(remaining));
        if (!self || m_closed)
            co_return;
    }
    if (email) {
        m_sent = true;
        // The progress widget may not exist at this moment; m_sent carries the same news to a
        // later rebuild.
        if (m_progress)
            m_progress->setSent(true);
        co_await dunningPause(this, successHoldMs);
        if (!self || m_closed)
            co_return;
    }
    closeWith(notice);
}

void DunningDialog::closeWith(std::optional<QJsonObject> notice)
{
    // Makes a second call harmless, so created is emitted at most once.
    if (m_closed)
        return;
    m_closed = true;
    m_previewTimer->stop();
    m_result = std::move(notice);
    // Emitted before done(), so that showDunningDialog() has stored the notice by the time its
    // wait for the dialog ends.
    if (m_result)
        emit created(*m_result);
    done(m_result ? QDialog::Accepted : QDialog::Rejected);
}

void DunningDialog::reject()
{
    // No way out while the notice is being created.
    if (m_sending)
        return;
    closeWith(std::nullopt);
}

// ---------------------------------------------------------------- opening

QCoro::Task<std::optional<QJsonObject>> showDunningDialog(QWidget *context, AppController &controller,
                                                          std::optional<QJsonObject> candidate,
                                                          std::optional<DunningClaimDraft> draft)
{
    if (!context)
        co_return std::nullopt;
    // The context may be destroyed while the dialog is open, and it is needed again for the PDF.
    QPointer<QWidget> caller(context);
    auto *dialog = new DunningDialog(controller, std::move(candidate), draft.value_or(DunningClaimDraft()));
    const ModalLayer::ContentPlacer placer = [](const QRect &area, QWidget *) {
        // A narrow area is filled completely. An area of 900 by 700 gives a width of 836, since
        // 900 - 64 is below the maximum of 880, a left margin of 32 and a height of 644.
        if (area.width() < 600)
            return area;
        const int width = std::min(DunningDialog::maxWidth, area.width() - 64);
        const int height = area.height() - 56;
        return QRect(area.x() + (area.width() - width) / 2, area.y() + 28, width, height);
    };
    ModalLayer *layer = ModalLayer::open(context, dialog, placer);
    // A tap beside the dialog does not close it; Escape does, as the close button does.
    layer->setDismissible(false);
    QPointer<DunningDialog> guard(dialog);
    // Holds the notice outside the dialog, so the result can be read even if the dialog is gone
    // after the wait.
    auto created = std::make_shared<std::optional<QJsonObject>>();
    QObject::connect(dialog, &DunningDialog::created, dialog,
                     [created](const QJsonObject &notice) { *created = notice; });
    co_await showDialog(dialog);
    if (guard)
        guard->deleteLater();
    const std::optional<QJsonObject> notice = *created;
    // Goes by the delivery in the service's answer, not by the dialog's field. If the caller is
    // gone the PDF is not opened, but the notice is still returned.
    if (notice && asString(notice->value(QLatin1String("delivery"))) == QLatin1String("PDF") && caller)
        co_await openDunningNoticePdf(caller, controller, *notice);
    co_return notice;
}

} // namespace torvana
