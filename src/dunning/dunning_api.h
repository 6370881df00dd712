#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// The customer's dunning notices: the first page of 100, in the service's order.
QCoro::Task<QList<QJsonObject>> fetchCustomerDunningNotices(AppController &controller, qint64 customerId);
// The letter of a notice as PDF bytes.
QCoro::Task<QByteArray> fetchDunningNoticePdf(AppController &controller, qint64 noticeId);

} // namespace torvana
