/*
 * Answers the demo API's requests about companies, their invoice template previews and the people
 * who work in them. registerCompanyRoutes binds method and path to a handler, and the handlers
 * share the one DemoStore held by the service. They run their checks first and write last, so a
 * refused request leaves the store as it was. Membership rests on two lists in each DemoUser:
 * companyIds holds the companies a user belongs to, ownedCompanyIds those they own. Creating a
 * company, saving an access and removing one change these lists together, so that an owned company
 * is also one the user belongs to.
 */
#include "demo/demo_list_query.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"
#include "demo/demo_store.h"

#include <QFile>
#include <QJsonArray>
#include <QStringList>

namespace torvana::demo {

namespace {

// Walks the caller's own companyIds rather than the whole company table, so companies of other
// users never enter the list. request.userId must name a stored user, because the result of the
// lookup is dereferenced directly.
DemoAnswer listCompanies(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    // Name and id are the sort fields offered here, and name ascending applies by default. When
    // the query cannot be read, refusal holds the answer to send; it may be dereferenced only in
    // that case.
    const std::optional<DemoListQuery> query = DemoListQuery::read(
        request, {QStringLiteral("name"), QStringLiteral("id")}, QStringLiteral("name,asc"), refusal);
    if (!query)
        return *refusal;
    QList<QJsonObject> companies;
    for (const qint64 companyId : store.user(request.userId)->companyIds) {
        const QJsonObject company = store.companies.value(companyId);
        // An id without a record behind it yields an empty object and is left out, so the list
        // never shows a blank company.
        if (!company.isEmpty() && query->matchesSearch({company.value(QStringLiteral("name")).toString()}))
            companies.append(company);
    }
    // Sorting has to come before paging: a page is a slice of the list, and slicing first would
    // order only the entries within that slice.
    query->sort(companies);
    return DemoAnswer::json(query->pageOf(companies));
}

// Existence is checked before access, so an unknown id answers "not found" and a known company of
// someone else answers "forbidden".
DemoAnswer getCompany(DemoStore &store, const DemoRequest &request)
{
    const qint64 id = request.idParam();
    if (!store.companies.contains(id))
        return DemoAnswer::notFound(QStringLiteral("Das Unternehmen wurde nicht gefunden."));
    if (!store.hasCompanyAccess(request.userId, id))
        return DemoAnswer::forbidden();
    return DemoAnswer::json(store.companies.value(id));
}

// What a company's owner may write; the record keeps its id, version, role and stamps.
const QStringList &editableCompanyKeys()
{
    // applyCompanyFields copies these keys and no others, so a new form field is dropped silently
    // until it is listed here. Currency and country are absent too, which keeps them at the values
    // createCompany sets.
    static const QStringList keys = {"name",
                                     "addressLine",
                                     "postalCode",
                                     "city",
                                     "phone",
                                     "email",
                                     "website",
                                     "uidNumber",
                                     "customLegalForm",
                                     "commercialRegisterNumber",
                                     "iban",
                                     "bic",
                                     "bankName",
                                     "brandPrimaryColor",
                                     "brandSecondaryColor",
                                     "brandAccentColor",
                                     "defaultDueDays",
                                     "invoiceNumberFormat",
                                     "offerNumberFormat",
                                     "baseInterestRatePercent",
                                     "latePaymentInterestSurchargePercent",
                                     "personType",
                                     "legalForm",
                                     "smallBusiness",
                                     "whiteLabelEnabled",
                                     "logoDataUrl",
                                     "brandStyle",
                                     "invoiceTemplate"};
    return keys;
}

// Returns the refusal for the first rule that fails, or nullopt when the fields may be stored.
// Both create and update call it before they write anything. It looks at the request body alone,
// so an update has to send the name again even when it stays the same.
std::optional<DemoAnswer> refuseCompanyFields(const QJsonObject &body)
{
    // A missing name, a name that is not text and one of blanks only all end up as an empty string
    // here, so one test covers the three.
    if (body.value(QStringLiteral("name")).toString().trimmed().isEmpty())
        return DemoAnswer::validation(
            {{QStringLiteral("name"), QStringLiteral("Bitte gib einen Unternehmensnamen ein.")}});
    // The due days are optional: missing or null passes. Otherwise the value must be a JSON number
    // from 0 to 3650, both ends included, so 0 and 3650 pass, while -1, 3651 and the text "14" are
    // refused.
    const QJsonValue dueDays = body.value(QStringLiteral("defaultDueDays"));
    if (!dueDays.isUndefined() && !dueDays.isNull() &&
        (!dueDays.isDouble() || dueDays.toDouble() < 0 || dueDays.toDouble() > 3650))
        return DemoAnswer::validation(
            {{QStringLiteral("defaultDueDays"), QStringLiteral("Bitte gib 0 bis 3650 Tage ein.")}});
    return std::nullopt;
}

// Tests for the key, not for a value: a key missing from the body leaves the company's field
// alone, while a key sent as null overwrites it with null. Values are copied as they come, so
// refuseCompanyFields has to run first.
void applyCompanyFields(QJsonObject &company, const QJsonObject &body)
{
    for (const QString &key : editableCompanyKeys()) {
        if (body.contains(key))
            company.insert(key, body.value(key));
    }
}

DemoAnswer createCompany(DemoStore &store, const DemoRequest &request)
{
    // Nothing is stored until the body, the company limit and the fields have all passed, in that
    // order. A user who already has a company therefore gets the limit error even when the fields
    // are wrong as well.
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    DemoUser *user = store.user(request.userId);
    // An account keeps exactly one company.
    if (!user->companyIds.isEmpty())
        return DemoAnswer::error(400, QStringLiteral("Du kannst aktuell maximal ein Unternehmen anlegen."),
                                 QStringLiteral("COMPANY_LIMIT_REACHED"));
    if (const std::optional<DemoAnswer> refusal = refuseCompanyFields(*body))
        return *refusal;
    const QString now = DemoStore::timestamp(store.now());
    // These start values are safe from the body because none of their keys is in
    // editableCompanyKeys: a request that sends role or version does not change them. Both stamps
    // use the same moment, so a new record has equal createdAt and updatedAt.
    QJsonObject company{{QStringLiteral("currency"), QStringLiteral("EUR")},
                        {QStringLiteral("country"), QStringLiteral("Österreich")},
                        {QStringLiteral("role"), QStringLiteral("OWNER")},
                        {QStringLiteral("version"), 1},
                        {QStringLiteral("createdAt"), now},
                        {QStringLiteral("updatedAt"), now}};
    applyCompanyFields(company, *body);
    // The table hands out the id, so the user's lists can be filled only after the insert. The id
    // goes into both lists, which makes the creator a member and the owner at once.
    const qint64 id = store.companies.insert(company);
    user->companyIds.append(id);
    user->ownedCompanyIds.append(id);
    // Reads the record back from the table, so the client gets what was stored and not the local
    // draft.
    return DemoAnswer::json(store.companies.value(id), 201);
}

DemoAnswer updateCompany(DemoStore &store, const DemoRequest &request)
{
    const qint64 id = request.idParam();
    if (!store.companies.contains(id))
        return DemoAnswer::notFound(QStringLiteral("Das Unternehmen wurde nicht gefunden."));
    if (!store.hasCompanyAccess(request.userId, id))
        return DemoAnswer::forbidden();
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    const QJsonObject stored = store.companies.value(id);
    // Guards against overwriting someone else's save. With version 3 stored, a body with 3 goes
    // through and the record becomes 4; a second save still carrying 3 is then a conflict. A
    // version that is not a whole number turns into -1 and conflicts as well, while a missing or
    // null version skips the comparison.
    const QJsonValue version = body->value(QStringLiteral("version"));
    if (!version.isUndefined() && !version.isNull() &&
        version.toInteger(-1) != stored.value(QStringLiteral("version")).toInteger())
        return DemoAnswer::conflict(
            QStringLiteral("Das Unternehmen wurde inzwischen geändert. Bitte lade es neu."));
    if (const std::optional<DemoAnswer> refusal = refuseCompanyFields(*body))
        return *refusal;
    // Starts from a copy of the stored record, so fields the body leaves out, and those it may not
    // write, keep their values. The version goes up on each save, even when no field differs,
    // because the next comparison depends on it.
    QJsonObject updated = stored;
    applyCompanyFields(updated, *body);
    updated.insert(QStringLiteral("version"), stored.value(QStringLiteral("version")).toInteger() + 1);
    updated.insert(QStringLiteral("updatedAt"), DemoStore::timestamp(store.now()));
    store.companies.replace(id, updated);
    return DemoAnswer::json(updated);
}

// One preview per offered invoice template, as a small picture of its first page.
DemoAnswer listInvoiceTemplatePreviews(DemoStore &store, const DemoRequest &request)
{
    // The company is optional: without it the previews are answered for any signed-in user. When
    // it is given, the user must belong to it. Text that is not a number becomes 0 and is refused
    // like any other id the user does not have.
    const QString companyId = request.queryValue(QStringLiteral("companyId"));
    if (!companyId.isEmpty()) {
        const qint64 id = companyId.toLongLong();
        if (!store.user(request.userId)->companyIds.contains(id))
            return DemoAnswer::forbidden();
    }
    // The picture is read from the application's Qt resources on the first call and kept for the
    // rest of the run. If it cannot be opened, the kept bytes are empty and the data URL ends
    // after its prefix.
    static const QByteArray preview = [] {
        QFile file(QStringLiteral(":/demo/minimal_modern_preview.png"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QJsonArray previews;
    // The picture travels inside the JSON as a data URL, so the client needs no second request for
    // it. Base64 is plain ASCII, which is why the Latin-1 conversion loses nothing.
    previews.append(
        QJsonObject{{QStringLiteral("template"), QStringLiteral("MINIMAL_MODERN")},
                    {QStringLiteral("imageDataUrl"),
                     QStringLiteral("data:image/png;base64,") + QString::fromLatin1(preview.toBase64())}});
    return DemoAnswer::json(previews);
}

// --- Team access: who works in a company, and as owner or member ---

QJsonObject accessOf(const DemoUser &member, qint64 companyId)
{
    // The role is not stored anywhere but derived from ownedCompanyIds on each call. Anyone passed
    // in who does not own the company is reported as a member, so callers must hand over only
    // people who belong to it.
    return QJsonObject{{QStringLiteral("companyId"), companyId},
                       {QStringLiteral("userId"), member.id},
                       {QStringLiteral("email"), member.email},
                       {QStringLiteral("displayName"), member.displayName},
                       {QStringLiteral("role"), member.ownedCompanyIds.contains(companyId)
                                                    ? QStringLiteral("OWNER")
                                                    : QStringLiteral("MEMBER")}};
}

// Counts the owners among the company's users. saveAccess and removeAccess ask for it before they
// take ownership away: with two owners one may go, with one the request is refused, so a company
// is not left without an owner.
int ownerCount(DemoStore &store, qint64 companyId)
{
    int owners = 0;
    for (const DemoUser *user : store.usersOfCompany(companyId))
        owners += user->ownedCompanyIds.contains(companyId) ? 1 : 0;
    return owners;
}

DemoAnswer lastOwnerRefusal()
{
    return DemoAnswer::refused(
        QStringLiteral(
            "Dieses Unternehmen braucht mindestens einen Owner. Ernenne zuerst einen weiteren Owner."),
        QStringLiteral("LAST_COMPANY_OWNER_REQUIRED"));
}

DemoAnswer listAccesses(DemoStore &store, const DemoRequest &request)
{
    const qint64 companyId = request.idParam();
    if (!store.companies.contains(companyId))
        return DemoAnswer::notFound(QStringLiteral("Das Unternehmen wurde nicht gefunden."));
    if (!store.hasCompanyAccess(request.userId, companyId))
        return DemoAnswer::forbidden();
    QJsonArray accesses;
    for (const DemoUser *member : store.usersOfCompany(companyId))
        accesses.append(accessOf(*member, companyId));
    return DemoAnswer::json(accesses);
}

// Adds the account with the e-mail address, or changes the role of one that has access.
DemoAnswer saveAccess(DemoStore &store, const DemoRequest &request)
{
    const qint64 companyId = request.idParam();
    if (!store.companies.contains(companyId))
        return DemoAnswer::notFound(QStringLiteral("Das Unternehmen wurde nicht gefunden."));
    // Being in the company is not enough here: only an owner may add people or change roles. The
    // reference points into the store, and caller and member may be the same user when owners
    // change their own role.
    DemoUser &caller = *store.user(request.userId);
    if (!store.hasCompanyAccess(caller.id, companyId) || !caller.ownedCompanyIds.contains(companyId))
        return DemoAnswer::forbidden();
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    const QString role = body->value(QStringLiteral("role")).toString();
    if (role != QLatin1String("OWNER") && role != QLatin1String("MEMBER"))
        return DemoAnswer::validation({{QStringLiteral("role"), QStringLiteral("Die Rolle ist ungültig.")}});
    // Only an existing account can be added; no account is created for an unknown address. The
    // role was checked beforehand, so from here on it is either OWNER or MEMBER.
    DemoUser *member = store.userByEmail(body->value(QStringLiteral("email")).toString());
    if (!member)
        return DemoAnswer::notFound(QStringLiteral("Zu dieser E-Mail-Adresse gibt es kein Konto."));
    // Has to be read before the id is appended below, since it decides between 201 for a new
    // access and 200 for a changed role.
    const bool isNew = !member->companyIds.contains(companyId);
    // Fewer than two owners, with this member being one of them, means they are the last. The
    // check matters only for a step down to MEMBER; saving an owner as OWNER again passes.
    if (role == QLatin1String("MEMBER") && member->ownedCompanyIds.contains(companyId) &&
        ownerCount(store, companyId) < 2)
        return lastOwnerRefusal();
    if (isNew)
        member->companyIds.append(companyId);
    if (role == QLatin1String("OWNER")) {
        // The test keeps the id in the list once, so saving the same role twice changes nothing.
        if (!member->ownedCompanyIds.contains(companyId))
            member->ownedCompanyIds.append(companyId);
    } else {
        member->ownedCompanyIds.removeAll(companyId);
    }
    return DemoAnswer::json(accessOf(*member, companyId), isNew ? 201 : 200);
}

DemoAnswer removeAccess(DemoStore &store, const DemoRequest &request)
{
    const qint64 companyId = request.idParam();
    const qint64 memberId = request.idParam(QStringLiteral("userId"));
    DemoUser &caller = *store.user(request.userId);
    // This answers before the member is looked up, so someone outside the company learns nothing
    // about who belongs to it.
    if (!store.hasCompanyAccess(caller.id, companyId))
        return DemoAnswer::forbidden();
    // Members may leave; only an owner removes others.
    if (memberId != caller.id && !caller.ownedCompanyIds.contains(companyId))
        return DemoAnswer::forbidden();
    DemoUser *member = store.user(memberId);
    if (!member || !member->companyIds.contains(companyId))
        return DemoAnswer::notFound(QStringLiteral("Dieses Mitglied gibt es nicht."));
    // Applies to owners who leave on their own as well: a sole owner has to name a second one
    // through saveAccess first.
    if (member->ownedCompanyIds.contains(companyId) && ownerCount(store, companyId) < 2)
        return lastOwnerRefusal();
    // Both lists are cleared together. An id left in ownedCompanyIds would make the person an
    // owner again as soon as they were added back as a member.
    member->companyIds.removeAll(companyId);
    member->ownedCompanyIds.removeAll(companyId);
    return DemoAnswer::noContent();
}

} // namespace

void registerCompanyRoutes(DemoService &service)
{
    // The handlers outlive this function, yet capturing store by reference works: it refers to the
    // service's own store, not to a local object. That store must exist for as long as the routes
    // are used.
    DemoStore &store = service.store();
    service.route(QStringLiteral("GET"), QStringLiteral("/api/companies"), DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return listCompanies(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/companies/:id"), DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return getCompany(store, request); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/companies"), DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return createCompany(store, request); });
    service.route(QStringLiteral("PUT"), QStringLiteral("/api/companies/:id"), DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return updateCompany(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/invoice-template-previews"),
                  DemoService::Access::signedIn, [&store](const DemoRequest &request) {
                      return listInvoiceTemplatePreviews(store, request);
                  });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/companies/:id/access"),
                  DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return listAccesses(store, request); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/companies/:id/access"),
                  DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return saveAccess(store, request); });
    // The two placeholders are told apart by name: removeAccess reads the company with idParam()
    // and the person with idParam("userId"), so renaming one here means changing the handler too.
    service.route(QStringLiteral("DELETE"), QStringLiteral("/api/companies/:id/access/:userId"),
                  DemoService::Access::signedIn,
                  [&store](const DemoRequest &request) { return removeAccess(store, request); });
}

} // namespace torvana::demo
