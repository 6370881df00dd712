/*
 * Turns one DocumentAreaPages value into the registry entries of a document kind.
 * documentAreaPages() fills in only the words, the order and the tile, so the caller must add
 * home, routes and the three page functions before registerDocumentAreaPages(). That call copies
 * what it needs, so later changes to the value do not reach the entries.
 */
#include "documents/document_list_area.h"

namespace torvana {

DocumentAreaPages documentAreaPages(const QString &keyPrefix, const QString &singular,
                                    const QString &createTitle, int order)
{
    DocumentAreaPages pages;
    pages.createTitle = createTitle;
    pages.createOrder = order;
    pages.tile.key = QStringLiteral("create-") + keyPrefix;
    pages.tile.title = singular;
    pages.tile.order = order;
    pages.tile.draftTitle = singular + QStringLiteral("sentwurf");
    return pages;
}

void registerDocumentAreaPages(AreaRegistry &registry, const DocumentAreaPages &pages)
{
    DestinationContribution list;
    list.destination = pages.home.destination;
    list.icon = pages.home.icon;
    list.order = pages.home.order;
    // Captures a copy of the function and not the pages reference, since the registry may call it
    // long after this call has returned. True asks for the embedded form; the list route below
    // passes false.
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

    // Copied because pages is const and the tile still needs its page.
    CreateEntryContribution tile = pages.tile;
    tile.buildPage = pages.editorPage;
    registry.addCreateEntry(tile);

    RouteContribution listRoute;
    listRoute.kind = pages.routes.list;
    listRoute.listOf = pages.home.destination;
    listRoute.buildPage = [listPage = pages.listPage](AppController &controller, const AppRouteMatch &) {
        return listPage(controller, false);
    };
    registry.addRoute(listRoute);

    RouteContribution editorRoute;
    editorRoute.kind = pages.routes.editor;
    editorRoute.backTo = pages.home.destination;
    editorRoute.buildPage = [editorPage = pages.editorPage](AppController &controller,
                                                            const AppRouteMatch &) {
        return editorPage(controller);
    };
    registry.addRoute(editorRoute);

    RouteContribution detailRoute;
    detailRoute.kind = pages.routes.detail;
    detailRoute.backTo = pages.home.destination;
    detailRoute.buildPage = [detailPage = pages.detailPage](AppController &controller,
                                                            const AppRouteMatch &match) {
        // Of the three routes here only this one reads its match: the id in the link picks the
        // document.
        return detailPage(controller, match.id);
    };
    registry.addRoute(detailRoute);
}

} // namespace torvana
