/*
 * Creates offers and saves changes to them from the form a client sends. Both handlers pass the
 * body through takeOfferContent, which checks it, copies the permitted fields and has the amounts
 * worked out from the lines. Creating starts from a new draft that is then numbered and inserted;
 * saving starts from a copy of the stored offer, which then replaces it. A refusal at any step
 * returns before the offers or the history are written.
 */
#include "demo/demo_documents.h"
#include "demo/demo_history.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"
#include "demo/document_save.h"

#include <QJsonArray>

namespace torvana::demo {

namespace {

using Access = DemoService::Access;
using DocumentSave::trimmedText;

const QString kOfferNotFound = QStringLiteral("Das Angebot wurde nicht gefunden.");

// What a create or a save of an offer may write. Status, number, ids and versions stay the
// service's; the amounts come from the lines, not from the client's figures.
std::optional<DemoAnswer> takeOfferContent(const QJsonObject &body, QJsonObject &offer, bool smallBusiness)
{
    // The checks all come before the first insert, so a refused form leaves offer as it was passed
    // in. They stop at the first problem, and the client hears of one field at a time. A missing
    // date parses as invalid and is refused like a wrong one.
    const QDate offerDate = QDate::fromString(trimmedText(body, "offerDate"), Qt::ISODate);
    if (!offerDate.isValid())
        return DemoAnswer::validation(
            {{QStringLiteral("offerDate"), QStringLiteral("Bitte gib ein gültiges Angebotsdatum an.")}});
    const QJsonValue validUntil = body.value(QStringLiteral("validUntil"));
    // Null or absent means the offer has no end date. An empty string is neither, so it fails the
    // parse and is refused. The offer date itself is allowed: for an offer of 1 May, 1 May passes
    // and 30 April does not.
    if (!validUntil.isNull() && !validUntil.isUndefined()) {
        const QDate until = QDate::fromString(validUntil.toString(), Qt::ISODate);
        if (!until.isValid() || until < offerDate)
            return DemoAnswer::validation(
                {{QStringLiteral("validUntil"),
                  QStringLiteral("Gültig bis darf nicht vor dem Angebotsdatum liegen.")}});
    }
    if (trimmedText(body, "customerName").isEmpty())
        return DemoAnswer::validation(
            {{QStringLiteral("customerName"), QStringLiteral("Bitte gib einen Kunden an.")}});
    const QString binding = trimmedText(body, "bindingType");
    // Blank is accepted and becomes NON_BINDING further down; other spellings, lower case
    // included, are refused.
    if (!binding.isEmpty() && binding != QLatin1String("BINDING") && binding != QLatin1String("NON_BINDING"))
        return DemoAnswer::validation(
            {{QStringLiteral("bindingType"), QStringLiteral("Erlaubt sind BINDING und NON_BINDING.")}});
    // A missing value, or one that is not an array, turns into an empty array and is caught by the
    // same check.
    const QJsonArray lines = body.value(QStringLiteral("lines")).toArray();
    if (lines.isEmpty())
        return DemoAnswer::validation(
            {{QStringLiteral("lines"), QStringLiteral("Ein Angebot braucht mindestens eine Position.")}});
    // A save replaces these fields as a whole. A key absent from the body arrives as undefined,
    // and inserting that removes the key, so a form sent without notes clears the notes stored
    // earlier.
    for (const char *key : {"customerId", "customerName", "customerEmail", "customerGender", "offerDate",
                            "validUntil", "notes"})
        offer.insert(QLatin1String(key), body.value(QLatin1String(key)));
    offer.insert(QStringLiteral("bindingType"), binding.isEmpty() ? QStringLiteral("NON_BINDING") : binding);
    // Unlike the fields above, a blank currency keeps what the offer already has: the preset of
    // createOffer or the stored value. "eur" is saved as "EUR".
    const QString currency = trimmedText(body, "currency").toUpper();
    if (!currency.isEmpty())
        offer.insert(QStringLiteral("currency"), currency);
    // Whether the company is a small business is looked up by the callers and not read from the
    // body, so the client has no say in it.
    DocumentSave::takeLines(lines, offer, smallBusiness);
    return std::nullopt;
}

DemoAnswer createOffer(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> bodyRefusal;
    const std::optional<QJsonObject> body = DocumentSave::createBody(store, request, bodyRefusal);
    if (!body)
        return *bodyRefusal;
    const qint64 companyId = body->value(QStringLiteral("companyId")).toInteger();
    QJsonObject offer = DocumentSave::newDraft(companyId);
    // Set before the content is taken, so that a currency in the form can still replace it.
    offer.insert(QStringLiteral("currency"), QStringLiteral("EUR"));
    // Has to pass before the numbering below, which parses offerDate again without checking it and
    // relies on the validation done here.
    if (const std::optional<DemoAnswer> refusal =
            takeOfferContent(*body, offer, DocumentSave::smallBusinessCompany(store, companyId)))
        return *refusal;
    // The service numbers every offer when it is created.
    offer.insert(QStringLiteral("offerNumber"),
                 DocumentSave::nextNumber(store.offers, companyId, QStringLiteral("offerNumber"),
                                          QStringLiteral("AN"),
                                          QDate::fromString(trimmedText(*body, "offerDate"), Qt::ISODate)));
    DocumentSave::stampCreated(store, offer);
    const qint64 id = store.offers.insert(offer);
    // The stored offer is used from here on, so the history entry and the answer are built from
    // what the store holds.
    const QJsonObject created = store.offers.value(id);
    QJsonObject &event = DemoHistory::add(store, DemoHistory::Subject::offer, created, request.userId,
                                          QStringLiteral("OFFER_CREATED"), QString(),
                                          QStringLiteral("Angebot ") + trimmedText(created, "offerNumber") +
                                              QStringLiteral(" für ") + trimmedText(created, "customerName"));
    event.insert(QStringLiteral("tone"), QStringLiteral("INFO"));
    event.insert(QStringLiteral("relatedEntityType"), QStringLiteral("CUSTOMER"));
    // The form may leave out the customer's id, since only the name is required. The link then
    // holds null, or no id at all if the key was absent, while its type still says CUSTOMER.
    event.insert(QStringLiteral("relatedEntityId"), created.value(QStringLiteral("customerId")));
    return DemoAnswer::json(DemoDocuments::offerView(created, store.today()), 201);
}

DemoAnswer updateOffer(DemoStore &store, const DemoRequest &request)
{
    // The refusals have a fixed order: no such offer, unreadable body, outdated version, editing
    // not allowed, invalid content.
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> offer =
        DocumentSave::pathDocument(store, store.offers, request, kOfferNotFound, refusal);
    if (!offer)
        return *refusal;
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    if (DocumentSave::staleVersion(*body, *offer))
        return DemoAnswer::conflict(
            QStringLiteral("Das Angebot wurde inzwischen geändert. Bitte lade es neu."));
    // Judged on the stored offer before any submitted field is taken over, so the form cannot
    // influence whether it may be saved.
    if (!DemoDocuments::offerView(*offer, store.today())
             .value(QStringLiteral("allowedActions"))
             .toArray()
             .contains(QStringLiteral("EDIT")))
        return DemoAnswer::refused(QStringLiteral("Dieses Angebot kann nicht bearbeitet werden."),
                                   QStringLiteral("ACTION_NOT_ALLOWED"));
    // Starting from the stored offer keeps everything takeOfferContent does not write, such as the
    // status and the offer number.
    QJsonObject updated = *offer;
    // Taken from the stored offer; a different companyId in the body has no effect, and the offer
    // stays with its company.
    const qint64 companyId = offer->value(QStringLiteral("companyId")).toInteger();
    if (const std::optional<DemoAnswer> contentRefusal =
            takeOfferContent(*body, updated, DocumentSave::smallBusinessCompany(store, companyId)))
        return *contentRefusal;
    // Counted up from the stored version and not from the client's: 7 becomes 8, and the next save
    // has to name 8.
    updated.insert(QStringLiteral("version"), offer->value(QStringLiteral("version")).toInteger() + 1);
    updated.insert(QStringLiteral("updatedAt"), DemoStore::timestamp(store.now()));
    // The entry is made from the offer before the change, but its text names the customer as just
    // entered.
    DemoHistory::add(store, DemoHistory::Subject::offer, *offer, request.userId,
                     QStringLiteral("OFFER_UPDATED"), QStringLiteral("Angebot bearbeitet"),
                     QStringLiteral("Positionen und Angaben für ") + trimmedText(updated, "customerName") +
                         QStringLiteral(" gespeichert"));
    store.offers.replace(request.idParam(), updated);
    return DemoAnswer::json(DemoDocuments::offerView(updated, store.today()));
}

} // namespace

void registerOfferSaveRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    // A new offer has no earlier version to name, so this route is marked for the idempotency key
    // alone, while saving is marked for the version.
    service.route(
        QStringLiteral("POST"), QStringLiteral("/api/offers"), Access::signedIn,
        [&store](const DemoRequest &request) { return createOffer(store, request); },
        DemoService::idempotencyKey);
    service.route(
        QStringLiteral("PUT"), QStringLiteral("/api/offers/:id"), Access::signedIn,
        [&store](const DemoRequest &request) { return updateOffer(store, request); }, DemoService::version);
}

} // namespace torvana::demo
