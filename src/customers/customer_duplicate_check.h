#pragma once

#include "customers/customer_form_rules.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// An existing customer at the address of a new one.
struct CustomerDuplicateMatch
{
    QJsonObject customer;
    // The name matched as well as the address.
    bool sameName = false;
};

// A value as the check compares it: trimmed, inner white space single, lower case.
QString customerCheckValue(const QJsonValue &value);

// The first listed customer at the form's address that also bears its name, else the
// first one at the address; nothing without one at the address.
std::optional<CustomerDuplicateMatch> findCustomerAtSameAddress(const QList<QJsonObject> &customers,
                                                                const CustomerFormValues &values);

// How the warning names an existing customer, and its address on one line.
QString customerDuplicateName(const QJsonObject &customer);
QString customerDuplicateAddressLine(const QJsonObject &customer);

} // namespace torvana
