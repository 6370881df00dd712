#include "offers/offer_search_provider.h"

#include "core/json_readers.h"
#include "documents/offer_status_rules.h"
#include "kit/area_glyphs.h"
#include "kit/palette_search.h"
#include "offers/offer_api.h"

namespace torvana {

PaletteSearchContribution offerSearchProvider()
{
    PaletteSearchContribution provider;
    provider.group = QStringLiteral("Angebote");
    provider.order = 20;
    provider.search = [](AppController &controller, qint64 companyId, QString text) {
        return searchOffers(controller, companyId, std::move(text), 5);
    };
    provider.hit = offerPaletteHit;
    return provider;
}

PaletteHit offerPaletteHit(AppController &controller, const QJsonObject &offer)
{
    PaletteHit hit;
    const qint64 id = asInt(offer.value(QStringLiteral("id")));
    hit.key = QStringLiteral("offer-") + QString::number(id);
    hit.icon = Icon(IconKind::document);
    hit.title = asString(offer.value(QStringLiteral("offerNumber")));
    if (hit.title.isEmpty())
        hit.title = QStringLiteral("Angebot");
    hit.detail = asString(offer.value(QStringLiteral("customerName")));
    hit.amount = paletteDocumentAmount(offer);
    hit.statusLabel = offerListStatusLabel(offer);
    hit.statusTone = offerListStatusTone(offer);
    hit.isDocument = true;
    AppController *owner = &controller;
    hit.buildPage = [owner, id] { return createOfferDetailPage(*owner, id); };
    return hit;
}

} // namespace torvana
