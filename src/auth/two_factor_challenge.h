#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace torvana {

class ApiError;
class AppController;

// A pending two-factor sign-in: the service answered a sign-in with status 428 and
// wants the authenticator code for this challenge.
struct TwoFactorChallenge
{
    static inline const QString kDefaultMessage =
        QStringLiteral("Bestätige die Anmeldung mit deinem Authenticator-Code.");

    QString challengeId;
    int expiresInSeconds = 0;
    QString message;

    // The challenge an error asks for, or none when it asks for no second factor.
    static std::optional<TwoFactorChallenge> fromError(const ApiError &error);

    bool operator==(const TwoFactorChallenge &) const = default;
};

// Sends the code for the challenge (unauthenticated) and gives the sign-in answer,
// which the caller hands to AppController::authenticate. Failures are passed on.
QCoro::Task<QJsonObject> verifyTwoFactorChallenge(AppController &controller, TwoFactorChallenge challenge,
                                                  QString code);

// The German text shown for a failed code check.
QString twoFactorFailureMessage(const std::exception_ptr &failure);
QString twoFactorFailureMessage(const std::exception &failure);

// True for the text of a check that never reached the service: the code was not refused
// and stays for another try.
bool twoFactorFailureKeepsCode(const QString &message);

// True when the service declared the challenge void; the form then only offers the way back.
bool twoFactorChallengeInvalidated(const std::exception_ptr &failure);
bool twoFactorChallengeInvalidated(const std::exception &failure);

// What a host page takes over after a code check.
struct TwoFactorOutcome
{
    bool signedIn = false;
    QString error;            // the failure text when not signed in
    bool invalidated = false; // the failure declared the challenge void
};

// The host's side of a submitted code: checks it, signs in with the answer, and turns
// any failure into the text and flag the form shows. Never throws.
QCoro::Task<TwoFactorOutcome> submitTwoFactorCode(AppController &controller, TwoFactorChallenge challenge,
                                                  QString code);

} // namespace torvana
