#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// The company's customers the service finds for the search term: the first page of `limit`.
QCoro::Task<QList<QJsonObject>> searchCustomers(AppController &controller, qint64 companyId, QString term,
                                                int limit);

} // namespace torvana
