#pragma once

#include <QJsonValue>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// The overview's service calls: its two offer figures.

// A one-item page of the company's active offers; its total is their number.
QCoro::Task<QJsonValue> fetchActiveOfferPage(AppController &controller, qint64 companyId);
// The company's first five offers that expire soon, the nearest deadline first.
QCoro::Task<QJsonValue> fetchExpiringOfferPage(AppController &controller, qint64 companyId);

} // namespace torvana
