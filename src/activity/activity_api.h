#pragma once

#include "activity/entity_activity_kind.h"

#include <QJsonValue>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// The activity timeline's service call.

// One page of an invoice's, offer's or customer's activities, newest first.
QCoro::Task<QJsonValue> fetchEntityActivities(AppController &controller, EntityActivityKind kind,
                                              qint64 entityId, int page, int size);

} // namespace torvana
