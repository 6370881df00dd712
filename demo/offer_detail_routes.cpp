/*
 * Turns an offer into an invoice draft and deletes offers, for signed-in users. Both handlers load
 * the offer through detailOffer and then let the allowedActions list of its view decide, so the
 * rule itself is not repeated here. Every refusal is returned before the first write, which leaves
 * the store as it was. A conversion writes in a fixed order: the invoice goes in first, because
 * the history entry and the offer's convertedInvoiceId both need its id.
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

const QString kOfferDetailMissing = QStringLiteral("Das Angebot wurde nicht gefunden.");

// The callers return *refusal without testing it, so this relies on pathDocument filling refusal
// whenever it gives back no offer.
std::optional<QJsonObject> detailOffer(DemoStore &store, const DemoRequest &request,
                                       std::optional<DemoAnswer> &refusal)
{
    return DocumentSave::pathDocument(store, store.offers, request, kOfferDetailMissing, refusal);
}

// The view is built for today, so the same offer can answer differently on another day. Without an
// allowedActions array the list is empty and the action is denied; names are compared exactly,
// case included.
bool offerDetailAllows(DemoStore &store, const QJsonObject &offer, const QString &action)
{
    return DemoDocuments::offerView(offer, store.today())
        .value(QStringLiteral("allowedActions"))
        .toArray()
        .contains(action);
}

// A change names the version it was made on; a stale one is refused.
std::optional<DemoAnswer> offerDetailStale(const DemoRequest &request, const QJsonObject &offer)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    if (DocumentSave::staleVersion(*body, offer))
        return DemoAnswer::conflict(QStringLiteral("Das Angebot wurde inzwischen geändert. Bitte lade es neu."));
    return std::nullopt;
}

// Works on its own copy: nothing is saved until the caller passes the result to replace. A version
// of 4 becomes 5, and a missing one counts as 0 and becomes 1.
QJsonObject offerDetailTouched(QJsonObject offer, DemoStore &store)
{
    offer.insert(QStringLiteral("version"), offer.value(QStringLiteral("version")).toInteger() + 1);
    offer.insert(QStringLiteral("updatedAt"), DemoStore::timestamp(store.now()));
    return offer;
}

DemoAnswer offerDetailRefused(const QString &message)
{
    return DemoAnswer::refused(message, QStringLiteral("ACTION_NOT_ALLOWED"));
}

// An invoice draft with the offer's recipient and lines; the offer remembers it.
DemoAnswer convertOffer(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> offer = detailOffer(store, request, refusal);
    if (!offer)
        return *refusal;
    // The version is compared before the action is judged, so a user with an outdated page is told
    // to reload instead of being refused over a state the page does not show yet.
    if (const std::optional<DemoAnswer> stale = offerDetailStale(request, *offer))
        return *stale;
    if (!offerDetailAllows(store, *offer, QStringLiteral("CREATE_INVOICE")))
        return offerDetailRefused(
            QStringLiteral("Eine Rechnung kann erst aus einem angenommenen Angebot erstellt werden."));
    const qint64 companyId = offer->value(QStringLiteral("companyId")).toInteger();
    const QDate today = store.today();
    QJsonObject invoice = DocumentSave::newDraft(companyId);
    // Keys the offer lacks are skipped, because inserting an undefined value into a QJsonObject
    // removes the key and would take a field out of the draft.
    for (const char *key : {"customerId", "customerName", "customerEmail", "customerGender", "customerAddressLine",
                            "customerPostalCode", "customerCity", "customerCountry", "currency", "lines", "netAmount",
                            "taxAmount", "grossAmount"})
        if (offer->contains(QLatin1String(key)))
            invoice.insert(QLatin1String(key), offer->value(QLatin1String(key)));
    // An offer keeps no address: the invoice's recipient comes from the linked customer.
    const qint64 customerId = offer->value(QStringLiteral("customerId")).toInteger();
    // A missing or null customerId reads as 0, so an offer without a linked customer skips this
    // step and keeps just what was copied above.
    if (customerId > 0 && store.customers.contains(customerId)) {
        const QJsonObject customer = store.customers.value(customerId);
        for (const char *key : {"addressLine", "postalCode", "city", "country", "email"}) {
            // Builds the invoice's key from the customer's: "addressLine" gives "customer" + "A" +
            // "ddressLine", which is customerAddressLine.
            const QString field = QLatin1String("customer") + QChar::fromLatin1(key[0]).toUpper() +
                                  QString::fromLatin1(key + 1);
            const QJsonValue known = customer.value(QLatin1String(key));
            // Only gaps are filled. An email copied from the offer wins over the customer's own,
            // and a blank customer value is not written.
            if (invoice.value(field).toString().trimmed().isEmpty() && !known.toString().trimmed().isEmpty())
                invoice.insert(field, known);
        }
    }
    invoice.insert(QStringLiteral("invoiceNumber"),
                   DocumentSave::nextNumber(store.invoices, companyId, QStringLiteral("invoiceNumber"),
                                            QStringLiteral("RE"), today));
    invoice.insert(QStringLiteral("invoiceDate"), today.toString(Qt::ISODate));
    // Due after the company's own payment term; 14 days when it has none.
    const QJsonValue dueDays = store.companies.value(companyId).value(QStringLiteral("defaultDueDays"));
    // The 14 applies only when the stored value is not a number. With 30 days, 1 March gives 31
    // March; without a term it gives 15 March; a stored 0 counts as a term and makes the invoice
    // due today.
    invoice.insert(QStringLiteral("dueDate"),
                   today.addDays(dueDays.isDouble() ? dueDays.toInteger() : 14).toString(Qt::ISODate));
    invoice.insert(QStringLiteral("paymentStatus"), QStringLiteral("OPEN"));
    invoice.insert(QStringLiteral("paidAmount"), 0);
    // Nothing is paid yet, so the open amount starts as the full gross and matches the paidAmount
    // of 0 above.
    invoice.insert(QStringLiteral("openAmount"), offer->value(QStringLiteral("grossAmount")));
    invoice.insert(QStringLiteral("sourceOfferId"), request.idParam());
    invoice.insert(QStringLiteral("sourceOfferNumber"), offer->value(QStringLiteral("offerNumber")));
    DocumentSave::stampCreated(store, invoice);
    const qint64 invoiceId = store.invoices.insert(invoice);
    // Read back by its new id, so that the history entry describes the invoice as the store holds
    // it.
    const QJsonObject made = store.invoices.value(invoiceId);
    const QString company = store.companies.value(companyId).value(QStringLiteral("name")).toString();
    DemoHistory::add(
        store, DemoHistory::Subject::invoice, made, request.userId, QStringLiteral("CREATED"),
        QStringLiteral("Rechnung erstellt · ") + company,
        QStringLiteral("Unternehmen: ") + company + QStringLiteral("\nKunde: ") +
            made.value(QStringLiteral("customerName")).toString() + QStringLiteral("\nAus Angebot ") +
            offer->value(QStringLiteral("offerNumber")).toString() + QStringLiteral(" übernommen"));
    QJsonObject &event = DemoHistory::add(store, DemoHistory::Subject::offer, *offer, request.userId,
                                          QStringLiteral("OFFER_CONVERTED_TO_INVOICE"), QString(),
                                          QStringLiteral("Rechnung ") +
                                              made.value(QStringLiteral("invoiceNumber")).toString());
    // The entry is changed through the reference that add returned; these two fields link the
    // offer's history to the new invoice.
    event.insert(QStringLiteral("relatedEntityType"), QStringLiteral("INVOICE"));
    event.insert(QStringLiteral("relatedEntityId"), invoiceId);

    QJsonObject converted = *offer;
    converted.insert(QStringLiteral("convertedInvoiceId"), invoiceId);
    // The offer is written last and with a raised version. If it was at 3 it is now at 4, so a
    // second request that still names 3 runs into the stale check.
    store.offers.replace(request.idParam(), offerDetailTouched(converted, store));
    return DemoAnswer::json(DemoDocuments::invoiceView(store.invoices.value(invoiceId), today), 201);
}

DemoAnswer removeOffer(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> offer = detailOffer(store, request, refusal);
    if (!offer)
        return *refusal;
    if (!offerDetailAllows(store, *offer, QStringLiteral("DELETE")))
        return offerDetailRefused(QStringLiteral("Dieses Angebot kann nicht gelöscht werden."));
    // The id comes from the path and not from the stored offer, so the history can still be
    // cleared once the offer is gone.
    store.offers.remove(request.idParam());
    DemoHistory::forget(store, DemoHistory::Subject::offer, request.idParam());
    return DemoAnswer::noContent();
}

} // namespace

void registerOfferDetailRoutes(DemoService &service)
{
    // The handlers below keep a reference to this store and run long after this function has
    // returned, so the store must live as long as the routes do.
    DemoStore &store = service.store();
    service.route(
        QStringLiteral("POST"), QStringLiteral("/api/offers/:id/invoice"), Access::signedIn,
        [&store](const DemoRequest &request) { return convertOffer(store, request); },
        DemoService::version | DemoService::idempotencyKey);
    service.route(QStringLiteral("DELETE"), QStringLiteral("/api/offers/:id"), Access::signedIn,
                  [&store](const DemoRequest &request) { return removeOffer(store, request); });
}

} // namespace torvana::demo
