#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace torvana {

class Preferences;
class SecureStorage;
class SessionStore;

// Who is signed in, with which company, and the record that keeps it between runs.
// The generation counts sign-ins and sign-outs, so that work begun for one
// session can tell that another one has taken over.
class SessionState
{
public:
    SessionState(QString baseUrl, std::shared_ptr<SecureStorage> secureStorage,
                 std::shared_ptr<Preferences> preferences);
    ~SessionState();

    SessionStore &store() const { return *m_store; }

    bool isCurrent(int generation, const QString &token) const
    {
        return generation == this->generation && this->token == token;
    }

    // Takes the fields of a stored record; a record without a token starts no session.
    void restore(const QJsonObject &record);
    // Forgets the signed-in user; the generation stays as it is.
    void clear();

    QCoro::Task<void> persist();

    std::optional<QString> token;
    std::optional<QJsonObject> user;
    std::optional<qint64> selectedCompanyId;
    bool demoSession = false;
    bool onboardingPending = false;
    bool booting = true;
    int generation = 0;
    // Counts the sessions that came in (a sign-in, the restored record); unlike the generation it
    // stays while a session ends, so what is built for one session can tell the next one apart.
    int arrivals = 0;

private:
    const QString m_baseUrl;
    std::unique_ptr<SessionStore> m_store;
};

} // namespace torvana
