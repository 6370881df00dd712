#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace torvana {

// What a Sign in with Apple credential request asks for.
enum class AppleIdScope { Email, FullName };

// Where a web-based Apple authorisation would return to. Native credential
// services do not use them.
struct AppleWebAuthenticationOptions
{
    QString clientId;
    QUrl redirectUri;
};

// The credential as Apple reports it; names and e-mail come only on the first
// authorisation of an app.
struct AppleIdCredential
{
    QString userIdentifier;
    std::optional<QString> givenName;
    std::optional<QString> familyName;
    std::optional<QString> email;
    std::optional<QString> identityToken;
};

// Apple's own refusal of an authorisation, with Apple's error code.
class AppleAuthorizationError : public std::exception
{
public:
    enum class Code { Unknown, Canceled, InvalidResponse, NotHandled, Failed, NotInteractive };

    explicit AppleAuthorizationError(Code code, QString message = QString());

    Code code() const { return m_code; }
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Code m_code;
    QString m_message;
    QByteArray m_what;
};

// Any other failure of the credential service or of the way to reach it.
class AppleCredentialServiceError : public std::exception
{
public:
    explicit AppleCredentialServiceError(QString message);

    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// The platform's Sign in with Apple credential service.
class AppleSignInProvider
{
public:
    virtual ~AppleSignInProvider() = default;

    // True only where Sign in with Apple works.
    virtual QCoro::Task<bool> isAvailable() = 0;
    // Raises AppleAuthorizationError or AppleCredentialServiceError on failure.
    virtual QCoro::Task<AppleIdCredential> requestCredential(QList<AppleIdScope> scopes,
                                                             AppleWebAuthenticationOptions webOptions) = 0;
};

// For platforms without a credential service (Linux, Windows).
class UnavailableAppleSignInProvider : public AppleSignInProvider
{
public:
    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<AppleIdCredential> requestCredential(QList<AppleIdScope> scopes,
                                                     AppleWebAuthenticationOptions webOptions) override;
};

// The provider of the platform the client runs on.
std::shared_ptr<AppleSignInProvider> platformAppleSignInProvider();

} // namespace torvana
