/*
 * Runs a support chat with a scripted agent, reachable over HTTP and over a WebSocket. Messages
 * from both sides take the same path: they are appended to the user's conversation, the whole
 * conversation is sent to that user's open sockets, and two timers later show the agent typing and
 * add a reply. The state lives in one object shared by the handlers and is gone when the process
 * ends. A conversation comes into being the first time it is asked for.
 */
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>

#include <memory>

namespace torvana::demo {

namespace {

constexpr int kDemoChatMaxLength = 600;
constexpr int kDemoAgentTypingDelayMs = 400;
// Both delays count from the moment the message arrives, so the typing sign shows for about 1100
// ms before the reply. The reply delay must stay the longer one, or the typing frame would arrive
// after the answer.
constexpr int kDemoAgentReplyDelayMs = 1500;
const QString kDemoAgentName = QStringLiteral("Lena vom Support");

const QStringList kDemoAgentReplies = {
    QStringLiteral("Danke für deine Nachricht! Ich sehe mir das gleich an."),
    QStringLiteral("Das geht unter „Mehr“ → „Unternehmen“. Sag Bescheid, wenn du noch Fragen hast."),
    QStringLiteral("Gern geschehen! Einen schönen Tag noch."),
};

struct DemoConversation
{
    qint64 id = 0;
    QJsonArray messages;
    // How many scripted replies this conversation has had; it selects the next one.
    int replies = 0;
};

// Every user's conversation with support and the user's open sockets, in memory.
struct DemoLiveChat
{
    explicit DemoLiveChat(const DemoStore &clock) : store(clock) {}

    // Its clock: the service's.
    const DemoStore &store;
    QHash<qint64, DemoConversation> conversations;
    // A user can have several sockets open, for example one per browser tab. QPointer turns null
    // when its socket is destroyed, so a stale entry can be recognised and skipped.
    QHash<qint64, QList<QPointer<QWebSocket>>> sockets;
    // Both counters are shared by all users, so the ids are unique across conversations.
    qint64 nextConversationId = 41;
    qint64 nextMessageId = 1;

    // Finds the user's conversation or starts one with a greeting. The result is a reference into
    // the hash, which a later insert for another user can invalidate, so use it at once and do not
    // keep it for a timer.
    DemoConversation &conversationOf(qint64 userId)
    {
        auto found = conversations.find(userId);
        if (found != conversations.end())
            return *found;
        DemoConversation conversation;
        conversation.id = nextConversationId++;
        // Dated an hour back, so the greeting sorts before whatever the user writes now.
        conversation.messages.append(message(QStringLiteral("ADMIN"), kDemoAgentName,
                                             QStringLiteral("Hallo! Wie können wir dir helfen?"),
                                             store.now().addSecs(-3600)));
        return *conversations.insert(userId, conversation);
    }

    // Each call uses up an id, so call it once per message. The time is converted to UTC first,
    // which makes the ISO text end in Z.
    QJsonObject message(const QString &sender, const QString &name, const QString &text, const QDateTime &at)
    {
        return QJsonObject{{QStringLiteral("id"), nextMessageId++},
                           {QStringLiteral("sender"), sender},
                           {QStringLiteral("senderName"), name},
                           {QStringLiteral("message"), text},
                           {QStringLiteral("createdAt"), at.toUTC().toString(Qt::ISODate)}};
    }

    // Not a pure read: for a user without a conversation it creates one, greeting included.
    QJsonObject answer(qint64 userId)
    {
        const DemoConversation &conversation = conversationOf(userId);
        return QJsonObject{
            {QStringLiteral("status"), QJsonObject{{QStringLiteral("enabled"), true},
                                                   {QStringLiteral("adminOnline"), true},
                                                   {QStringLiteral("maxMessageLength"), kDemoChatMaxLength}}},
            {QStringLiteral("conversation"),
             QJsonObject{{QStringLiteral("id"), conversation.id},
                         {QStringLiteral("messages"), conversation.messages}}}};
    }

    void broadcast(qint64 userId, const QJsonObject &frame)
    {
        const QString text = QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
        // value() returns a copy of the list, so the loop is unaffected if a socket is removed
        // from the hash meanwhile. A user without sockets gets an empty list and nothing is sent.
        for (const QPointer<QWebSocket> &socket : sockets.value(userId)) {
            if (socket)
                socket->sendTextMessage(text);
        }
    }

    void sendConversation(qint64 userId)
    {
        broadcast(userId, QJsonObject{{QStringLiteral("type"), QStringLiteral("USER_CONVERSATION")},
                                      {QStringLiteral("payload"), answer(userId)}});
    }

    // Takes the user's message; the agent starts typing and answers a moment later.
    void take(DemoService &service, qint64 userId, const QString &text)
    {
        // Stores the message and schedules the reaction, but does not send the conversation;
        // callers do that afterwards with sendConversation.
        DemoConversation &conversation = conversationOf(userId);
        conversation.messages.append(message(QStringLiteral("USER"), QString(), text, store.now()));
        const qint64 conversationId = conversation.id;
        // With the service as context object, the timer is dropped if the service is destroyed
        // first. The id is captured as a plain value because the conversation reference must not
        // outlive this call.
        QTimer::singleShot(kDemoAgentTypingDelayMs, &service, [this, userId, conversationId] {
            broadcast(userId, QJsonObject{{QStringLiteral("type"), QStringLiteral("ADMIN_TYPING")},
                                          {QStringLiteral("payload"),
                                           QJsonObject{{QStringLiteral("conversationId"), conversationId},
                                                       {QStringLiteral("typing"), true}}}});
        });
        QTimer::singleShot(kDemoAgentReplyDelayMs, &service, [this, userId] {
            // Looked up again instead of captured, since other users may have been added in the
            // meantime.
            DemoConversation &current = conversationOf(userId);
            // The counter is read and then raised, and the remainder makes the replies start over:
            // counts 0, 1 and 2 pick the three texts in order, and count 3 picks the first again.
            const QString reply = kDemoAgentReplies.at(current.replies++ % kDemoAgentReplies.size());
            current.messages.append(message(QStringLiteral("ADMIN"), kDemoAgentName, reply, store.now()));
            sendConversation(userId);
        });
    }
};

QString demoChatText(const QJsonObject &body)
{
    return body.value(QStringLiteral("message")).toString().trimmed();
}

} // namespace

void registerLiveChatRoutes(DemoService &service)
{
    // Shared ownership keeps the chat alive as long as one of the handlers below holds it.
    auto chat = std::make_shared<DemoLiveChat>(service.store());
    service.route(
        QStringLiteral("GET"), QStringLiteral("/api/live-chat/conversation"), DemoService::Access::signedIn,
        [chat](const DemoRequest &request) { return DemoAnswer::json(chat->answer(request.userId)); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/live-chat/messages"),
                  DemoService::Access::signedIn, [chat, &service](const DemoRequest &request) {
                      // A body that is not a JSON object is treated as an empty one and so ends in
                      // the refusal for an empty message.
                      const QString text = demoChatText(request.jsonObject().value_or(QJsonObject()));
                      if (text.isEmpty())
                          return DemoAnswer::error(400, QStringLiteral("Die Nachricht ist leer."),
                                                   QStringLiteral("VALIDATION_ERROR"));
                      // size() counts UTF-16 units, so many emoji count as two towards the 600.
                      if (text.size() > kDemoChatMaxLength)
                          return DemoAnswer::error(400, QStringLiteral("Die Nachricht ist zu lang."),
                                                   QStringLiteral("VALIDATION_ERROR"));
                      chat->take(service, request.userId, text);
                      // Comes after take, so the user's other open windows see the new message at
                      // once; the caller also gets it in the HTTP answer.
                      chat->sendConversation(request.userId);
                      return DemoAnswer::json(chat->answer(request.userId));
                  });
    service.setLiveChatSocketHandler([chat, &service](QWebSocket *socket, qint64 userId) {
        chat->sockets[userId].append(socket);
        // The socket is its own context object, so both connections end with it.
        QObject::connect(socket, &QWebSocket::disconnected, socket, [chat, socket, userId] {
            // Removed here so that the list does not grow with each reconnect.
            chat->sockets[userId].removeAll(socket);
            // Deleted later and not at once, because this runs inside a signal of the very socket.
            socket->deleteLater();
        });
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                         [chat, &service, socket, userId](const QString &text) {
                             // Text that is not valid JSON gives an empty object, whose type does
                             // not match, so it is ignored without an answer.
                             const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
                             if (frame.value(QStringLiteral("type")).toString() !=
                                 QLatin1String("USER_MESSAGE"))
                                 return;
                             const QString message = demoChatText(frame);
                             if (message.isEmpty() || message.size() > kDemoChatMaxLength) {
                                 const QJsonObject error{{QStringLiteral("type"), QStringLiteral("ERROR")},
                                                         {QStringLiteral("message"),
                                                          QStringLiteral("Die Nachricht ist zu lang.")}};
                                 // Goes to the sending socket only; the user's other windows are
                                 // not told.
                                 socket->sendTextMessage(
                                     QString::fromUtf8(QJsonDocument(error).toJson(QJsonDocument::Compact)));
                                 return;
                             }
                             chat->take(service, userId, message);
                             chat->sendConversation(userId);
                         });
    });
}

} // namespace torvana::demo
