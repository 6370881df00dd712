#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// The live chat's data as the service sends it: the conversation answer (of the GET, the
// POST and a "USER_CONVERSATION" frame), the socket frames in both directions and the
// grouping of messages for the page. No widgets, no service calls.

// What an answer of the conversation shape holds.
struct LiveChatAnswer
{
    QJsonObject status;                      // empty when the answer has none
    std::optional<QJsonObject> conversation; // none when the user has no conversation yet
};
LiveChatAnswer readLiveChatAnswer(const QJsonValue &answer);

// The status readers; no status yet counts as enabled with the default limit.
bool liveChatEnabled(const std::optional<QJsonObject> &status);
bool liveChatAdminOnline(const std::optional<QJsonObject> &status);
int liveChatMaxMessageLength(const std::optional<QJsonObject> &status);
inline constexpr int kLiveChatDefaultMaxLength = 600;

// The conversation readers; no conversation means no id and no messages.
std::optional<qint64> liveChatConversationId(const std::optional<QJsonObject> &conversation);
QList<QJsonObject> liveChatMessages(const std::optional<QJsonObject> &conversation);
bool isLiveChatUserMessage(const QJsonObject &message);
bool isLiveChatAdminMessage(const QJsonObject &message);
int liveChatUserMessageCount(const std::optional<QJsonObject> &conversation);
// The greatest id of a support reply; 0 without one.
qint64 latestAdminMessageId(const std::optional<QJsonObject> &conversation);
// Support replies with an id above the last seen one.
int unreadAdminMessageCount(const std::optional<QJsonObject> &conversation, qint64 lastSeenId);

// One incoming socket frame.
enum class LiveChatFrameKind { userConversation, status, conversationDeleted, adminTyping, error, other };
struct LiveChatFrame
{
    LiveChatFrameKind kind = LiveChatFrameKind::other;
    QString type;
    QJsonValue payload;
    QString message; // the trimmed "message" of an "ERROR" frame
};
// Nothing when the text is no JSON object.
std::optional<LiveChatFrame> readLiveChatFrame(const QString &text);

// What an "ADMIN_TYPING" payload means for a page showing the conversation with the id.
struct LiveChatTypingSignal
{
    bool ignored = false; // it names another conversation
    bool typing = false;  // exactly true
};
LiveChatTypingSignal readLiveChatTyping(const QJsonValue &payload, std::optional<qint64> conversationId);

// The outgoing frames and the POST body, as compact JSON texts and objects.
inline const QString kLiveChatPageUrl = QStringLiteral("torvana-mobile");
QJsonObject liveChatMessageBody(const QString &message, std::optional<qint64> companyId);
QString liveChatUserMessageFrame(const QString &message, std::optional<qint64> companyId);
QString liveChatUserTypingFrame(qint64 conversationId, bool typing);

// An edit of the composer's text from `before` to `after`, kept within `limit` characters:
// what was typed or pasted is cut to the room left (never inside a surrogate pair), and
// the cursor stands after the part kept.
struct LiveChatLimitedEdit
{
    QString text;
    int cursor = 0;
};
LiveChatLimitedEdit limitLiveChatEdit(const QString &before, const QString &after, int limit);

// A run of messages shown together.
struct LiveChatMessageGroup
{
    bool isUser = false;
    QString senderName;
    std::optional<QString> dayLabel; // set: a day separator precedes the group
    QList<QJsonObject> messages;

    // The local time of the last message, none when unreadable.
    std::optional<QDateTime> lastTime() const;
};

// "createdAt" as a local time; none when unreadable.
std::optional<QDateTime> liveChatMessageTime(const QJsonObject &message);
QList<LiveChatMessageGroup> groupLiveChatMessages(const QList<QJsonObject> &messages, const QDateTime &now);
// "Heute", "Gestern" or "dd.MM.yyyy", by calendar days in Vienna.
QString liveChatDayLabel(const QDateTime &time, const QDateTime &now);
// "HH:mm" in Vienna, empty without a time.
QString liveChatTime(const std::optional<QDateTime> &time);

// The unread badge: "99+" above 99, and what assistive technology reads.
QString liveChatUnreadText(int count);
QString liveChatUnreadLabel(int count);

} // namespace torvana
