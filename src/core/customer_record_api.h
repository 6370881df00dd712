#pragma once

#include "core/keyed_request.h"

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
// Creates the customer under its kept request (with its "Idempotency-Key"), so that a repeat after
// a lost answer stores it once: a held request repeats its first body, and `body` is then not sent.
// Answers the stored record.
QCoro::Task<QJsonValue> createKeptCustomer(AppController &controller, KeyedRequestPtr request,
                                           QJsonObject body);
// Replaces the whole customer; answers the stored record.
QCoro::Task<QJsonValue> updateCustomer(AppController &controller, qint64 customerId, QJsonObject body);

} // namespace torvana
