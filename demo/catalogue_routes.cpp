#include "demo/demo_list_query.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

namespace torvana::demo {

namespace {

DemoAnswer listServiceTemplates(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<qint64> companyId = DemoListQuery::readCompany(request, store, refusal);
    if (!companyId)
        return *refusal;
    const std::optional<DemoListQuery> query = DemoListQuery::read(
        request, {QStringLiteral("serviceCode"), QStringLiteral("name"), QStringLiteral("unitPrice")},
        QStringLiteral("serviceCode,asc"), refusal);
    if (!query)
        return *refusal;
    QList<QJsonObject> templates;
    for (const QJsonObject &entry : store.serviceTemplates.ofCompany(*companyId)) {
        if (query->matchesSearch({entry.value(QStringLiteral("serviceCode")).toString(),
                                  entry.value(QStringLiteral("name")).toString(),
                                  entry.value(QStringLiteral("description")).toString()}))
            templates.append(entry);
    }
    query->sort(templates);
    return DemoAnswer::json(query->pageOf(templates));
}

// The company's own units; the client reads only the first page.
DemoAnswer listCustomUnits(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<qint64> companyId = DemoListQuery::readCompany(request, store, refusal);
    if (!companyId)
        return *refusal;
    const std::optional<DemoListQuery> query = DemoListQuery::read(
        request, {QStringLiteral("name"), QStringLiteral("id")}, QStringLiteral("id,asc"), refusal);
    if (!query)
        return *refusal;
    QList<QJsonObject> units = store.customUnits.ofCompany(*companyId);
    query->sort(units);
    return DemoAnswer::json(query->pageOf(units));
}

} // namespace

void registerCatalogueRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    service.route(QStringLiteral("GET"), QStringLiteral("/api/service-templates"),
                  DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return listServiceTemplates(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/custom-units"), DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return listCustomUnits(store, request); });
}

} // namespace torvana::demo
