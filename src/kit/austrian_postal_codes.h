#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace torvana {

// Keeps only ASCII digits, and of them the first four, so that "A-1010" or "1010 Wien"
// read as "1010".
QString normalizedAustrianPostalCode(const QString &input);

// The places the postal code serves, the one to fill in first; empty for an unknown
// code. The list is the table's own and is shared, never copied per call.
const QStringList &resolveAustrianCitiesFromPostalCode(const QString &input);

// The place to fill in for the postal code, nothing for an unknown code.
std::optional<QString> resolveAustrianCityFromPostalCode(const QString &input);

// Nothing when the value holds four digits (any four: the table is not consulted),
// otherwise the message to show under the field.
std::optional<QString> validateAustrianPostalCode(const std::optional<QString> &value);

// Whether a country entry means Austria; an empty entry does, since Austria is the
// default country of every address.
bool isAustrianCountry(const std::optional<QString> &country);

} // namespace torvana
