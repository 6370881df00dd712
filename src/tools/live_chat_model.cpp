/*
 * Turns the chat's JSON into values the page can use and writes the outgoing texts. Status and
 * conversation stay raw JSON objects, from which small readers take one field at a time and fall
 * back to a default when it is unusable. Incoming frames are sorted into kinds first, and their
 * payload is left for the caller to read. Grouping and day labels get the current time as an
 * argument, and no function keeps state between calls.
 */
#include "tools/live_chat_model.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/vienna_time.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace torvana {

namespace {

const QString kLiveChatSenderUser = QStringLiteral("USER");
const QString kLiveChatSenderAdmin = QStringLiteral("ADMIN");
// Compared with "greater than": messages exactly 300 seconds apart still share a group.
constexpr qint64 kLiveChatGroupGapSeconds = 300;

// Without a company the key carries null instead of being left out, in the POST body and in the
// socket frame alike.
QJsonValue liveChatCompanyValue(std::optional<qint64> companyId)
{
    return companyId ? QJsonValue(*companyId) : QJsonValue(QJsonValue::Null);
}

QString liveChatTwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

LiveChatAnswer readLiveChatAnswer(const QJsonValue &answer)
{
    const QJsonObject map = asMap(answer);
    LiveChatAnswer read;
    read.status = asMap(map.value(QLatin1String("status")));
    const QJsonValue conversation = map.value(QLatin1String("conversation"));
    // An absent conversation stays unset, which the readers below take as no id and no messages.
    if (!isAbsent(conversation))
        read.conversation = asMap(conversation);
    return read;
}

bool liveChatEnabled(const std::optional<QJsonObject> &status)
{
    // Only a JSON false switches the chat off; a status without the key, or with the text "false",
    // leaves it on.
    return !status || status->value(QLatin1String("enabled")) != QJsonValue(false);
}

bool liveChatAdminOnline(const std::optional<QJsonObject> &status)
{
    // The other way round from the enabled check: without a status or an exact true, support
    // counts as offline.
    return status && status->value(QLatin1String("adminOnline")) == QJsonValue(true);
}

int liveChatMaxMessageLength(const std::optional<QJsonObject> &status)
{
    if (!status)
        return kLiveChatDefaultMaxLength;
    // Held as 64 bits and capped before the cast to int: 5,000,000,000 gives 1,000,000 instead of
    // overflowing, while 0 or a negative value gives the default of 600.
    const qint64 length = asInt(status->value(QLatin1String("maxMessageLength")));
    if (length <= 0)
        return kLiveChatDefaultMaxLength;
    // Beyond what a text field holds, the limit is no limit.
    return int(std::min<qint64>(length, 1'000'000));
}

std::optional<qint64> liveChatConversationId(const std::optional<QJsonObject> &conversation)
{
    if (!conversation)
        return std::nullopt;
    // Valid ids start at 1, so anything lower counts as no conversation.
    const qint64 id = asInt(conversation->value(QLatin1String("id")));
    if (id < 1)
        return std::nullopt;
    return id;
}

QList<QJsonObject> liveChatMessages(const std::optional<QJsonObject> &conversation)
{
    QList<QJsonObject> messages;
    if (!conversation)
        return messages;
    const QJsonValue list = conversation->value(QLatin1String("messages"));
    if (!list.isArray())
        return messages;
    // Entries that are no objects are skipped, so the list can be shorter than the array the
    // service sent.
    for (const QJsonValue &entry : list.toArray()) {
        if (entry.isObject())
            messages.append(entry.toObject());
    }
    return messages;
}

bool isLiveChatUserMessage(const QJsonObject &message)
{
    return message.value(QLatin1String("sender")) == QJsonValue(kLiveChatSenderUser);
}

bool isLiveChatAdminMessage(const QJsonObject &message)
{
    return message.value(QLatin1String("sender")) == QJsonValue(kLiveChatSenderAdmin);
}

// The page remembers this count when it sends; a later, higher count tells it that the message has
// arrived.
int liveChatUserMessageCount(const std::optional<QJsonObject> &conversation)
{
    const QList<QJsonObject> messages = liveChatMessages(conversation);
    return int(std::count_if(messages.begin(), messages.end(), isLiveChatUserMessage));
}

qint64 latestAdminMessageId(const std::optional<QJsonObject> &conversation)
{
    qint64 latest = 0;
    for (const QJsonObject &message : liveChatMessages(conversation)) {
        if (isLiveChatAdminMessage(message))
            latest = std::max(latest, asInt(message.value(QLatin1String("id"))));
    }
    return latest;
}

int unreadAdminMessageCount(const std::optional<QJsonObject> &conversation, qint64 lastSeenId)
{
    int unread = 0;
    for (const QJsonObject &message : liveChatMessages(conversation)) {
        if (isLiveChatAdminMessage(message) && asInt(message.value(QLatin1String("id"))) > lastSeenId)
            ++unread;
    }
    return unread;
}

std::optional<LiveChatFrame> readLiveChatFrame(const QString &text)
{
    // Wrapped in a list, so that any JSON value decodes (a lone number or text too); only
    // text that is no JSON at all fails. A value that is not an object reads as an empty
    // one, whose type no case knows.
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    // The size check catches what the brackets would let through: an empty text becomes an empty
    // list, and "1,2" becomes a list of two.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    const QJsonObject object = asMap(document.array().first());
    LiveChatFrame frame;
    frame.type = asString(object.value(QLatin1String("type")));
    frame.payload = object.value(QLatin1String("payload"));
    if (frame.type == QLatin1String("USER_CONVERSATION")) {
        frame.kind = LiveChatFrameKind::userConversation;
    } else if (frame.type == QLatin1String("LIVE_CHAT_STATUS")) {
        frame.kind = LiveChatFrameKind::status;
    } else if (frame.type == QLatin1String("CONVERSATION_DELETED")) {
        frame.kind = LiveChatFrameKind::conversationDeleted;
    } else if (frame.type == QLatin1String("ADMIN_TYPING")) {
        frame.kind = LiveChatFrameKind::adminTyping;
    } else if (frame.type == QLatin1String("ERROR")) {
        frame.kind = LiveChatFrameKind::error;
        frame.message = asString(object.value(QLatin1String("message"))).trimmed();
    }
    // An unknown type is no failure: the frame keeps the kind "other" along with its type and
    // payload.
    return frame;
}

LiveChatTypingSignal readLiveChatTyping(const QJsonValue &payload, std::optional<qint64> conversationId)
{
    const QJsonObject map = asMap(payload);
    LiveChatTypingSignal signal;
    const qint64 named = asInt(map.value(QLatin1String("conversationId")));
    // Ignored only if both ids are known and differ. A payload naming no id of 1 or more, or a
    // page without a conversation yet, lets the signal through.
    if (conversationId && named >= 1 && named != *conversationId) {
        signal.ignored = true;
        return signal;
    }
    signal.typing = map.value(QLatin1String("typing")) == QJsonValue(true);
    return signal;
}

QJsonObject liveChatMessageBody(const QString &message, std::optional<qint64> companyId)
{
    QJsonObject body;
    body.insert(QLatin1String("message"), message);
    body.insert(QLatin1String("companyId"), liveChatCompanyValue(companyId));
    body.insert(QLatin1String("pageUrl"), kLiveChatPageUrl);
    return body;
}

namespace {

// A JSON value as compact text. The frames are written by hand: a JSON object sorts its
// keys, and the frames carry theirs in the order the service documents.
QString liveChatJsonText(const QJsonValue &value)
{
    // A JSON document holds a list or an object, not a lone value, so the value is wrapped and the
    // two brackets are cut off again. Qt does the quoting and escaping on the way, which the
    // frames below rely on for user text.
    const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(list.mid(1, list.size() - 2));
}

} // namespace

QString liveChatUserMessageFrame(const QString &message, std::optional<qint64> companyId)
{
    return QStringLiteral("{\"type\":\"USER_MESSAGE\",\"message\":") + liveChatJsonText(message) +
           QStringLiteral(",\"companyId\":") + liveChatJsonText(liveChatCompanyValue(companyId)) +
           QStringLiteral(",\"pageUrl\":") + liveChatJsonText(kLiveChatPageUrl) + QLatin1Char('}');
}

QString liveChatUserTypingFrame(qint64 conversationId, bool typing)
{
    // A number and a boolean need no escaping, so they are joined in directly.
    return QStringLiteral("{\"type\":\"USER_TYPING\",\"conversationId\":") + QString::number(conversationId) +
           QStringLiteral(",\"typing\":") + (typing ? QStringLiteral("true") : QStringLiteral("false")) +
           QLatin1Char('}');
}

// Finds the inserted stretch by comparing both texts and cuts only that. With before "abcd", after
// "abXYZcd" and a limit of 6, head and tail are 2 each, 4 characters are kept, room is 2, and the
// result is "abXYcd" with the cursor at 4.
LiveChatLimitedEdit limitLiveChatEdit(const QString &before, const QString &after, int limit)
{
    // The changed stretch lies between what both texts share at their start and their end.
    qsizetype head = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (head < shorter && before.at(head) == after.at(head))
        ++head;
    qsizetype tail = 0;
    // Bounded by what the head has left over, so that no character counts twice: from "aa" to
    // "aaa" the head is 2, the tail 0 and the inserted text one "a".
    while (tail < shorter - head && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    const QString inserted = after.mid(head, after.size() - head - tail);
    // Equals head plus tail, so characters replaced by a paste free their room for it.
    const qsizetype kept = before.size() - (before.size() - head - tail);
    // The limit can lie below the kept text, for example after a new status; the clamp then gives
    // 0 and nothing is inserted.
    qsizetype room = std::clamp<qsizetype>(limit - kept, 0, inserted.size());
    // A cut right after a high surrogate would leave half a character, so that half is dropped
    // too.
    if (room > 0 && room < inserted.size() && inserted.at(room - 1).isHighSurrogate())
        --room;
    LiveChatLimitedEdit edit;
    edit.text = after.left(head) + inserted.left(room) + after.right(tail);
    edit.cursor = int(head + room);
    return edit;
}

std::optional<QDateTime> liveChatMessageTime(const QJsonObject &message)
{
    const QString text = asString(message.value(QLatin1String("createdAt"))).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> parsed = parseIsoDate(text);
    if (!parsed || !parsed->isValid())
        return std::nullopt;
    const QDateTime local = parsed->toLocalTime();
    if (!local.isValid())
        return std::nullopt;
    return local;
}

std::optional<QDateTime> LiveChatMessageGroup::lastTime() const
{
    // Taking the last element of an empty list is not allowed, hence the check first.
    if (messages.isEmpty())
        return std::nullopt;
    return liveChatMessageTime(messages.last());
}

// Opens a group for the first message, a new Vienna day, another side or sender name, or a gap
// above the limit. Gaps run from the previous dated message, not from the group's start: 10:00,
// 10:04 and 10:08 stay together, while a message at 10:14 opens a new group without a day label.
QList<LiveChatMessageGroup> groupLiveChatMessages(const QList<QJsonObject> &messages, const QDateTime &now)
{
    QList<LiveChatMessageGroup> groups;
    std::optional<QDateTime> previousTime;
    std::optional<QDate> previousDay;
    for (const QJsonObject &message : messages) {
        const std::optional<QDateTime> time = liveChatMessageTime(message);
        // A message without a readable time takes over the previous day, so it causes neither a
        // separator nor a gap.
        const std::optional<QDate> day =
            time ? std::optional<QDate>(viennaWallClock(*time).date()) : previousDay;
        const bool isUser = isLiveChatUserMessage(message);
        const QString name = asString(message.value(QLatin1String("senderName")));
        // The previous day is empty at the start, so the first dated message always brings a day
        // label.
        const bool newDay = time && day != previousDay;
        const bool farApart = time && previousTime && previousTime->secsTo(*time) > kLiveChatGroupGapSeconds;
        if (groups.isEmpty() || newDay || groups.last().isUser != isUser ||
            groups.last().senderName != name || farApart) {
            LiveChatMessageGroup group;
            group.isUser = isUser;
            group.senderName = name;
            if (newDay)
                group.dayLabel = liveChatDayLabel(*time, now);
            groups.append(group);
        }
        groups.last().messages.append(message);
        // The last readable time is kept across undated messages, so the next gap is still
        // measured.
        if (time)
            previousTime = time;
        previousDay = day;
    }
    return groups;
}

QString liveChatDayLabel(const QDateTime &time, const QDateTime &now)
{
    const QDate day = viennaWallClock(time).date();
    // Calendar days count, not hours: 23:50 seen at 00:10 is already "Gestern". A day ahead of now
    // gives a negative number and falls through to the written date.
    const qint64 days = day.daysTo(viennaWallClock(now).date());
    if (days == 0)
        return QStringLiteral("Heute");
    if (days == 1)
        return QStringLiteral("Gestern");
    return liveChatTwoDigits(day.day()) + QLatin1Char('.') + liveChatTwoDigits(day.month()) +
           QLatin1Char('.') + QString::number(day.year());
}

QString liveChatTime(const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return QString();
    return formatViennaTime(*time);
}

QString liveChatUnreadText(int count)
{
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

// Speaks the exact number where the badge stops at "99+"; zero takes the plural.
QString liveChatUnreadLabel(int count)
{
    if (count == 1)
        return QStringLiteral("1 neue Nachricht");
    return QString::number(count) + QStringLiteral(" neue Nachrichten");
}

} // namespace torvana
