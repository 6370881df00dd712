#pragma once

#include <QString>

#include <optional>

namespace torvana {

// The checks of the company form's fields. Each takes the field's text and answers the
// German message the field shows under itself, or nothing when the text is acceptable.
// "White space" is what web forms count as white space, no-break spaces included.

std::optional<QString> companyNameValidator(const QString &text);
std::optional<QString> customLegalFormValidator(const QString &text);
// Also the optional e-mail check of the customer and recipient fields.
std::optional<QString> companyOptionalEmailValidator(const QString &text);
std::optional<QString> companyWebsiteValidator(const QString &text);
std::optional<QString> companyHexColorValidator(const QString &text);
std::optional<QString> companyNumberFormatValidator(const QString &text);
std::optional<QString> companyDueDaysValidator(const QString &text);
std::optional<QString> companyBicValidator(const QString &text);
std::optional<QString> companyIbanValidator(const QString &text);
// Blank means no rate (sent as 0); anything else must read as a number.
std::optional<QString> companyInterestRateValidator(const QString &text);

// The national length and the MOD 97 checksum of an IBAN already normalised.
bool isValidCompanyIban(const QString &normalized);
// White space removed, upper case; used for IBAN and BIC.
QString normalizeCompanyIban(const QString &text);
// The normalised IBAN in groups of four, for reading it back.
QString formatCompanyIban(const QString &text);
// Trimmed, with "https://" in front unless it already names http or https.
QString normalizeCompanyWebsite(const QString &text);
// The text trimmed of leading and trailing white space in the sense above.
QString trimCompanyText(const QString &text);
// What a document number of the format looks like (always for the year 2026); the
// fallback format stands in for an empty one.
QString numberFormatExample(const QString &format, const QString &fallback);

} // namespace torvana
