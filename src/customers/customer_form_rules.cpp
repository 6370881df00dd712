/*
 * Converts a stored customer record into form text and form text into request values, and holds
 * the field checks and choice lists around that. customerFormPayload is the common centre:
 * customerRequestBody sends its result and customerFormDirty compares two of them, so a difference
 * that normalising removes is not a change. The functions keep no changing state and may be called
 * in any order.
 */
#include "customers/customer_form_rules.h"

#include "core/json_readers.h"
#include "kit/austrian_postal_codes.h"

#include <QRegularExpression>
#include <QSet>

namespace torvana {

namespace {

const QString kCountry = QStringLiteral("country");
const QString kGender = QStringLiteral("gender");
const QString kFormRulesAustria = QStringLiteral("Österreich");

QString textOf(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
        return QString::number(number);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return asString(value);
}

// Trimming comes before the empty test, so a field of blanks becomes null just like an empty one.
// For uidNumber, " atu12 " becomes "ATU12".
QJsonValue payloadValue(const QString &key, const QJsonValue &value)
{
    const QString text = textOf(value).trimmed();
    if (text.isEmpty())
        return QJsonValue::Null;
    if (key == QLatin1String("uidNumber"))
        return text.toUpper();
    return text;
}

} // namespace

const QStringList &customerFormKeys()
{
    // Built on the first call and then shared, so the returned reference stays valid. Loading a
    // record and building a request both walk this list: a key left out here is neither loaded nor
    // sent.
    static const QStringList keys = {QStringLiteral("businessName"),
                                     QStringLiteral("uidNumber"),
                                     QStringLiteral("commercialRegisterNumber"),
                                     QStringLiteral("contactPerson"),
                                     QStringLiteral("phone"),
                                     QStringLiteral("email"),
                                     QStringLiteral("titlePrefix"),
                                     QStringLiteral("firstName"),
                                     QStringLiteral("lastName"),
                                     QStringLiteral("titleSuffix"),
                                     QStringLiteral("addressLine"),
                                     QStringLiteral("postalCode"),
                                     QStringLiteral("city"),
                                     QStringLiteral("federalState"),
                                     kCountry,
                                     QStringLiteral("notes")};
    return keys;
}

CustomerFormValues customerFormValuesFromRecord(const QJsonObject &customer)
{
    CustomerFormValues values;
    for (const QString &key : customerFormKeys()) {
        const QJsonValue value = customer.value(key);
        if (isAbsent(value))
            values.insert(key, key == kCountry ? kFormRulesAustria : QString());
        else
            values.insert(key, textOf(value));
    }
    // Gender is read apart from the text keys because its empty state is null, not an empty
    // string.
    const QString gender = textOf(customer.value(kGender));
    values.insert(kGender, gender.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(gender));
    return values;
}

QJsonObject customerFormPayload(const CustomerFormValues &values)
{
    QJsonObject payload;
    for (auto it = values.begin(); it != values.end(); ++it)
        payload.insert(it.key(), payloadValue(it.key(), it.value()));
    return payload;
}

QJsonObject customerRequestBody(qint64 companyId, const CustomerFormValues &values)
{
    CustomerFormValues complete;
    for (const QString &key : customerFormKeys())
        complete.insert(key, values.value(key));
    complete.insert(kGender, values.value(kGender));
    QJsonObject body = customerFormPayload(complete);
    // Added after the conversion, which would have turned the number into text: 7 stays 7 and not
    // "7".
    body.insert(QStringLiteral("companyId"), companyId);
    return body;
}

// Both sides are normalised first: "Wien " against "Wien", or a stored number 1010 against the
// text "1010", is no change.
bool customerFormDirty(const CustomerFormValues &initial, const CustomerFormValues &current)
{
    const QJsonObject before = customerFormPayload(initial);
    const QJsonObject after = customerFormPayload(current);
    QSet<QString> keys;
    for (const QString &key : before.keys())
        keys.insert(key);
    for (const QString &key : after.keys())
        keys.insert(key);
    for (const QString &key : keys) {
        QJsonValue a = before.value(key);
        QJsonValue b = after.value(key);
        // A missing key reads as undefined, which is unequal to null; mapping it makes a missing
        // field and a blank one the same.
        if (a.isUndefined())
            a = QJsonValue::Null;
        if (b.isUndefined())
            b = QJsonValue::Null;
        if (a != b)
            return true;
    }
    return false;
}

QStringList customerCountryOptions(const QString &current)
{
    QStringList options = {kFormRulesAustria, QStringLiteral("Deutschland"), QStringLiteral("Schweiz")};
    // The match is exact after trimming: "Schweiz " adds nothing, while "schweiz" goes in front as
    // a fourth entry.
    const QString trimmed = current.trimmed();
    if (!trimmed.isEmpty() && !options.contains(trimmed))
        options.prepend(trimmed);
    return options;
}

QStringList customerFederalStateOptions(const QString &current)
{
    QStringList options = {
        QStringLiteral("Burgenland"),     QStringLiteral("Kärnten"),    QStringLiteral("Niederösterreich"),
        QStringLiteral("Oberösterreich"), QStringLiteral("Salzburg"),   QStringLiteral("Steiermark"),
        QStringLiteral("Tirol"),          QStringLiteral("Vorarlberg"), QStringLiteral("Wien")};
    const QString trimmed = current.trimmed();
    if (!trimmed.isEmpty() && !options.contains(trimmed))
        options.prepend(trimmed);
    return options;
}

const QList<CustomerSalutationOption> &customerSalutationOptions()
{
    // The empty value of the first entry becomes null in the payload, through payloadValue.
    static const QList<CustomerSalutationOption> options = {
        {QStringLiteral("Keine Anrede hinterlegt"), QString()},
        {QStringLiteral("Herr"), QStringLiteral("MALE")},
        {QStringLiteral("Frau"), QStringLiteral("FEMALE")}};
    return options;
}

std::optional<QString> customerRequiredFieldMessage(const QString &text, const QString &message)
{
    if (text.trimmed().isEmpty())
        return message;
    return std::nullopt;
}

std::optional<QString> optionalEmailValidator(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\S+@\\S+\\.\\S+$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || pattern.match(trimmed).hasMatch())
        return std::nullopt;
    return QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein.");
}

std::optional<QString> customerPostalCodeMessage(const QString &postalCode, const QString &country)
{
    // The blank check precedes the country check, so other countries need a postal code too,
    // whereas the length of four counts for Austria alone.
    if (postalCode.trimmed().isEmpty())
        return QStringLiteral("Bitte gib die PLZ ein.");
    if (!isAustrianCountry(country))
        return std::nullopt;
    if (normalizedAustrianPostalCode(postalCode).size() != 4)
        return QStringLiteral("Bitte gib eine vierstellige österreichische PLZ ein.");
    return std::nullopt;
}

std::optional<QString> customerCityFromPostalCode(const QString &postalCode, const QString &city,
                                                  const QString &country, bool cityFollowsPostalCode)
{
    if (!isAustrianCountry(country))
        return std::nullopt;
    const std::optional<QString> place = resolveAustrianCityFromPostalCode(postalCode);
    if (!place)
        return std::nullopt;
    const QString typed = city.trimmed();
    // With a code that resolves to Wien and the typed city Graz, the result is nothing while
    // cityFollowsPostalCode is false and Wien when it is true. An empty city takes Wien in both
    // cases.
    if (!typed.isEmpty() && typed != *place && !cityFollowsPostalCode)
        return std::nullopt;
    return place;
}

} // namespace torvana
