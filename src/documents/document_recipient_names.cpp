/*
 * Turns customer and document JSON into the names, salutation and address lines shown for a
 * recipient, and into folded values for comparing them. The functions keep no state between calls
 * and answer blank input with a fallback or an empty result. Display functions try their sources
 * in a fixed order and take the first that is filled. Text folded to lower case serves comparison
 * and is not meant for display.
 */
#include "documents/document_recipient_names.h"

#include "core/json_readers.h"

#include <QRegularExpression>

namespace torvana {

namespace {

const QString kAustria = QStringLiteral("Österreich");

QString recipientTrimmed(const QJsonObject &map, const char *key)
{
    return text(map, key).trimmed();
}

// Keeps the parts that are not blank, as they are, joined by the separator.
QString joinFilled(const QStringList &parts, const QString &separator)
{
    QStringList filled;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            filled.append(part);
    return filled.join(separator);
}

// Joins in two stages so that a missing part leaves no stray separator. "Hauptplatz 1", "8010",
// "Graz", "Österreich" give "Hauptplatz 1, 8010 Graz, Österreich"; without street and city it is
// "8010, Österreich".
QString recipientAddressLine(const QString &street, const QString &postalCode, const QString &city,
                             const QString &country)
{
    const QString cityLine = joinFilled({postalCode, city}, QStringLiteral(" "));
    return joinFilled({street, cityLine, country}, QStringLiteral(", "));
}

// Only a missing or null country becomes Austria. One stored as an empty string does not get the
// default.
QString countryOr(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull() ? kAustria : asString(value);
}

QString labelForm(const QString &value)
{
    return value.toLower().simplified();
}

} // namespace

// Trims each part and skips blank ones: "Dr.", " Anna ", "" and "MSc" give "Dr. Anna MSc".
QString documentPersonNameFromParts(const QString &firstName, const QString &lastName,
                                    const QString &titlePrefix, const QString &titleSuffix)
{
    QStringList parts;
    for (const QString &part : {titlePrefix, firstName, lastName, titleSuffix}) {
        const QString value = part.trimmed();
        if (!value.isEmpty())
            parts.append(value);
    }
    return parts.join(QLatin1Char(' '));
}

// The last word becomes the last name and everything before it the first name: "Anna Maria Huber"
// gives "Anna Maria" and "Huber". A single word lands in the first name. Titles are not
// recognised, so "Dr. Anna Huber" gives "Dr. Anna" as first name.
DocumentNameParts splitDocumentCustomerName(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    if (words.size() == 1)
        return {words.first(), QString()};
    return {words.mid(0, words.size() - 1).join(QLatin1Char(' ')), words.last()};
}

DocumentNameParts documentCustomerNameParts(const QJsonObject &customer)
{
    const QString first = recipientTrimmed(customer, "firstName");
    const QString last = recipientTrimmed(customer, "lastName");
    // One filled name field is enough to use both as stored; splitting is a guess, made only when
    // both are blank. The contact person then goes before the display name.
    if (first.isEmpty() && last.isEmpty() && !customer.isEmpty()) {
        const QString contact = recipientTrimmed(customer, "contactPerson");
        return splitDocumentCustomerName(contact.isEmpty() ? recipientTrimmed(customer, "displayName")
                                                           : contact);
    }
    return {first, last};
}

// Finds the person behind a business customer, and is empty for a customer without a business
// name. A candidate that equals the label apart from case and spacing is passed over, so the same
// name is not shown twice: with label "ACME GmbH", a display name "Acme  GmbH" does not count.
QString documentCustomerPersonName(const QJsonObject &customer, const QString &label)
{
    if (recipientTrimmed(customer, "businessName").isEmpty())
        return QString();
    const QString shownLabel = labelForm(label);
    const QStringList candidates = {
        joinFilled({text(customer, "titlePrefix"), text(customer, "firstName"), text(customer, "lastName"),
                    text(customer, "titleSuffix")},
                   QStringLiteral(" ")),
        text(customer, "contactPerson"),
        text(customer, "displayName"),
    };
    for (const QString &candidate : candidates) {
        const QString value = candidate.trimmed();
        if (!value.isEmpty() && labelForm(value) != shownLabel)
            return value;
    }
    return QString();
}

// The match is exact and case-sensitive: "male" or a non-string value gives no gender.
std::optional<QString> normalizeCustomerGender(const QJsonValue &gender)
{
    if (!gender.isString())
        return std::nullopt;
    const QString value = gender.toString();
    if (value == QLatin1String("MALE") || value == QLatin1String("FEMALE"))
        return value;
    return std::nullopt;
}

QString customerGenderLabel(const QJsonValue &gender)
{
    const std::optional<QString> value = normalizeCustomerGender(gender);
    if (!value)
        return QStringLiteral("-");
    return *value == QLatin1String("MALE") ? QStringLiteral("Herr") : QStringLiteral("Frau");
}

// Never empty: business name, display name and the composed person name are tried in turn, then
// "Kunde" stands in.
QString documentCustomerName(const QJsonObject &customer)
{
    const QString business = recipientTrimmed(customer, "businessName");
    if (!business.isEmpty())
        return business;
    const QString display = recipientTrimmed(customer, "displayName");
    if (!display.isEmpty())
        return display;
    const QString person = joinFilled({text(customer, "titlePrefix"), text(customer, "firstName"),
                                       text(customer, "lastName"), text(customer, "titleSuffix")},
                                      QStringLiteral(" "))
                               .trimmed();
    return person.isEmpty() ? QStringLiteral("Kunde") : person;
}

// A customer without any address data still yields "Österreich" through the country default, so a
// non-empty result does not prove that an address was entered.
QString documentCustomerAddress(const QJsonObject &customer)
{
    return recipientAddressLine(text(customer, "addressLine"), text(customer, "postalCode"),
                                text(customer, "city"), countryOr(customer.value(QStringLiteral("country"))));
}

QString documentCustomerAddressFromDocument(const QJsonObject &document)
{
    const QString stored = recipientTrimmed(document, "customerAddress");
    // The address text stored in the document wins; the separate fields count only when it is
    // blank.
    if (!stored.isEmpty())
        return stored;
    return recipientAddressLine(text(document, "customerAddressLine"), text(document, "customerPostalCode"),
                                text(document, "customerCity"),
                                countryOr(document.value(QStringLiteral("customerCountry"))));
}

QString normalizeDocumentCheckValue(const QJsonValue &value)
{
    return asString(value).toLower().simplified();
}

// Lists each folded name once, business name first. "ACME GmbH" as business and "Acme GmbH" as
// display name give the single entry "acme gmbh". Compare only with values that went through
// normalizeDocumentCheckValue, or case and spacing will prevent a match.
QStringList documentCustomerMatchNames(const QJsonObject &customer)
{
    QStringList names;
    for (const QString &name : {normalizeDocumentCheckValue(customer.value(QStringLiteral("businessName"))),
                                normalizeDocumentCheckValue(customer.value(QStringLiteral("displayName"))),
                                normalizeDocumentCheckValue(documentCustomerName(customer))}) {
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace torvana
