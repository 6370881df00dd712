#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace torvana {

class Preferences;
class SecureStorage;

// Keeps the session record between runs in the operating system's secure storage.
// No operation fails: without working storage the session is simply not remembered.
class SessionStore
{
public:
    static inline const QString kSessionKey = QStringLiteral("torvana.session");

    SessionStore(std::shared_ptr<SecureStorage> secureStorage, std::shared_ptr<Preferences> preferences);

    QCoro::Task<void> save(QJsonObject record);
    QCoro::Task<std::optional<QJsonObject>> load();
    QCoro::Task<void> clear();

private:
    std::shared_ptr<SecureStorage> m_secureStorage;
    std::shared_ptr<Preferences> m_preferences;
};

} // namespace torvana
