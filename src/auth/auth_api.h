#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;
class OAuthLoginPayload;

// The sign-in service's endpoints. None of them sends a token: they are how one is got.
inline const QString kEmailLoginPath = QStringLiteral("/api/auth/email/login");
inline const QString kEmailRegisterPath = QStringLiteral("/api/auth/email/register");
inline const QString kPasswordResetRequestPath = QStringLiteral("/api/auth/email/password-reset/request");
inline const QString kPasswordResetConfirmPath = QStringLiteral("/api/auth/email/password-reset/confirm");
// Followed by the provider, e.g. "google".
inline const QString kOAuthLoginPathPrefix = QStringLiteral("/api/auth/oauth/");
inline const QString kTwoFactorVerifyPath = QStringLiteral("/api/auth/two-factor/verify");
inline const QString kQrLoginRedeemPath = QStringLiteral("/api/auth/qr-login/redeem");

// Each answers the service's sign-in answer as a map (token, user, ...), ready for
// AppController::authenticate. A second factor arrives as the ApiError it raises.
QCoro::Task<QJsonObject> signInWithEmail(AppController &controller, QString email, QString password);
QCoro::Task<QJsonObject> registerWithEmail(AppController &controller, QString email, QString displayName,
                                           QString password);
QCoro::Task<QJsonObject> signInWithOAuth(AppController &controller, OAuthLoginPayload payload);
QCoro::Task<QJsonObject> verifyTwoFactorCode(AppController &controller, QString challengeId, QString code);
QCoro::Task<QJsonObject> redeemQrLogin(AppController &controller, QString token);
QCoro::Task<QJsonObject> confirmPasswordReset(AppController &controller, QString token, QString newPassword);

// Asks for a reset link; the answer never tells whether the account exists.
QCoro::Task<void> requestPasswordReset(AppController &controller, QString email);

} // namespace torvana
