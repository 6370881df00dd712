/*
 * Fills in the offers' page factories, routes and create tile, registers them through the helper
 * shared with other document kinds, then adds search and the public decision page to the same
 * registry. The pages structure must be complete before it is handed over for registration.
 */
#include "offers/offer_area.h"

#include "documents/document_list_area.h"
#include "kit/area_glyphs.h"
#include "kit/area_registry.h"
#include "offers/offer_search_provider.h"

namespace torvana {

void registerOffersArea(AreaRegistry &registry)
{
    DocumentAreaPages pages = documentAreaPages(QStringLiteral("offer"), QStringLiteral("Angebot"),
                                                QStringLiteral("Neues Angebot"), 20);
    pages.home = {Destination::offers, ShellIcon::requestQuote, 30};
    pages.routes = {AppRouteKind::offerList, AppRouteKind::offerEditor, AppRouteKind::offerDetail};
    pages.listPage = createOfferListPage;
    // The detail page calls the same factory with a document to edit. The lambda settles on the
    // call without one, which opens the editor for a new offer.
    pages.editorPage = [](AppController &controller) { return createOfferEditorPage(controller); };
    pages.detailPage = createOfferDetailPage;
    pages.tile.icon = Icon(AreaIcon::quoteRequest);
    pages.tile.subtitle = QStringLiteral("Später in eine Rechnung umwandeln");
    pages.tile.draftKind = AppDraftKind::offer;
    registerDocumentAreaPages(registry, pages);

    registry.addSearchProvider(offerSearchProvider());

    RouteContribution decisionRoute;
    decisionRoute.kind = AppRouteKind::publicOfferDecision;
    // The owner who looked at the customer's view goes back to the offers.
    decisionRoute.backTo = Destination::offers;
    decisionRoute.buildPage = [](AppController &controller, const AppRouteMatch &match) {
        return createPublicOfferDecisionPage(controller, match.token);
    };
    registry.addRoute(decisionRoute);
}

} // namespace torvana
