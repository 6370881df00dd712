#pragma once

#include <QJsonObject>
#include <QString>

namespace torvana {

// The second line of a customer card: the business name or the person's name where
// the display name does not already say it; "Privat" for a person without a business.
QString customerCardSubtitle(const QJsonObject &customer);

// Street, postal code and town are all filled in.
bool hasCompleteAddress(const QJsonObject &customer);
// A contact person, a phone number or an e-mail address is filled in.
bool hasContact(const QJsonObject &customer);

// The number as a telephone dials it: cut before an extension, only digits, "#", "*"
// and one leading "+" kept; "" when nothing is left.
QString dialablePhoneNumber(const QString &text);

} // namespace torvana
