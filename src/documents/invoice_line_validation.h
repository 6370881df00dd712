#pragma once

#include <QString>

#include <optional>

namespace torvana {

// Validators of the line form's fields: nothing when the text is fine, else the
// German message shown under the field. Lengths count the trimmed text.
std::optional<QString> validateLineDescription(const QString &text);
std::optional<QString> validateLineServiceCode(const QString &text);
std::optional<QString> validateLineServiceDetails(const QString &text);
std::optional<QString> validateLineQuantity(const QString &text);
std::optional<QString> validateLineUnitPrice(const QString &text);
std::optional<QString> validateLineTaxRate(const QString &text);
std::optional<QString> validateLineCustomUnitName(const QString &text);

} // namespace torvana
