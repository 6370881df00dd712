#include "documents/document_list_area.h"

namespace torvana {

void registerDocumentAreaPages(AreaRegistry &registry, const DocumentAreaPages &pages)
{
    DestinationContribution list;
    list.destination = pages.destination;
    list.icon = pages.destinationIcon;
    list.order = pages.destinationOrder;
    list.buildPage = [listPage = pages.listPage](const DestinationContext &context) {
        return listPage(*context.controller, true);
    };
    registry.addDestination(list);

    PaletteActionContribution create;
    create.title = pages.createTitle;
    create.icon = Icon(IconKind::add);
    create.group = PaletteActionGroup::create;
    create.keywords = QStringLiteral("neu erstellen anlegen");
    create.order = pages.createOrder;
    create.buildPage = pages.editorPage;
    registry.addPaletteAction(create);

    CreateEntryContribution tile = pages.tile;
    tile.buildPage = pages.editorPage;
    registry.addCreateEntry(tile);

    RouteContribution listRoute;
    listRoute.kind = pages.listRoute;
    listRoute.listOf = pages.destination;
    listRoute.buildPage = [listPage = pages.listPage](AppController &controller, const AppRouteMatch &) {
        return listPage(controller, false);
    };
    registry.addRoute(listRoute);

    RouteContribution editorRoute;
    editorRoute.kind = pages.editorRoute;
    editorRoute.buildPage = [editorPage = pages.editorPage](AppController &controller, const AppRouteMatch &) {
        return editorPage(controller);
    };
    registry.addRoute(editorRoute);

    RouteContribution detailRoute;
    detailRoute.kind = pages.detailRoute;
    detailRoute.buildPage = [detailPage = pages.detailPage](AppController &controller,
                                                            const AppRouteMatch &match) {
        return detailPage(controller, match.id);
    };
    registry.addRoute(detailRoute);
}

} // namespace torvana
