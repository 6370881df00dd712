/*
 * Connects offers to the command palette: the shared document search gets the offer collection and
 * a function that turns each found offer into a palette hit.
 */
#include "offers/offer_search_provider.h"

#include "documents/document_list_search.h"
#include "documents/offer_status_rules.h"
#include "kit/page_directory.h"
#include "offers/offer_api.h"

namespace torvana {

PaletteSearchContribution offerSearchProvider()
{
    return documentSearchProvider(QStringLiteral("Angebote"), 20, DocumentCollection::offers,
                                  offerPaletteHit);
}

PaletteHit offerPaletteHit(AppController &controller, const QJsonObject &offer)
{
    // Names the fields and the detail page by which the shared hit builder handles an offer.
    const DocumentPaletteKind kind{QStringLiteral("offer"), QStringLiteral("offerNumber"),
                                   QStringLiteral("Angebot"), IconKind::document, createOfferDetailPage};
    return documentPaletteHit(controller, offer, kind, offerListStatusLabel(offer),
                              offerListStatusTone(offer));
}

} // namespace torvana
