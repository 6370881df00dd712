/*
 * Sends two GET requests to the same offers path, differing in validity filter, page size and
 * order, and returns the answers unread.
 */
#include "dashboard/dashboard_api.h"

#include "core/app_controller.h"
#include "core/core_data_api.h"
#include "core/request_options.h"

namespace torvana {

QCoro::Task<QJsonValue> fetchActiveOfferPage(AppController &controller, qint64 companyId)
{
    QueryMap query;
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    query.insert(QStringLiteral("size"), QStringLiteral("1"));
    query.insert(QStringLiteral("validity"), QStringLiteral("ACTIVE"));
    // The options live in the coroutine until the answer arrives; the controller is only
    // referenced and must outlive the request.
    const RequestOptions options = RequestOptions().withQuery(query);
    co_return co_await controller.request(QStringLiteral("GET"), offersPath(), options);
}

QCoro::Task<QJsonValue> fetchExpiringOfferPage(AppController &controller, qint64 companyId)
{
    QueryMap query;
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    query.insert(QStringLiteral("size"), QStringLiteral("5"));
    query.insert(QStringLiteral("validity"), QStringLiteral("EXPIRING"));
    // Without this order the limit of five could cut off the nearest deadlines.
    query.insert(QStringLiteral("sort"), QStringLiteral("validUntil,asc"));
    const RequestOptions options = RequestOptions().withQuery(query);
    co_return co_await controller.request(QStringLiteral("GET"), offersPath(), options);
}

} // namespace torvana
