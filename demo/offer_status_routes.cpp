/*
 * Lets a customer read an offer, fetch its PDF and accept or decline it through a link, without
 * signing in. The token in the path identifies the offer: offerStatusToken derives it from the id,
 * and offerIdOfToken goes the other way by deriving the token of one stored offer after another
 * until one matches. The JSON answers that show an offer pass through publicOfferView, which hands
 * out named fields only. A decision needs the effective status SENT and is then written to the
 * offer and its history.
 */
#include "demo/demo_document_pdf.h"
#include "demo/demo_documents.h"
#include "demo/demo_history.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

#include <QJsonArray>
#include <QUuid>

namespace torvana::demo {

namespace {

using Access = DemoService::Access;

const QString kOfferLinkMissing = QStringLiteral("Dieser Angebotslink ist ungültig.");

// Only a quantity of exactly 1 takes the singular: 1 gives "Stunde", while 0.5, 1.5 and a missing
// quantity, read as 0, give "Stunden". "Stück" is the same in both forms, and a custom unit is
// shown as entered, whatever the quantity.
QString unitLabelOf(const QJsonObject &line)
{
    const QString unit = line.value(QStringLiteral("unitType")).toString();
    const bool one = line.value(QStringLiteral("quantity")).toDouble() == 1.0;
    if (unit == QLatin1String("HOUR"))
        return one ? QStringLiteral("Stunde") : QStringLiteral("Stunden");
    if (unit == QLatin1String("FLAT"))
        return one ? QStringLiteral("Pauschale") : QStringLiteral("Pauschalen");
    if (unit == QLatin1String("PIECE"))
        return QStringLiteral("Stück");
    if (unit == QLatin1String("CUSTOM"))
        return line.value(QStringLiteral("customUnitName")).toString();
    return one ? QStringLiteral("Einheit") : QStringLiteral("Einheiten");
}

// What the customer sees: the offer without anything internal to the company.
QJsonObject publicOfferView(DemoStore &store, const QJsonObject &offer)
{
    // Worked out with today's date, so it can differ from the stored status; the view carries
    // both.
    const QString effective = DemoDocuments::offerEffectiveStatus(offer, store.today());
    const QJsonObject company = store.companies.value(offer.value(QStringLiteral("companyId")).toInteger());
    QJsonObject view;
    // Fields are copied by name, so a field newly added to offers stays out of the public page
    // until its key is listed here.
    for (const char *key :
         {"offerNumber", "customerName", "currency", "grossAmount", "netAmount", "taxAmount", "validUntil",
          "offerDate", "updatedAt", "bindingType", "notes", "status"}) {
        const QString name = QString::fromLatin1(key);
        if (offer.contains(name))
            view.insert(name, offer.value(name));
    }
    if (!view.contains(QStringLiteral("currency")))
        view.insert(QStringLiteral("currency"), QStringLiteral("EUR"));
    view.insert(QStringLiteral("effectiveStatus"), effective);
    // Must stay the same condition as in decidePublicOffer, or the page would offer a decision
    // that is then refused.
    view.insert(QStringLiteral("decisionAllowed"), effective == QLatin1String("SENT"));
    view.insert(QStringLiteral("companyName"), company.value(QStringLiteral("name")));
    if (company.contains(QStringLiteral("logoDataUrl")))
        view.insert(QStringLiteral("companyLogoDataUrl"), company.value(QStringLiteral("logoDataUrl")));
    QJsonArray lines;
    for (const QJsonValue &value : offer.value(QStringLiteral("lines")).toArray()) {
        const QJsonObject line = value.toObject();
        QJsonObject shown;
        // Lines get a list of their own for the same reason: keys not named here do not reach the
        // customer.
        for (const char *key : {"position", "description", "quantity", "unitType", "unitPrice", "netAmount",
                                "taxRatePercent", "serviceDate", "serviceDetails"}) {
            const QString name = QString::fromLatin1(key);
            if (line.contains(name))
                shown.insert(name, line.value(name));
        }
        // Since customUnitName is not copied above, this label is how a custom unit gets to the
        // page.
        shown.insert(QStringLiteral("unitLabel"), unitLabelOf(line));
        lines.append(shown);
    }
    view.insert(QStringLiteral("lines"), lines);
    return view;
}

// Tokens are not read from the offers but derived again on each call, so the work grows with the
// number of offers. The given token is lowered because QUuid writes lower case; a link typed in
// capitals still matches, and an empty token matches nothing.
std::optional<qint64> offerIdOfToken(DemoStore &store, const QString &token)
{
    for (const QJsonObject &offer : store.offers.all()) {
        const qint64 id = offer.value(QStringLiteral("id")).toInteger();
        if (offerStatusToken(id) == token.toLower())
            return id;
    }
    return std::nullopt;
}

DemoAnswer showPublicOffer(DemoStore &store, const DemoRequest &request)
{
    const std::optional<qint64> id = offerIdOfToken(store, request.params.value(QStringLiteral("token")));
    if (!id)
        return DemoAnswer::notFound(kOfferLinkMissing);
    return DemoAnswer::json(publicOfferView(store, store.offers.value(*id)));
}

DemoAnswer publicOfferPdf(DemoStore &store, const DemoRequest &request)
{
    const std::optional<qint64> id = offerIdOfToken(store, request.params.value(QStringLiteral("token")));
    if (!id)
        return DemoAnswer::notFound(kOfferLinkMissing);
    const QJsonObject offer = store.offers.value(*id);
    DemoAnswer answer;
    // The same call serves the signed-in PDF route, so customer and company get their document in
    // the same way.
    answer.body = servedDocumentPdf(store, offer, DemoPdfKind::offer);
    answer.contentType = "application/pdf";
    return answer;
}

DemoAnswer decidePublicOffer(DemoStore &store, const DemoRequest &request)
{
    const std::optional<qint64> id = offerIdOfToken(store, request.params.value(QStringLiteral("token")));
    if (!id)
        return DemoAnswer::notFound(kOfferLinkMissing);
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    const QString decision = body->value(QStringLiteral("decision")).toString();
    // Problems are collected and not returned one by one, so the page can mark all fields at once.
    // An empty object as body yields three: decision, name and confirmed.
    QMap<QString, QString> problems;
    if (decision != QLatin1String("ACCEPT") && decision != QLatin1String("DECLINE"))
        problems.insert(QStringLiteral("decision"), QStringLiteral("Erlaubt sind ACCEPT und DECLINE."));
    if (body->value(QStringLiteral("name")).toString().trimmed().isEmpty())
        problems.insert(QStringLiteral("name"), QStringLiteral("Bitte geben Sie Ihren Namen an."));
    // Only the JSON value true counts; the text "true", the number 1 and a missing field are all
    // refused.
    if (body->value(QStringLiteral("confirmed")) != QJsonValue(true))
        problems.insert(QStringLiteral("confirmed"),
                        QStringLiteral("Bitte bestätigen Sie die Entscheidung."));
    if (!problems.isEmpty())
        return DemoAnswer::validation(problems);
    QJsonObject offer = store.offers.value(*id);
    // Asks for the effective status, so today's date counts as well as the stored value.
    if (DemoDocuments::offerEffectiveStatus(offer, store.today()) != QLatin1String("SENT"))
        return DemoAnswer::error(422,
                                 QStringLiteral("Über dieses Angebot kann nicht mehr entschieden werden."),
                                 QStringLiteral("ACTION_NOT_ALLOWED"));
    const bool accepted = decision == QLatin1String("ACCEPT");
    const QString name = body->value(QStringLiteral("name")).toString().trimmed();
    // No user is signed in here, so the entry names the recipient, with the name typed into the
    // form, as the one who acted. It is added before the status changes.
    QJsonObject &event = DemoHistory::addBy(
        store, DemoHistory::Subject::offer, offer, QStringLiteral("RECIPIENT"), name,
        accepted ? QStringLiteral("OFFER_PUBLIC_ACCEPTED") : QStringLiteral("OFFER_PUBLIC_DECLINED"),
        QString(),
        accepted ? QStringLiteral("Über die Angebotsseite angenommen")
                 : QStringLiteral("Über die Angebotsseite abgelehnt"));
    event.insert(QStringLiteral("tone"), accepted ? QStringLiteral("SUCCESS") : QStringLiteral("CRITICAL"));
    offer.insert(QStringLiteral("status"),
                 accepted ? QStringLiteral("ACCEPTED") : QStringLiteral("DECLINED"));
    offer.insert(QStringLiteral("decisionName"), name);
    // The company's side sees this as a change like any other: someone who opened the offer at
    // version 3 now finds 4 stored and has to reload before saving.
    offer.insert(QStringLiteral("version"), offer.value(QStringLiteral("version")).toInteger() + 1);
    offer.insert(QStringLiteral("updatedAt"), DemoStore::timestamp(store.now()));
    store.offers.replace(*id, offer);
    // Built from the changed offer, so the page gets the new status and a fresh decisionAllowed
    // with the answer.
    return DemoAnswer::json(publicOfferView(store, offer));
}

} // namespace

// A version 5 UUID is a hash of namespace and name, so offer 42 gives the same token for
// "offer-status-42" on each call and nothing has to be stored. Changing the namespace or the
// prefix would break links already sent out. The form without braces fits into a path as it is.
QString offerStatusToken(qint64 offerId)
{
    // Stable per offer, so a printed link keeps working across starts with the same data.
    static const QUuid space(QStringLiteral("6f1c2d8e-3b4a-4c5d-9e7f-0a1b2c3d4e5f"));
    return QUuid::createUuidV5(space, QStringLiteral("offer-status-") + QString::number(offerId))
        .toString(QUuid::WithoutBraces);
}

void registerOfferStatusRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    // The customer has no account, so these routes are open, and their handlers go by the token
    // and do not use request.userId.
    service.route(QStringLiteral("GET"), QStringLiteral("/api/offers/status/:token"), Access::open,
                  [&store](const DemoRequest &request) { return showPublicOffer(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/offers/status/:token/pdf"), Access::open,
                  [&store](const DemoRequest &request) { return publicOfferPdf(store, request); });
    // Marked for the idempotency key but not for a version, because the public view does not
    // include one that the page could send back.
    service.route(
        QStringLiteral("POST"), QStringLiteral("/api/offers/status/:token/decision"), Access::open,
        [&store](const DemoRequest &request) { return decidePublicOffer(store, request); },
        DemoService::idempotencyKey);
}

} // namespace torvana::demo
