#include "tools/live_chat_unread.h"

#include "core/app_controller.h"
#include "core/app_draft_store.h"
#include "core/preferences.h"
#include "tools/live_chat_api.h"
#include "tools/live_chat_model.h"

#include <QPointer>

namespace torvana {

namespace {

std::optional<QString> liveChatScopedKey(const QString &base, const std::optional<QJsonObject> &user)
{
    if (!user)
        return std::nullopt;
    const std::optional<QString> scope = AppDraftStore::userScope(*user);
    if (!scope)
        return std::nullopt;
    return base + QLatin1Char('.') + *scope;
}

void storeLiveChatLastSeen(Preferences &preferences, const std::optional<QJsonObject> &user, qint64 id)
{
    const std::optional<QString> key = liveChatLastSeenKey(user);
    if (!key)
        return;
    try {
        preferences.setText(*key, QString::number(id));
    } catch (...) {
        // The count is only a hint; a store that fails leaves it as it was.
    }
}

} // namespace

LiveChatUnreadCount &LiveChatUnreadCount::instance()
{
    static LiveChatUnreadCount count;
    return count;
}

int LiveChatUnreadCount::value(const AppController &controller) const
{
    if (m_controller != &controller || m_sessionGeneration != controller.sessionGeneration())
        return 0;
    return m_count;
}

void LiveChatUnreadCount::set(const AppController &controller, int count)
{
    const int before = value(controller);
    m_controller = &controller;
    m_sessionGeneration = controller.sessionGeneration();
    m_count = count;
    if (before != count)
        Q_EMIT changed();
}

void LiveChatUnreadCount::reset()
{
    m_controller = nullptr;
    m_sessionGeneration = -1;
    m_count = 0;
    Q_EMIT changed();
}

LiveChatUnreadCount &liveChatUnreadCount()
{
    return LiveChatUnreadCount::instance();
}

std::optional<QString> liveChatDraftKey(const std::optional<QJsonObject> &user)
{
    return liveChatScopedKey(kLiveChatDraftKey, user);
}

std::optional<QString> liveChatLastSeenKey(const std::optional<QJsonObject> &user)
{
    return liveChatScopedKey(kLiveChatLastSeenKey, user);
}

std::optional<qint64> storedLiveChatLastSeen(Preferences &preferences, const std::optional<QJsonObject> &user)
{
    const std::optional<QString> key = liveChatLastSeenKey(user);
    if (!key)
        return std::nullopt;
    try {
        const std::optional<QString> text = preferences.text(*key);
        if (!text)
            return std::nullopt;
        bool ok = false;
        const qint64 id = text->trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return id;
    } catch (...) {
        return std::nullopt;
    }
}

void markLiveChatRead(AppController &controller, const std::optional<QJsonObject> &conversation)
{
    liveChatUnreadCount().set(controller, 0);
    const qint64 latest = latestAdminMessageId(conversation);
    const qint64 seen = storedLiveChatLastSeen(controller.preferences(), controller.user()).value_or(-1);
    if (latest > seen)
        storeLiveChatLastSeen(controller.preferences(), controller.user(), latest);
}

QCoro::Task<void> refreshLiveChatUnreadCount(AppController &controller)
{
    QPointer<AppController> guard(&controller);
    const int generation = controller.sessionGeneration();
    const std::optional<QJsonObject> user = controller.user();
    QJsonValue answer;
    try {
        answer = co_await fetchLiveChatConversation(controller);
    } catch (...) {
        co_return;
    }
    if (!guard || guard->sessionGeneration() != generation)
        co_return;
    const std::optional<QJsonObject> conversation = readLiveChatAnswer(answer).conversation;
    const std::optional<qint64> seen = storedLiveChatLastSeen(controller.preferences(), user);
    if (!seen) {
        if (!liveChatLastSeenKey(user))
            co_return;
        storeLiveChatLastSeen(controller.preferences(), user, latestAdminMessageId(conversation));
        liveChatUnreadCount().set(controller, 0);
        co_return;
    }
    liveChatUnreadCount().set(controller, unreadAdminMessageCount(conversation, *seen));
}

} // namespace torvana
