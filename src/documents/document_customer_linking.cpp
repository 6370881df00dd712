/*
 * Connects documents with customer records: it finds the customer a document belongs to, stores a
 * used e-mail address there, and finds or creates a customer for a typed recipient. Lookups try
 * the controller's loaded customers first and ask the service only when those give no match. Names
 * and addresses are compared in normalised form, and a customer id takes precedence over a name.
 * Updates are built as whole customer bodies from the existing record, so that only the intended
 * field differs. Creating goes through a keyed request, which is repeated when an earlier attempt
 * is still held.
 */
#include "documents/document_customer_linking.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/core_data_api.h"
#include "core/customer_record_api.h"
#include "core/json_readers.h"
#include "documents/document_recipient_names.h"
#include "kit/error_messages.h"

namespace torvana {

namespace {

// Both searches hand this to fetchCustomerPages. A customer that is not among the returned pages
// counts as not found, and for a typed recipient that leads to a create.
constexpr int kSearchPages = 5;
constexpr int kNotFound = 404;
const QString kAustria = QStringLiteral("Österreich");

QString linkingTrimmed(const QJsonObject &map, const char *key)
{
    return text(map, key).trimmed();
}

// Normalises one side of a comparison; the other side has to go through
// normalizeDocumentCheckValue as well, or equal values may not meet.
QString match(const QJsonObject &map, const char *key)
{
    return normalizeDocumentCheckValue(map.value(QLatin1String(key)));
}

// Optional fields are sent as null when blank. Names and address parts do not go through here and
// are sent as "" instead.
QJsonValue orNull(const QString &value)
{
    const QString t = value.trimmed();
    return t.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(t);
}

QJsonValue genderValue(const std::optional<QString> &gender)
{
    return gender ? QJsonValue(*gender) : QJsonValue(QJsonValue::Null);
}

// 0 stands for no selected company; resolveLinkedDocumentCustomer does not search by name with it.
qint64 selectedCompany(const AppController &controller)
{
    return controller.selectedCompanyId().value_or(0);
}

// The document's own company wins over the selected one, so a document of another company is not
// matched against the wrong customers.
qint64 documentCompany(const AppController &controller, const QJsonObject &document)
{
    return asInt(document.value(QStringLiteral("companyId")), selectedCompany(controller));
}

QList<QJsonObject> ofCompany(const QList<QJsonObject> &customers, qint64 companyId)
{
    QList<QJsonObject> kept;
    // A customer without a company id falls back to the company asked for and is therefore kept.
    for (const QJsonObject &customer : customers)
        if (asInt(customer.value(QStringLiteral("companyId")), companyId) == companyId)
            kept.append(customer);
    return kept;
}

// The name passes alone: the same name at the same one-line address, then at the same
// street, postal code and city, then the name anywhere.
std::optional<QJsonObject> findByName(const QList<QJsonObject> &customers, const QJsonObject &document)
{
    const QString name = match(document, "customerName");
    // Without a name there is nothing to tell customers apart, and an address alone must not link
    // a document.
    if (name.isEmpty())
        return std::nullopt;
    const QString address = normalizeDocumentCheckValue(documentCustomerAddressFromDocument(document));
    const auto named = [&name](const QJsonObject &customer) {
        return documentCustomerMatchNames(customer).contains(name);
    };
    // Each pass runs through the whole list before a weaker one starts. If a namesake at another
    // address comes first and the one at the document's address second, the second is returned.
    for (const QJsonObject &customer : customers)
        if (named(customer) && normalizeDocumentCheckValue(documentCustomerAddress(customer)) == address)
            return customer;
    for (const QJsonObject &customer : customers)
        if (named(customer) && match(customer, "addressLine") == match(document, "customerAddressLine") &&
            match(customer, "postalCode") == match(document, "customerPostalCode") &&
            match(customer, "city") == match(document, "customerCity"))
            return customer;
    // Among several namesakes without a matching address, the first in list order is taken.
    for (const QJsonObject &customer : customers)
        if (named(customer))
            return customer;
    return std::nullopt;
}

// Common fields of both whole-customer bodies.
QJsonObject wholeCustomer(const QJsonObject &customer, qint64 fallbackCompanyId)
{
    // E-mail and gender are left out on purpose: the two callers treat them differently and must
    // add both. Everything else is carried over from the customer, trimmed, so that an update
    // changes no other content.
    QJsonObject body;
    body.insert(QStringLiteral("companyId"),
                asInt(customer.value(QStringLiteral("companyId")), fallbackCompanyId));
    for (const char *key : {"businessName", "uidNumber", "commercialRegisterNumber", "contactPerson", "phone",
                            "titlePrefix", "titleSuffix", "federalState", "notes"})
        body.insert(QLatin1String(key), orNull(text(customer, key)));
    for (const char *key : {"firstName", "lastName", "addressLine", "postalCode", "city"})
        body.insert(QLatin1String(key), linkingTrimmed(customer, key));
    const QString country = linkingTrimmed(customer, "country");
    // A blank country is filled with Austria, so an update can add a country the record lacked.
    body.insert(QStringLiteral("country"), country.isEmpty() ? kAustria : country);
    return body;
}

// Repeats a recipient's customer create whose answer was lost, with its first body; the recipient
// as typed now (`body`) follows as a change of the customer it made. That change is best-effort:
// the customer stands, and the document is linked to it either way.
QCoro::Task<std::optional<QJsonObject>> repeatHeldRecipientCustomer(AppController &controller,
                                                                    KeyedRequestPtr request, QJsonObject body)
{
    const QJsonObject held = request->body().toObject();
    const QJsonObject created = asMap(co_await createKeptCustomer(controller, request, held));
    const qint64 createdId = asInt(created.value(QStringLiteral("id")));
    // Nothing is left to change when the recipient is as typed at first, and nothing can be
    // changed without an id.
    if (body == held || createdId < 1)
        co_return created;
    try {
        const QJsonObject updated = asMap(co_await updateCustomer(controller, createdId, body));
        // An answer without a usable id is not trusted as the customer; the created record is
        // returned in its place.
        if (asInt(updated.value(QStringLiteral("id"))) >= 1)
            co_return updated;
    } catch (...) {
    }
    co_return created;
}

} // namespace

std::optional<QJsonObject> findLinkedDocumentCustomerIn(const QList<QJsonObject> &customers,
                                                        const QJsonObject &document, qint64 companyId)
{
    // The company filter comes before the id check, so an id that belongs to a customer of another
    // company finds nothing.
    const QList<QJsonObject> kept = ofCompany(customers, companyId);
    const qint64 customerId = asInt(document.value(QStringLiteral("customerId")));
    if (customerId > 0) {
        // An id names one customer: a namesake must never stand in for it.
        for (const QJsonObject &customer : kept)
            if (asInt(customer.value(QStringLiteral("id"))) == customerId)
                return customer;
        return std::nullopt;
    }
    // The name is consulted only for documents that carry no positive customer id.
    return findByName(kept, document);
}

// Looks only at the customers already loaded and sends no request.
std::optional<QJsonObject> findLinkedDocumentCustomer(AppController &controller, const QJsonObject &document)
{
    return findLinkedDocumentCustomerIn(controller.customers(), document,
                                        documentCompany(controller, document));
}

// Goes from cheap to costly: loaded customers, then the customer by id, then a search by name. The
// document is taken by value so that it survives the suspensions; the controller is a reference
// and has to outlive the task. Failed requests end in an empty result and do not throw.
QCoro::Task<std::optional<QJsonObject>> resolveLinkedDocumentCustomer(AppController &controller,
                                                                      QJsonObject document)
{
    if (std::optional<QJsonObject> cached = findLinkedDocumentCustomer(controller, document))
        co_return cached;
    const qint64 companyId = documentCompany(controller, document);
    const qint64 customerId = asInt(document.value(QStringLiteral("customerId")));
    if (customerId > 0) {
        // Set by a 404 alone. A network failure, another status or an answer without an id leaves
        // it false, and the search by name is skipped: the linked customer may still exist, and a
        // namesake would be the wrong one.
        bool gone = false;
        try {
            const QJsonValue answer = co_await fetchCustomer(controller, customerId);
            const QJsonObject customer = asMap(answer);
            if (asInt(customer.value(QStringLiteral("id"))) >= 1)
                co_return customer;
        } catch (const ApiError &error) {
            gone = error.statusCode == kNotFound;
        } catch (...) {
        }
        // Only a customer the service no longer has is looked for by name.
        if (!gone)
            co_return std::nullopt;
    }
    const QString name = linkingTrimmed(document, "customerName");
    if (companyId <= 0 || name.isEmpty())
        co_return std::nullopt;
    try {
        const QList<QJsonObject> found =
            co_await fetchCustomerPages(controller, companyId, name, kSearchPages);
        // The search result goes through the same company filter and name passes as the loaded
        // customers, since a hit for the search text need not be a match.
        co_return findByName(ofCompany(found, companyId), document);
    } catch (...) {
        co_return std::nullopt;
    }
}

// The body repeats the customer as it stands, with its own gender normalised, and changes only the
// e-mail address.
QJsonObject customerEmailUpdateBodyForDocument(AppController &controller, const QJsonObject &customer,
                                               const QString &address)
{
    QJsonObject body = wholeCustomer(customer, selectedCompany(controller));
    body.insert(QStringLiteral("email"), address.trimmed());
    body.insert(QStringLiteral("gender"),
                genderValue(normalizeCustomerGender(customer.value(QStringLiteral("gender")))));
    return body;
}

// Returns a sentence with a leading blank, made to be appended to another message, or "" when
// there is nothing to report. The values are parameters by copy because the coroutine uses them
// after suspending.
QCoro::Task<QString> storeSentDocumentRecipientAtLinkedCustomer(AppController &controller,
                                                                QJsonObject document, QJsonObject sentTo,
                                                                QString fallbackAddress,
                                                                std::optional<QJsonObject> linkedCustomer)
{
    const QJsonValue sent = sentTo.value(QStringLiteral("recipientEmail"));
    const QString address =
        (sent.isUndefined() || sent.isNull() ? fallbackAddress : asString(sent)).trimmed();
    if (address.isEmpty())
        co_return QString();
    std::optional<QJsonObject> customer = std::move(linkedCustomer);
    // A customer passed in by the caller saves the lookup and is used without checking it against
    // the document.
    if (!customer)
        customer = co_await resolveLinkedDocumentCustomer(controller, document);
    if (!customer)
        co_return QString();
    const qint64 customerId = asInt(customer->value(QStringLiteral("id")));
    // A customer's own address is never replaced.
    if (customerId <= 0 || !linkingTrimmed(*customer, "email").isEmpty())
        co_return QString();
    const QJsonObject body = customerEmailUpdateBodyForDocument(controller, *customer, address);
    try {
        const QJsonValue answer = co_await updateCustomer(controller, customerId, body);
        co_return QStringLiteral(" Die E-Mail-Adresse wurde bei ") + documentCustomerName(asMap(answer)) +
            QStringLiteral(" hinterlegt.");
    } catch (const std::exception &error) {
        co_return QStringLiteral(" Die E-Mail-Adresse konnte aber nicht beim Kunden hinterlegt werden: ") +
            userFacingErrorMessage(
                error, QStringLiteral("E-Mail-Adresse konnte nicht beim Kunden hinterlegt werden."));
    }
}

// Compares names, business name and address; e-mail, phone, register numbers and salutation play
// no part. First and last name are both required, so a draft with only a business name matches
// nobody.
bool customerMatchesDocumentRecipient(const QJsonObject &customer, const DocumentRecipientDraft &draft)
{
    const QString first = normalizeDocumentCheckValue(draft.firstName);
    const QString last = normalizeDocumentCheckValue(draft.lastName);
    if (first.isEmpty() || last.isEmpty())
        return false;
    // The business name has to agree even when the draft has none: a private person does not match
    // a firm's record that carries the same name and address.
    if (match(customer, "businessName") != normalizeDocumentCheckValue(draft.businessName))
        return false;
    return match(customer, "firstName") == first && match(customer, "lastName") == last &&
           match(customer, "addressLine") == normalizeDocumentCheckValue(draft.addressLine) &&
           match(customer, "postalCode") == normalizeDocumentCheckValue(draft.postalCode) &&
           match(customer, "city") == normalizeDocumentCheckValue(draft.city);
}

std::optional<QJsonObject> findMatchingDocumentCustomer(const QList<QJsonObject> &customers,
                                                        const DocumentRecipientDraft &draft)
{
    for (const QJsonObject &customer : customers)
        if (customerMatchesDocumentRecipient(customer, draft))
            return customer;
    return std::nullopt;
}

QCoro::Task<std::optional<QJsonObject>>
findDocumentRecipientCustomer(AppController &controller, DocumentRecipientDraft draft, qint64 companyId)
{
    if (std::optional<QJsonObject> cached =
            findMatchingDocumentCustomer(ofCompany(controller.customers(), companyId), draft))
        co_return cached;
    const QString business = draft.businessName.trimmed();
    // The business name is the better search text; the last name serves for private persons. With
    // neither, a search would have nothing to go by.
    const QString search = business.isEmpty() ? draft.lastName.trimmed() : business;
    if (search.isEmpty())
        co_return std::nullopt;
    // An error here reaches the caller, unlike in resolveLinkedDocumentCustomer. Treating it as
    // "not found" would let the caller create a second record for an existing customer.
    const QList<QJsonObject> found = co_await fetchCustomerPages(controller, companyId, search, kSearchPages);
    co_return findMatchingDocumentCustomer(found, draft);
}

// Returns the customer to link to a typed recipient, creating or updating one as needed. The
// create request must not be null when no customer is passed in, because it is asked at once
// whether it is held. Errors from the search, the create and the salutation update reach the
// caller.
QCoro::Task<std::optional<QJsonObject>>
ensureCustomerForDocumentRecipient(AppController &controller, DocumentRecipientDraft draft,
                                   std::optional<QJsonObject> customer, KeyedRequestPtr create)
{
    const std::optional<qint64> selected = controller.selectedCompanyId();
    // Without a selected company there is nowhere to search or create, so the customer passed in
    // is returned as it came, possibly empty.
    if (!selected)
        co_return customer;
    const qint64 companyId = *selected;
    const KeyedRequestPtr request = std::move(create);
    std::optional<QJsonObject> found = std::move(customer);
    // A customer passed in goes ahead of a held create, which is then not repeated here.
    if (!found && request->isHeld()) {
        // The customer may exist: the lost create is repeated before anything is looked for, so
        // that a name corrected meanwhile makes no second customer.
        const QJsonObject typed = documentRecipientCustomerPayload(draft, companyId);
        co_return co_await repeatHeldRecipientCustomer(controller, request, typed);
    }
    if (!found)
        found = co_await findDocumentRecipientCustomer(controller, draft, companyId);
    // A record without a positive id cannot be updated or linked, so it is treated like no record
    // at all.
    if (!found || asInt(found->value(QStringLiteral("id"))) < 1) {
        const QJsonObject body = documentRecipientCustomerPayload(draft, companyId);
        const QJsonValue created = co_await createKeptCustomer(controller, request, body);
        co_return asMap(created);
    }
    // With the salutation already equal no request is sent. Other differences, such as a new phone
    // number on the draft, do not lead to an update.
    if (normalizeCustomerGender(found->value(QStringLiteral("gender"))) == draft.gender)
        co_return found;
    // The salutation typed on the document wins, also when it is none.
    const qint64 customerId = asInt(found->value(QStringLiteral("id")));
    const QJsonObject body = customerPayloadWithGender(*found, draft.gender, companyId);
    const QJsonValue updated = co_await updateCustomer(controller, customerId, body);
    co_return asMap(updated);
}

QJsonObject documentRecipientCustomerPayload(const DocumentRecipientDraft &draft, qint64 companyId)
{
    const QString business = draft.businessName.trimmed();
    const QString country = draft.country.trimmed();
    QJsonObject body;
    body.insert(QStringLiteral("companyId"), companyId);
    body.insert(QStringLiteral("businessName"), orNull(business));
    body.insert(QStringLiteral("uidNumber"), orNull(draft.uidNumber));
    body.insert(QStringLiteral("commercialRegisterNumber"), orNull(draft.commercialRegisterNumber));
    // The contact person is filled only for a business, from the person's name. For a private
    // person the first and last name fields already say it, and null is sent.
    body.insert(QStringLiteral("contactPerson"),
                business.isEmpty() ? QJsonValue(QJsonValue::Null) : orNull(draft.personName()));
    body.insert(QStringLiteral("phone"), orNull(draft.phone));
    body.insert(QStringLiteral("email"), orNull(draft.email));
    body.insert(QStringLiteral("gender"), genderValue(draft.gender));
    body.insert(QStringLiteral("titlePrefix"), orNull(draft.titlePrefix));
    // First and last name, street, postal code and city are sent as text even when empty, in the
    // same form as wholeCustomer uses.
    body.insert(QStringLiteral("firstName"), draft.firstName.trimmed());
    body.insert(QStringLiteral("lastName"), draft.lastName.trimmed());
    body.insert(QStringLiteral("titleSuffix"), orNull(draft.titleSuffix));
    body.insert(QStringLiteral("addressLine"), draft.addressLine.trimmed());
    body.insert(QStringLiteral("postalCode"), draft.postalCode.trimmed());
    body.insert(QStringLiteral("city"), draft.city.trimmed());
    body.insert(QStringLiteral("federalState"), QJsonValue(QJsonValue::Null));
    body.insert(QStringLiteral("country"), country.isEmpty() ? kAustria : country);
    body.insert(QStringLiteral("notes"), QJsonValue(QJsonValue::Null));
    return body;
}

QJsonObject customerPayloadWithGender(const QJsonObject &customer, const std::optional<QString> &gender,
                                      qint64 companyId)
{
    QJsonObject body = wholeCustomer(customer, companyId);
    // The e-mail address has to be added back because wholeCustomer leaves it out; the update
    // would otherwise lack it. An empty gender is sent as null and so states that there is no
    // salutation.
    body.insert(QStringLiteral("email"), orNull(text(customer, "email")));
    body.insert(QStringLiteral("gender"), genderValue(gender));
    return body;
}

} // namespace torvana
