#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace torvana {

// A name split into first and last name.
struct DocumentNameParts
{
    QString firstName;
    QString lastName;

    bool operator==(const DocumentNameParts &) const = default;
};

// Title prefix, first name, last name and title suffix, trimmed, blank ones left out,
// joined by single spaces.
QString documentPersonNameFromParts(const QString &firstName, const QString &lastName,
                                    const QString &titlePrefix, const QString &titleSuffix);
// The last word is the last name, the words before it the first name; one word is a
// first name alone.
DocumentNameParts splitDocumentCustomerName(const QString &name);
// The customer's first and last name; a customer without both is split from its
// contact person or display name.
DocumentNameParts documentCustomerNameParts(const QJsonObject &customer);
// The person to show beside a company customer shown under `label`, never a second
// copy of the label; empty for a private customer.
QString documentCustomerPersonName(const QJsonObject &customer, const QString &label);

// "MALE" or "FEMALE" exactly; anything else is no gender.
std::optional<QString> normalizeCustomerGender(const QJsonValue &gender);
// "Herr", "Frau" or "-".
QString customerGenderLabel(const QJsonValue &gender);

// The customer's name to show: business name, display name, the person's name, or
// "Kunde"; never empty.
QString documentCustomerName(const QJsonObject &customer);
// Street, postal code and city, country ("Österreich" when absent) on one line.
QString documentCustomerAddress(const QJsonObject &customer);
// The recipient address a document stores, on one line.
QString documentCustomerAddressFromDocument(const QJsonObject &document);

// The form in which values are compared: text, lower case, blanks collapsed, trimmed.
QString normalizeDocumentCheckValue(const QJsonValue &value);
// The names a customer can be recognised by, in match form, each once.
QStringList documentCustomerMatchNames(const QJsonObject &customer);

} // namespace torvana
