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

// A new template of a company the user belongs to; codes are unique per company.
DemoAnswer createServiceTemplate(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    const qint64 companyId = body->value(QStringLiteral("companyId")).toInteger(0);
    if (companyId < 1)
        return DemoAnswer::validation(
            {{QStringLiteral("companyId"), QStringLiteral("Bitte gib ein Unternehmen an.")}});
    if (!store.hasCompanyAccess(request.userId, companyId))
        return DemoAnswer::forbidden();
    const QString code = body->value(QStringLiteral("serviceCode")).toString().trimmed();
    const QString name = body->value(QStringLiteral("name")).toString().trimmed();
    QMap<QString, QString> fields;
    if (code.isEmpty())
        fields.insert(QStringLiteral("serviceCode"), QStringLiteral("Code ist erforderlich."));
    if (name.isEmpty())
        fields.insert(QStringLiteral("name"), QStringLiteral("Bezeichnung ist erforderlich."));
    if (!fields.isEmpty())
        return DemoAnswer::validation(fields);
    for (const QJsonObject &entry : store.serviceTemplates.ofCompany(companyId)) {
        if (entry.value(QStringLiteral("serviceCode")).toString().compare(code, Qt::CaseInsensitive) == 0)
            return DemoAnswer::refused(QStringLiteral("Code ist bereits vergeben."),
                                       QStringLiteral("SERVICE_CODE_TAKEN"));
    }
    QJsonObject record;
    record.insert(QStringLiteral("companyId"), companyId);
    record.insert(QStringLiteral("serviceCode"), code);
    record.insert(QStringLiteral("name"), name);
    record.insert(QStringLiteral("description"), body->value(QStringLiteral("description")));
    record.insert(QStringLiteral("unitType"),
                  body->value(QStringLiteral("unitType")).toString(QStringLiteral("HOUR")));
    record.insert(QStringLiteral("customUnitName"), body->value(QStringLiteral("customUnitName")));
    record.insert(QStringLiteral("unitPrice"), body->value(QStringLiteral("unitPrice")).toDouble());
    const qint64 id = store.serviceTemplates.insert(record);
    return DemoAnswer::json(store.serviceTemplates.value(id), 201);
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
    service.route(QStringLiteral("POST"), QStringLiteral("/api/service-templates"),
                  DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return createServiceTemplate(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/custom-units"), DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return listCustomUnits(store, request); });
}

} // namespace torvana::demo
