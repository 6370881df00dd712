/*
 * Turns a sign-in that was refused for want of a second factor into a challenge, submits the typed
 * code for it and words failures in German. fromError builds the challenge from the service's
 * error; submitTwoFactorCode later verifies the code, passes the answer to the controller and
 * reports failures in its outcome instead of throwing. The exception_ptr overloads rethrow what
 * they hold to reach the overloads that inspect the exception's type.
 */
#include "auth/two_factor_challenge.h"

#include "auth/auth_api.h"
#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/failure_text.h"
#include "core/json_readers.h"

namespace torvana {

namespace {

// Doubles as a marker that twoFactorFailureKeepsCode compares against, so its text must stay
// different from kCheckFailed.
const QString kConnectionFailed =
    QStringLiteral("Die Verbindung ist fehlgeschlagen. Deine Eingabe bleibt erhalten; versuche es erneut.");
const QString kCheckFailed = QStringLiteral(
    "Der Code konnte nicht bestätigt werden. Deine Eingabe bleibt erhalten; versuche es erneut.");

} // namespace

std::optional<TwoFactorChallenge> TwoFactorChallenge::fromError(const ApiError &error)
{
    // Must come first, since the challenge id and lifetime are dereferenced below without a test
    // of their own.
    if (!error.isTwoFactorRequired())
        return std::nullopt;
    TwoFactorChallenge challenge;
    challenge.challengeId = error.challengeId->trimmed();
    challenge.expiresInSeconds = *error.challengeExpiresInSeconds;
    const QString message = error.message.trimmed();
    challenge.message = message.isEmpty() || isMarkupMessage(message) ? kDefaultMessage : message;
    return challenge;
}

QCoro::Task<QJsonObject> verifyTwoFactorChallenge(AppController &controller, TwoFactorChallenge challenge,
                                                  QString code)
{
    return verifyTwoFactorCode(controller, challenge.challengeId, code);
}

QString twoFactorFailureMessage(const std::exception &failure)
{
    if (const auto *error = dynamic_cast<const ApiError *>(&failure)) {
        // Handled before the service's own message is read, so a 429 always gets the waiting text:
        // 1 gives "1 Sekunde", 30 gives "30 Sekunden".
        if (error->statusCode == 429) {
            if (error->retryAfterSeconds) {
                const int seconds = *error->retryAfterSeconds;
                const QString wait =
                    seconds == 1 ? QStringLiteral("1 Sekunde") : QStringLiteral("%1 Sekunden").arg(seconds);
                return QStringLiteral("Zu viele Versuche. Bitte warte %1 und versuche es erneut.").arg(wait);
            }
            return QStringLiteral("Zu viele Versuche. Bitte warte kurz und versuche es erneut.");
        }
        const QString message = error->message.trimmed();
        return message.isEmpty() || isMarkupMessage(message) ? kCheckFailed : message;
    }
    if (const auto *transport = dynamic_cast<const TransportError *>(&failure)) {
        switch (transport->kind()) {
        case TransportError::Kind::ConnectFailed:
        case TransportError::Kind::Timeout:
        case TransportError::Kind::ConnectionLost:
            return kConnectionFailed;
        case TransportError::Kind::InvalidJson:
        case TransportError::Kind::Closed:
            break;
        }
    }
    return kCheckFailed;
}

QString twoFactorFailureMessage(const std::exception_ptr &failure)
{
    try {
        // A null pointer skips the rethrow and ends, like an exception not derived from
        // std::exception, at the general text.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return twoFactorFailureMessage(error);
    } catch (...) {
    }
    return kCheckFailed;
}

bool twoFactorFailureKeepsCode(const QString &message)
{
    // Matches the whole text, so pass the string from twoFactorFailureMessage unaltered.
    return message == kConnectionFailed;
}

bool twoFactorChallengeInvalidated(const std::exception &failure)
{
    const auto *error = dynamic_cast<const ApiError *>(&failure);
    if (!error || error->statusCode != 400)
        return false;
    // Lowercased so that capitals don't matter: "Challenge abgelaufen" matches, while "Code
    // ungültig" doesn't, as it never mentions the challenge.
    const QString message = error->message.toLower();
    return message.contains(QLatin1String("challenge")) &&
           (message.contains(QStringLiteral("abgelaufen")) || message.contains(QStringLiteral("ungültig")));
}

bool twoFactorChallengeInvalidated(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return twoFactorChallengeInvalidated(error);
    } catch (...) {
    }
    return false;
}

QCoro::Task<TwoFactorOutcome> submitTwoFactorCode(AppController &controller, TwoFactorChallenge challenge,
                                                  QString code)
{
    std::exception_ptr failure;
    try {
        const QJsonValue answer = co_await verifyTwoFactorChallenge(controller, challenge, code);
        // Shares the try with the verification, so signedIn is set only after both steps succeed,
        // and a failure here is worded by the same functions.
        co_await controller.authenticate(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    TwoFactorOutcome outcome;
    if (!failure) {
        outcome.signedIn = true;
        co_return outcome;
    }
    outcome.error = twoFactorFailureMessage(failure);
    outcome.invalidated = twoFactorChallengeInvalidated(failure);
    co_return outcome;
}

} // namespace torvana
