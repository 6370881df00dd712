/*
 * Builds the customer requests for the service and passes them to the controller, which sends
 * them. The search for a document's customer narrows down to searchCustomers, the list page and
 * the full list set up their own queries, and the rest address one customer or a service tool. The
 * coroutines take their strings by value, since a reference could dangle once they suspend; the
 * controller is held by reference and must outlive them.
 */
#include "customers/customer_api.h"

#include "core/app_controller.h"
#include "core/core_data_api.h"
#include "core/json_readers.h"

namespace torvana {

namespace {

QString customerPath(qint64 customerId)
{
    return customersPath() + QLatin1Char('/') + QString::number(customerId);
}

} // namespace

KeyedRequestPtr customerCreateRequest(AppController &controller, const QString &formOrigin)
{
    // The same origin gives the same kept name, which is how a form taken up again gets back to
    // its request.
    return keptRequest(controller, keptCreationName(KeptEntity::customer, formOrigin));
}

QCoro::Task<QList<QJsonObject>> searchCustomers(AppController &controller, qint64 companyId, QString term,
                                                int limit)
{
    const ListPageQuery query = searchPageQuery(companyId, term, limit);
    const QJsonValue answer = co_await fetchCustomerPage(controller, query, CustomerOrder::unordered);
    co_return pageContent(answer);
}

QCoro::Task<QJsonValue> fetchCustomerListPage(AppController &controller, qint64 companyId, int page,
                                              QString search, QString profileStatus, QString sort)
{
    QueryMap query;
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    query.insert(QStringLiteral("page"), QString::number(page));
    query.insert(QStringLiteral("size"), QStringLiteral("10"));
    // Sent even when blank, unlike the profile filter, which is left out for "ALL".
    query.insert(QStringLiteral("search"), search.trimmed());
    if (profileStatus != QLatin1String("ALL"))
        query.insert(QStringLiteral("profileStatus"), profileStatus);
    query.insert(QStringLiteral("sort"), sort);
    const RequestOptions options = RequestOptions().withQuery(query);
    co_return co_await controller.request(QStringLiteral("GET"), customersPath(), options);
}

QCoro::Task<QList<QJsonObject>> searchDocumentCustomers(AppController &controller, QString query)
{
    const std::optional<qint64> companyId = controller.selectedCompanyId();
    const QString term = query.trimmed();
    // Checked after trimming, so a query of spaces ends here without a request.
    if (!companyId || term.isEmpty())
        co_return QList<QJsonObject>();
    co_return co_await searchCustomers(controller, *companyId, term, 50);
}

QCoro::Task<void> deleteCustomer(AppController &controller, qint64 customerId)
{
    co_await controller.request(QStringLiteral("DELETE"), customerPath(customerId));
}

QCoro::Task<QList<QJsonObject>> fetchAllCompanyCustomers(AppController &controller, qint64 companyId)
{
    QueryMap query;
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    // Not a coroutine: the controller's task is handed on as it is, and the caller awaits that.
    return controller.requestAllPages(customersPath(), query, 100);
}

QCoro::Task<QJsonValue> checkVatIdAtService(AppController &controller, QString countryCode, QString vatNumber)
{
    QJsonObject body;
    body.insert(QStringLiteral("countryCode"), countryCode);
    body.insert(QStringLiteral("vatNumber"), vatNumber);
    // Though a POST, the check stores nothing, so it is marked as no change of data.
    const RequestOptions options = RequestOptions().withBody(body).withoutDataChange();
    co_return co_await controller.request(QStringLiteral("POST"), QStringLiteral("/api/tools/vies-check"),
                                          options);
}

} // namespace torvana
