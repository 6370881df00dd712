#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace torvana {

class AppController;
class Preferences;

// The app-wide count of support replies the user has not seen yet; 0 at program start.
// It belongs to the session that set it: another session reads 0 until it sets its own.
class LiveChatUnreadCount : public QObject
{
    Q_OBJECT

public:
    static LiveChatUnreadCount &instance();

    // The count for the controller's current session.
    int value(const AppController &controller) const;
    void set(const AppController &controller, int count);
    // Back to the start, for tests.
    void reset();

Q_SIGNALS:
    void changed();

private:
    int m_count = 0;
    const AppController *m_controller = nullptr;
    int m_sessionGeneration = -1;
};

LiveChatUnreadCount &liveChatUnreadCount();

// The chat's draft and the last seen support reply are kept per signed-in user: the keys
// carry the user's scope, so that another user on the device sees neither. Nothing
// without a user.
inline const QString kLiveChatDraftKey = QStringLiteral("moravel.liveChatDraft");
inline const QString kLiveChatLastSeenKey = QStringLiteral("torvana.liveChat.lastSeenAdminMessageId");
std::optional<QString> liveChatDraftKey(const std::optional<QJsonObject> &user);
std::optional<QString> liveChatLastSeenKey(const std::optional<QJsonObject> &user);

// The stored last seen reply id of the user; nothing when none is stored (or the store fails).
std::optional<qint64> storedLiveChatLastSeen(Preferences &preferences,
                                             const std::optional<QJsonObject> &user);

// With every conversation the open chat applies: the count goes to 0 and the newest
// support reply is stored as seen. Errors of the preference store are ignored.
void markLiveChatRead(AppController &controller, const std::optional<QJsonObject> &conversation);

// Asks the service for the conversation and counts the replies after the stored last seen
// one; the first refresh of a user stores the newest reply and counts 0. A failure leaves
// the count as it was; an answer for an earlier session is dropped.
QCoro::Task<void> refreshLiveChatUnreadCount(AppController &controller);

} // namespace torvana
