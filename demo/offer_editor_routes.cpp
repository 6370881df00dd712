/*
 * Locks an offer as a finalised snapshot, opens it again, and delivers its PDF, either for an
 * unsaved form or for a stored offer. Finalising and unlocking take the same path:
 * offerEditorPathOffer loads the offer and compares versions, allowedActions decides, the history
 * entry is written, and offerEditorStored saves the changed offer under a new version. The stored
 * PDF follows the lock, as finalising stores one and unlocking drops it. The preview takes its
 * document from the request and saves no offer.
 */
#include "demo/demo_document_pdf.h"
#include "demo/demo_documents.h"
#include "demo/demo_history.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"
#include "demo/document_save.h"

#include <QJsonArray>
#include <QLocale>

namespace torvana::demo {

namespace {

using Access = DemoService::Access;

const QString kOfferEditorNotFound = QStringLiteral("Das Angebot wurde nicht gefunden.");

bool offerEditorAllows(DemoStore &store, const QJsonObject &offer, const QString &action)
{
    return DemoDocuments::offerView(offer, store.today())
        .value(QStringLiteral("allowedActions"))
        .toArray()
        .contains(action);
}

// Expects an offer whose fields are already changed and does the final write. The returned view
// carries the raised version, which the client has to name next time; the caller's own copy keeps
// the old number.
QJsonObject offerEditorStored(DemoStore &store, qint64 id, QJsonObject offer)
{
    offer.insert(QStringLiteral("version"), offer.value(QStringLiteral("version")).toInteger() + 1);
    offer.insert(QStringLiteral("updatedAt"), DemoStore::timestamp(store.now()));
    store.offers.replace(id, offer);
    return DemoDocuments::offerView(offer, store.today());
}

// Finalising and unlocking name the version they were asked on; a stale one is refused.
std::optional<DemoAnswer> offerEditorPathOffer(DemoStore &store, const DemoRequest &request,
                                               QJsonObject &offer)
{
    // The result reads the other way round from pathDocument: nullopt means go on, with offer
    // filled in. Otherwise the value is the answer to send and offer has not been touched.
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> found =
        DocumentSave::pathDocument(store, store.offers, request, kOfferEditorNotFound, refusal);
    if (!found)
        return refusal;
    // Neither step needs anything from the body except the version, so an absent body is not an
    // error here and only leaves out the comparison.
    const std::optional<QJsonObject> body = request.jsonObject();
    if (body && DocumentSave::staleVersion(*body, *found))
        return DemoAnswer::conflict(
            QStringLiteral("Das Angebot wurde inzwischen geändert. Bitte lade es neu."));
    offer = *found;
    return std::nullopt;
}

// The reviewed state becomes a locked snapshot with its PDF; the status stays.
DemoAnswer finalizeOffer(DemoStore &store, const DemoRequest &request)
{
    QJsonObject offer;
    if (const std::optional<DemoAnswer> refusal = offerEditorPathOffer(store, request, offer))
        return *refusal;
    if (!offerEditorAllows(store, offer, QStringLiteral("FINALIZE")))
        return DemoAnswer::refused(QStringLiteral("Dieses Angebot kann nicht finalisiert werden."),
                                   QStringLiteral("ACTION_NOT_ALLOWED"));
    // The snapshot call changes offer in place, so this copy keeps the earlier state for the
    // history entry.
    const QJsonObject before = offer;
    DocumentSave::finalizeOfferSnapshot(offer, DemoStore::timestamp(store.now()));
    DemoHistory::add(store, DemoHistory::Subject::offer, before, request.userId,
                     QStringLiteral("OFFER_UPDATED"), QStringLiteral("Angebot finalisiert"),
                     QStringLiteral("Angebot ") + DocumentSave::trimmedText(offer, "offerNumber") +
                         QStringLiteral(" gesperrt, PDF gespeichert"))
        .insert(QStringLiteral("tone"), QStringLiteral("INFO"));
    // The locked offer is saved before its PDF is stored, and the answer is the view from this
    // save.
    const QJsonObject view = offerEditorStored(store, request.idParam(), offer);
    storeDocumentPdf(store, offer, DemoPdfKind::offer);
    return DemoAnswer::json(view);
}

DemoAnswer unlockOffer(DemoStore &store, const DemoRequest &request)
{
    QJsonObject offer;
    if (const std::optional<DemoAnswer> refusal = offerEditorPathOffer(store, request, offer))
        return *refusal;
    if (!offerEditorAllows(store, offer, QStringLiteral("UNLOCK")))
        return DemoAnswer::refused(QStringLiteral("Dieses Angebot kann nicht entsperrt werden."),
                                   QStringLiteral("ACTION_NOT_ALLOWED"));
    // Logged before the fields change, so the entry is made from the offer as it was while locked.
    DemoHistory::add(
        store, DemoHistory::Subject::offer, offer, request.userId, QStringLiteral("OFFER_UPDATED"),
        QStringLiteral("Angebot entsperrt"),
        QStringLiteral("Für Änderungen wieder geöffnet; vor dem Versand wird es neu finalisiert"))
        .insert(QStringLiteral("tone"), QStringLiteral("WARNING"));
    // The two fields belong together: the lock is lifted, and the snapshot is marked as needing a
    // new review before it counts as final again.
    offer.insert(QStringLiteral("locked"), false);
    offer.insert(QStringLiteral("snapshotState"), QStringLiteral("REVIEW_REQUIRED"));
    // Without this the PDF from the last finalising would stay stored beside an offer that can now
    // be edited.
    dropDocumentPdf(store, offer, DemoPdfKind::offer);
    return DemoAnswer::json(offerEditorStored(store, request.idParam(), offer));
}

// The service renders the form as it is sent, saved or not.
DemoAnswer previewOffer(DemoStore &store, const DemoRequest &request)
{
    // Here the body is the whole document, so unlike in the two steps above it cannot be left out.
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    // The company is named by the client and not by a stored offer, so access to it has to be
    // checked here. A missing companyId reads as 0.
    if (!store.hasCompanyAccess(request.userId, body->value(QStringLiteral("companyId")).toInteger()))
        return DemoAnswer::forbidden();
    // The gross follows the given net and tax.
    QJsonObject shown = *body;
    // A form with net 100, tax 19 and a leftover gross of 150 loses the 150 before it is rendered.
    shown.remove(QStringLiteral("grossAmount"));
    const QByteArray pdf = documentPdf(store, shown, DemoPdfKind::offer);
    // The PDF travels inside the JSON as a data URL, so the page can show it without a second
    // request. Base64 turns 3 bytes into 4 characters: 90,000 bytes become 120,000.
    return DemoAnswer::json(
        QJsonObject{{QStringLiteral("pdfDataUrl"),
                     QStringLiteral("data:application/pdf;base64,") + QString::fromLatin1(pdf.toBase64())}});
}

DemoAnswer storedOfferPdf(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> offer =
        DocumentSave::pathDocument(store, store.offers, request, kOfferEditorNotFound, refusal);
    if (!offer)
        return *refusal;
    DemoAnswer answer;
    // Reading asks for no version and no allowedActions entry, so the PDF can be fetched whatever
    // state the offer is in.
    answer.body = servedDocumentPdf(store, *offer, DemoPdfKind::offer);
    answer.contentType = "application/pdf";
    return answer;
}

} // namespace

void registerOfferEditorRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    // The path has the same shape as /api/offers/:id/pdf below; the method keeps them apart, so
    // "preview" is not taken for an id.
    service.route(QStringLiteral("POST"), QStringLiteral("/api/offers/preview/pdf"), Access::signedIn,
                  [&store](const DemoRequest &request) { return previewOffer(store, request); });
    service.route(
        QStringLiteral("POST"), QStringLiteral("/api/offers/:id/finalize"), Access::signedIn,
        [&store](const DemoRequest &request) { return finalizeOffer(store, request); },
        DemoService::version | DemoService::idempotencyKey);
    service.route(
        QStringLiteral("POST"), QStringLiteral("/api/offers/:id/unlock"), Access::signedIn,
        [&store](const DemoRequest &request) { return unlockOffer(store, request); },
        DemoService::version | DemoService::idempotencyKey);
    service.route(QStringLiteral("GET"), QStringLiteral("/api/offers/:id/pdf"), Access::signedIn,
                  [&store](const DemoRequest &request) { return storedOfferPdf(store, request); });
}

} // namespace torvana::demo
