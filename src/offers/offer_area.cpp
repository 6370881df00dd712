#include "offers/offer_area.h"

#include "documents/document_list_area.h"
#include "kit/area_glyphs.h"
#include "kit/area_registry.h"
#include "offers/offer_search_provider.h"

namespace torvana {

void registerOffersArea(AreaRegistry &registry)
{
    DocumentAreaPages pages;
    pages.destination = Destination::offers;
    pages.destinationIcon = ShellIcon::requestQuote;
    pages.destinationOrder = 30;
    pages.listRoute = AppRouteKind::offerList;
    pages.editorRoute = AppRouteKind::offerEditor;
    pages.detailRoute = AppRouteKind::offerDetail;
    pages.listPage = [](AppController &controller, bool embedded) { return createOfferListPage(controller, embedded); };
    pages.editorPage = [](AppController &controller) { return createOfferEditorPage(controller); };
    pages.detailPage = [](AppController &controller, qint64 id) { return createOfferDetailPage(controller, id); };
    pages.createTitle = QStringLiteral("Neues Angebot");
    pages.createOrder = 20;
    pages.tile.key = QStringLiteral("create-offer");
    pages.tile.icon = Icon(AreaIcon::quoteRequest);
    pages.tile.title = QStringLiteral("Angebot");
    pages.tile.subtitle = QStringLiteral("Später in eine Rechnung umwandeln");
    pages.tile.order = 20;
    pages.tile.draftKind = AppDraftKind::offer;
    pages.tile.draftTitle = QStringLiteral("Angebotsentwurf");
    registerDocumentAreaPages(registry, pages);

    registry.addSearchProvider(offerSearchProvider());

    RouteContribution decisionRoute;
    decisionRoute.kind = AppRouteKind::publicOfferDecision;
    decisionRoute.buildPage = [](AppController &controller, const AppRouteMatch &match) {
        return createPublicOfferDecisionPage(controller, match.token);
    };
    registry.addRoute(decisionRoute);
}

} // namespace torvana
