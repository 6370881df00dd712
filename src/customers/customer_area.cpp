/*
 * Enters the customer pages into the area registry, so that navigation, the palette, the create
 * and More pages and the routes can reach them. Each contribution is filled in as a local value
 * and then added; its callback builds a page at the moment it is called, not at registration. The
 * destination builds the list page with true as its second argument, the other ways to the list
 * pass false.
 */
#include "customers/customer_area.h"

#include "core/app_controller.h"
#include "customers/customer_search_provider.h"
#include "kit/area_glyphs.h"
#include "kit/area_registry.h"

namespace torvana {

void registerCustomersArea(AreaRegistry &registry)
{
    DestinationContribution list;
    list.destination = Destination::customers;
    list.icon = Icon(IconKind::people);
    list.order = 50;
    // With this off the handset gets no destination, so there the More row and the palette lead to
    // the list.
    list.handset = false;
    list.buildPage = [](const DestinationContext &context) {
        return createCustomerListPage(*context.controller, true);
    };
    registry.addDestination(list);

    PaletteActionContribution create;
    create.title = QStringLiteral("Neuer Kunde");
    create.icon = Icon(IconKind::person);
    create.group = PaletteActionGroup::create;
    create.keywords = QStringLiteral("kunde anlegen neu");
    create.order = 30;
    create.buildPage = [](AppController &controller) { return createCustomerEditorPage(controller); };
    registry.addPaletteAction(create);

    PaletteActionContribution goToList;
    goToList.title = destinationLabel(Destination::customers);
    goToList.icon = Icon(IconKind::people);
    goToList.keywords = QStringLiteral("kunde kontakt adresse");
    goToList.order = 10;
    // Names the destination whose presence makes this action superfluous.
    goToList.unlessShown = Destination::customers;
    goToList.buildPage = [](AppController &controller) { return createCustomerListPage(controller, false); };
    registry.addPaletteAction(goToList);

    registry.addSearchProvider(customerSearchProvider());

    CreateEntryContribution tile;
    tile.key = QStringLiteral("create-customer");
    tile.icon = Icon(AreaIcon::personAdd);
    tile.title = QStringLiteral("Kunde");
    tile.subtitle = QStringLiteral("Adresse und Kontakt speichern");
    tile.order = 30;
    tile.buildPage = [](AppController &controller) { return createCustomerEditorPage(controller); };
    registry.addCreateEntry(tile);

    MoreRowContribution row;
    row.group = MoreGroup::work;
    row.order = 10;
    row.row = [](AppController &controller) -> std::optional<MoreRow> {
        // Read whenever the row callback runs, so the subtitle follows the count of that moment.
        const qint64 customers = controller.customerCount();
        MoreRow more;
        more.icon = Icon(IconKind::people);
        more.title = destinationLabel(Destination::customers);
        // German needs the singular for exactly 1; 0 reads "0 Kunden".
        more.subtitle = customers == 1 ? QStringLiteral("1 Kunde")
                                       : QString::number(customers) + QStringLiteral(" Kunden");
        more.key = QStringLiteral("more-customers");
        // The inner callback takes no argument, so it has to carry the controller itself. It keeps
        // a plain pointer, which means the controller must outlive the row.
        AppController *owner = &controller;
        more.buildPage = [owner] { return createCustomerListPage(*owner, false); };
        return more;
    };
    registry.addMoreRow(row);

    RouteContribution listRoute;
    listRoute.kind = AppRouteKind::customerList;
    listRoute.listOf = Destination::customers;
    listRoute.buildPage = [](AppController &controller, const AppRouteMatch &) {
        return createCustomerListPage(controller, false);
    };
    registry.addRoute(listRoute);

    RouteContribution editorRoute;
    editorRoute.kind = AppRouteKind::customerEditor;
    // A page opened by a link has no page beneath it, so the route names the destination that
    // going back leads to.
    editorRoute.backTo = Destination::customers;
    editorRoute.buildPage = [](AppController &controller, const AppRouteMatch &) {
        return createCustomerEditorPage(controller);
    };
    registry.addRoute(editorRoute);

    RouteContribution detailRoute;
    detailRoute.kind = AppRouteKind::customerDetail;
    detailRoute.backTo = Destination::customers;
    detailRoute.buildPage = [](AppController &controller, const AppRouteMatch &match) {
        // The id comes from the matched route; the page loads the customer by it.
        return createCustomerDetailPage(controller, match.id);
    };
    registry.addRoute(detailRoute);
}

} // namespace torvana
