/*
 * Finds an existing customer who may be the same as the one being entered, and words that
 * customer's name and address for display. Both sides of each comparison go through
 * customerCheckValue, so letter case and extra white space do not tell values apart.
 * findCustomerAtSameAddress tests the address first and the name only for customers whose address
 * matched.
 */
#include "customers/customer_duplicate_check.h"

#include "core/json_readers.h"

#include <QRegularExpression>
#include <QStringList>

namespace torvana {

namespace {

const QString kDuplicateCheckAustria = QStringLiteral("Österreich");

QString formValue(const CustomerFormValues &values, const QString &key)
{
    return customerCheckValue(asString(values.value(key)).trimmed());
}

// A country whose text is blank stands for Österreich on both sides, so such a record matches a
// form that says "österreich".
QString countryValue(const QJsonValue &value)
{
    const QString text = asString(value).trimmed();
    return customerCheckValue(text.isEmpty() ? kDuplicateCheckAustria : text);
}

// Address line, postal code, city and country all have to agree. Two blank values are equal, so a
// record without a postal code matches a form without one.
bool sameAddress(const QJsonObject &customer, const CustomerFormValues &values)
{
    for (const char *key : {"addressLine", "postalCode", "city"}) {
        const QString name = QLatin1String(key);
        if (customerCheckValue(customer.value(name)) != formValue(values, name))
            return false;
    }
    return countryValue(customer.value(QStringLiteral("country"))) ==
           countryValue(values.value(QStringLiteral("country")));
}

// A business name on one side only is a mismatch, even when first and last name agree.
bool sameName(const QJsonObject &customer, const CustomerFormValues &values)
{
    const QString business = formValue(values, QStringLiteral("businessName"));
    const QString theirs = customerCheckValue(customer.value(QStringLiteral("businessName")));
    if (business != theirs)
        return false;
    for (const char *key : {"firstName", "lastName"}) {
        const QString name = QLatin1String(key);
        if (customerCheckValue(customer.value(name)) != formValue(values, name))
            return false;
    }
    return true;
}

QString trimmedText(const QJsonObject &customer, const char *key)
{
    return asString(customer.value(QLatin1String(key))).trimmed();
}

QString joinNonEmpty(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}

} // namespace

QString customerCheckValue(const QJsonValue &value)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // For example, "  Wiener   Straße 5 " becomes "wiener straße 5".
    QString text = asString(value).trimmed();
    text.replace(space, QStringLiteral(" "));
    return text.toLower();
}

std::optional<CustomerDuplicateMatch> findCustomerAtSameAddress(const QList<QJsonObject> &customers,
                                                                const CustomerFormValues &values)
{
    std::optional<CustomerDuplicateMatch> first;
    for (const QJsonObject &customer : customers) {
        if (!sameAddress(customer, values))
            continue;
        if (sameName(customer, values))
            return CustomerDuplicateMatch{customer, true};
        // The first match by address is kept while the loop goes on, since a later customer may
        // match by name too and is then returned at once.
        if (!first)
            first = CustomerDuplicateMatch{customer, false};
    }
    return first;
}

QString customerDuplicateName(const QJsonObject &customer)
{
    const QString displayName = trimmedText(customer, "displayName");
    if (!displayName.isEmpty())
        return displayName;
    // Empty parts are dropped before joining, so a missing title leaves no stray space.
    const QString person =
        joinNonEmpty({trimmedText(customer, "titlePrefix"), trimmedText(customer, "firstName"),
                      trimmedText(customer, "lastName"), trimmedText(customer, "titleSuffix")},
                     QStringLiteral(" "));
    if (!person.isEmpty())
        return person;
    const QString business = trimmedText(customer, "businessName");
    if (!business.isEmpty())
        return business;
    return QStringLiteral("Bestehender Kunde");
}

QString customerDuplicateAddressLine(const QJsonObject &customer)
{
    const QString place = joinNonEmpty({trimmedText(customer, "postalCode"), trimmedText(customer, "city")},
                                       QStringLiteral(" "));
    return joinNonEmpty({trimmedText(customer, "addressLine"), place}, QStringLiteral(", "));
}

} // namespace torvana
