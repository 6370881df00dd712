#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QPlainTextEdit;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QWebSocket;

namespace torvana {

class AppController;
class LiveAnnouncer;
class LiveChatStatusHeader;
class TextLabel;

// The chat's timings; tests shorten them so that nothing waits in real time.
struct LiveChatTimings
{
    std::chrono::milliseconds poll{10000};         // reload while not connected
    std::chrono::milliseconds reconnect{3000};     // next socket attempt after a drop
    std::chrono::milliseconds typingStop{1800};    // "typing": false after the last change
    std::chrono::milliseconds supportTyping{3500}; // how long support's typing shows
    std::chrono::milliseconds pending{15000};      // a sent message fails without confirmation
    std::chrono::milliseconds connectTimeout{20000};
    std::chrono::milliseconds scroll{220};
};

// The live chat with support: the conversation, live over the service's socket (or
// reloaded every poll interval while there is none), the composer with its stored draft,
// support's typing and the user's own typing signals.
class LiveChatPage : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kSendFailed =
        QStringLiteral("Nachricht konnte nicht gesendet werden. Bitte erneut senden.");
    static inline const QString kLoadFailed = QStringLiteral("Der Chat konnte nicht geladen werden.");
    static inline const QString kUpdateFailed =
        QStringLiteral("Livechat-Aktualisierung konnte nicht verarbeitet werden.");
    static constexpr int kWideWidth = 600;

    explicit LiveChatPage(AppController &controller, LiveChatTimings timings = {}, QWidget *parent = nullptr);
    ~LiveChatPage() override;

    // What the page holds, for tests and the views.
    const std::optional<QJsonObject> &conversation() const { return m_conversation; }
    const std::optional<QJsonObject> &status() const { return m_status; }
    bool loading() const { return m_loading; }
    bool connected() const { return m_connected; }
    bool supportTyping() const { return m_supportTyping; }
    bool hasPending() const { return m_pending.has_value(); }
    std::optional<QString> pendingText() const;
    const std::optional<QString> &sendError() const { return m_sendError; }
    QPlainTextEdit *composer() const { return m_composer; }
    bool canSend() const;
    bool isWide() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct PendingMessage
    {
        QString text;
        int userMessageCount = 0;
    };

    QCoro::Task<void> load(bool silent = false);
    void applyResponse(const QJsonValue &answer, std::optional<bool> loading = std::nullopt);
    void connectSocket();
    void scheduleReconnect();
    void handleSocketMessage(const QString &text);
    void handleAdminTyping(const QJsonValue &payload);
    void clearAdminTyping();
    QCoro::Task<void> send();
    void failPending(const QString &message = kSendFailed);
    void handleDraftChanged(const QString &text);
    void startUserTyping();
    void stopUserTyping();
    bool sendUserTyping(bool typing);
    void storeDraft(const QString &text);
    void restoreDraft();
    void scrollToBottom();
    void scrollToBottomAfterFrame();

    // Views.
    void rebuild();
    void rebuildContent();
    void updateComposer();
    void setComposerText(const QString &text);
    void fitComposerHeight();
    QWidget *messageList();
    QWidget *emptyConversation();
    void announceListChanges();

    AppController &m_controller;
    const LiveChatTimings m_timings;
    int m_sessionGeneration = 0;

    std::optional<QJsonObject> m_conversation;
    std::optional<QJsonObject> m_status;
    bool m_loading = true;
    bool m_connected = false;
    // Frames that changed the status or the conversation; an answer to a load asked before
    // the last of them is older than what they brought.
    int m_framesTaken = 0;
    bool m_typingSent = false;
    bool m_supportTyping = false;
    // What the message list has read out: messages already there when the conversation
    // first arrived are history and stay silent.
    QSet<qint64> m_announcedMessageIds;
    bool m_messagesKnown = false;
    bool m_typingAnnounced = false;
    std::optional<PendingMessage> m_pending;
    std::optional<QString> m_sendError;

    QTimer *m_pollTimer;
    QTimer *m_reconnectTimer;
    QTimer *m_typingStopTimer;
    QTimer *m_supportTypingTimer;
    QTimer *m_pendingTimer;
    QPointer<QWebSocket> m_socket;
    QPointer<QWebSocket> m_opening;
    bool m_closing = false;

    LiveChatStatusHeader *m_header = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_content;
    TextLabel *m_sendErrorLabel = nullptr;
    LiveAnnouncer *m_announcer = nullptr;
    QPlainTextEdit *m_composer = nullptr;
    QToolButton *m_sendButton = nullptr;
    QString m_composerShadow;
    bool m_settingComposer = false;
    bool m_wasWide = false;
    int m_bubbleWidth = 0;
    quint64 m_sendAttempt = 0;
};

} // namespace torvana
