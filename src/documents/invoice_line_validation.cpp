/*
 * Checks the text of each field of a line and answers with the first rule it breaks. Text fields
 * are measured after trimming, while number fields are parsed before their range is tested, so
 * unreadable input gets the number message and not a range message.
 */
#include "documents/invoice_line_validation.h"

#include "core/formatting.h"

namespace torvana {

namespace {

QString invalidNumber()
{
    return QStringLiteral("Bitte gib eine gültige Zahl ein.");
}

} // namespace

std::optional<QString> validateLineDescription(const QString &text)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return QStringLiteral("Leistung ist erforderlich.");
    // Exactly 500 characters pass and 501 fail. QString counts UTF-16 units, so an emoji outside
    // the basic plane takes two.
    if (value.size() > 500)
        return QStringLiteral("Die Leistung darf höchstens 500 Zeichen lang sein.");
    return std::nullopt;
}

// The code is optional, so blank text passes.
std::optional<QString> validateLineServiceCode(const QString &text)
{
    if (text.trimmed().size() > 80)
        return QStringLiteral("Der Leistungscode darf höchstens 80 Zeichen lang sein.");
    return std::nullopt;
}

std::optional<QString> validateLineServiceDetails(const QString &text)
{
    if (text.trimmed().size() > 4000)
        return QStringLiteral("Die Beschreibung darf höchstens 4.000 Zeichen lang sein.");
    return std::nullopt;
}

std::optional<QString> validateLineQuantity(const QString &text)
{
    const std::optional<double> value = parseDecimalInput(text);
    if (!value)
        return invalidNumber();
    // Zero is refused here, unlike for the price, where 0 is a valid entry.
    if (*value <= 0)
        return QStringLiteral("Die Menge muss größer als 0 sein.");
    return std::nullopt;
}

std::optional<QString> validateLineUnitPrice(const QString &text)
{
    const std::optional<double> value = parseDecimalInput(text);
    if (!value)
        return invalidNumber();
    if (*value < 0)
        return QStringLiteral("Der Preis darf nicht negativ sein.");
    return std::nullopt;
}

// Both ends are allowed: 0 and 100 pass, 100.5 does not.
std::optional<QString> validateLineTaxRate(const QString &text)
{
    const std::optional<double> value = parseDecimalInput(text);
    if (!value)
        return invalidNumber();
    if (*value < 0)
        return QStringLiteral("Der Steuersatz darf nicht negativ sein.");
    if (*value > 100)
        return QStringLiteral("Der Steuersatz darf höchstens 100 % betragen.");
    return std::nullopt;
}

// Unlike the service code, a blank name is an error.
std::optional<QString> validateLineCustomUnitName(const QString &text)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return QStringLiteral("Bitte gib die eigene Einheit an.");
    if (value.size() > 60)
        return QStringLiteral("Die Einheit darf höchstens 60 Zeichen lang sein.");
    return std::nullopt;
}

} // namespace torvana
