#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace torvana {

// The sixteen text keys of the customer form, in the form's order; "gender" follows them.
const QStringList &customerFormKeys();

// Form values: each form key with the raw text of its field, and "gender" with
// "MALE", "FEMALE" or null.
using CustomerFormValues = QJsonObject;

// The form filled from a stored customer: missing or null values are empty, except the
// country, which is "Österreich".
CustomerFormValues customerFormValuesFromRecord(const QJsonObject &customer);

// What a form sends: each value trimmed, blanks as null, the VAT number in capitals.
QJsonObject customerFormPayload(const CustomerFormValues &values);

// The create and update body: the company and the payload of all form keys.
QJsonObject customerRequestBody(qint64 companyId, const CustomerFormValues &values);

// Whether the form differs from where it started, compared as payloads.
bool customerFormDirty(const CustomerFormValues &initial, const CustomerFormValues &current);

// The country choices: the three usual ones, a different current value in front.
QStringList customerCountryOptions(const QString &current);
// The nine federal states, a different current value in front.
QStringList customerFederalStateOptions(const QString &current);

// The salutation choices: label and value ("" for none).
struct CustomerSalutationOption
{
    QString label;
    QString value;
};
const QList<CustomerSalutationOption> &customerSalutationOptions();

// Field checks of the form; nothing when the text passes, else the message.
std::optional<QString> customerRequiredFieldMessage(const QString &text, const QString &message);
std::optional<QString> optionalEmailValidator(const QString &text);
std::optional<QString> customerPostalCodeMessage(const QString &postalCode, const QString &country);

// The city the postal code implies, when the form should take it: nothing when the
// country is not Austria, the code is unknown, or the user typed another city while
// the city does not follow the postal code.
std::optional<QString> customerCityFromPostalCode(const QString &postalCode, const QString &city,
                                                  const QString &country, bool cityFollowsPostalCode);

} // namespace torvana
