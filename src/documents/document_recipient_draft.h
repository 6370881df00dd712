#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace torvana {

// A snapshot of an editor's recipient fields, as typed (the rules trim them). Fields an
// editor lacks stay empty.
struct DocumentRecipientDraft
{
    QString titlePrefix;
    QString firstName;
    QString lastName;
    QString titleSuffix;
    // Empty for a private person.
    QString businessName;
    QString email;
    // "MALE", "FEMALE" or none.
    std::optional<QString> gender;
    QString uidNumber;
    QString commercialRegisterNumber;
    QString addressLine;
    QString postalCode;
    QString city;
    QString country;
    QString phone;

    QString personName() const;
    // The business name, or the person's name for a private recipient.
    QString customerName() const;
    // The contact person to print under a company name: the linked company customer's
    // own person, else the typed person of a typed company; none otherwise.
    std::optional<QString> personNameFor(const std::optional<QJsonObject> &customer) const;
};

} // namespace torvana
