#pragma once

#include <QJsonObject>
#include <QString>

namespace torvana {

// The name the overview greets the user by: the first name, else the first word of the
// display name that is no academic title; empty when there is none.
QString greetingNameFor(const QJsonObject &user);

} // namespace torvana
