#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// Every recurring series of the company, in pages (at most 10).
QCoro::Task<QList<QJsonObject>> fetchRecurringInvoices(AppController &controller, qint64 companyId);
// One series with its invoice template.
QCoro::Task<QJsonValue> fetchRecurringInvoice(AppController &controller, qint64 seriesId);

} // namespace torvana
