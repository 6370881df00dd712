#pragma once

#include <QString>

#include <optional>

namespace torvana {

// The editors' field checks: the required message for blank text, else the length check.
std::optional<QString> validateRequiredText(const QString &value, int maxLength,
                                            const QString &requiredMessage,
                                            const QString &maxLengthMessage = QString());
// Null while the trimmed text fits; the given message or "Bitte höchstens n Zeichen
// eingeben." otherwise.
std::optional<QString> validateMaxLength(const QString &value, int maxLength,
                                         const QString &message = QString());
// Text prepared for a text-improvement request: optionally on one line, trimmed and cut
// to the limit.
QString documentAiRequestText(const QString &text, int maxLength, bool singleLine = false);

// A document's currency code: three letters A to Z, upper-cased; anything else is "EUR".
QString normalizedDocumentCurrency(const QString &value);

} // namespace torvana
