#pragma once

#include "core/customer_record_api.h"
#include "core/keyed_request.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// The company's customers the service finds for the search term: the first page of `limit`.
QCoro::Task<QList<QJsonObject>> searchCustomers(AppController &controller, qint64 companyId, QString term,
                                                int limit);
// One page of ten of the company's customers for the list: search, profile filter ("ALL"
// sends none) and sort.
QCoro::Task<QJsonValue> fetchCustomerListPage(AppController &controller, qint64 companyId, int page,
                                              QString search, QString profileStatus, QString sort);
// The selected company's customers for the picker's query (trimmed, case kept): the first
// 50 found. Without a company or with a blank query nothing is sent and nobody found.
QCoro::Task<QList<QJsonObject>> searchDocumentCustomers(AppController &controller, QString query);
// The kept request of a new customer, by its form's origin (a form taken up again finds it).
KeyedRequestPtr customerCreateRequest(AppController &controller, const QString &formOrigin);
// Removes the customer; its documents stay.
QCoro::Task<void> deleteCustomer(AppController &controller, qint64 customerId);
// Every customer of the company in the service's own order (at most 100 pages of 100),
// without search or sort.
QCoro::Task<QList<QJsonObject>> fetchAllCompanyCustomers(AppController &controller, qint64 companyId);
// The service's check of a VAT number in the EU register; the client never asks the
// register itself.
QCoro::Task<QJsonValue> checkVatIdAtService(AppController &controller, QString countryCode,
                                            QString vatNumber);

} // namespace torvana
