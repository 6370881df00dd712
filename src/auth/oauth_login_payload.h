#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace torvana {

// An identity token from Google or Apple, ready to be posted to the service's
// OAuth sign-in. Google payloads carry the token alone; the service reads the
// rest from it.
class OAuthLoginPayload
{
public:
    OAuthLoginPayload(QString provider, QString idToken, std::optional<QString> email = std::nullopt,
                      std::optional<QString> displayName = std::nullopt,
                      std::optional<QString> providerSubject = std::nullopt);

    // "google" or "apple": the last segment of the sign-in path.
    QString provider() const { return m_provider; }
    QString idToken() const { return m_idToken; }
    std::optional<QString> email() const { return m_email; }
    std::optional<QString> displayName() const { return m_displayName; }
    std::optional<QString> providerSubject() const { return m_providerSubject; }

    // The sign-in request's body: "idToken" always, the optional values only
    // when they are not blank, and then trimmed.
    QJsonObject toRequestBody() const;

private:
    QString m_provider;
    QString m_idToken;
    std::optional<QString> m_email;
    std::optional<QString> m_displayName;
    std::optional<QString> m_providerSubject;
};

} // namespace torvana
