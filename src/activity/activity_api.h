#pragma once

#include "dashboard/entity_activity_kind.h"

#include <QJsonValue>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// The dashboard's service calls: the activity timeline's pages and the overview's two
// offer figures.

// One page of an invoice's, offer's or customer's activities, newest first.
QCoro::Task<QJsonValue> fetchEntityActivities(AppController &controller, EntityActivityKind kind,
                                              qint64 entityId, int page, int size);

// A one-item page of the company's active offers; its total is their number.
QCoro::Task<QJsonValue> fetchActiveOfferPage(AppController &controller, qint64 companyId);
// The company's first five offers that expire soon, the nearest deadline first.
QCoro::Task<QJsonValue> fetchExpiringOfferPage(AppController &controller, qint64 companyId);

} // namespace torvana
