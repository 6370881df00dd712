#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace torvana {

class AppController;
class Preferences;

// The kinds of new documents whose unsaved drafts are kept.
enum class AppDraftKind { invoice, offer, customer };

// The kind's word in the draft keys.
QString key(AppDraftKind kind);

// Files the unsaved drafts of new documents in the preferences, one per user,
// company and kind, and takes over drafts stored under the older single keys.
// Failures of the preference store reach the caller.
class AppDraftStore
{
public:
    // The first 24 hex digits of the SHA-256 of "id:<id>" or "email:<e-mail>";
    // nothing when the user has neither.
    static std::optional<QString> userScope(const QJsonObject &user);
    static QString legacyKey(AppDraftKind kind);

    // With the controller's signed-in user and selected company.
    static std::optional<QString> keyFor(const AppController &controller, AppDraftKind kind);
    static QCoro::Task<std::optional<QString>> read(const AppController &controller, AppDraftKind kind);
    static QCoro::Task<void> write(const AppController &controller, AppDraftKind kind, QString text);
    static QCoro::Task<void> clear(const AppController &controller, AppDraftKind kind);

    // The same with the user and company given directly.
    static std::optional<QString> keyFor(const std::optional<QJsonObject> &user,
                                         std::optional<qint64> companyId, AppDraftKind kind);
    static QCoro::Task<std::optional<QString>> read(Preferences &preferences, std::optional<QJsonObject> user,
                                                    std::optional<qint64> companyId, AppDraftKind kind);
    static QCoro::Task<void> write(Preferences &preferences, std::optional<QJsonObject> user,
                                   std::optional<qint64> companyId, AppDraftKind kind, QString text);
    static QCoro::Task<void> clear(Preferences &preferences, std::optional<QJsonObject> user,
                                   std::optional<qint64> companyId, AppDraftKind kind);

    // Removes every draft of the user, and all drafts under the older keys.
    static QCoro::Task<void> clearForUser(Preferences &preferences, QJsonObject user);
};

} // namespace torvana
