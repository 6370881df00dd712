#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace torvana {

class AppController;

// A link that signs in (a QR code, a password reset) changes whose data the window shows. While
// an account is open it asks first, naming that account, and once the sign-in changed the
// account it says whose account is open now.

// The account of the open session as the questions name it (its e-mail, else its name), or
// nothing while nobody is signed in.
std::optional<QString> signedInAccountLabel(const AppController &controller);

// Completes once the controller has restored a stored session or found none: whether a link
// meets a session is decided after that. False when the controller or the waiter went meanwhile.
QCoro::Task<bool> waitUntilSessionRestored(AppController &controller, QPointer<QObject> waiter);

// "Du bist als … angemeldet. " followed by what the link is about to do.
QString linkSignInQuestion(const QString &account, const QString &action);

// Asks over the context whether the link may sign the open account out and another one in.
// Yes only for "Anmelden"; "Abbrechen", Escape and a click beside the dialog answer no.
QCoro::Task<bool> confirmLinkSignIn(QWidget *context, QString question);

// The signed-in user before a link's sign-in, or nothing without a session.
std::optional<QJsonObject> userBeforeLinkSignIn(const AppController &controller);

// After a link's sign-in: a note over the window naming the account that is open now, when it
// is not the account that was open before. A sign-in from the signed-out client says nothing.
void sayWhoseAccountIsOpen(const QPointer<QWidget> &window, const std::optional<QJsonObject> &before,
                           const AppController &controller);

// Leaves a link page without signing in: back to the page below it (where the user was), else
// through the navigator's way back; false when neither exists.
bool leaveLinkPage(QWidget *page);

} // namespace torvana
