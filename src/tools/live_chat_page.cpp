/*
 * Runs the live chat page: it shows the conversation, sends messages and keeps the draft. The
 * conversation arrives by request, by socket frame or as the answer to a POST, and all three end
 * in applyResponse, which replaces the state and rebuilds the views from it. A message goes out
 * over the socket if that is open, else by POST, and stays pending until a conversation with more
 * user messages confirms it or a failure or timeout returns it to the composer. A timer polls
 * while no socket is connected. Code that resumes after an await checks first that the page still
 * exists and the session is the same.
 */
#include "tools/live_chat_page.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "core/failure_text.h"
#include "core/json_readers.h"
#include "core/preferences.h"
#include "kit/area_glyphs.h"
#include "kit/busy_indicator.h"
#include "kit/feedback.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/live_announcer.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"
#include "platform/page_refresh.h"
#include "tools/live_chat_api.h"
#include "tools/live_chat_model.h"
#include "tools/live_chat_unread.h"
#include "tools/live_chat_views.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebSocket>

#include <cmath>

namespace torvana {

namespace {

// Longer texts scroll inside the composer instead of making it taller.
constexpr int kLiveChatComposerMaxLines = 5;

// Only sets the timer up; the parent owns it and the caller starts it.
QTimer *liveChatTimer(QObject *parent, std::chrono::milliseconds interval, bool singleShot)
{
    auto *timer = new QTimer(parent);
    timer->setInterval(interval);
    timer->setSingleShot(singleShot);
    return timer;
}

// The text that stays in the composer (and the stored draft) when a sent message comes
// back: the message first, then what was typed meanwhile.
QString liveChatJoinedDraft(const QString &message, const QString &typed)
{
    // Blank text typed meanwhile is dropped. Otherwise "Hallo" and "noch etwas" become two lines,
    // in that order.
    if (typed.trimmed().isEmpty())
        return message;
    return message + QLatin1Char('\n') + typed;
}

// A POST refused with 400 shows the service's own sentence; everything else the default.
QString liveChatSendFailureText(const std::exception_ptr &failure)
{
    // Rethrowing is the way to learn the type behind an exception pointer. The catch-all lets
    // every other failure reach the default below.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        if (error.statusCode == 400 && !error.message.trimmed().isEmpty())
            return userFacingFailureText(failure, LiveChatPage::kSendFailed);
    } catch (...) {
    }
    return LiveChatPage::kSendFailed;
}

} // namespace

// Builds the widgets first, then connects the signals, and only then restores the draft, loads and
// opens the socket, since these steps write to the composer and the views. The request and the
// socket start side by side; whichever delivers first fills the page.
LiveChatPage::LiveChatPage(AppController &controller, LiveChatTimings timings, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_timings(timings),
      m_pollTimer(liveChatTimer(this, timings.poll, false)),
      m_reconnectTimer(liveChatTimer(this, timings.reconnect, true)),
      m_typingStopTimer(liveChatTimer(this, timings.typingStop, true)),
      m_supportTypingTimer(liveChatTimer(this, timings.supportTyping, true)),
      m_pendingTimer(liveChatTimer(this, timings.pending, true))
{
    setObjectName(QStringLiteral("live-chat-page"));
    setAccessibleName(QStringLiteral("Live-Chat"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, colors::pageBackground);
    setPalette(background);
    // Kept for comparison: an answer or frame that arrives once the controller's number has
    // changed is dropped.
    m_sessionGeneration = controller.sessionGeneration();
    // F5 and the header's "Aktualisieren": the conversation as the service holds it.
    new PageRefresh(this, [this] { load(); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new LiveChatStatusHeader(this, this);
    column->addWidget(m_header);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("live-chat-list"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    auto *composerBar = new QWidget(this);
    composerBar->setObjectName(QStringLiteral("live-chat-composer"));
    composerBar->setAutoFillBackground(true);
    QPalette white = composerBar->palette();
    white.setColor(QPalette::Window, colors::white);
    composerBar->setPalette(white);
    auto *composerRule = new QFrame(this);
    composerRule->setFixedHeight(1);
    composerRule->setAutoFillBackground(true);
    QPalette rule = composerRule->palette();
    rule.setColor(QPalette::Window, colors::line);
    composerRule->setPalette(rule);
    column->addWidget(composerRule);
    auto *composerColumn = new QVBoxLayout(composerBar);
    composerColumn->setContentsMargins(16, 10, 16, 12);
    composerColumn->setSpacing(6);
    m_sendErrorLabel = new TextLabel(QString(), composerBar);
    m_sendErrorLabel->setObjectName(QStringLiteral("live-chat-send-error"));
    m_sendErrorLabel->setTextFont(13, 600);
    m_sendErrorLabel->setTextColor(colors::red);
    m_sendErrorLabel->hide();
    composerColumn->addWidget(m_sendErrorLabel);
    m_announcer = new LiveAnnouncer(composerBar);
    auto *inputRow = new QHBoxLayout;
    inputRow->setSpacing(10);
    m_composer = new QPlainTextEdit(composerBar);
    m_composer->setObjectName(QStringLiteral("live-chat-input"));
    m_composer->setTabChangesFocus(true);
    m_composer->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_composer->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_composer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_composer->setFont(kitFont(15));
    m_composer->setStyleSheet(
        QStringLiteral("QPlainTextEdit#live-chat-input { background: %1; border: 1px solid "
                       "%2; border-radius: 12px; padding: 4px 6px; color: %3; }"
                       "QPlainTextEdit#live-chat-input:disabled { background: %4; }")
            .arg(colors::tile.name(), colors::fieldBorder.name(), colors::ink.name(),
                 colors::disabledTile.name()));
    // The filter sees Enter before the text field does and can send instead of breaking the line.
    m_composer->installEventFilter(this);
    inputRow->addWidget(m_composer, 1, Qt::AlignBottom);
    m_sendButton = new QToolButton(composerBar);
    m_sendButton->setObjectName(QStringLiteral("live-chat-send"));
    m_sendButton->setAccessibleName(QStringLiteral("Senden"));
    m_sendButton->setFixedSize(48, 48);
    m_sendButton->setIcon(kitIcon(IconKind::send, colors::white));
    m_sendButton->setIconSize(QSize(22, 22));
    m_sendButton->setCursor(Qt::PointingHandCursor);
    inputRow->addWidget(m_sendButton, 0, Qt::AlignBottom);
    composerColumn->addLayout(inputRow);
    column->addWidget(composerBar);

    connect(m_composer, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_composer->toPlainText();
        // A text set by the page itself updates the shadow copy and the height, but is neither
        // cut, stored as a draft nor reported as typing.
        if (m_settingComposer) {
            m_composerShadow = text;
            fitComposerHeight();
            return;
        }
        // Only growth is cut. If a new status lowers the limit below the present text, deleting
        // still works. With a limit of 600 and 598 characters present, pasting 5 at the end keeps
        // 2.
        const int limit = liveChatMaxMessageLength(m_status);
        if (text.size() > limit && text.size() > m_composerShadow.size()) {
            // What goes beyond the limit is left out: a key press changes nothing, a paste
            // keeps the part that fits.
            const QString before = m_composerShadow;
            const LiveChatLimitedEdit edit = limitLiveChatEdit(before, text, limit);
            setComposerText(edit.text);
            // Setting the text moved the cursor to the end, so it is put back behind the inserted
            // part.
            QTextCursor cursor = m_composer->textCursor();
            cursor.setPosition(edit.cursor);
            m_composer->setTextCursor(cursor);
            // A key press that changed nothing should neither store a draft nor signal typing.
            if (edit.text != before)
                handleDraftChanged(edit.text);
            return;
        }
        m_composerShadow = text;
        fitComposerHeight();
        handleDraftChanged(text);
    });
    connect(m_sendButton, &QToolButton::clicked, this, [this] {
        if (canSend())
            send();
    });

    // The timer keeps running for the page's whole life, but a tick does nothing while the socket
    // is connected or a visible load is under way. The silent load shows no busy indicator and no
    // failure.
    connect(m_pollTimer, &QTimer::timeout, this, [this] {
        if (!m_loading && !m_connected)
            load(true);
    });
    connect(m_reconnectTimer, &QTimer::timeout, this, [this] { connectSocket(); });
    connect(m_typingStopTimer, &QTimer::timeout, this, [this] { stopUserTyping(); });
    // Takes the indicator away if support's typing is neither renewed nor ended by a further frame
    // in time.
    connect(m_supportTypingTimer, &QTimer::timeout, this, [this] {
        m_supportTyping = false;
        rebuildContent();
    });
    // Covers a message that was handed to the socket but got neither a confirmation nor an error.
    connect(m_pendingTimer, &QTimer::timeout, this, [this] { failPending(); });

    m_wasWide = isWide();
    rebuild();
    fitComposerHeight();

    restoreDraft();
    load();
    connectSocket();
    m_pollTimer->start();
}

// The closing flag comes first, so that whatever runs from here on leaves the views alone. The end
// of typing is sent while the socket is still open.
LiveChatPage::~LiveChatPage()
{
    m_closing = true;
    stopUserTyping();
    for (QTimer *timer :
         {m_pollTimer, m_reconnectTimer, m_typingStopTimer, m_supportTypingTimer, m_pendingTimer})
        timer->stop();
    // The member is cleared and the signals are cut before the delete, so the socket's end cannot
    // schedule a reconnect on a page being destroyed.
    if (QWebSocket *opening = m_opening) {
        m_opening = nullptr;
        disconnect(opening, nullptr, this, nullptr);
        delete opening;
    }
    if (QWebSocket *socket = m_socket) {
        m_socket = nullptr;
        disconnect(socket, nullptr, this, nullptr);
        socket->close();
        // Pushes out what can be written at once, such as the typing and close frames, before the
        // socket is deleted.
        socket->flush();
        delete socket;
    }
}

std::optional<QString> LiveChatPage::pendingText() const
{
    if (!m_pending)
        return std::nullopt;
    return m_pending->text;
}

// One message at a time: while one is pending the button stays off, because delivery is recognised
// by a single rise of the message count.
bool LiveChatPage::canSend() const
{
    return liveChatEnabled(m_status) && !m_pending && !m_composer->toPlainText().trimmed().isEmpty();
}

bool LiveChatPage::isWide() const
{
    return window()->width() >= kWideWidth;
}

// Fetches the conversation; a silent load leaves the loading state and failure notices out.
QCoro::Task<void> LiveChatPage::load(bool silent)
{
    // The page can be deleted while the request is waiting, and this pointer then turns null.
    QPointer<LiveChatPage> self(this);
    if (!silent) {
        m_loading = true;
        rebuild();
    }
    // If a conversation, status or deletion frame comes in while the request runs, the counter
    // moves on and the answer is not applied, since it may be older than the frame.
    const int framesBefore = m_framesTaken;
    QJsonValue answer;
    std::exception_ptr failure;
    try {
        answer = co_await fetchLiveChatConversation(m_controller);
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer is tested first, because reading the members of a deleted page would be
    // undefined.
    if (!self || m_closing || m_controller.sessionGeneration() != m_sessionGeneration)
        co_return;
    if (!failure && m_framesTaken == framesBefore)
        applyResponse(answer, false);
    else if (!silent)
        snack(this, failure, kLoadFailed);
    if (!silent) {
        m_loading = false;
        rebuild();
    }
}

// Takes over status and conversation as a whole, without merging. Without a value for loading,
// that flag stays as it is, which the answer to a POST relies on.
void LiveChatPage::applyResponse(const QJsonValue &answer, std::optional<bool> loading)
{
    if (m_closing)
        return;
    const LiveChatAnswer read = readLiveChatAnswer(answer);
    if (loading)
        m_loading = *loading;
    m_status = read.status;
    m_conversation = read.conversation;
    // Delivery is read from the count: sent with 3 user messages known, a conversation with 4
    // confirms it, while one with 3 leaves the message pending.
    if (m_pending && liveChatUserMessageCount(m_conversation) > m_pending->userMessageCount) {
        // Delivered: only now may the stored draft let go of the message.
        m_pending.reset();
        m_pendingTimer->stop();
        // From here the draft is only what was typed meanwhile; with an empty composer the stored
        // entry is removed.
        storeDraft(m_composer->toPlainText());
    }
    rebuild();
    markLiveChatRead(m_controller, m_conversation);
    scrollToBottomAfterFrame();
}

// Signal-driven rather than awaited: a page that closes while the socket is still opening
// deletes it with itself, and no suspended attempt outlives the page.
void LiveChatPage::connectSocket()
{
    const std::optional<QString> token = m_controller.token();
    // Allows one socket at a time, whether opening or open, so extra calls do no harm.
    if (!token || token->isEmpty() || m_socket || m_opening || m_closing)
        return;
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_opening = socket;
    // Serves error, disconnect and timeout alike. Comparing the pointers makes it act once per
    // socket: after the first call neither member points to it any more and its signals are cut.
    const auto failed = [this, socket] {
        if (m_opening == socket) {
            m_opening = nullptr;
            disconnect(socket, nullptr, this, nullptr);
            // Deleted later because this can run inside one of the socket's own signals.
            socket->deleteLater();
            scheduleReconnect();
        } else if (m_socket == socket) {
            scheduleReconnect();
        }
    };
    connect(socket, &QWebSocket::connected, this, [this, socket] {
        if (m_opening != socket)
            return;
        // Moving the pointer from opening to open marks the stage, and it makes the timeout below
        // find nothing to do.
        m_opening = nullptr;
        m_socket = socket;
        m_connected = true;
        connect(socket, &QWebSocket::textMessageReceived, this, &LiveChatPage::handleSocketMessage);
        rebuild();
    });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, failed);
    connect(socket, &QWebSocket::disconnected, this, failed);
    // Bound to the socket, so the timer's call lapses if the socket is deleted first.
    QTimer::singleShot(m_timings.connectTimeout, socket, [this, socket, failed] {
        if (m_opening == socket)
            failed();
    });
    // Opened last, when all handlers are in place.
    socket->open(liveChatSocketUrl(m_controller.api(), *token));
}

// Drops the present socket and starts the wait for the next attempt. The wait is the same after
// each failure; until a connection stands, polling and POST take over.
void LiveChatPage::scheduleReconnect()
{
    if (QWebSocket *old = m_socket) {
        m_socket = nullptr;
        disconnect(old, nullptr, this, nullptr);
        old->deleteLater();
    }
    // The new connection knows nothing of earlier typing signals, so the next key press has to
    // send one again.
    m_typingSent = false;
    m_typingStopTimer->stop();
    if (m_closing)
        return;
    // Failed attempts in a row leave the views alone; only the loss of a standing connection
    // rebuilds them.
    if (m_connected) {
        m_connected = false;
        rebuild();
    }
    m_reconnectTimer->start();
}

void LiveChatPage::handleSocketMessage(const QString &text)
{
    if (m_closing || m_controller.sessionGeneration() != m_sessionGeneration)
        return;
    const std::optional<LiveChatFrame> frame = readLiveChatFrame(text);
    if (!frame) {
        snack(this, kUpdateFailed, FeedbackSeverity::error);
        return;
    }
    switch (frame->kind) {
    case LiveChatFrameKind::userConversation:
        // Counts as newer than a load still under way; typing and error frames do not, as they
        // carry no conversation or status.
        ++m_framesTaken;
        // Comes before the conversation is applied, whose rebuild then already shows the list
        // without the indicator.
        clearAdminTyping();
        applyResponse(frame->payload.isObject() ? frame->payload : QJsonValue(QJsonObject()), false);
        break;
    case LiveChatFrameKind::status:
        ++m_framesTaken;
        // A payload that is no object becomes an empty status, which reads as enabled with the
        // default limit.
        m_status = frame->payload.isObject() ? frame->payload.toObject() : QJsonObject();
        rebuild();
        break;
    case LiveChatFrameKind::conversationDeleted:
        ++m_framesTaken;
        m_conversation.reset();
        rebuild();
        break;
    case LiveChatFrameKind::adminTyping:
        handleAdminTyping(frame->payload);
        break;
    case LiveChatFrameKind::error:
        // Without a pending message this changes nothing on the page.
        failPending(frame->message.isEmpty() ? kSendFailed : frame->message);
        break;
    case LiveChatFrameKind::other:
        break;
    }
}

void LiveChatPage::handleAdminTyping(const QJsonValue &payload)
{
    const LiveChatTypingSignal typing = readLiveChatTyping(payload, liveChatConversationId(m_conversation));
    if (typing.ignored)
        return;
    // Stopped on every signal and started again below if typing goes on, so each new signal renews
    // the full time.
    m_supportTypingTimer->stop();
    m_supportTyping = typing.typing;
    rebuildContent();
    if (typing.typing) {
        scrollToBottomAfterFrame();
        m_supportTypingTimer->start();
    }
}

// Does not rebuild; the caller has to do that.
void LiveChatPage::clearAdminTyping()
{
    m_supportTypingTimer->stop();
    m_supportTyping = false;
}

// Moves the text from the composer into the pending message, then tries the socket and falls back
// to POST. After the socket took it the coroutine ends, and the confirmation comes later as a
// conversation frame, through polling, or not at all, in which case the pending timer returns the
// text.
QCoro::Task<void> LiveChatPage::send()
{
    QPointer<LiveChatPage> self(this);
    const QString text = m_composer->toPlainText().trimmed();
    if (text.isEmpty() || m_pending || !liveChatEnabled(m_status))
        co_return;
    // Needed here because emptying the composer below skips the draft handling that would
    // otherwise end the typing signal.
    stopUserTyping();
    m_sendError.reset();
    // The count is taken before sending; it is the mark that the confirmation has to exceed.
    m_pending = PendingMessage{text, liveChatUserMessageCount(m_conversation)};
    const quint64 attempt = ++m_sendAttempt;
    setComposerText(QString());
    // Kept as the draft until the service confirms the message.
    storeDraft(text);
    m_pendingTimer->start();
    rebuild();
    scrollToBottomAfterFrame();

    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    // The socket can already be closing before its disconnect signal has arrived, so its own state
    // is asked as well.
    if (m_connected && m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        // A positive result means that the bytes were accepted for sending, not that the service
        // has them. With 0 the message goes by POST.
        if (m_socket->sendTextMessage(liveChatUserMessageFrame(text, companyId)) > 0)
            co_return;
    }
    QJsonValue answer;
    std::exception_ptr failure;
    try {
        answer = co_await postLiveChatMessage(m_controller, text, companyId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_closing || m_controller.sessionGeneration() != m_sessionGeneration)
        co_return;
    if (!failure) {
        applyResponse(answer);
        co_return;
    }
    // A late failure never fails a newer message.
    if (attempt == m_sendAttempt)
        failPending(liveChatSendFailureText(failure));
}

// Returns the pending message to the composer, in front of anything typed since, and shows and
// reads out the reason. With nothing pending it does nothing, so a late error after delivery has
// no effect.
void LiveChatPage::failPending(const QString &message)
{
    m_pendingTimer->stop();
    if (!m_pending || m_closing)
        return;
    const QString restored = liveChatJoinedDraft(m_pending->text, m_composer->toPlainText());
    // Set by the page and therefore not cut to the limit, so none of the joined text is lost.
    setComposerText(restored);
    storeDraft(restored);
    m_pending.reset();
    m_sendError = message;
    rebuild();
    m_announcer->announce(message);
}

void LiveChatPage::handleDraftChanged(const QString &text)
{
    // While a message is pending the draft holds both texts, so neither is lost if the page closes
    // before the confirmation.
    storeDraft(m_pending ? liveChatJoinedDraft(m_pending->text, text) : text);
    m_sendError.reset();
    if (liveChatEnabled(m_status)) {
        // Blanks alone do not count as typing.
        if (text.trimmed().isEmpty())
            stopUserTyping();
        else
            startUserTyping();
    }
    updateComposer();
}

// Sends the signal once per stretch of typing. If it could not be sent, the flag stays false and
// the next change tries again.
void LiveChatPage::startUserTyping()
{
    if (!m_typingSent)
        m_typingSent = sendUserTyping(true);
    // Restarted with each change, so the stretch ends only after a pause of the full interval.
    m_typingStopTimer->start();
}

void LiveChatPage::stopUserTyping()
{
    m_typingStopTimer->stop();
    // The end is sent only if a start went out before.
    if (m_typingSent) {
        sendUserTyping(false);
        m_typingSent = false;
    }
}

bool LiveChatPage::sendUserTyping(bool typing)
{
    const std::optional<qint64> conversationId = liveChatConversationId(m_conversation);
    // The frame has to name a conversation, so nothing is sent before the first one exists.
    if (!conversationId || !m_socket || !m_connected || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    return m_socket->sendTextMessage(liveChatUserTypingFrame(*conversationId, typing)) > 0;
}

void LiveChatPage::storeDraft(const QString &text)
{
    const std::optional<QString> key = liveChatDraftKey(m_controller.user());
    if (!key)
        return;
    try {
        // An empty draft removes the entry instead of storing an empty text.
        if (text.isEmpty())
            m_controller.preferences().remove(*key);
        else
            m_controller.preferences().setText(*key, text);
    } catch (...) {
        // The draft is a convenience; a failing store leaves the composer as it is.
    }
}

void LiveChatPage::restoreDraft()
{
    const std::optional<QString> key = liveChatDraftKey(m_controller.user());
    if (!key)
        return;
    std::optional<QString> stored;
    try {
        stored = m_controller.preferences().text(*key);
    } catch (...) {
        return;
    }
    // Text already in the composer wins over the stored draft.
    if (m_closing || !stored || stored->isEmpty() || !m_composer->toPlainText().isEmpty())
        return;
    setComposerText(*stored);
    // Setting the text skips the draft handling, so the send button has to be brought up to date
    // here.
    updateComposer();
}

void LiveChatPage::scrollToBottomAfterFrame()
{
    // A zero timer waits until the event loop runs again, when the views just built can be laid
    // out; it lapses if the page is deleted.
    QTimer::singleShot(0, this, [this] { scrollToBottom(); });
}

void LiveChatPage::scrollToBottom()
{
    if (m_closing || !m_scroll->widget())
        return;
    // Layout requests still waiting are carried out now, as the bar's maximum would otherwise
    // belong to the old content.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (m_timings.scroll.count() <= 0 || DisplaySettings::instance().reduceMotion()) {
        bar->setValue(bar->maximum());
        return;
    }
    // Without a start value the animation begins at the bar's present position; it deletes itself
    // once it stops.
    auto *animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(int(m_timings.scroll.count()));
    animation->setEndValue(bar->maximum());
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// --- Views ---

void LiveChatPage::rebuild()
{
    if (m_closing)
        return;
    m_header->setStatus(m_status);
    rebuildContent();
    updateComposer();
}

// Builds the whole list anew instead of changing single views. Loading hides everything else, a
// pending message alone is enough to show the list, and only without both does the empty view
// appear.
void LiveChatPage::rebuildContent()
{
    if (m_closing)
        return;
    // Read before the swap, since the new content would otherwise not keep the reader's place.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("live-chat-content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    const bool hasMessages = !liveChatMessages(m_conversation).isEmpty();
    if (m_loading) {
        column->addStretch(1);
        auto *busy = new BusyIndicator(32, themePrimaryTones(this).primary, 3, content);
        busy->setObjectName(QStringLiteral("live-chat-loading"));
        column->addWidget(busy, 0, Qt::AlignCenter);
        column->addStretch(1);
    } else if (hasMessages || m_pending) {
        content->setAccessibleName(QStringLiteral("Nachrichten"));
        const int bubbleWidth = liveChatBubbleWidth(window()->width());
        for (const LiveChatMessageGroup &group :
             groupLiveChatMessages(liveChatMessages(m_conversation), Clock::now()))
            column->addWidget(new LiveChatGroupView(group, bubbleWidth, content));
        // The pending message is not part of the conversation yet, so it gets its own bubble
        // behind the groups.
        if (m_pending) {
            auto *bubble = new LiveChatBubble(true, m_pending->text, true, content);
            bubble->setMaxBubbleWidth(bubbleWidth);
            column->addWidget(bubble, 0, Qt::AlignRight);
            auto *pending = new TextLabel(QStringLiteral("Wird gesendet …"), content);
            pending->setObjectName(QStringLiteral("live-chat-pending"));
            pending->setTextFont(11, 400);
            pending->setTextColor(colors::muted);
            pending->setWrapping(false);
            column->addWidget(pending, 0, Qt::AlignRight);
        }
        if (m_supportTyping)
            column->addWidget(new LiveChatTypingIndicator(content), 0, Qt::AlignLeft);
        column->addStretch(1);
    } else {
        column->addWidget(emptyConversation());
    }
    // The scroll area deletes its former widget here, so no pointer to a view of the old list may
    // be kept.
    m_scroll->setWidget(content);
    m_content = content;
    // Laid out at once, so that the content's size is known before the old scroll position is set
    // again.
    content->layout()->activate();
    m_scroll->verticalScrollBar()->setValue(scrolled);
    announceListChanges();
}

// The message list and the typing indicator are live regions: support's new messages and
// the start of its typing are read out once, however often the list is rebuilt.
void LiveChatPage::announceListChanges()
{
    if (!m_loading) {
        for (const QJsonObject &message : liveChatMessages(m_conversation)) {
            const qint64 id = asInt(message.value(QLatin1String("id")));
            // Ids of 0 or less cannot be told apart from one another, so such messages are not
            // read out.
            if (id <= 0 || m_announcedMessageIds.contains(id))
                continue;
            m_announcedMessageIds.insert(id);
            // The first pass after loading only records the ids, so old messages stay silent: with
            // 4 and 5 recorded then, a later support message 6 is read out once. The user's own
            // messages are recorded but not read.
            if (!m_messagesKnown || isLiveChatUserMessage(message))
                continue;
            const QString name = asString(message.value(QLatin1String("senderName"))).trimmed();
            m_announcer->announce((name.isEmpty() ? QStringLiteral("Support") : name) + QStringLiteral(": ") +
                                  asString(message.value(QLatin1String("message"))));
        }
        m_messagesKnown = true;
    }
    if (m_supportTyping && !m_typingAnnounced)
        m_announcer->announce(QStringLiteral("Support schreibt gerade …"));
    // Remembering the present state lets the next start of typing be read out again.
    m_typingAnnounced = m_supportTyping;
}

// Has no parent yet; the layout it is added to hands it to the content widget. Support can also be
// typing before there are messages, hence the indicator here.
QWidget *LiveChatPage::emptyConversation()
{
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("live-chat-empty"));
    auto *column = new QVBoxLayout(empty);
    column->setContentsMargins(24, 48, 24, 24);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(new LiveChatEmptyMark(empty), 0, Qt::AlignHCenter);
    auto *title = new TextLabel(QStringLiteral("Wie können wir helfen?"), empty);
    title->setTextFont(18, 700);
    title->setTextColor(colors::ink);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(title);
    auto *line = new TextLabel(QStringLiteral("Stell deine Frage, wir antworten hier im Chat."), empty);
    line->setTextFont(14, 400);
    line->setTextColor(colors::muted);
    line->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(line);
    if (m_supportTyping)
        column->addWidget(new LiveChatTypingIndicator(empty), 0, Qt::AlignHCenter);
    // Twice the stretch of the top, which places the block above the middle.
    column->addStretch(2);
    return empty;
}

// Derives input, button and error line from the present state, so it has to run after each change
// to status, pending message, text or error.
void LiveChatPage::updateComposer()
{
    if (m_closing)
        return;
    const bool enabled = liveChatEnabled(m_status);
    m_composer->setEnabled(enabled);
    m_composer->setPlaceholderText(enabled ? QStringLiteral("Nachricht schreiben …")
                                           : QStringLiteral("Chat derzeit nicht verfügbar"));
    const bool sendable = canSend();
    m_sendButton->setEnabled(sendable);
    m_sendButton->setToolTip(isWide() ? QStringLiteral("Senden (Enter)") : QStringLiteral("Senden"));
    const QColor fill = sendable ? themePrimaryTones(this).primary : colors::line;
    m_sendButton->setStyleSheet(QStringLiteral("QToolButton#live-chat-send { background: %1; border: none; "
                                               "border-radius: 14px; }")
                                    .arg(fill.name()));
    m_sendErrorLabel->setText(m_sendError.value_or(QString()));
    m_sendErrorLabel->setVisible(m_sendError.has_value());
}

void LiveChatPage::setComposerText(const QString &text)
{
    // The change signal fires while the text is being set, so the flag has to stand before and
    // fall after it.
    m_settingComposer = true;
    m_composer->setPlainText(text);
    m_composer->moveCursor(QTextCursor::End);
    m_settingComposer = false;
    m_composerShadow = text;
    fitComposerHeight();
}

// The document of a plain text edit reports its height in lines, not pixels, hence the
// multiplication. With a line spacing of 18 and a margin of 4, three lines give 54 + 8 + 12 = 74,
// while one line gives 38 and is raised to 48.
void LiveChatPage::fitComposerHeight()
{
    const QFontMetrics metrics(m_composer->font());
    const int lines =
        std::clamp(int(std::ceil(m_composer->document()->size().height())), 1, kLiveChatComposerMaxLines);
    const int height = lines * metrics.lineSpacing() + int(2 * m_composer->document()->documentMargin()) + 12;
    m_composer->setFixedHeight(std::max(48, height));
}

bool LiveChatPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_composer && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter on the number pad carries an extra modifier, which is removed so that both
            // keys act alike.
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            // Plain Enter sends only in a wide window; in a narrow one, and with Shift in both, it
            // breaks the line.
            const bool sendKey = modifiers == Qt::ControlModifier || modifiers == Qt::MetaModifier ||
                                 (modifiers == Qt::NoModifier && isWide());
            if (sendKey) {
                if (canSend())
                    send();
                // The key is consumed even if nothing can be sent, so no stray line break gets
                // into the text.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LiveChatPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int bubbleWidth = liveChatBubbleWidth(window()->width());
    // The list is rebuilt only when the bubble width really changes, not on every step of a
    // resize.
    if (bubbleWidth != m_bubbleWidth) {
        m_bubbleWidth = bubbleWidth;
        rebuildContent();
    }
    if (isWide() != m_wasWide) {
        m_wasWide = isWide();
        updateComposer();
    }
    // Another width wraps the text differently, so the number of lines can change without an edit.
    fitComposerHeight();
}

} // namespace torvana
