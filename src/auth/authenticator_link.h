#pragma once

#include <QString>

#include <QCoro/QCoroTask>

class QWidget;

namespace torvana {

// Hands an authenticator set-up link to the app registered for it. Only "otpauth"
// links are opened: the link comes from the service and must not start anything else.
// A link that is refused or not opened shows "Link konnte nicht geöffnet werden.".
QCoro::Task<void> openAuthenticatorLink(QWidget *context, QString link);

} // namespace torvana
