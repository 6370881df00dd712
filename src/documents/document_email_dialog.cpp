/*
 * Shows the form for sending a document by e-mail, runs the delivery through the page's callback
 * and reports how it ended. Edits to the message pass through a debounce timer to a preview
 * request, while a send swaps the form for a progress panel and brings the form back if it fails.
 * The state lives in members, and rebuild() derives the whole widget tree from them, so state has
 * to be changed before rebuild() is called. The coroutines can resume after the dialog is closed
 * or destroyed, so they check for both after waiting.
 */
#include "documents/document_email_dialog.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "documents/document_api.h"
#include "documents/document_email_preview.h"
#include "documents/document_email_progress.h"
#include "kit/app_text_field.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/dialog_body_scroll.h"
#include "kit/dialog_desktop_header.h"
#include "kit/dialog_surface.h"
#include "kit/document_email_alert.h"
#include "kit/document_flow_action_bar.h"
#include "kit/document_flow_app_bar.h"
#include "kit/error_messages.h"
#include "kit/horizontal_divider.h"
#include "kit/icon_tile.h"
#include "kit/icon_view.h"
#include "kit/suggestion_fields.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/dialog_result.h"
#include "platform/display_settings.h"
#include "platform/modal_layer.h"
#include "platform/result_slot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

// Null while the form is shown: rebuild() deletes the panel once no send state is left, so the
// pointer should not be kept across a rebuild.
DocumentEmailSendProgress *DocumentEmailDialog::progress() const
{
    return m_progress;
}

namespace {

constexpr int messageLimit = 1000;
// The counter is compared with "greater than", so it is still hidden at 800 characters and appears
// at 801.
constexpr int messageLengthShownFrom = 800;
constexpr int successHoldMs = 1100;
constexpr int previewDebounceMs = 500;

// A StateError carries text that can be shown as it is; other exceptions go through the general
// translation with the fallback. The pointer is rethrown to find its type and must not be null.
QString failureText(const std::exception_ptr &failure, const QString &fallback)
{
    try {
        std::rethrow_exception(failure);
    } catch (const StateError &error) {
        return error.message();
    } catch (...) {
        return userFacingErrorMessage(failure, fallback);
    }
}

// Waits on the event loop; ends early when the owner goes, and never outlives the application.
QCoro::Task<void> pauseFor(QObject *owner, int milliseconds)
{
    // The timer has the owner as its context, so it does not fire once the owner is gone; the
    // destroyed signal then wakes the coroutine instead. That connection outlasts the timer, so
    // complete() can be called a second time on the same slot. Callers have to check their own
    // QPointer after the wait.
    const ResultSlot slot;
    QTimer::singleShot(milliseconds, owner, [slot] { slot.complete(); });
    QObject::connect(owner, &QObject::destroyed, [slot] { slot.complete(); });
    co_await slot;
}

TextLabel *emailDialogLabel(const QString &text, double size, int weight, const QColor &color,
                            QWidget *parent)
{
    auto *shown = new TextLabel(text, parent);
    shown->setTextFont(size, weight);
    shown->setTextColor(color);
    return shown;
}

// The PDF icon and the attachment's name on one line, cut with an ellipsis.
QWidget *attachmentValue(const QString &name, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new IconView(IconKind::document, 18, colors::destructiveRed, row), 0, Qt::AlignVCenter);
    TextLabel *text = emailDialogLabel(name, 14, 600, colors::ink, row);
    text->setObjectName(QStringLiteral("document-email-attachment"));
    text->setMaxLines(1);
    // Ignoring the text's natural width lets the layout squeeze the label, so a long file name is
    // cut instead of widening the whole row.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(text, 1);
    return row;
}

// A fact of the desktop form: its label in a fixed column and the value beside it.
QWidget *desktopFact(const QString &name, QWidget *value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    TextLabel *caption = emailDialogLabel(name, 13, 600, colors::muted, row);
    // The fixed width makes the values of all desktop facts start at the same x position.
    caption->setFixedWidth(92);
    layout->addWidget(caption, 0, Qt::AlignTop);
    value->setParent(row);
    layout->addWidget(value, 1);
    return row;
}

// A fact of the handset form: the label over the value, an optional action beside or below.
QWidget *handsetFactRow(const QString &name, QWidget *value, QWidget *action, bool divider, bool actionBeside,
                        QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *outer = new QVBoxLayout(row);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (divider) {
        // Lighter than the kit's divider: the rows belong to one card.
        auto *line = new QWidget(row);
        line->setFixedHeight(1);
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(0xEE, 0xF2, 0xF8));
        line->setPalette(palette);
        outer->addWidget(line);
    }
    const int pad = action ? 8 : 12;
    auto *content = new QWidget(row);
    auto *text = new QVBoxLayout(content);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(2);
    text->addWidget(emailDialogLabel(name, 12, 600, colors::muted, content));
    value->setParent(content);
    text->addWidget(value);
    // The cast gives both arms of the conditional a common type. The horizontal box puts the
    // action to the right of the text, the vertical one puts it below, aligned left.
    QBoxLayout *body = actionBeside ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
    body->setContentsMargins(0, pad, 0, pad);
    body->setSpacing(actionBeside ? 12 : 8);
    body->addWidget(content, 1);
    if (action) {
        action->setParent(row);
        body->addWidget(action, 0, actionBeside ? Qt::AlignVCenter : Qt::AlignLeft);
    }
    outer->addLayout(body);
    return row;
}

// Hands back two things: the card as the result and its layout through `column`, which the caller
// fills. The margins set here are a default that a caller may override.
Card *formCard(QWidget *parent, QVBoxLayout *&column)
{
    auto *card = new Card(parent);
    column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(4);
    return card;
}

} // namespace

// Creates the fields, the preview and the timer once, then restores a held request, and only then
// builds the layout around them. That order matters, because rebuild() uses the fields, the
// preview and m_request without checking them for null.
DocumentEmailDialog::DocumentEmailDialog(DocumentEmailDialogInputs inputs, QWidget *parent)
    : QDialog(parent), m_in(std::move(inputs)), m_previewTimer(new QTimer(this)),
      m_viewport(new ViewportTracker(this,
                                     [this] {
                                         // Resizing within one layout keeps the widgets as they
                                         // are; only crossing into another layout pays for a
                                         // rebuild.
                                         if (layoutForWindow() != m_layout)
                                             rebuild();
                                     })),
      m_outer(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("document-email-dialog"));
    setWindowTitle(title());
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);

    const QString initial = m_in.initialRecipient.value_or(QString()).trimmed();
    EmailSuggestionFieldOptions recipientOptions;
    recipientOptions.label = QStringLiteral("Empfänger");
    recipientOptions.key = QStringLiteral("document-email-recipient");
    recipientOptions.validator = [](const QString &text) { return documentEmailRecipientError(text); };
    recipientOptions.onChanged = [this](const QString &text) { onRecipientChanged(text); };
    m_recipient = new EmailSuggestionField(recipientOptions, this);
    m_recipient->setObjectName(QStringLiteral("document-email-recipient"));
    m_recipient->setText(initial);
    m_lastRecipient = m_recipient->text();
    // The document's one e-mail request of the controller, whichever page opened the dialog.
    Q_ASSERT(m_in.controller);
    m_request = keptRequest(*m_in.controller, documentEmailKeptName(m_in.kind, m_in.documentId));

    AppTextFieldOptions messageOptions;
    messageOptions.label = QStringLiteral("Persönliche Nachricht");
    messageOptions.hint = QStringLiteral("Optional, z. B. ein Dank für den Auftrag");
    messageOptions.maxLines = 3;
    messageOptions.keyboardType = FieldKeyboardType::multiline;
    messageOptions.maxLength = messageLimit;
    messageOptions.capitalization = FieldCapitalization::sentences;
    messageOptions.key = QStringLiteral("document-email-message");
    messageOptions.onChanged = [this](const QString &text) { onMessageChanged(text); };
    m_message = new AppTextField(messageOptions, this);
    m_message->setObjectName(QStringLiteral("document-email-message"));
    if (QPlainTextEdit *edit = m_message->textEdit()) {
        // The field is created three lines high, so what exceeds three line spacings is frame and
        // padding. A height of 80 with a spacing of 18 leaves 26, which fitMessageHeight() adds
        // back for any number of lines.
        m_messageChrome = edit->height() - 3 * edit->fontMetrics().lineSpacing();
        connect(edit, &QPlainTextEdit::textChanged, this, [this] { fitMessageHeight(); });
    }

    m_lengthLine = emailDialogLabel(QString(), 12, 600, colors::muted, this);
    m_lengthLine->setObjectName(QStringLiteral("document-email-message-length"));
    m_lengthLine->hide();

    m_preview = new DocumentEmailPreview(std::nullopt, this);

    m_previewTimer->setSingleShot(true);
    // The timer reads the pending members when it fires, so several edits within the delay end in
    // one load with the latest text.
    connect(m_previewTimer, &QTimer::timeout, this,
            [this] { loadPreview(m_pendingPreviewMessage, m_pendingShowLoading); });

    // Return and the keypad's Enter are different keys in Qt, so each gets a shortcut. The context
    // lets them work while the focus is in a child such as the message field, where a plain Return
    // starts a new line.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &DocumentEmailDialog::send);
    }

    // A delivery whose answer was lost goes out again before any other for this document,
    // with the recipient and the message it had.
    if (m_request->isHeld()) {
        const QJsonObject kept = m_request->body().toObject();
        m_recipient->setText(kept.value(QStringLiteral("recipientEmail")).toString());
        m_lastRecipient = m_recipient->text();
        // A body without a message, which toBody() builds for an empty one, gives an empty field
        // here. m_lastMessage then takes the field's own text, so a later change signal with the
        // same text is ignored.
        m_message->setText(kept.value(QStringLiteral("message")).toString());
        m_lastMessage = m_message->text();
        m_outcomeUnknown = true;
        m_outcomeNote = m_request->heldNote();
    }

    rebuild();
    // The first load is started with a delay of 0, so it runs from the event loop after the
    // constructor has returned.
    schedulePreview();
}

DocumentEmailDialog::~DocumentEmailDialog()
{
    m_previewTimer->stop();
}

bool DocumentEmailDialog::canSubmit() const
{
    // Either right is enough, since a document that cannot be sent yet can be finalised on the
    // way. runSend() updates both flags after a delivery that got only as far as finalising.
    return m_in.canSend || m_in.canFinalize;
}

bool DocumentEmailDialog::autoFinalize() const
{
    // Being sendable wins: with both flags set nothing is finalised, and only canFinalize without
    // canSend asks for it.
    return !m_in.canSend && m_in.canFinalize;
}

QString DocumentEmailDialog::title() const
{
    return documentEmailKindLabel(m_in.kind) + QStringLiteral(" senden");
}

QString DocumentEmailDialog::subtitle() const
{
    QStringList parts;
    // Blank parts are left out so that no separator stands alone: "1001", "" and "119 €" give
    // "1001 · 119 €".
    for (const QString &part : {m_in.documentNumber, m_in.customerName, m_in.amountText})
        if (!part.trimmed().isEmpty())
            parts.append(part.trimmed());
    return parts.join(QStringLiteral(" · "));
}

QString DocumentEmailDialog::subject() const
{
    // The subject from the service's preview is preferred. Until a preview has arrived, or when
    // its subject is blank, the locally built one is shown, and applyPreview() swaps the text
    // later.
    const QString fromPreview =
        m_previewRecord ? m_previewRecord->value(QStringLiteral("subject")).toString().trimmed() : QString();
    if (!fromPreview.isEmpty())
        return fromPreview;
    return documentEmailFallbackSubject(m_in.kind, m_in.companyName, m_in.documentNumber);
}

QString DocumentEmailDialog::replyToAddress() const
{
    if (!m_in.controller)
        return {};
    // An empty result, from no selected company or one without an address, makes both forms leave
    // out the reply-to row.
    const std::optional<QJsonObject> company = m_in.controller->selectedCompany();
    return company ? company->value(QStringLiteral("email")).toString().trimmed() : QString();
}

std::optional<QString> DocumentEmailDialog::idempotencyKey() const
{
    // A kept request carries a key from its start; it belongs to a send once one went out.
    if (!m_request->isHeld() && !m_request->isRunning())
        return std::nullopt;
    return m_request->key();
}

bool DocumentEmailDialog::isLocked() const
{
    // Only a held request locks the fields. A running one needs no lock here, because the form is
    // replaced by the progress panel during a send.
    return m_request->isHeld();
}

void DocumentEmailDialog::applyLock()
{
    // Runs at the end of each rebuild and sets both directions, so the fields open again once the
    // request is no longer held. The message becomes read-only rather than disabled, which keeps
    // its text selectable and scrollable.
    const bool locked = isLocked();
    if (QLineEdit *line = m_recipient->lineEdit())
        line->setReadOnly(locked);
    // No completions for an address that cannot change.
    m_recipient->setEnabled(!locked);
    if (QPlainTextEdit *edit = m_message->textEdit())
        edit->setReadOnly(locked);
}

void DocumentEmailDialog::onRecipientChanged(const QString &text)
{
    if (text == m_lastRecipient)
        return;
    m_lastRecipient = text;
}

void DocumentEmailDialog::onMessageChanged(const QString &text)
{
    if (text == m_lastMessage)
        return;
    m_lastMessage = text;
    updateLengthLine();
    schedulePreview();
}

void DocumentEmailDialog::updateLengthLine()
{
    // Counts the untrimmed text in UTF-16 units, so an emoji outside the basic plane counts as
    // two. The text that is sent is trimmed and can be shorter than the number shown.
    const int length = int(m_message->text().size());
    m_lengthLine->setText(QString::number(length) + QLatin1Char('/') + QString::number(messageLimit) +
                          QStringLiteral(" Zeichen"));
    // While no form is built the label is parked directly on the dialog. Without the parent check
    // it could appear there, on top of the progress panel.
    m_lengthLine->setVisible(length > messageLengthShownFrom && m_lengthLine->parentWidget() != this);
}

void DocumentEmailDialog::fitMessageHeight()
{
    QPlainTextEdit *edit = m_message->textEdit();
    if (!edit)
        return;
    // Grows from three to eight lines with its text, then scrolls.
    int lines = 0;
    // Adds up the wrapped lines of each paragraph. A paragraph that is not laid out yet counts as
    // one, so paragraphs of 1, 3 and 0 lines give 5.
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, 3, 8);
    edit->setFixedHeight(m_messageChrome + lines * edit->fontMetrics().lineSpacing());
}

void DocumentEmailDialog::schedulePreview()
{
    // Comparing trimmed text means that a trailing space or line break alone does not load a new
    // preview.
    const QString message = m_message->text().trimmed();
    if (m_previewMessage && message == *m_previewMessage) {
        // The shown preview already belongs to this text; an answer for another is stale.
        m_previewTimer->stop();
        // Example: the preview for text A is shown, request 2 for text B is running, and the user
        // goes back to A. The counter moves to 3, so the answer to request 2 no longer matches and
        // is dropped.
        ++m_previewRequest;
        return;
    }
    // m_previewMessage is set only by a successful load. After a failed first load the next edit
    // therefore still counts as first: it loads without the debounce and shows the loading state
    // again.
    const bool first = !m_previewMessage;
    m_previewTimer->stop();
    m_pendingPreviewMessage = message;
    m_pendingShowLoading = first;
    m_previewTimer->start(first ? 0 : previewDebounceMs);
}

// The message is taken by value because the coroutine still needs it after waiting, when
// m_pendingPreviewMessage may already hold a newer text.
QCoro::Task<void> DocumentEmailDialog::loadPreview(QString message, bool showLoading)
{
    QPointer self(this);
    // Taking a new number makes this the current request; the answers of earlier ones fail the
    // comparison after the wait, in whatever order they arrive.
    const int request = ++m_previewRequest;
    if (showLoading) {
        m_previewRecord.reset();
        m_previewError.reset();
        m_previewLoading = true;
        applyPreview();
    }
    if (!m_in.controller)
        co_return;
    std::exception_ptr failure;
    QJsonObject answer;
    try {
        answer = co_await fetchDocumentEmailPreview(*m_in.controller, m_in.kind, m_in.documentId, message);
    } catch (...) {
        failure = std::current_exception();
    }
    // The self check has to come first, since the other two read members of the dialog.
    if (!self || m_closed || request != m_previewRequest)
        co_return;
    m_previewLoading = false;
    // Only a load that showed the loading state reports its failure. A failed refresh after an
    // edit keeps the last good preview together with its m_previewMessage, so the two still belong
    // to each other.
    if (!failure) {
        m_previewMessage = message;
        m_previewRecord = answer;
        m_previewError.reset();
    } else if (showLoading) {
        m_previewRecord.reset();
        m_previewError =
            userFacingErrorMessage(failure, QStringLiteral("E-Mail-Vorschau konnte nicht geladen werden."));
    }
    applyPreview();
}

void DocumentEmailDialog::applyPreview()
{
    m_preview->setState(m_previewRecord, m_previewLoading, m_previewError);
    // The subject label exists only while a form is built; during a send rebuild() leaves this
    // pointer null.
    if (m_subjectValue)
        m_subjectValue->setText(subject());
}

void DocumentEmailDialog::send()
{
    // QCoro tasks start at once and keep running when the returned task is dropped, so a button or
    // shortcut can start the send without waiting for it.
    runSend();
}

// Checks the input, shows the progress panel, waits for the page's delivery and then either
// returns to the form with the outcome or shows the success and closes. Everything before the
// first co_await runs inside the click, so m_sendState is set before a second click can be
// handled.
QCoro::Task<void> DocumentEmailDialog::runSend()
{
    QPointer self(this);
    // The keyboard shortcuts do not pass through the button, so its disabled state does not stop
    // them; this check covers both ways in.
    if (m_sendState || !canSubmit())
        co_return;
    m_submitted = true;
    // The old error goes before the input is checked, so it does not stay beside a new complaint
    // about the recipient.
    if (m_error) {
        m_error.reset();
        rebuild();
    }
    const QString recipient = m_recipient->text().trimmed();
    // A held delivery goes out again as it was, whatever the fields say.
    if (!isLocked() && documentEmailRecipientError(recipient)) {
        // The field's validator is the same documentEmailRecipientError, so the field and this
        // check agree. Nothing has been switched to sending yet, so the attempt can simply end
        // here.
        m_recipient->field()->validate();
        m_recipient->lineEdit()->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    // Read once, before the wait: the request, the step count, the panel's title and the failure
    // text must all describe the same attempt, even though the flags behind it can change
    // afterwards.
    const bool finalize = autoFinalize();
    const QString message = m_message->text().trimmed();

    DocumentEmailRequest request;
    request.recipientEmail = recipient;
    if (!message.isEmpty())
        request.message = message;
    // The attempt carries the dialog's kept request, so a repeat goes out through the same request
    // object instead of a new one.
    request.request = m_request;
    request.autoFinalize = finalize;
    const int steps = int(documentEmailSendingSteps(m_in.kind, finalize).size());

    // Has to be measured before rebuild() takes the form away. buildProgress() uses it as a
    // minimum, so the content does not become lower when the panel replaces the form.
    if (m_form && m_form->isVisible())
        m_formHeight = m_form->height();
    else
        m_formHeight.reset();
    m_autoFinalizing = finalize;
    m_sendState = SendState::sending;
    rebuild();

    QElapsedTimer elapsed;
    elapsed.start();
    // Gives the panel time for each step: 3 times stepMs for a plain send and 4 times when
    // finalising comes first.
    const int minimumMs = steps * DocumentEmailSendProgress::stepMs;

    std::exception_ptr failure;
    try {
        if (m_in.onSend)
            co_await m_in.onSend(request);
    } catch (...) {
        // Only stored here, because the dialog may be gone by now; the failure is sorted out after
        // the self check.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        if (m_closed)
            co_return;
        const QString fallback =
            documentEmailLabelWithArticle(m_in.kind) +
            (finalize ? QStringLiteral(" konnte nicht finalisiert und daher nicht versendet werden.")
                      : QStringLiteral(" konnte nicht per E-Mail versendet werden."));
        // The rethrow only looks for the one type that changes what the dialog may offer. With
        // `sendable` true the button turns from finalising and sending into plain sending; with
        // false canSubmit() is false and the notice says the document cannot be sent. Any other
        // failure leaves the flags alone.
        std::exception_ptr cause = failure;
        try {
            std::rethrow_exception(failure);
        } catch (const DocumentEmailFinalizedFailure &finalized) {
            // The document is final now: from here on only the sending is on offer.
            m_in.canSend = finalized.sendable;
            m_in.canFinalize = false;
            // The outcome is judged by the e-mail's own failure, not by the wrapper around it. The
            // text shown further down still comes from the wrapper, which is worded for the
            // finalised document.
            cause = finalized.cause;
        } catch (...) {
        }
        // Cleared before the rebuild, so that it deletes the progress panel and builds the form
        // again, and so that reject() lets the user out.
        m_sendState.reset();
        m_autoFinalizing = false;
        m_formHeight.reset();
        // A lost answer is no failure: the e-mail may have gone out.
        const KeyedOutcome outcome = keyedOutcomeOf(cause);
        m_outcomeUnknown = outcome == KeyedOutcome::unknown;
        m_outcomeNote = unknownOutcomeNote(cause);
        // An unknown outcome shows only the warning note, and a dropped one shows neither note nor
        // error. A busy request gets its fixed note, and everything else gets the failure's own
        // text or the fallback.
        if (m_outcomeUnknown || outcome == KeyedOutcome::dropped)
            m_error.reset();
        else if (outcome == KeyedOutcome::busy)
            m_error = keyedBusyNote();
        else
            m_error = failureText(failure, fallback);
        rebuild();
        co_return;
    }

    // Only a success waits. With a minimum of 2400 ms, an answer after 900 ms waits another 1500,
    // while one after 3000 ms gives -600 and goes on at once. Failures have returned above without
    // a delay.
    const qint64 remaining = minimumMs - elapsed.elapsed();
    if (remaining > 0) {
        co_await pauseFor(this, int(remaining));
        if (!self)
            co_return;
    }
    if (m_closed)
        co_return;
    // Still a send state, so the rebuild keeps the same panel, which has just been switched to
    // sent, and the dialog stays closed to reject() while the success is shown.
    m_sendState = SendState::sent;
    if (m_progress)
        m_progress->setSent(true);
    rebuild();
    co_await pauseFor(this, successHoldMs);
    if (!self || m_closed)
        co_return;
    closeWith(true);
}

void DocumentEmailDialog::closeWith(bool result)
{
    if (m_closed)
        return;
    // Makes closing a one-time step and tells coroutines that resume later to leave the dialog
    // alone, since it can outlive its closing for a while.
    m_closed = true;
    m_previewTimer->stop();
    // Calls done() directly because reject() refuses while a send state is set, and a successful
    // send closes in exactly that state.
    done(result ? QDialog::Accepted : QDialog::Rejected);
}

void DocumentEmailDialog::reject()
{
    // No way out while a delivery runs or its success is shown.
    if (m_sendState)
        return;
    closeWith(false);
}

DocumentEmailDialog::Layout DocumentEmailDialog::layoutForWindow() const
{
    // Mobile and compact share the full-screen layout; they differ only in the side padding, which
    // the handset builders look up themselves.
    switch (viewportClass(this)) {
    case AppViewportClass::desktop:
        return Layout::desktop;
    case AppViewportClass::tablet:
        return Layout::handsetDialog;
    case AppViewportClass::mobile:
    case AppViewportClass::compact:
        break;
    }
    return Layout::fullScreen;
}

// Throws the current tree away and builds a new one from the members. The lasting widgets are
// first parked on the dialog, the builders take back those they need, and what stays parked
// remains hidden. Lock, preview and counter are applied last, because they act on the finished
// tree.
void DocumentEmailDialog::rebuild()
{
    // Has to be read before the fields are hidden and moved, as either step takes the focus from
    // them.
    QWidget *focused = QApplication::focusWidget();
    const bool refocus = focused && (m_recipient->isAncestorOf(focused) || m_message->isAncestorOf(focused));

    // The fields, the preview and the progress outlive every rebuild with what they hold.
    for (QWidget *kept : {static_cast<QWidget *>(m_recipient), static_cast<QWidget *>(m_message),
                          static_cast<QWidget *>(m_lengthLine), static_cast<QWidget *>(m_preview),
                          static_cast<QWidget *>(m_progress.data())}) {
        if (kept) {
            kept->hide();
            // Moving them to the dialog takes them out of m_root, which would otherwise destroy
            // them as its children.
            kept->setParent(this);
        }
    }
    if (m_root) {
        // Out of the tree at once (a click inside it may be running), deleted later.
        m_root->hide();
        m_root->setParent(nullptr);
        m_root->deleteLater();
    }
    // Without a send state the panel belongs to an attempt that is over. Deleting it makes
    // buildProgress() create a new one, with the right title and steps, for the next attempt.
    if (!m_sendState && m_progress) {
        delete m_progress.data();
    }
    m_root = new QWidget(this);
    // These pointed into the old tree. The builders set those that exist in the new one, and other
    // code reads null as "not shown".
    m_scroll = nullptr;
    m_form = nullptr;
    m_subjectValue = nullptr;
    auto *column = new QVBoxLayout(m_root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_outer->addWidget(m_root);

    // Set before building, because buildProgress() and the visibility rule below read it.
    m_layout = layoutForWindow();
    if (m_layout == Layout::desktop)
        buildDesktop(column);
    else
        buildHandset(column);

    // Push buttons in a QDialog are auto-default, so a plain Return in the recipient field would
    // press one of them. This runs after building to reach the new buttons.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    m_root->show();
    applyLock();
    applyPreview();
    updateLengthLine();
    // Changing the parent hides a widget, so those placed in the new tree have to be shown again.
    // The length line is left out, as updateLengthLine() decides about it.
    for (QWidget *kept : {static_cast<QWidget *>(m_recipient), static_cast<QWidget *>(m_message),
                          static_cast<QWidget *>(m_preview), static_cast<QWidget *>(m_progress.data())})
        if (kept && kept->parentWidget() != this)
            kept->show();
    // Comes after the loop because it overrides it: on the handset layouts a collapsed preview
    // must stay hidden although it has a place in the form.
    m_preview->setVisible(m_preview->parentWidget() != this &&
                          (m_layout == Layout::desktop || m_previewExpanded));
    // The focused widget sits inside one of the kept fields, so the pointer is still good after
    // the rebuild. During a send the fields are hidden and the focus is not given back.
    if (refocus && !m_sendState)
        focused->setFocus(Qt::OtherFocusReason);
    update();
}

QScrollArea *DocumentEmailDialog::buildScroll(QWidget *body, const QMargins &margins)
{
    QScrollArea *scroll =
        createDialogBodyScroll(body, margins, QStringLiteral("document-email-scroll"), m_root);
    m_scroll = scroll;
    return scroll;
}

// The result has no parent yet, so the caller must give it one. It is null when there is nothing
// to say, which saves the form an empty row with its spacing.
QWidget *DocumentEmailDialog::buildAlerts(int spacing)
{
    auto *alerts = new QWidget;
    auto *column = new QVBoxLayout(alerts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    if (m_error) {
        auto *error = new DocumentEmailAlert(FeedbackSeverity::error, *m_error, alerts);
        error->setObjectName(QStringLiteral("document-email-error"));
        column->addWidget(error);
    }
    if (m_outcomeUnknown) {
        auto *note = new DocumentEmailAlert(FeedbackSeverity::warning, m_outcomeNote, alerts);
        note->setObjectName(QStringLiteral("document-email-unknown-outcome"));
        column->addWidget(note);
    }
    // The two notices exclude each other: one announces the finalising that will happen, the other
    // explains why the button is disabled. After a delivery that finalised the document, the
    // changed flags remove or replace the first one.
    if (!m_in.canSend) {
        DocumentEmailAlert *notice = nullptr;
        if (m_in.canFinalize) {
            notice = new DocumentEmailAlert(
                FeedbackSeverity::warning,
                documentEmailLabelWithArticle(m_in.kind) +
                    QStringLiteral(
                        " wird vor dem Versand automatisch finalisiert und ist danach nicht mehr änderbar."),
                alerts);
            notice->setObjectName(QStringLiteral("document-email-auto-finalize"));
        } else {
            notice = new DocumentEmailAlert(
                FeedbackSeverity::info,
                documentEmailLabelWithDemonstrative(m_in.kind) +
                    QStringLiteral(" kann im aktuellen Status nicht versendet werden."),
                alerts);
            notice->setObjectName(QStringLiteral("document-email-not-sendable"));
        }
        column->addWidget(notice);
    }
    if (column->count() == 0) {
        delete alerts;
        return nullptr;
    }
    return alerts;
}

QPushButton *DocumentEmailDialog::buildSendButton()
{
    // The caption follows the same flag as autoFinalize(), so the button names the finalising
    // before it happens. With neither right it keeps this caption but is disabled.
    auto *button = createButton(m_in.canSend ? title() : QStringLiteral("Finalisieren und senden"),
                                ButtonVariant::filled, IconKind::send);
    button->setObjectName(QStringLiteral("document-email-send"));
    button->setMinimumHeight(48);
    button->setEnabled(canSubmit());
    connect(button, &QPushButton::clicked, this, &DocumentEmailDialog::send);
    return button;
}

QWidget *DocumentEmailDialog::buildProgress()
{
    const QString recipient = m_recipient->text().trimmed();
    int minHeight = m_formHeight.value_or(0);
    // The full-screen layout takes the height from the window instead of the old form: 800 gives
    // 660. A low window of 400 gives 260, which the next line lifts to 300.
    if (m_layout == Layout::fullScreen)
        minHeight = height() - 60 - 40 - 40;
    minHeight = std::max(minHeight, 300);
    if (!m_progress) {
        m_progress = new DocumentEmailSendProgress(
            m_autoFinalizing ? QStringLiteral("Wird finalisiert und gesendet")
                             : QStringLiteral("Wird gesendet"),
            recipient, documentEmailSendingSteps(m_in.kind, m_autoFinalizing), minHeight, this);
    }
    // A panel that survived the rebuild, for example after a change of layout during a send, keeps
    // its progress and only takes the new height.
    m_progress->setMinHeight(minHeight);
    return m_progress;
}

QWidget *DocumentEmailDialog::buildDesktopForm()
{
    auto *form = new QWidget;
    auto *columns = new QHBoxLayout(form);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(24);

    auto *left = new QVBoxLayout;
    left->setSpacing(14);
    if (QWidget *alerts = buildAlerts(14)) {
        alerts->setParent(form);
        left->addWidget(alerts);
    }
    auto *fields = new QVBoxLayout;
    fields->setSpacing(0);
    m_recipient->setParent(form);
    m_message->setParent(form);
    m_lengthLine->setParent(form);
    fields->addWidget(m_recipient);
    fields->addWidget(m_message);
    fields->addWidget(m_lengthLine, 0, Qt::AlignRight);
    left->addLayout(fields);

    auto *facts = new QVBoxLayout;
    facts->setSpacing(2);
    m_subjectValue = emailDialogLabel(subject(), 14, 600, colors::ink, form);
    m_subjectValue->setObjectName(QStringLiteral("document-email-subject"));
    m_subjectValue->setWrapping(true);
    facts->addWidget(desktopFact(QStringLiteral("Betreff"), m_subjectValue, form));
    const QString replyTo = replyToAddress();
    if (!replyTo.isEmpty()) {
        TextLabel *value = emailDialogLabel(replyTo, 14, 400, colors::ink, form);
        value->setObjectName(QStringLiteral("document-email-reply-to"));
        facts->addWidget(desktopFact(QStringLiteral("Antworten an"), value, form));
    }
    facts->addWidget(desktopFact(QStringLiteral("Anhang"),
                                 attachmentValue(m_in.documentNumber + QStringLiteral(".pdf"), form), form));
    left->addLayout(facts);
    left->addStretch();

    auto *right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(emailDialogLabel(QStringLiteral("Vorschau"), 13, 700, colors::caption, form));
    m_preview->setParent(form);
    // The preview sits beside the form here and gets a fixed height. As the same widget serves all
    // layouts, the handset form has to undo this.
    m_preview->setFixedPreviewHeight(460);
    right->addWidget(m_preview);
    right->addStretch();

    // The stretch factors share the width as 9 to 11: of 1000, less the spacing of 24, about 439
    // go to the form and 537 to the preview, as far as the minimum widths allow.
    columns->addLayout(left, 9);
    columns->addLayout(right, 11);
    m_form = form;
    return form;
}

QWidget *DocumentEmailDialog::buildHandsetForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (QWidget *alerts = buildAlerts(16)) {
        alerts->setParent(form);
        column->addWidget(alerts);
    }

    QVBoxLayout *fieldColumn = nullptr;
    Card *fields = formCard(form, fieldColumn);
    m_recipient->setParent(fields);
    m_message->setParent(fields);
    m_lengthLine->setParent(fields);
    fieldColumn->addWidget(m_recipient);
    fieldColumn->addWidget(m_message);
    fieldColumn->addWidget(m_lengthLine, 0, Qt::AlignRight);
    column->addWidget(fields);

    QVBoxLayout *factColumn = nullptr;
    Card *facts = formCard(form, factColumn);
    // Replaces the card's default padding, because each fact row brings its own space above and
    // below.
    factColumn->setContentsMargins(16, 4, 16, 4);
    factColumn->setSpacing(0);
    m_subjectValue = emailDialogLabel(subject(), 14, 600, colors::ink, facts);
    m_subjectValue->setObjectName(QStringLiteral("document-email-subject"));
    m_subjectValue->setWrapping(true);
    // The subject row is there in every case and comes first, so it has no divider and the rows
    // after it can each draw one above themselves.
    factColumn->addWidget(
        handsetFactRow(QStringLiteral("Betreff"), m_subjectValue, nullptr, false, true, facts));
    const QString replyTo = replyToAddress();
    if (!replyTo.isEmpty()) {
        TextLabel *value = emailDialogLabel(replyTo, 14, 400, colors::ink, facts);
        value->setObjectName(QStringLiteral("document-email-reply-to"));
        factColumn->addWidget(
            handsetFactRow(QStringLiteral("Antworten an"), value, nullptr, true, true, facts));
    }
    auto *openPdf = createButton(QStringLiteral("PDF ansehen"), ButtonVariant::outlined, IconKind::document);
    openPdf->setObjectName(QStringLiteral("document-email-open-pdf"));
    connect(openPdf, &QPushButton::clicked, this, [this] {
        if (m_in.onOpenPdf)
            m_in.onOpenPdf();
    });
    // The row is as wide as the dialog less the body's and the card's padding.
    const int sidePadding = viewportClass(this) == AppViewportClass::compact ? 12 : 16;
    // The last 32 are the card's 16 on both sides. A compact width of 360 gives 360 - 24 - 32 =
    // 304; with the wider padding it gives 296. If scaledWidth() leaves these numbers as they are,
    // the button goes beside the name in the first case and below it in the second.
    const double rowWidth = width() - 2 * sidePadding - 32;
    const bool beside = DisplaySettings::instance().scaledWidth(rowWidth) >= 300;
    factColumn->addWidget(handsetFactRow(QStringLiteral("Anhang"),
                                         attachmentValue(m_in.documentNumber + QStringLiteral(".pdf"), facts),
                                         openPdf, true, beside, facts));
    column->addWidget(facts);

    QVBoxLayout *previewColumn = nullptr;
    Card *previewCard = formCard(form, previewColumn);
    previewColumn->setSpacing(12);
    auto *heading = new QHBoxLayout;
    heading->addWidget(emailDialogLabel(QStringLiteral("Vorschau"), 16, 700, colors::ink, previewCard), 1);
    auto *toggle = new QToolButton(previewCard);
    toggle->setObjectName(QStringLiteral("document-email-preview-toggle"));
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Mirrors the button so that the chevron stands after the text; the text-beside-icon style
    // would put it in front.
    toggle->setLayoutDirection(Qt::RightToLeft);
    toggle->setText(m_previewExpanded ? QStringLiteral("Ausblenden") : QStringLiteral("Anzeigen"));
    toggle->setAccessibleName(m_previewExpanded ? QStringLiteral("Vorschau ausblenden")
                                                : QStringLiteral("Vorschau anzeigen"));
    toggle->setIcon(
        kitIcon(m_previewExpanded ? IconKind::chevronUp : IconKind::chevronDown, colors::primary));
    toggle->setAutoRaise(true);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setStyleSheet(QStringLiteral("QToolButton { color: #1463FF; font-weight: 600; border: none; }"));
    connect(toggle, &QToolButton::clicked, this, [this] {
        // The flag is a member, so the choice outlasts this rebuild and later ones, such as the
        // return from a failed send.
        m_previewExpanded = !m_previewExpanded;
        rebuild();
    });
    heading->addWidget(toggle);
    previewColumn->addLayout(heading);
    m_preview->setParent(previewCard);
    // Takes back the fixed height that the desktop form may have set on this same widget before
    // the window became narrower.
    m_preview->setFixedPreviewHeight(std::nullopt);
    previewColumn->addWidget(m_preview);
    column->addWidget(previewCard);

    m_form = form;
    return form;
}

void DocumentEmailDialog::buildDesktop(QVBoxLayout *column)
{
    DialogDesktopHeaderContent head;
    head.icon = IconKind::mail;
    head.title = title();
    head.subtitle = subtitle();
    head.titleKey = QStringLiteral("document-email-title");
    head.subtitleKey = QStringLiteral("document-email-subtitle");
    head.closeKey = QStringLiteral("document-email-close");
    // Matches reject(), which ignores the request during a send; the disabled button makes that
    // visible.
    head.closeEnabled = !m_sendState;
    column->addWidget(createDialogDesktopHeader(
        head, [this] { reject(); }, m_root));
    column->addWidget(new HorizontalDivider(1, m_root));

    QWidget *body = m_sendState ? buildProgress() : buildDesktopForm();
    column->addWidget(buildScroll(body, QMargins(24, 20, 24, 20)), 1);

    // The whole action row is missing during a send, so there is neither a cancel nor a second
    // send button to press.
    if (!m_sendState) {
        column->addWidget(new HorizontalDivider(1, m_root));
        auto *actions = new QWidget(m_root);
        auto *row = new QHBoxLayout(actions);
        row->setContentsMargins(24, 14, 24, 16);
        row->setSpacing(12);
        auto *openPdf = createButton(QStringLiteral("PDF ansehen"), ButtonVariant::text, IconKind::document);
        openPdf->setObjectName(QStringLiteral("document-email-open-pdf"));
        connect(openPdf, &QPushButton::clicked, this, [this] {
            if (m_in.onOpenPdf)
                m_in.onOpenPdf();
        });
        row->addWidget(openPdf);
        row->addStretch();
        auto *cancel = createButton(QStringLiteral("Abbrechen"), ButtonVariant::outlined);
        cancel->setObjectName(QStringLiteral("document-email-cancel"));
        cancel->setMinimumHeight(48);
        connect(cancel, &QPushButton::clicked, this, &DocumentEmailDialog::reject);
        row->addWidget(cancel);
        row->addWidget(buildSendButton());
        column->addWidget(actions);
    }
}

void DocumentEmailDialog::buildHandset(QVBoxLayout *column)
{
    auto *bar = new DocumentFlowAppBar(
        title(), subtitle(), [this] { reject(); }, m_layout == Layout::fullScreen, m_root);
    bar->setCloseEnabled(!m_sendState);
    column->addWidget(bar);
    // buildHandsetForm() repeats this padding when it works out the width of the attachment row,
    // so the two have to change together.
    const int side = viewportClass(this) == AppViewportClass::compact ? 12 : 16;
    QWidget *body = m_sendState ? buildProgress() : buildHandsetForm();
    column->addWidget(buildScroll(body, QMargins(side, 16, side, 24)), 1);
    if (!m_sendState)
        column->addWidget(new DocumentFlowActionBar(buildSendButton(), nullptr, m_root));
}

void DocumentEmailDialog::paintEvent(QPaintEvent *)
{
    // Depends on the layout chosen by the last rebuild, so background and content match each
    // other.
    if (m_layout == Layout::desktop) {
        paintDialogSurface(this);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::pageBackground);
    // The bars reach the edges, so the handset surface keeps square corners.
    painter.drawRect(rect());
}

// Opens the dialog in a modal layer and waits for it to close. True means the send finished
// without a failure; cancelling, a missing context and a dialog that went away all give false.
QCoro::Task<bool> showDocumentEmailDialog(QWidget *context, DocumentEmailDialogInputs inputs)
{
    if (!context)
        co_return false;
    auto *dialog = new DocumentEmailDialog(std::move(inputs));
    // Below 600 the dialog fills the area. From there on it is centred with at least 32 free on
    // each side and 28 above and below: an area of 700 by 800 allows at most 636 by 744, less if
    // the size limits are smaller. From 900 on the desktop width limit applies.
    const ModalLayer::ContentPlacer placer = [](const QRect &area, QWidget *) {
        if (area.width() < 600)
            return area;
        const int maxWidth = area.width() >= 900 ? DocumentEmailDialog::desktopMaxWidth
                                                 : DocumentEmailDialog::handsetDialogMaxWidth;
        const int width = std::min(maxWidth, area.width() - 64);
        const int height = std::min(area.height() - 56, DocumentEmailDialog::dialogHeight);
        return QRect(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width,
                     height);
    };
    ModalLayer *layer = ModalLayer::open(context, dialog, placer);
    // The slot is virtual, so the dialog's own reject() runs and a dismissal during a send has no
    // effect.
    QObject::connect(layer, &ModalLayer::dismissRequested, dialog, &QDialog::reject);
    // The dialog can be destroyed while this coroutine waits, so it is deleted below only if it
    // still exists.
    QPointer<DocumentEmailDialog> guard(dialog);
    const std::optional<int> code = co_await showDialog(dialog);
    if (guard)
        guard->deleteLater();
    // An empty code compares unequal to Accepted, so a dialog that ended without a result counts
    // as not sent.
    co_return code == QDialog::Accepted;
}

} // namespace torvana
