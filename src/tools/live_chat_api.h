#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace torvana {

class ApiClient;
class AppController;

// The live chat's service calls. The socket goes its own way, outside the controller's
// requests; its address carries the session token, so it is never logged or shown.

// The user's conversation with the chat's status (the conversation answer).
QCoro::Task<QJsonValue> fetchLiveChatConversation(AppController &controller);
// Sends a message by POST; answers with the conversation.
QCoro::Task<QJsonValue> postLiveChatMessage(AppController &controller, QString message,
                                            std::optional<qint64> companyId);
// "ws(s)://<service>/ws/live-chat?token=…": "wss" for an https service, else "ws".
QUrl liveChatSocketUrl(const ApiClient &api, const QString &token);

} // namespace torvana
