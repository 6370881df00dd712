#pragma once

#include "core/failure_text.h"

#include <QString>

#include <exception>
#include <optional>

class QWidget;

namespace torvana {

// The German sentence shown for a failure: chosen from the error's code and status,
// else the caller's fallback that names the failed action; never the service's raw
// message or a technical text. A service error with a request id ends in
// " Referenz: <id>.".
QString userFacingErrorMessage(const std::exception &error, const QString &fallback);
QString userFacingErrorMessage(const std::exception_ptr &error, const QString &fallback);
// A text passes trimmed unless it is blank, looks technical or is an HTML page; then
// the fallback.
QString userFacingErrorMessage(const QString &text, const QString &fallback);
// The sentence for a request the service refused with 429 ("Zu viele Anfragen. Bitte versuche es
// in 30 Sekunden erneut."): the one wording of that wait, for changes and loads alike; none for
// any other failure.
std::optional<QString> tooManyRequestsText(const std::exception_ptr &failure);
// Says a 429's wait in a snack over the context, once however many loads the refusal met (the
// core data's and a page's after one F5). Answers whether the failure was a 429.
bool snackTooManyRequests(QWidget *context, const std::exception_ptr &failure);
// The sentence for a session the service no longer accepts (a 401, and the sign-in form
// after such a session ended).
QString sessionExpiredMessage();

// Screens that show a failure's own words (the sign-in banner, the link pages, the
// shell's snack) take them from userFacingFailureText (core/failure_text.h, shared
// with the controller), never from a copy of their own.

} // namespace torvana
