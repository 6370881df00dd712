/*
 * Supplies the two exception types and the provider used where no Apple credential service exists:
 * it reports itself unavailable and ends a credential request in an AppleCredentialServiceError.
 */
#include "auth/apple_sign_in_provider.h"

namespace torvana {

// m_what is built from m_message, so their declaration order matters; what() points into that
// UTF-8 copy.
AppleAuthorizationError::AppleAuthorizationError(Code code, QString message)
    : m_code(code), m_message(std::move(message)), m_what(m_message.toUtf8())
{
}

AppleCredentialServiceError::AppleCredentialServiceError(QString message)
    : m_message(std::move(message)), m_what(m_message.toUtf8())
{
}

namespace {

// Coroutines throw through this plain function: g++ 12 mishandles temporaries in throw
// expressions of coroutine bodies.
[[noreturn]] void failAppleSignInUnavailable()
{
    throw AppleCredentialServiceError(
        QStringLiteral("Sign in with Apple is not available on this platform."));
}

} // namespace

QCoro::Task<bool> UnavailableAppleSignInProvider::isAvailable()
{
    co_return false;
}

QCoro::Task<AppleIdCredential>
UnavailableAppleSignInProvider::requestCredential(QList<AppleIdScope>, AppleWebAuthenticationOptions)
{
    failAppleSignInUnavailable();
    // Not reached, but it makes this a coroutine, so the exception surfaces from the awaited task.
    co_return AppleIdCredential{};
}

std::shared_ptr<AppleSignInProvider> platformAppleSignInProvider()
{
    return std::make_shared<UnavailableAppleSignInProvider>();
}

} // namespace torvana
