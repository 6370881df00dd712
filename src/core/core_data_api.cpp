/*
 * Turns company ids, search terms and orders into query maps and sends them through the
 * controller. Single pages go through pageQuery and get, while whole lists go to requestAllPages,
 * which does the paging. An empty query value means that the parameter is not sent, and the sort,
 * search and status parameters rely on that. Most functions return the inner task directly, so
 * whatever that task needs later must be owned by it or outlive it.
 */
#include "core/core_data_api.h"

#include "core/app_controller.h"

namespace torvana {

namespace {

const QString kGet = QStringLiteral("GET");
// Built during program start, and handed out by reference through invoicesPath, offersPath and
// customersPath. Initialisers of globals in other source files must not call those, as these
// strings may not exist yet.
const QString kInvoicesPath = QStringLiteral("/api/invoices");
const QString kOffersPath = QStringLiteral("/api/offers");
const QString kCustomersPath = QStringLiteral("/api/customers");

QString sortOf(InvoiceOrder order)
{
    switch (order) {
    case InvoiceOrder::newestFirst:
        return QStringLiteral("invoiceDate,desc");
    case InvoiceOrder::dueFirst:
        return QStringLiteral("dueDate,asc");
    // No sort text, so the request carries no sort and the service's own order applies.
    case InvoiceOrder::unordered:
        break;
    }
    return QString();
}

QString sortOf(OfferOrder order)
{
    // Any order but newestFirst gives an empty text; a newly added order needs its own case here
    // to have an effect.
    return order == OfferOrder::newestFirst ? QStringLiteral("offerDate,desc") : QString();
}

QString sortOf(CustomerOrder order)
{
    return order == CustomerOrder::byLastName ? QStringLiteral("lastName,asc") : QString();
}

// Empty values stay out of the query (the client drops them).
QueryMap pageQuery(const ListPageQuery &query, const QString &sort)
{
    QueryMap map;
    map.insert(QStringLiteral("companyId"), QString::number(query.companyId));
    // Page 0 and no page are different: 0 is sent as "0", an unset page leaves the parameter out.
    if (query.page)
        map.insert(QStringLiteral("page"), QString::number(*query.page));
    map.insert(QStringLiteral("size"), QString::number(query.size));
    map.insert(QStringLiteral("search"), query.search);
    map.insert(QStringLiteral("status"), query.status);
    map.insert(QStringLiteral("sort"), sort);
    return map;
}

// Without a company the query names none (an empty value is not sent).
QString companyQueryValue(qint64 companyId)
{
    return companyId > 0 ? QString::number(companyId) : QString();
}

QueryMap allPagesQuery(qint64 companyId, const QString &sort)
{
    QueryMap map;
    // No page or size is set here, since requestAllPages steps through the pages.
    map.insert(QStringLiteral("companyId"), companyQueryValue(companyId));
    map.insert(QStringLiteral("sort"), sort);
    return map;
}

// Path and query are taken by value because callers such as fetchCompanies return this task
// without awaiting it. Their local query is gone by the time the answer arrives, so references
// would dangle.
QCoro::Task<QJsonValue> get(AppController &controller, QString path, QueryMap query)
{
    const RequestOptions options = RequestOptions().withQuery(std::move(query));
    co_return co_await controller.request(kGet, path, options);
}

} // namespace

ListPageQuery searchPageQuery(qint64 companyId, const QString &term, int limit)
{
    ListPageQuery query;
    query.companyId = companyId;
    // A search starts at the first page and the limit serves as page size: a limit of 20 asks for
    // page 0 with size 20. Status keeps its default, and the sort is chosen separately by the
    // fetch function.
    query.page = 0;
    query.size = limit;
    query.search = term;
    return query;
}

QCoro::Task<QJsonValue> fetchCompanies(AppController &controller)
{
    QueryMap query;
    // Asks for a single page, so companies beyond the first 50 are not in the answer.
    query.insert(QStringLiteral("size"), QStringLiteral("50"));
    return get(controller, companiesPath(), query);
}

const QString &companiesPath()
{
    static const QString path = QStringLiteral("/api/companies");
    return path;
}

QCoro::Task<QJsonValue> fetchInvoicePage(AppController &controller, ListPageQuery query, InvoiceOrder order)
{
    // The type of the order picks the matching sortOf, so an offer order cannot end up in an
    // invoice query.
    return get(controller, kInvoicesPath, pageQuery(query, sortOf(order)));
}

QCoro::Task<QJsonValue> fetchOfferPage(AppController &controller, ListPageQuery query, OfferOrder order)
{
    return get(controller, kOffersPath, pageQuery(query, sortOf(order)));
}

QCoro::Task<QJsonValue> fetchCustomerPage(AppController &controller, ListPageQuery query, CustomerOrder order)
{
    return get(controller, kCustomersPath, pageQuery(query, sortOf(order)));
}

QCoro::Task<QList<QJsonObject>> fetchCustomerPages(AppController &controller, qint64 companyId,
                                                   QString search, int maxPages)
{
    QueryMap query;
    query.insert(QStringLiteral("companyId"), companyQueryValue(companyId));
    query.insert(QStringLiteral("search"), search);
    // The search narrows the list on the service's side, and maxPages bounds how many pages are
    // requested.
    return controller.requestAllPages(kCustomersPath, query, maxPages);
}

const QString &serviceTemplatesPath()
{
    static const QString path = QStringLiteral("/api/service-templates");
    return path;
}

const QString &customersPath()
{
    return kCustomersPath;
}

const QString &invoicesPath()
{
    return kInvoicesPath;
}

const QString &offersPath()
{
    return kOffersPath;
}

QCoro::Task<QJsonValue> fetchOverdueInvoiceCount(AppController &controller, qint64 companyId)
{
    ListPageQuery query;
    query.companyId = companyId;
    query.page = 0;
    // One row is enough when only the count matters. The answer is returned whole, so the caller
    // has to take the count out of it; the row asked for is the overdue invoice with the earliest
    // due date.
    query.size = 1;
    query.status = QStringLiteral("OVERDUE");
    return fetchInvoicePage(controller, query, InvoiceOrder::dueFirst);
}

QCoro::Task<QJsonValue> fetchServiceTemplateCount(AppController &controller, qint64 companyId)
{
    QueryMap query;
    // Again one row only, but without page, status or sort.
    query.insert(QStringLiteral("size"), QStringLiteral("1"));
    query.insert(QStringLiteral("companyId"), QString::number(companyId));
    return get(controller, serviceTemplatesPath(), query);
}

QCoro::Task<QList<QJsonObject>> fetchAllInvoices(AppController &controller, qint64 companyId)
{
    // Passes no page limit, so the default of requestAllPages applies.
    return controller.requestAllPages(kInvoicesPath,
                                      allPagesQuery(companyId, sortOf(InvoiceOrder::newestFirst)));
}

QCoro::Task<QList<QJsonObject>> fetchAllOffers(AppController &controller, qint64 companyId)
{
    return controller.requestAllPages(kOffersPath, allPagesQuery(companyId, sortOf(OfferOrder::newestFirst)));
}

QCoro::Task<QList<QJsonObject>> fetchCompanyInvoicePages(AppController &controller, qint64 companyId,
                                                         int maxPages)
{
    // Differs from fetchAllInvoices in that it asks for no order and lets the caller bound the
    // pages.
    return controller.requestAllPages(kInvoicesPath, allPagesQuery(companyId, QString()), maxPages);
}

QCoro::Task<QList<QJsonObject>> fetchCompanyOfferPages(AppController &controller, qint64 companyId,
                                                       int maxPages)
{
    return controller.requestAllPages(kOffersPath, allPagesQuery(companyId, QString()), maxPages);
}

const QString &currentUserPath()
{
    static const QString path = QStringLiteral("/api/auth/me");
    return path;
}

QCoro::Task<QJsonValue> fetchCurrentUser(AppController &controller)
{
    // The path is a function-local static and so outlives the returned task.
    return controller.request(kGet, currentUserPath());
}

QCoro::Task<void> endDemoSession(AppController &controller)
{
    co_await controller.request(QStringLiteral("DELETE"), QStringLiteral("/api/demo/session"));
}

QCoro::Task<void> postPresenceHeartbeat(AppController &controller)
{
    // The one request here sent with withoutDataChange; a call that does write data should not be
    // copied from this one.
    const RequestOptions options = RequestOptions().withoutDataChange();
    co_await controller.request(QStringLiteral("POST"), QStringLiteral("/api/presence/heartbeat"), options);
}

} // namespace torvana
