/*
 * Sends the calls on a single customer record: reading and replacing go through the controller to
 * the record's own path, while creating posts to the collection path through `sendKeyed`.
 */
#include "core/customer_record_api.h"

#include "core/app_controller.h"
#include "core/core_data_api.h"

namespace torvana {

namespace {

QString customerRecordPath(qint64 customerId)
{
    return customersPath() + QLatin1Char('/') + QString::number(customerId);
}

} // namespace

QCoro::Task<QJsonValue> fetchCustomer(AppController &controller, qint64 customerId)
{
    return controller.request(QStringLiteral("GET"), customerRecordPath(customerId));
}

QCoro::Task<QJsonValue> createKeptCustomer(AppController &controller, KeyedRequestPtr request,
                                           QJsonObject body)
{
    co_return co_await sendKeyed(controller, std::move(request), QStringLiteral("POST"), customersPath(),
                                 body);
}

QCoro::Task<QJsonValue> updateCustomer(AppController &controller, qint64 customerId, QJsonObject body)
{
    // Awaiting here keeps `options` and `body` in the coroutine's frame until the answer has come.
    const RequestOptions options = RequestOptions().withBody(body);
    co_return co_await controller.request(QStringLiteral("PUT"), customerRecordPath(customerId), options);
}

} // namespace torvana
