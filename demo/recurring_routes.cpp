#include "demo/demo_list_query.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

namespace torvana::demo {

namespace {

// The company's series that are not archived, paged like the other lists.
DemoAnswer listSeries(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    std::optional<DemoListQuery> query =
        DemoListQuery::read(request, {QStringLiteral("name"), QStringLiteral("nextRunDate")},
                            QStringLiteral("name,asc"), refusal);
    if (!query)
        return *refusal;
    const std::optional<qint64> companyId = DemoListQuery::readCompany(request, store, refusal);
    if (!companyId)
        return *refusal;
    QList<QJsonObject> series;
    for (const QJsonObject &record : store.recurringInvoices.ofCompany(*companyId)) {
        if (record.value(QStringLiteral("deletedAt")).toString().isEmpty())
            series.append(record);
    }
    query->sort(series);
    return DemoAnswer::json(query->pageOf(series));
}

// One series, archived ones included, for members of its company.
DemoAnswer oneSeries(DemoStore &store, const DemoRequest &request)
{
    const qint64 id = request.idParam();
    if (!store.recurringInvoices.contains(id))
        return DemoAnswer::notFound(QStringLiteral("Die wiederkehrende Rechnung wurde nicht gefunden."));
    const QJsonObject series = store.recurringInvoices.value(id);
    if (!store.hasCompanyAccess(request.userId, series.value(QStringLiteral("companyId")).toInteger()))
        return DemoAnswer::forbidden();
    return DemoAnswer::json(series);
}

} // namespace

void registerRecurringRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    using Access = DemoService::Access;
    service.route(QStringLiteral("GET"), QStringLiteral("/api/recurring-invoices"), Access::signedIn,
                  [&store](const DemoRequest &request) { return listSeries(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/recurring-invoices/:id"), Access::signedIn,
                  [&store](const DemoRequest &request) { return oneSeries(store, request); });
}

} // namespace torvana::demo
