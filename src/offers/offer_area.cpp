#include "offers/offer_area.h"

#include "kit/area_glyphs.h"
#include "kit/area_registry.h"
#include "offers/offer_search_provider.h"

namespace torvana {

void registerOffersArea(AreaRegistry &registry)
{
    DestinationContribution list;
    list.destination = Destination::offers;
    list.icon = ShellIcon::requestQuote;
    list.order = 30;
    list.buildPage = [](const DestinationContext &context) {
        return createOfferListPage(*context.controller, true);
    };
    registry.addDestination(list);

    PaletteActionContribution create;
    create.title = QStringLiteral("Neues Angebot");
    create.icon = Icon(IconKind::add);
    create.group = PaletteActionGroup::create;
    create.keywords = QStringLiteral("neu erstellen anlegen");
    create.order = 20;
    create.buildPage = [](AppController &controller) { return createOfferEditorPage(controller); };
    registry.addPaletteAction(create);

    registry.addSearchProvider(offerSearchProvider());

    CreateEntryContribution tile;
    tile.key = QStringLiteral("create-offer");
    tile.icon = Icon(AreaIcon::quoteRequest);
    tile.title = QStringLiteral("Angebot");
    tile.subtitle = QStringLiteral("Später in eine Rechnung umwandeln");
    tile.order = 20;
    tile.buildPage = [](AppController &controller) { return createOfferEditorPage(controller); };
    tile.draftKind = AppDraftKind::offer;
    tile.draftTitle = QStringLiteral("Angebotsentwurf");
    registry.addCreateEntry(tile);

    RouteContribution listRoute;
    listRoute.kind = AppRouteKind::offerList;
    listRoute.listOf = Destination::offers;
    listRoute.buildPage = [](AppController &controller, const AppRouteMatch &) {
        return createOfferListPage(controller, false);
    };
    registry.addRoute(listRoute);

    RouteContribution editorRoute;
    editorRoute.kind = AppRouteKind::offerEditor;
    editorRoute.buildPage = [](AppController &controller, const AppRouteMatch &) {
        return createOfferEditorPage(controller);
    };
    registry.addRoute(editorRoute);

    RouteContribution detailRoute;
    detailRoute.kind = AppRouteKind::offerDetail;
    detailRoute.buildPage = [](AppController &controller, const AppRouteMatch &match) {
        return createOfferDetailPage(controller, match.id);
    };
    registry.addRoute(detailRoute);

    RouteContribution decisionRoute;
    decisionRoute.kind = AppRouteKind::publicOfferDecision;
    decisionRoute.buildPage = [](AppController &controller, const AppRouteMatch &match) {
        return createPublicOfferDecisionPage(controller, match.token);
    };
    registry.addRoute(decisionRoute);
}

} // namespace torvana
