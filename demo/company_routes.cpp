#include "demo/demo_list_query.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

namespace torvana::demo {

namespace {

DemoAnswer listCompanies(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<DemoListQuery> query = DemoListQuery::read(
        request, {QStringLiteral("name"), QStringLiteral("id")}, QStringLiteral("name,asc"), refusal);
    if (!query)
        return *refusal;
    QList<QJsonObject> companies;
    for (const qint64 companyId : store.user(request.userId)->companyIds) {
        const QJsonObject company = store.companies.value(companyId);
        if (!company.isEmpty() && query->matchesSearch({company.value(QStringLiteral("name")).toString()}))
            companies.append(company);
    }
    query->sort(companies);
    return DemoAnswer::json(query->pageOf(companies));
}

DemoAnswer getCompany(DemoStore &store, const DemoRequest &request)
{
    const qint64 id = request.idParam();
    if (!store.companies.contains(id))
        return DemoAnswer::notFound(QStringLiteral("Das Unternehmen wurde nicht gefunden."));
    if (!store.hasCompanyAccess(request.userId, id))
        return DemoAnswer::forbidden();
    return DemoAnswer::json(store.companies.value(id));
}

} // namespace

void registerCompanyRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    service.route(QStringLiteral("GET"), QStringLiteral("/api/companies"), DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return listCompanies(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/companies/:id"), DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return getCompany(store, request); });
}

} // namespace torvana::demo
