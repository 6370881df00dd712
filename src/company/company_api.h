#pragma once

#include <QJsonObject>
#include <QList>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// The companies of the signed-in account, as the service lists them.
QCoro::Task<QList<QJsonObject>> listCompanies(AppController &controller);

} // namespace torvana
