#pragma once

#include <QString>

#include <exception>

namespace torvana {

// Whether a message is an HTML page rather than a sentence: after trimming it starts
// with "<" and holds a tag. Such a text is never shown as a message.
bool isMarkupMessage(const QString &text);

// The text a user sees for a failure on screens that show the failure's own words:
// a service error's message, the German text of a transport failure, the message of
// any other failure. A blank text or an HTML page gives the fallback. This is the one
// decision; the kit's snack and screens go through it, and so does the controller.
QString userFacingFailureText(const std::exception_ptr &failure, const QString &fallback);

} // namespace torvana
