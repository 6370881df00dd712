#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// The calls on one customer record. They live below the areas because the document
// editors link, create and update a document's customer as the customer area does;
// `customers/customer_api.h` offers them to the areas with the rest of its calls.

// One customer as the service stores it.
QCoro::Task<QJsonValue> fetchCustomer(AppController &controller, qint64 customerId);
// Creates a customer; answers the stored record.
QCoro::Task<QJsonValue> createCustomer(AppController &controller, QJsonObject body);
// Replaces the whole customer; answers the stored record.
QCoro::Task<QJsonValue> updateCustomer(AppController &controller, qint64 customerId, QJsonObject body);

} // namespace torvana
