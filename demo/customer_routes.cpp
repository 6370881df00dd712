/*
 * Answers the demo API's requests about customers and the VAT number check. registerCustomerRoutes
 * binds the paths to handlers that share the service's DemoStore. Bodies pass through bodyCompany
 * and customerFields, and requests for one customer through pathCustomer; these helpers return a
 * value, or nothing and the refusal to send. Handlers write only after such checks have passed, so
 * a refused request changes nothing. Creating a customer adds a history entry, updating one notes
 * the changed fields, and deleting one forgets its history. The VAT check stores nothing and
 * answers from fixed sample numbers.
 */
#include "demo/demo_history.h"
#include "demo/demo_list_query.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace torvana::demo {

namespace {

// The text fields of the customer form. customerFields reads exactly these from a body and
// noteCustomerChanges compares them, so a new field goes here and gets a label in
// customerFieldLabel. Gender is handled apart because it allows only fixed values, and displayName
// is missing because it is derived.
const QStringList kFormKeys = {QStringLiteral("businessName"),
                               QStringLiteral("uidNumber"),
                               QStringLiteral("commercialRegisterNumber"),
                               QStringLiteral("contactPerson"),
                               QStringLiteral("phone"),
                               QStringLiteral("email"),
                               QStringLiteral("titlePrefix"),
                               QStringLiteral("firstName"),
                               QStringLiteral("lastName"),
                               QStringLiteral("titleSuffix"),
                               QStringLiteral("addressLine"),
                               QStringLiteral("postalCode"),
                               QStringLiteral("city"),
                               QStringLiteral("federalState"),
                               QStringLiteral("country"),
                               QStringLiteral("notes")};

// The filters listCustomers accepts. Each one except ALL needs its own branch in matchesProfile; a
// value added only here would be accepted and then let every customer through.
const QStringList kProfileFilters = {QStringLiteral("ALL"), QStringLiteral("ADDRESS_COMPLETE"),
                                     QStringLiteral("ADDRESS_INCOMPLETE"), QStringLiteral("CONTACT_COMPLETE"),
                                     QStringLiteral("CONTACT_MISSING")};

// A missing key, null, a value that is not text and a string of blanks all count as no text, so
// callers need no separate null checks.
bool hasText(const QJsonObject &customer, const QString &key)
{
    return !customer.value(key).toString().trimmed().isEmpty();
}

// Street, postal code and city must all be there. Country and federal state do not count, so an
// address without a country is still complete.
bool hasCompleteAddress(const QJsonObject &customer)
{
    return hasText(customer, QStringLiteral("addressLine")) &&
           hasText(customer, QStringLiteral("postalCode")) && hasText(customer, QStringLiteral("city"));
}

// A contact person counts as contact, as on the client's cards.
bool hasContact(const QJsonObject &customer)
{
    return hasText(customer, QStringLiteral("contactPerson")) || hasText(customer, QStringLiteral("email")) ||
           hasText(customer, QStringLiteral("phone"));
}

// The two pairs are exact opposites, so each customer falls into one half of each pair. ALL has no
// branch and reaches the final return; listCustomers has turned away unknown filters before this
// runs.
bool matchesProfile(const QJsonObject &customer, const QString &filter)
{
    if (filter == QLatin1String("ADDRESS_COMPLETE"))
        return hasCompleteAddress(customer);
    if (filter == QLatin1String("ADDRESS_INCOMPLETE"))
        return !hasCompleteAddress(customer);
    if (filter == QLatin1String("CONTACT_COMPLETE"))
        return hasContact(customer);
    if (filter == QLatin1String("CONTACT_MISSING"))
        return !hasContact(customer);
    return true;
}

// No country counts as Austria, so the postal code rule in customerFields also holds for customers
// saved without one. Case and outer blanks do not matter: " AT " matches "at".
bool isAustrianCountry(const QString &country)
{
    static const QStringList names = {QStringLiteral("österreich"), QStringLiteral("osterreich"),
                                      QStringLiteral("oesterreich"), QStringLiteral("austria"),
                                      QStringLiteral("at")};
    const QString name = country.trimmed().toLower();
    return name.isEmpty() || names.contains(name);
}

// A business name wins over the person's name. Otherwise the filled parts are joined and the
// trailing title follows a comma: "Dr.", "Max", "Muster" and "MBA" give "Dr. Max Muster, MBA".
// Empty parts are skipped, so no double blanks appear. The plain emptiness tests rely on
// customerFields having trimmed the values.
QString composeDisplayName(const QJsonObject &customer)
{
    const QString business = customer.value(QStringLiteral("businessName")).toString();
    if (!business.isEmpty())
        return business;
    QStringList parts;
    for (const char *key : {"titlePrefix", "firstName", "lastName"}) {
        const QString part = customer.value(QLatin1String(key)).toString();
        if (!part.isEmpty())
            parts.append(part);
    }
    QString name = parts.join(QLatin1Char(' '));
    const QString suffix = customer.value(QStringLiteral("titleSuffix")).toString();
    if (!suffix.isEmpty())
        name += QStringLiteral(", ") + suffix;
    return name;
}

// Checks a create or update body and turns it into the stored fields; on a refusal
// nothing is changed.
std::optional<QJsonObject> customerFields(const QJsonObject &body, std::optional<DemoAnswer> &refusal)
{
    // The checks collect their messages instead of stopping at the first, so the form can mark all
    // wrong fields at once. The map keeps one message per field, and a later one replaces an
    // earlier one: if lastName is a number and no other name is given, the name message takes the
    // place of the text message.
    QJsonObject fields;
    QMap<QString, QString> messages;
    for (const QString &key : kFormKeys) {
        const QJsonValue value = body.value(key);
        if (!value.isUndefined() && !value.isNull() && !value.isString()) {
            messages.insert(key, QStringLiteral("Bitte gib einen Text ein."));
            continue;
        }
        const QString text = value.toString().trimmed();
        // Every key with an acceptable value ends up in the result, with null for a missing or
        // blank one. Since updateCustomer copies the whole result, a body without notes clears the
        // stored notes; a save always means the full form.
        fields.insert(key, text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text));
    }
    // Optional as well, but only MALE and FEMALE are accepted, in exactly this spelling. Anything
    // else, an empty string included, is refused.
    const QJsonValue gender = body.value(QStringLiteral("gender"));
    if (gender.isNull() || gender.isUndefined())
        fields.insert(QStringLiteral("gender"), QJsonValue::Null);
    else if (gender == QJsonValue(QStringLiteral("MALE")) || gender == QJsonValue(QStringLiteral("FEMALE")))
        fields.insert(QStringLiteral("gender"), gender);
    else
        messages.insert(QStringLiteral("gender"), QStringLiteral("Bitte wähle eine gültige Anrede."));

    // One of the three names is enough. Without this rule composeDisplayName could return an empty
    // name or one made of titles only.
    if (!hasText(fields, QStringLiteral("businessName")) && !hasText(fields, QStringLiteral("firstName")) &&
        !hasText(fields, QStringLiteral("lastName")))
        messages.insert(QStringLiteral("lastName"),
                        QStringLiteral("Bitte gib einen Namen oder einen Firmennamen ein."));
    static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (hasText(fields, QStringLiteral("email")) &&
        !email.match(fields.value(QStringLiteral("email")).toString()).hasMatch())
        messages.insert(QStringLiteral("email"),
                        QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein."));
    // The VAT number is only tidied: the register check alone looks at it, and it never stands
    // in the way of saving (Swiss and other non-EU numbers are customers too).
    if (hasText(fields, QStringLiteral("uidNumber")))
        fields.insert(
            QStringLiteral("uidNumber"),
            fields.value(QStringLiteral("uidNumber")).toString().toUpper().remove(QLatin1Char(' ')));
    const QString country = fields.value(QStringLiteral("country")).toString();
    // An Austrian postal code counts by its digits, so "A-1010" is 1010.
    const QString postalCode = fields.value(QStringLiteral("postalCode")).toString();
    // Counts digits instead of checking the length, so letters and dashes do not matter. "A-101"
    // has three digits and is refused, although it is five characters long. An empty postal code
    // passes, and so does any code with a country outside Austria.
    const auto digits =
        std::count_if(postalCode.begin(), postalCode.end(), [](QChar c) { return c.isDigit(); });
    if (isAustrianCountry(country) && !postalCode.isEmpty() && digits < 4)
        messages.insert(QStringLiteral("postalCode"),
                        QStringLiteral("Bitte gib eine vierstellige österreichische PLZ ein."));
    if (!messages.isEmpty()) {
        refusal = DemoAnswer::validation(messages);
        return std::nullopt;
    }
    // Derived last, from the trimmed fields. It is stored with the customer, because the list
    // sorts and searches by it and the history shows it.
    fields.insert(QStringLiteral("displayName"), composeDisplayName(fields));
    return fields;
}

// The company of a body: present, a number, and one of the caller's.
std::optional<qint64> bodyCompany(DemoStore &store, const DemoRequest &request, const QJsonObject &body,
                                  std::optional<DemoAnswer> &refusal)
{
    // Accepts a number or numeric text, so 7 and "7" mean the same company. Missing values, other
    // text and fractions such as 7.5 become 0, and the test for less than 1 turns those into a
    // validation message.
    const QJsonValue value = body.value(QStringLiteral("companyId"));
    const qint64 companyId = value.isDouble() ? value.toInteger() : value.toString().toLongLong();
    if (companyId < 1) {
        refusal = DemoAnswer::validation(
            {{QStringLiteral("companyId"), QStringLiteral("Bitte gib ein Unternehmen an.")}});
        return std::nullopt;
    }
    // Runs after the number check, so a malformed id is reported as a form error and only a real
    // id can lead to "forbidden".
    if (!store.hasCompanyAccess(request.userId, companyId)) {
        refusal = DemoAnswer::forbidden();
        return std::nullopt;
    }
    return companyId;
}

// The customer of the path when the caller may see it.
std::optional<QJsonObject> pathCustomer(DemoStore &store, const DemoRequest &request,
                                        std::optional<DemoAnswer> &refusal)
{
    // Reading, updating and deleting one customer all go through here, so they share the same
    // rule. The record has to be found first, because access depends on the companyId stored in it
    // and not on anything the request claims.
    const qint64 id = request.idParam();
    if (!store.customers.contains(id)) {
        refusal = DemoAnswer::notFound(QStringLiteral("Der Kunde wurde nicht gefunden."));
        return std::nullopt;
    }
    const QJsonObject customer = store.customers.value(id);
    if (!store.hasCompanyAccess(request.userId, customer.value(QStringLiteral("companyId")).toInteger())) {
        refusal = DemoAnswer::forbidden();
        return std::nullopt;
    }
    return customer;
}

DemoAnswer listCustomers(DemoStore &store, const DemoRequest &request)
{
    // One refusal serves both reads below, since each is followed by its own return. It is
    // dereferenced only when the read before it gave nothing.
    std::optional<DemoAnswer> refusal;
    const std::optional<QList<qint64>> companyIds = DemoListQuery::readCompanies(request, store, refusal);
    if (!companyIds)
        return *refusal;
    const std::optional<DemoListQuery> query = DemoListQuery::read(
        request,
        {QStringLiteral("lastName"), QStringLiteral("firstName"), QStringLiteral("displayName"),
         QStringLiteral("businessName"), QStringLiteral("city"), QStringLiteral("postalCode"),
         QStringLiteral("updatedAt"), QStringLiteral("createdAt"), QStringLiteral("id")},
        QStringLiteral("lastName,asc"), refusal);
    if (!query)
        return *refusal;
    // A missing parameter means ALL, but one that is present and empty is refused as unknown.
    // Blanks and case are forgiven: " contact_missing " is accepted.
    const QString profile = request.hasQuery(QStringLiteral("profileStatus"))
                                ? request.queryValue(QStringLiteral("profileStatus")).trimmed().toUpper()
                                : QStringLiteral("ALL");
    if (!kProfileFilters.contains(profile))
        return DemoAnswer::validation(
            {{QStringLiteral("profileStatus"), QStringLiteral("Unbekannter Filter.")}});

    // Paging through the customers asks for the same filtered, sorted list again and again.
    QStringList companyKey;
    for (const qint64 companyId : *companyIds)
        companyKey.append(QString::number(companyId));
    // The key has to name whatever decides the list besides the query itself, here the companies
    // and the profile filter. Companies 3 and 5 without a filter give "3,5" and "ALL". The comma
    // matters: without it, companies 1 and 23 would look like 12 and 3. A new filter in the lambda
    // belongs in the key too.
    const QString key = query->listKey({companyKey.join(QLatin1Char(',')), profile});
    // Builds the complete list, filtered and sorted but not yet cut into pages. It captures the
    // local variables by reference, so it must not be kept beyond this request.
    const auto filtered = [&]() {
        QList<QJsonObject> found;
        QList<QJsonObject> customers;
        for (const qint64 companyId : *companyIds)
            customers.append(store.customers.ofCompany(companyId));
        for (const QJsonObject &customer : std::as_const(customers)) {
            if (!matchesProfile(customer, profile))
                continue;
            // Without a search term the texts are not even gathered. With one, the fields listed
            // here are searched; notes are not among them. Null fields turn into empty strings.
            if (!query->search.isEmpty()) {
                QStringList texts;
                for (const char *field :
                     {"displayName", "businessName", "firstName", "lastName", "contactPerson", "email",
                      "phone", "addressLine", "postalCode", "city", "uidNumber"})
                    texts.append(customer.value(QLatin1String(field)).toString());
                if (!query->matchesSearch(texts))
                    continue;
            }
            found.append(customer);
        }
        // People sort by their last name, businesses by their name, in one alphabet.
        query->sort(found, [](const QJsonObject &customer, const QString &field) {
            // A firm without a last name would otherwise sort under an empty value. It sorts by
            // its display name instead, which for a firm is the business name. A firm that also
            // has a last name sorts by that last name.
            if (field == QLatin1String("lastName") && !hasText(customer, QStringLiteral("lastName")))
                return customer.value(QStringLiteral("displayName"));
            return customer.value(field);
        });
        return found;
    };
    // keptPage gets the list as a function together with its key, so the list does not have to be
    // built here first.
    return query->keptPage(store.customers, key, filtered);
}

DemoAnswer createCustomer(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    std::optional<DemoAnswer> refusal;
    // The company is checked before the fields, so a missing or foreign company is reported alone,
    // without the messages about the form.
    const std::optional<qint64> companyId = bodyCompany(store, request, *body, refusal);
    if (!companyId)
        return *refusal;
    std::optional<QJsonObject> customer = customerFields(*body, refusal);
    if (!customer)
        return *refusal;
    const QString now = DemoStore::timestamp(store.now());
    // Set after customerFields, which returns only form fields: a version or stamp sent in the
    // body never reaches the record. The version starts at 1 and updateCustomer counts on from
    // there.
    customer->insert(QStringLiteral("companyId"), *companyId);
    customer->insert(QStringLiteral("version"), 1);
    customer->insert(QStringLiteral("createdAt"), now);
    customer->insert(QStringLiteral("updatedAt"), now);
    const qint64 id = store.customers.insert(*customer);
    // Read back so that the history and the answer both use the stored record and not the local
    // draft.
    const QJsonObject created = store.customers.value(id);
    DemoHistory::add(store, DemoHistory::Subject::customer, created, request.userId,
                     QStringLiteral("CUSTOMER_CREATED"), QStringLiteral("Kunde angelegt"),
                     created.value(QStringLiteral("displayName")).toString())
        .insert(QStringLiteral("tone"), QStringLiteral("INFO"));
    return DemoAnswer::json(created, 201);
}

// The form's fields as the customer's activity names them.
QString customerFieldLabel(const QString &key)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("businessName"), QStringLiteral("Firmenname")},
        {QStringLiteral("uidNumber"), QStringLiteral("UID-Nummer")},
        {QStringLiteral("commercialRegisterNumber"), QStringLiteral("Firmenbuchnummer")},
        {QStringLiteral("contactPerson"), QStringLiteral("Kontaktperson")},
        {QStringLiteral("phone"), QStringLiteral("Telefon")},
        {QStringLiteral("email"), QStringLiteral("E-Mail")},
        {QStringLiteral("titlePrefix"), QStringLiteral("Titel")},
        {QStringLiteral("firstName"), QStringLiteral("Vorname")},
        {QStringLiteral("lastName"), QStringLiteral("Nachname")},
        {QStringLiteral("titleSuffix"), QStringLiteral("Titel nachgestellt")},
        {QStringLiteral("addressLine"), QStringLiteral("Adresse")},
        {QStringLiteral("postalCode"), QStringLiteral("PLZ")},
        {QStringLiteral("city"), QStringLiteral("Ort")},
        {QStringLiteral("federalState"), QStringLiteral("Bundesland")},
        {QStringLiteral("country"), QStringLiteral("Land")},
        {QStringLiteral("notes"), QStringLiteral("Notizen")},
        {QStringLiteral("gender"), QStringLiteral("Anrede")},
    };
    // A key without a label is shown by its own name, so a forgotten entry still appears in the
    // activity.
    return labels.value(key, key);
}

// Notes the fields a save changed, for the customer's activity.
void noteCustomerChanges(DemoStore &store, const DemoRequest &request, const QJsonObject &before,
                         const QJsonObject &after)
{
    QJsonArray changes;
    // Works on a copy, as gender is not one of the text fields. Version, stamps and displayName
    // are not compared, because they follow from the save and were not typed by the user.
    QStringList keys = kFormKeys;
    keys.append(QStringLiteral("gender"));
    for (const QString &key : std::as_const(keys)) {
        // Null and missing both read as an empty string, so a field that goes from missing to null
        // is no change. A city filled in for the first time gives before "" and after "Wien".
        const QString old = before.value(key).toString();
        const QString now = after.value(key).toString();
        if (old == now)
            continue;
        changes.append(QJsonObject{{QStringLiteral("label"), customerFieldLabel(key)},
                                   {QStringLiteral("before"), old},
                                   {QStringLiteral("after"), now}});
    }
    // A save that changed no field leaves no entry, although updateCustomer still raises the
    // version. Otherwise one entry holds all the changes of the save together.
    if (changes.isEmpty())
        return;
    store.customerChanges.append(QJsonObject{{QStringLiteral("customerId"), request.idParam()},
                                             {QStringLiteral("userId"), request.userId},
                                             {QStringLiteral("at"), DemoStore::timestamp(store.now())},
                                             {QStringLiteral("changes"), changes}});
}

DemoAnswer updateCustomer(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    // The order decides which refusal the client sees: customer and access first, then the body,
    // the version, the company and at last the fields. A client with an outdated record is told to
    // reload before it is asked to correct the form.
    const std::optional<QJsonObject> stored = pathCustomer(store, request, refusal);
    if (!stored)
        return *refusal;
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    // The client sends back the version it loaded. With 4 stored, a body with 4 is saved as 5, and
    // another save still holding 4 is a conflict. A missing or null version skips this; one that
    // is not a whole number becomes -1 and conflicts.
    const QJsonValue version = body->value(QStringLiteral("version"));
    if (!version.isUndefined() && !version.isNull() &&
        version.toInteger(-1) != stored->value(QStringLiteral("version")).toInteger())
        return DemoAnswer::conflict(
            QStringLiteral("Der Kunde wurde inzwischen geändert. Bitte lade ihn neu."));
    const std::optional<qint64> companyId = bodyCompany(store, request, *body, refusal);
    if (!companyId)
        return *refusal;
    // The body has to name the company, but only the one the customer already has. Moving is
    // refused even when the user has access to both companies.
    if (*companyId != stored->value(QStringLiteral("companyId")).toInteger())
        return DemoAnswer::validation(
            {{QStringLiteral("companyId"), QStringLiteral("Ein Kunde bleibt bei seinem Unternehmen.")}});
    std::optional<QJsonObject> fields = customerFields(*body, refusal);
    if (!fields)
        return *refusal;
    // Copying the stored record first keeps what the form does not carry, such as companyId and
    // createdAt. The form's fields then replace the old ones, nulls included.
    QJsonObject updated = *stored;
    for (auto it = fields->begin(); it != fields->end(); ++it)
        updated.insert(it.key(), it.value());
    updated.insert(QStringLiteral("version"), stored->value(QStringLiteral("version")).toInteger() + 1);
    updated.insert(QStringLiteral("updatedAt"), DemoStore::timestamp(store.now()));
    store.customers.replace(request.idParam(), updated);
    // Needs the record from before the save next to the new one; stored is a copy, so replacing
    // the table entry has not touched it.
    noteCustomerChanges(store, request, *stored, updated);
    return DemoAnswer::json(updated);
}

DemoAnswer deleteCustomer(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    // Called only for its checks; the customer itself is not needed. The history is forgotten
    // after the removal, using the same id from the path.
    if (!pathCustomer(store, request, refusal))
        return *refusal;
    store.customers.remove(request.idParam());
    DemoHistory::forget(store, DemoHistory::Subject::customer, request.idParam());
    return DemoAnswer::noContent();
}

// The register check answers a few sample numbers the way the EU register would;
// every other well-formed number is unknown there.
// The register dates its answers in Brussels time, with the zone's offset ("2026-01-15+01:00").
QString viesRequestDate(const QDateTime &now)
{
    // The date is taken after the conversion, because the day can differ: 23:30 UTC in winter is
    // already 00:30 of the next day in Brussels.
    const QDateTime local = now.toTimeZone(QTimeZone(QByteArrayLiteral("Europe/Brussels")));
    // The offset in minutes, 60 in winter and 120 in summer, giving "+01:00" and "+02:00". The
    // sign is written separately, so hours and minutes are formatted from the absolute value and
    // padded to two digits.
    const int offset = local.offsetFromUtc() / 60;
    return local.date().toString(Qt::ISODate) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
               .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
}

DemoAnswer checkVatId(const DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    // Both parts are trimmed and put in upper case, so "at" and "u12345678" match the sample.
    // Blanks inside the number stay. Only the length of the country code is checked, not whether
    // the country exists.
    const QString country = body->value(QStringLiteral("countryCode")).toString().trimmed().toUpper();
    const QString number = body->value(QStringLiteral("vatNumber")).toString().trimmed().toUpper();
    if (country.size() != 2 || number.isEmpty())
        return DemoAnswer::validation(
            {{QStringLiteral("vatNumber"), QStringLiteral("Bitte gib eine UID-Nummer an.")}});
    // The country code must not be repeated in the number: "AT" with "ATU12345678" gives
    // "ATATU12345678", which matches no sample and ends as INVALID.
    const QString key = country + number;
    // The part that all answers below except the 502 error share; each branch adds valid and its
    // own fields.
    QJsonObject answer{{QStringLiteral("countryCode"), country},
                       {QStringLiteral("vatNumber"), number},
                       {QStringLiteral("requestDate"), viesRequestDate(store.now())}};
    if (key == QLatin1String("ATU12345678")) {
        answer.insert(QStringLiteral("valid"), true);
        answer.insert(QStringLiteral("name"), QStringLiteral("Alpenblick Handels GmbH"));
        answer.insert(QStringLiteral("address"), QStringLiteral("Mariahilfer Straße 12\n1070 Wien"));
        return DemoAnswer::json(answer);
    }
    if (key == QLatin1String("DE123456789")) {
        answer.insert(QStringLiteral("valid"), true);
        answer.insert(QStringLiteral("name"), QStringLiteral("Nordlicht Software GmbH"));
        answer.insert(QStringLiteral("address"), QStringLiteral("Hafenstraße 3, 20457 Hamburg"));
        return DemoAnswer::json(answer);
    }
    // Each failure answer of the register has its own sample number: ATU00000000 to ATU00000008.
    static const QStringList registerFailures = {QStringLiteral("MS_UNAVAILABLE"),
                                                 QStringLiteral("TIMEOUT"),
                                                 QStringLiteral("SERVER_BUSY"),
                                                 QStringLiteral("IP_BLOCKED"),
                                                 QStringLiteral("MS_MAX_CONCURRENT_REQ"),
                                                 QStringLiteral("MS_MAX_CONCURRENT_REQ_TIME"),
                                                 QStringLiteral("GLOBAL_MAX_CONCURRENT_REQ"),
                                                 QStringLiteral("GLOBAL_MAX_CONCURRENT_REQ_TIME"),
                                                 QStringLiteral("SERVICE_UNAVAILABLE")};
    if (key.startsWith(QLatin1String("ATU0000000"))) {
        // The last digit is the position in the list, so the order of the entries is part of the
        // behaviour: ATU00000003 answers IP_BLOCKED. The list has nine entries, so ATU00000009
        // fails the size test and falls through to INVALID.
        const qsizetype index = key.right(1).toInt();
        if (index < registerFailures.size()) {
            answer.insert(QStringLiteral("valid"), false);
            answer.insert(QStringLiteral("userError"), registerFailures.at(index));
            // Only this failure carries a text of its own; the others send just the code in
            // userError.
            if (registerFailures.at(index) == QLatin1String("SERVICE_UNAVAILABLE"))
                answer.insert(QStringLiteral("message"),
                              QStringLiteral("Der VIES-Dienst ist gerade in Wartung. Bitte versuche es "
                                             "später erneut."));
            return DemoAnswer::json(answer);
        }
    }
    // Stands for a check that fails as a whole: the client gets an error status instead of an
    // answer with valid set to false.
    if (key == QLatin1String("ATU99999999"))
        return DemoAnswer::error(502, QStringLiteral("Anfrage fehlgeschlagen."),
                                 QStringLiteral("BAD_GATEWAY"));
    // Reached by every number without a sample of its own, whether it is well formed or not.
    answer.insert(QStringLiteral("valid"), false);
    answer.insert(QStringLiteral("userError"), QStringLiteral("INVALID"));
    return DemoAnswer::json(answer);
}

} // namespace

void registerCustomerRoutes(DemoService &service)
{
    // The handlers capture this reference and run long after the function has returned. They refer
    // to the service's store itself, which therefore has to live as long as the routes.
    DemoStore &store = service.store();
    using Access = DemoService::Access;
    service.route(QStringLiteral("GET"), QStringLiteral("/api/customers"), Access::signedIn,
                  [&store](const DemoRequest &request) { return listCustomers(store, request); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/customers"), Access::signedIn,
                  [&store](const DemoRequest &request) { return createCustomer(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/customers/:id"), Access::signedIn,
                  [&store](const DemoRequest &request) {
                      std::optional<DemoAnswer> refusal;
                      const std::optional<QJsonObject> customer = pathCustomer(store, request, refusal);
                      // Needs no handler of its own, since pathCustomer already does the lookup
                      // and the checks. refusal is filled whenever customer is empty, so
                      // dereferencing it here is valid.
                      return customer ? DemoAnswer::json(*customer) : *refusal;
                  });
    service.route(QStringLiteral("PUT"), QStringLiteral("/api/customers/:id"), Access::signedIn,
                  [&store](const DemoRequest &request) { return updateCustomer(store, request); });
    service.route(QStringLiteral("DELETE"), QStringLiteral("/api/customers/:id"), Access::signedIn,
                  [&store](const DemoRequest &request) { return deleteCustomer(store, request); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/tools/vies-check"), Access::signedIn,
                  [&store](const DemoRequest &request) { return checkVatId(store, request); });
}

} // namespace torvana::demo
