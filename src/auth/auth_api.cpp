/*
 * Builds the JSON body for each sign-in step and sends it through one shared POST helper. Most
 * functions here hand the helper's task straight back, so the caller's await drives the request
 * and receives its errors. No state is kept between calls; whatever a later step needs, such as a
 * challenge id or a token, has to be passed in.
 */
#include "auth/auth_api.h"

#include "auth/oauth_login_payload.h"
#include "core/app_controller.h"
#include "core/json_readers.h"

namespace torvana {

namespace {

// Path and body are taken by value because they must survive the suspension at the request. The
// controller is only referenced, so it must outlive the task.
QCoro::Task<QJsonObject> post(AppController &controller, QString path, QJsonObject body)
{
    const RequestOptions options = RequestOptions().unauthenticated().withBody(body);
    const QJsonValue answer = co_await controller.request(QStringLiteral("POST"), path, options);
    co_return asMap(answer);
}

} // namespace

QCoro::Task<QJsonObject> signInWithEmail(AppController &controller, QString email, QString password)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    // This function is no coroutine: body is copied into the helper's frame before the local goes
    // away.
    return post(controller, kEmailLoginPath, body);
}

QCoro::Task<QJsonObject> registerWithEmail(AppController &controller, QString email, QString displayName,
                                           QString password)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("displayName"), displayName);
    body.insert(QStringLiteral("password"), password);
    return post(controller, kEmailRegisterPath, body);
}

QCoro::Task<QJsonObject> signInWithOAuth(AppController &controller, OAuthLoginPayload payload)
{
    // A provider of "google" gives the path /api/auth/oauth/google.
    return post(controller, kOAuthLoginPathPrefix + payload.provider(), payload.toRequestBody());
}

QCoro::Task<QJsonObject> verifyTwoFactorCode(AppController &controller, QString challengeId, QString code)
{
    QJsonObject body;
    body.insert(QStringLiteral("challengeId"), challengeId);
    body.insert(QStringLiteral("code"), code);
    return post(controller, kTwoFactorVerifyPath, body);
}

QCoro::Task<QJsonObject> redeemQrLogin(AppController &controller, QString token)
{
    QJsonObject body;
    body.insert(QStringLiteral("token"), token);
    return post(controller, kQrLoginRedeemPath, body);
}

QCoro::Task<QJsonObject> confirmPasswordReset(AppController &controller, QString token, QString newPassword)
{
    QJsonObject body;
    body.insert(QStringLiteral("token"), token);
    body.insert(QStringLiteral("newPassword"), newPassword);
    return post(controller, kPasswordResetConfirmPath, body);
}

QCoro::Task<void> requestPasswordReset(AppController &controller, QString email)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    // Awaited here instead of returned, which drops the answer map; an exception from the request
    // still reaches the caller.
    co_await post(controller, kPasswordResetRequestPath, body);
}

} // namespace torvana
