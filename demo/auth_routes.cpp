/*
 * Answers the demo's account requests: password login, registration, password reset, second
 * factor, QR sign-in and the current user. A handler that takes a body parses it, checks its
 * fields and asks the DemoStore, which keeps the users, open challenges, tokens and failure
 * counters between requests. Login and a confirmed reset both end in completeSignIn, which answers
 * with a sign-in or with a challenge; verifyTwoFactor later turns that challenge into a sign-in.
 * Registration and QR redemption sign in directly. Where failures are counted here, the limiter is
 * asked before the secret is tested and told after it fails.
 */
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

#include <QRegularExpression>

namespace torvana::demo {

namespace {

using Access = DemoService::Access;

bool isEmailAddress(const QString &text)
{
    // Static, so the expression is built once and reused by later calls.
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(text).hasMatch();
}

// A missing key, a null and a value of another type all come back as an empty string, so callers
// handle them with the same check as an empty field. A password sent as the number 12345678
// therefore counts as missing.
QString textField(const QJsonObject &body, const QString &key)
{
    return body.value(key).isString() ? body.value(key).toString() : QString();
}

// Answers a correct password with a challenge instead of a sign-in. The client must send the
// challengeId back together with the code, which verifyTwoFactor checks against the store.
DemoAnswer challengeFor(DemoStore &store, const DemoUser &user)
{
    QJsonObject payload{{QStringLiteral("message"), QStringLiteral("Bestätige die Anmeldung mit deinem "
                                                                   "Authenticator-Code.")},
                        {QStringLiteral("code"), QStringLiteral("TWO_FACTOR_REQUIRED")},
                        {QStringLiteral("challengeId"), store.openChallenge(user.id)},
                        {QStringLiteral("challengeExpiresInSeconds"), DemoStore::kChallengeSeconds}};
    // The 428 status and the TWO_FACTOR_REQUIRED code let a client tell this answer from a
    // finished sign-in and from a failed one.
    return DemoAnswer::json(payload, 428);
}

// A sign-in that passed its password: a token, or the second factor first.
DemoAnswer completeSignIn(DemoStore &store, const DemoUser &user)
{
    // Callers must have proved the user's identity before they come here; this step decides just
    // whether a second factor is still due.
    if (user.twoFactor)
        return challengeFor(store, user);
    return DemoAnswer::json(store.signIn(user));
}

// Checks the fields, then the limiter, then the password. Empty fields return early and so do not
// count as failed attempts.
DemoAnswer login(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    const QString email = textField(*body, QStringLiteral("email")).trimmed();
    // Not trimmed, unlike the email, since spaces can be part of a password.
    const QString password = textField(*body, QStringLiteral("password"));
    QMap<QString, QString> fields;
    if (email.isEmpty())
        fields.insert(QStringLiteral("email"), QStringLiteral("Bitte gib deine E-Mail-Adresse ein."));
    if (password.isEmpty())
        fields.insert(QStringLiteral("password"), QStringLiteral("Bitte gib dein Passwort ein."));
    if (!fields.isEmpty())
        return DemoAnswer::validation(fields);

    const QString limitKey = QStringLiteral("login:") + email.toLower();
    // Asked before the password is checked, so a blocked address is turned away even with the
    // right password.
    if (const std::optional<int> wait = store.signInLimiter().blockedFor(limitKey, store.now()))
        return DemoAnswer::tooManyRequests(*wait);
    DemoUser *user = store.userByEmail(email);
    // An unknown address and a wrong password take the same path, so both are counted and get the
    // same answer. The null test must come first because checkPassword needs a user.
    if (!user || !store.checkPassword(*user, password)) {
        // When recording the failure yields a waiting time, the caller gets that wait instead of
        // the 401.
        if (const std::optional<int> wait = store.signInLimiter().recordFailure(limitKey, store.now()))
            return DemoAnswer::tooManyRequests(*wait);
        return DemoAnswer::error(401, QStringLiteral("E-Mail-Adresse oder Passwort ist falsch."),
                                 QStringLiteral("INVALID_CREDENTIALS"));
    }
    // Earlier failures are forgotten once the password is right, even if the second factor is
    // still to come.
    store.signInLimiter().reset(limitKey);
    return completeSignIn(store, *user);
}

// Collects all field errors before answering, so a form can mark them together. The address is
// looked up in the store after its format has passed.
DemoAnswer registerAccount(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    const QString email = textField(*body, QStringLiteral("email")).trimmed();
    const QString password = textField(*body, QStringLiteral("password"));
    QString displayName = textField(*body, QStringLiteral("displayName")).trimmed();
    QMap<QString, QString> fields;
    if (!isEmailAddress(email))
        fields.insert(QStringLiteral("email"), QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein."));
    // Exactly 8 characters pass. The size counts UTF-16 units, so a character outside the basic
    // plane, such as many emoji, counts as two.
    if (password.size() < 8)
        fields.insert(QStringLiteral("password"),
                      QStringLiteral("Das Passwort muss mindestens 8 Zeichen lang sein."));
    if (displayName.size() > 120)
        fields.insert(QStringLiteral("displayName"),
                      QStringLiteral("Der Name darf höchstens 120 Zeichen lang sein."));
    if (!fields.isEmpty())
        return DemoAnswer::validation(fields);
    if (store.userByEmail(email))
        return DemoAnswer::error(422, QStringLiteral("Für diese E-Mail-Adresse gibt es schon ein Konto."),
                                 QStringLiteral("EMAIL_TAKEN"),
                                 {{QStringLiteral("email"), QStringLiteral("Diese E-Mail-Adresse ist bereits "
                                                                           "registriert.")}});
    if (displayName.isEmpty())
        displayName = email.section(QLatin1Char('@'), 0, 0);
    DemoUser &user = store.addUser(email, displayName, password);
    return DemoAnswer::json(store.signIn(user), 201);
}

// Takes the service rather than the store because it also has to emit the service's resetLinkSent
// signal.
DemoAnswer requestReset(DemoService &service, const DemoRequest &request)
{
    DemoStore &store = service.store();
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    const QString email = textField(*body, QStringLiteral("email")).trimmed();
    if (!isEmailAddress(email))
        return DemoAnswer::validation(
            {{QStringLiteral("email"), QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein.")}});
    // The answer is the same whether or not an account exists, so nobody can probe for accounts.
    if (const DemoUser *user = store.userByEmail(email)) {
        // The same token goes to the store's note and into the link, and it is what confirmReset
        // later redeems.
        const QString token = store.issueResetToken(user->id);
        store.noteResetMail(token);
        emit service.resetLinkSent(user->email, QStringLiteral("torvana://password-reset?token=") + token);
    }
    return DemoAnswer::json(
        QJsonObject{{QStringLiteral("message"),
                     QStringLiteral("Falls ein Konto existiert, wurde ein Link zum Zurücksetzen "
                                    "versendet.")}},
        202);
}

// Redeems the token, sets the new password and goes on through completeSignIn, so a user with a
// second factor still has to pass it after a reset.
DemoAnswer confirmReset(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    const QString token = textField(*body, QStringLiteral("token")).trimmed();
    const QString password = textField(*body, QStringLiteral("newPassword"));
    // A refused password leaves the link usable.
    if (password.size() < 8)
        return DemoAnswer::validation(
            {{QStringLiteral("newPassword"),
              QStringLiteral("Das Passwort muss mindestens 8 Zeichen lang sein.")}});
    // Comes before the token is redeemed, so a blocked request does not touch it. The key is the
    // fixed text "reset", which keeps these failures apart from those counted under "qr".
    if (const std::optional<int> wait = store.linkLimiter().blockedFor(QStringLiteral("reset"), store.now()))
        return DemoAnswer::tooManyRequests(*wait);
    const std::optional<qint64> userId = store.redeemResetToken(token);
    // A token whose user no longer exists gives null here and is treated like an invalid token,
    // including the recorded failure.
    DemoUser *user = userId ? store.user(*userId) : nullptr;
    if (!user) {
        if (const std::optional<int> wait =
                store.linkLimiter().recordFailure(QStringLiteral("reset"), store.now()))
            return DemoAnswer::tooManyRequests(*wait);
        return DemoAnswer::error(400,
                                 QStringLiteral("Der Link zum Zurücksetzen ist ungültig oder abgelaufen."),
                                 QStringLiteral("RESET_TOKEN_INVALID"));
    }
    store.setPassword(*user, password);
    return completeSignIn(store, *user);
}

// Second step of a sign-in, following the challenge from challengeFor. The store judges the code;
// this method maps its verdict to an answer.
DemoAnswer verifyTwoFactor(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    const QString challengeId = textField(*body, QStringLiteral("challengeId")).trimmed();
    const QString code = textField(*body, QStringLiteral("code")).trimmed();
    QMap<QString, QString> fields;
    if (challengeId.isEmpty())
        fields.insert(QStringLiteral("challengeId"), QStringLiteral("Die Challenge fehlt."));
    if (code.isEmpty())
        fields.insert(QStringLiteral("code"), QStringLiteral("Bitte gib den 6-stelligen Code ein."));
    if (!fields.isEmpty())
        return DemoAnswer::validation(fields);

    // Both are filled by checkChallenge: userId is read after accepted, retryAfter after blocked.
    qint64 userId = 0;
    int retryAfter = 0;
    switch (store.checkChallenge(challengeId, code, userId, retryAfter)) {
    case DemoStore::ChallengeCheck::accepted:
        if (DemoUser *user = store.user(userId))
            return DemoAnswer::json(store.signIn(*user));
        // An accepted challenge whose user cannot be found falls through to the same answer as an
        // invalid one.
        break;
    case DemoStore::ChallengeCheck::wrongCode:
        // Kept apart from CHALLENGE_INVALID, so the client can tell a mistyped code from a
        // challenge that requires a new login.
        return DemoAnswer::error(400, QStringLiteral("Der Code ist nicht korrekt."),
                                 QStringLiteral("INVALID_CODE"),
                                 {{QStringLiteral("code"), QStringLiteral("Der Code ist nicht korrekt.")}});
    case DemoStore::ChallengeCheck::blocked:
        return DemoAnswer::tooManyRequests(retryAfter);
    case DemoStore::ChallengeCheck::invalid:
        break;
    }
    return DemoAnswer::error(
        400,
        QStringLiteral("Die Challenge ist abgelaufen oder ungültig. Bitte melde dich erneut "
                       "an."),
        QStringLiteral("CHALLENGE_INVALID"));
}

// Follows the pattern of confirmReset: ask the limiter, redeem, count a failure. An empty token
// has no check of its own and goes to the store like any other.
DemoAnswer redeemQrLogin(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    const QString token = textField(*body, QStringLiteral("token")).trimmed();
    if (const std::optional<int> wait = store.linkLimiter().blockedFor(QStringLiteral("qr"), store.now()))
        return DemoAnswer::tooManyRequests(*wait);
    const std::optional<qint64> userId = store.redeemQrLoginToken(token);
    DemoUser *user = userId ? store.user(*userId) : nullptr;
    if (!user) {
        if (const std::optional<int> wait =
                store.linkLimiter().recordFailure(QStringLiteral("qr"), store.now()))
            return DemoAnswer::tooManyRequests(*wait);
        return DemoAnswer::error(400, QStringLiteral("Dieser QR-Code ist ungültig oder abgelaufen."),
                                 QStringLiteral("QR_TOKEN_INVALID"));
    }
    // The code was made on a computer where the user is signed in already.
    return DemoAnswer::json(store.signIn(*user));
}

// Provider sign-in is not offered in the demo. Known providers get 501 and others a not-found
// answer; the comparison is case-sensitive, so "Google" counts as unknown.
DemoAnswer oauth(const DemoRequest &request)
{
    const QString provider = request.params.value(QStringLiteral("provider"));
    if (provider == QLatin1String("google"))
        return DemoAnswer::error(501, QStringLiteral("Google-Anmeldung ist in der Demo nicht verfügbar."),
                                 QStringLiteral("OAUTH_UNAVAILABLE"));
    if (provider == QLatin1String("apple"))
        return DemoAnswer::error(501, QStringLiteral("Apple-Anmeldung ist in der Demo nicht verfügbar."),
                                 QStringLiteral("OAUTH_UNAVAILABLE"));
    return DemoAnswer::notFound(QStringLiteral("Diesen Anmeldeanbieter gibt es nicht."));
}

} // namespace

// Binds the paths to the handlers above. The lambdas hold references to the store or the service,
// so both must outlive the routes.
void registerAuthRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    service.route(QStringLiteral("POST"), QStringLiteral("/api/auth/email/login"), Access::open,
                  [&store](const DemoRequest &request) { return login(store, request); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/auth/email/register"), Access::open,
                  [&store](const DemoRequest &request) { return registerAccount(store, request); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/auth/email/password-reset/request"),
                  Access::open,
                  [&service](const DemoRequest &request) { return requestReset(service, request); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/auth/email/password-reset/confirm"),
                  Access::open,
                  [&store](const DemoRequest &request) { return confirmReset(store, request); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/auth/two-factor/verify"), Access::open,
                  [&store](const DemoRequest &request) { return verifyTwoFactor(store, request); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/auth/qr-login/redeem"), Access::open,
                  [&store](const DemoRequest &request) { return redeemQrLogin(store, request); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/auth/oauth/:provider"), Access::open, &oauth);
    // The one route here that requires a signed-in user; it takes the user from request.userId and
    // reads no body.
    service.route(QStringLiteral("GET"), QStringLiteral("/api/auth/me"), Access::signedIn,
                  [&store](const DemoRequest &request) {
                      return DemoAnswer::json(store.user(request.userId)->toJson());
                  });
}

} // namespace torvana::demo
