#pragma once

#include <QString>

#include <exception>

namespace torvana {

// The German sentence shown for a failure: chosen from the error's code and status,
// else the caller's fallback that names the failed action; never the service's raw
// message or a technical text. A service error with a request id ends in
// " Referenz: <id>.".
QString userFacingErrorMessage(const std::exception &error, const QString &fallback);
QString userFacingErrorMessage(const std::exception_ptr &error, const QString &fallback);
// A text passes trimmed unless it is blank or looks technical; then the fallback.
QString userFacingErrorMessage(const QString &text, const QString &fallback);

} // namespace torvana
