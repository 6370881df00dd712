#pragma once

#include "auth/apple_sign_in_provider.h"
#include "auth/oauth_login_payload.h"

#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace torvana {

// The desktop application's Google client id of this build; empty when the build has none.
QString builtInGoogleClientId();

// Google's OAuth 2.0 endpoints and the waits of the desktop sign-in. Only tests
// change them.
struct GoogleOAuthSettings
{
    QUrl authorizationEndpoint{QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")};
    QUrl tokenEndpoint{QStringLiteral("https://oauth2.googleapis.com/token")};
    // How long the browser has to come back to the loopback redirect.
    std::chrono::milliseconds redirectTimeout{std::chrono::seconds(180)};
    // The limit for reaching the token endpoint; the answer itself may take its time.
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(20)};
    // Without one the sign-in fails at once: no browser is opened for a flow that
    // Google would refuse and that could never come back.
    QString clientId = builtInGoogleClientId();
};

// Obtains an identity token from Google or Apple for the service's OAuth
// sign-in. Both operations give nothing when the user cancels and raise an
// ApiError (status 0, no fields, a German message) for every other failure.
// Nothing is kept between calls; a running sign-in keeps its own copy of the
// settings, so the service may go away while the browser is open.
class OAuthSignInService
{
public:
    explicit OAuthSignInService(std::shared_ptr<AppleSignInProvider> apple = nullptr,
                                GoogleOAuthSettings google = GoogleOAuthSettings());

    // Desktop authorisation-code flow with PKCE, a loopback redirect and the
    // default browser.
    QCoro::Task<std::optional<OAuthLoginPayload>> signInWithGoogle();
    QCoro::Task<std::optional<OAuthLoginPayload>> signInWithApple();

private:
    std::shared_ptr<AppleSignInProvider> m_apple;
    GoogleOAuthSettings m_google;
};

} // namespace torvana
