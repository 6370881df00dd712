/*
 * Holds the result of a provider sign-in and turns it into the JSON body of a request; the
 * provider itself is not part of that body.
 */
#include "auth/oauth_login_payload.h"

namespace torvana {

OAuthLoginPayload::OAuthLoginPayload(QString provider, QString idToken, std::optional<QString> email,
                                     std::optional<QString> displayName,
                                     std::optional<QString> providerSubject)
    : m_provider(std::move(provider)), m_idToken(std::move(idToken)), m_email(std::move(email)),
      m_displayName(std::move(displayName)), m_providerSubject(std::move(providerSubject))
{
}

QJsonObject OAuthLoginPayload::toRequestBody() const
{
    // The token goes in exactly as received, even if empty. The optional values are trimmed, and
    // one that is absent or only blanks leaves its key out.
    QJsonObject body{{QStringLiteral("idToken"), m_idToken}};
    const auto addTrimmed = [&body](const QString &key, const std::optional<QString> &value) {
        if (!value)
            return;
        const QString trimmed = value->trimmed();
        if (!trimmed.isEmpty())
            body.insert(key, trimmed);
    };
    addTrimmed(QStringLiteral("email"), m_email);
    addTrimmed(QStringLiteral("displayName"), m_displayName);
    addTrimmed(QStringLiteral("providerSubject"), m_providerSubject);
    return body;
}

} // namespace torvana
