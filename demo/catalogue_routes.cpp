/*
 * Serves a company's catalogue in the demo: service templates and custom units, each with list,
 * create, update and delete. Lists go through DemoListQuery, while updates and deletes first fetch
 * the entry through pathCatalogueEntry, which also checks access to its company. Helpers that can
 * refuse return an empty optional and put the answer in refusal, which the handler passes on.
 * Updates compare the version the client names with the stored one and raise it by one, so a
 * change based on an older copy can be refused. All records live in the store's collections as
 * JSON objects.
 */
#include "demo/demo_list_query.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

namespace torvana::demo {

namespace {

// Narrows the company's templates by search, then sorts, then cuts out the page. The order
// matters: paging before sorting would order each page by itself, and paging before the search
// would leave gaps.
DemoAnswer listServiceTemplates(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<qint64> companyId = DemoListQuery::readCompany(request, store, refusal);
    // Dereferencing refusal relies on the reader having filled it whenever it returns nothing; the
    // same holds for the query below.
    if (!companyId)
        return *refusal;
    // The list names the fields a client may sort by, and the text after it is the order used by
    // default.
    const std::optional<DemoListQuery> query = DemoListQuery::read(
        request, {QStringLiteral("serviceCode"), QStringLiteral("name"), QStringLiteral("unitPrice")},
        QStringLiteral("serviceCode,asc"), refusal);
    if (!query)
        return *refusal;
    QList<QJsonObject> templates;
    // The search looks at code, name and description. A field that is missing or not a string
    // takes part as empty text.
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
    // A missing id, a text such as "5" or a fraction such as 1.5 becomes 0 and is refused by the
    // next check.
    const qint64 companyId = body->value(QStringLiteral("companyId")).toInteger(0);
    if (companyId < 1)
        return DemoAnswer::validation(
            {{QStringLiteral("companyId"), QStringLiteral("Bitte gib ein Unternehmen an.")}});
    // Checked before the remaining fields, so a user without access learns nothing about the
    // company's codes.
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
    // Compares without regard to case, so "ab1" is refused when "AB1" exists. Just this company's
    // templates are searched; another company may use the same code.
    for (const QJsonObject &entry : store.serviceTemplates.ofCompany(companyId)) {
        if (entry.value(QStringLiteral("serviceCode")).toString().compare(code, Qt::CaseInsensitive) == 0)
            return DemoAnswer::refused(QStringLiteral("Code ist bereits vergeben."),
                                       QStringLiteral("SERVICE_CODE_TAKEN"));
    }
    QJsonObject record;
    record.insert(QStringLiteral("companyId"), companyId);
    record.insert(QStringLiteral("serviceCode"), code);
    record.insert(QStringLiteral("name"), name);
    // Copied as it stands, whatever its JSON type. If the body lacks the key, the value is
    // undefined and the record gets no such key.
    record.insert(QStringLiteral("description"), body->value(QStringLiteral("description")));
    // HOUR stands in when the unit type is missing or not a string.
    record.insert(QStringLiteral("unitType"),
                  body->value(QStringLiteral("unitType")).toString(QStringLiteral("HOUR")));
    record.insert(QStringLiteral("customUnitName"), body->value(QStringLiteral("customUnitName")));
    record.insert(QStringLiteral("unitPrice"), body->value(QStringLiteral("unitPrice")).toDouble());
    // The starting point for the version check; each update adds one.
    record.insert(QStringLiteral("version"), 1);
    // The entry is read back by its new id, so the answer shows what the collection holds rather
    // than the local record.
    const qint64 id = store.serviceTemplates.insert(record);
    return DemoAnswer::json(store.serviceTemplates.value(id), 201);
}

// The company's own units; the client reads only the first page.
DemoAnswer listCustomUnits(DemoStore &store, const DemoRequest &request)
{
    // Same course as listServiceTemplates, but without a search; units can be sorted by name or
    // id.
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

// The catalogue entry of the path, when the user may reach its company.
std::optional<QJsonObject> pathCatalogueEntry(DemoStore &store, DemoCollection &collection,
                                              const DemoRequest &request, const QString &missing,
                                              std::optional<DemoAnswer> &refusal)
{
    // The entry must exist before its company can be checked. An unknown id therefore gives not
    // found, and an entry of a company out of the user's reach gives forbidden.
    const qint64 id = request.idParam();
    if (!collection.contains(id)) {
        refusal = DemoAnswer::notFound(missing);
        return std::nullopt;
    }
    // A copy of the entry. Changing it has no effect on the store, so the update handlers must
    // write their result back with replace.
    const QJsonObject entry = collection.value(id);
    if (!store.hasCompanyAccess(request.userId, entry.value(QStringLiteral("companyId")).toInteger())) {
        refusal = DemoAnswer::forbidden();
        return std::nullopt;
    }
    return entry;
}

// A change that names a version must name the stored one; without one it applies.
std::optional<DemoAnswer> staleCatalogueVersion(const QJsonObject &stored, const QJsonObject &body,
                                                const QString &message)
{
    // With version 3 stored, a body naming 3 passes and one naming 2 is a conflict. A version that
    // is not a whole number, such as the text "3", reads as -1 and conflicts too. A stored entry
    // without a version counts as 1.
    const QJsonValue version = body.value(QStringLiteral("version"));
    if (!version.isUndefined() && !version.isNull() &&
        version.toInteger(-1) != stored.value(QStringLiteral("version")).toInteger(1))
        return DemoAnswer::conflict(message);
    return std::nullopt;
}

// The entry stays with its company; a body that names another one is refused.
std::optional<DemoAnswer> movedCatalogueEntry(const QJsonObject &stored, const QJsonObject &body)
{
    // Leaving the company out, or sending null, is fine. An id sent as text reads as -1 and is
    // refused even if its digits match.
    const QJsonValue company = body.value(QStringLiteral("companyId"));
    if (!company.isUndefined() && !company.isNull() &&
        company.toInteger(-1) != stored.value(QStringLiteral("companyId")).toInteger())
        return DemoAnswer::validation(
            {{QStringLiteral("companyId"), QStringLiteral("Der Eintrag bleibt bei seinem Unternehmen.")}});
    return std::nullopt;
}

// Replaces the editable fields of a template. Access is settled first, then the version, the
// company and the fields, and nothing is written until all of them have passed.
DemoAnswer updateServiceTemplate(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> stored = pathCatalogueEntry(
        store, store.serviceTemplates, request, QStringLiteral("Die Vorlage wurde nicht gefunden."), refusal);
    if (!stored)
        return *refusal;
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    // Checked before the fields, so a client with an outdated copy is told to reload instead of
    // being asked to correct its input.
    if (std::optional<DemoAnswer> stale = staleCatalogueVersion(
            *stored, *body, QStringLiteral("Die Vorlage wurde inzwischen geändert. Bitte lade sie neu.")))
        return *stale;
    if (std::optional<DemoAnswer> moved = movedCatalogueEntry(*stored, *body))
        return *moved;
    const QString code = body->value(QStringLiteral("serviceCode")).toString().trimmed();
    const QString name = body->value(QStringLiteral("name")).toString().trimmed();
    QMap<QString, QString> fields;
    if (code.isEmpty())
        fields.insert(QStringLiteral("serviceCode"), QStringLiteral("Code ist erforderlich."));
    if (name.isEmpty())
        fields.insert(QStringLiteral("name"), QStringLiteral("Bezeichnung ist erforderlich."));
    if (!fields.isEmpty())
        return DemoAnswer::validation(fields);
    // Starts from the stored entry, so keys not set below, among them companyId, keep their
    // values.
    QJsonObject updated = *stored;
    updated.insert(QStringLiteral("serviceCode"), code);
    updated.insert(QStringLiteral("name"), name);
    // The body counts as the full new state, not as a patch. Without a description in it, the
    // inserted value is undefined, which removes the key from the object; likewise customUnitName
    // is removed, unitType returns to HOUR and unitPrice to 0.
    updated.insert(QStringLiteral("description"), body->value(QStringLiteral("description")));
    updated.insert(QStringLiteral("unitType"),
                   body->value(QStringLiteral("unitType")).toString(QStringLiteral("HOUR")));
    updated.insert(QStringLiteral("customUnitName"), body->value(QStringLiteral("customUnitName")));
    updated.insert(QStringLiteral("unitPrice"), body->value(QStringLiteral("unitPrice")).toDouble());
    // Counts from the stored version, not from the one in the body, which may be absent. Stored 3
    // becomes 4, and a second client that still names 3 then gets a conflict.
    updated.insert(QStringLiteral("version"), stored->value(QStringLiteral("version")).toInteger(1) + 1);
    store.serviceTemplates.replace(request.idParam(), updated);
    return DemoAnswer::json(updated);
}

// The entry itself is not needed; the lookup serves as the check for existence and access.
// Deleting the same id again gives the not-found answer.
DemoAnswer deleteServiceTemplate(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    if (!pathCatalogueEntry(store, store.serviceTemplates, request,
                            QStringLiteral("Die Vorlage wurde nicht gefunden."), refusal))
        return *refusal;
    store.serviceTemplates.remove(request.idParam());
    return DemoAnswer::noContent();
}

// Shared by create and update. Returns the name to store, or fills refusal when the name is
// missing, blank, not a string or too long.
std::optional<QString> customUnitNameOf(const QJsonObject &body, std::optional<DemoAnswer> &refusal)
{
    const QString name = body.value(QStringLiteral("name")).toString().simplified();
    // A name of 80 letters passes and one of 81 does not. Simplifying first turns a name made of
    // spaces into an empty one, which picks the message for a required name.
    if (name.isEmpty() || name.size() > 80) {
        refusal = DemoAnswer::validation(
            {{QStringLiteral("name"), name.isEmpty() ? QStringLiteral("Name ist erforderlich.")
                                                     : QStringLiteral("Höchstens 80 Zeichen.")}});
        return std::nullopt;
    }
    return body.value(QStringLiteral("name")).toString().trimmed();
}

// Checks the company and the user's access before the name, as createServiceTemplate does, and
// starts the unit at version 1.
DemoAnswer createCustomUnit(DemoStore &store, const DemoRequest &request)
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
    std::optional<DemoAnswer> refusal;
    const std::optional<QString> name = customUnitNameOf(*body, refusal);
    if (!name)
        return *refusal;
    const qint64 id = store.customUnits.insert(QJsonObject{{QStringLiteral("companyId"), companyId},
                                                           {QStringLiteral("name"), *name},
                                                           {QStringLiteral("version"), 1}});
    return DemoAnswer::json(store.customUnits.value(id), 201);
}

// Takes the same steps as updateServiceTemplate, with the name as the one editable field.
DemoAnswer updateCustomUnit(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> stored = pathCatalogueEntry(
        store, store.customUnits, request, QStringLiteral("Die Einheit wurde nicht gefunden."), refusal);
    if (!stored)
        return *refusal;
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    if (std::optional<DemoAnswer> stale = staleCatalogueVersion(
            *stored, *body, QStringLiteral("Die Einheit wurde inzwischen geändert. Bitte lade sie neu.")))
        return *stale;
    if (std::optional<DemoAnswer> moved = movedCatalogueEntry(*stored, *body))
        return *moved;
    // Reuses the refusal from the lookup above; it is still empty here because the lookup
    // succeeded.
    const std::optional<QString> name = customUnitNameOf(*body, refusal);
    if (!name)
        return *refusal;
    // Copying the stored unit keeps its company and other keys; just the name and the version
    // change.
    QJsonObject updated = *stored;
    updated.insert(QStringLiteral("name"), *name);
    updated.insert(QStringLiteral("version"), stored->value(QStringLiteral("version")).toInteger(1) + 1);
    store.customUnits.replace(request.idParam(), updated);
    return DemoAnswer::json(updated);
}

// Works like deleteServiceTemplate: the lookup must succeed before anything is removed, and the
// version plays no part.
DemoAnswer deleteCustomUnit(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    if (!pathCatalogueEntry(store, store.customUnits, request,
                            QStringLiteral("Die Einheit wurde nicht gefunden."), refusal))
        return *refusal;
    store.customUnits.remove(request.idParam());
    return DemoAnswer::noContent();
}

} // namespace

// All routes here need a signed-in user, because the handlers check company access with
// request.userId. The lambdas refer to the service's store, which must outlive them.
void registerCatalogueRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    service.route(QStringLiteral("GET"), QStringLiteral("/api/service-templates"),
                  DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return listServiceTemplates(store, request); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/service-templates"),
                  DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return createServiceTemplate(store, request); });
    // The :id part of the path is what the handlers read through request.idParam().
    service.route(QStringLiteral("PUT"), QStringLiteral("/api/service-templates/:id"),
                  DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return updateServiceTemplate(store, request); });
    service.route(QStringLiteral("DELETE"), QStringLiteral("/api/service-templates/:id"),
                  DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return deleteServiceTemplate(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/custom-units"), DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return listCustomUnits(store, request); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/custom-units"), DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return createCustomUnit(store, request); });
    service.route(QStringLiteral("PUT"), QStringLiteral("/api/custom-units/:id"),
                  DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return updateCustomUnit(store, request); });
    service.route(QStringLiteral("DELETE"), QStringLiteral("/api/custom-units/:id"),
                  DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return deleteCustomUnit(store, request); });
}

} // namespace torvana::demo
