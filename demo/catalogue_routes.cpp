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

} // namespace

void registerCatalogueRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    service.route(QStringLiteral("GET"), QStringLiteral("/api/service-templates"),
                  DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return listServiceTemplates(store, request); });
}

} // namespace torvana::demo
