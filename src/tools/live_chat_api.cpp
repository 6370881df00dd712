/*
 * Makes the live chat's service calls and builds its socket address. Reading and posting run
 * through the controller, while the socket address is only put together here and left to the
 * caller to open.
 */
#include "tools/live_chat_api.h"

#include "core/api_client.h"
#include "core/app_controller.h"
#include "tools/live_chat_model.h"

namespace torvana {

namespace {

const QString kLiveChatConversationPath = QStringLiteral("/api/live-chat/conversation");
const QString kLiveChatMessagesPath = QStringLiteral("/api/live-chat/messages");
const QString kLiveChatSocketPath = QStringLiteral("/ws/live-chat");

} // namespace

QCoro::Task<QJsonValue> fetchLiveChatConversation(AppController &controller)
{
    return controller.request(QStringLiteral("GET"), kLiveChatConversationPath);
}

// Message and options sit in the coroutine's frame, so they last until the awaited request has
// finished, whatever becomes of the caller's arguments.
QCoro::Task<QJsonValue> postLiveChatMessage(AppController &controller, QString message,
                                            std::optional<qint64> companyId)
{
    // A chat message changes nothing a page of the service data shows.
    const RequestOptions options =
        RequestOptions().withBody(liveChatMessageBody(message, companyId)).withoutDataChange();
    co_return co_await controller.request(QStringLiteral("POST"), kLiveChatMessagesPath, options);
}

QUrl liveChatSocketUrl(const ApiClient &api, const QString &token)
{
    QueryMap query;
    query.insert(QStringLiteral("token"), token);
    QUrl url = api.apiUri(kLiveChatSocketPath, query);
    // Any scheme but https turns into ws, so the socket is encrypted exactly when the service
    // address is.
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    return url;
}

} // namespace torvana
