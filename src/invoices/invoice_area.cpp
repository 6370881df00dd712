#include "invoices/invoice_area.h"

#include "invoices/invoice_search_provider.h"
#include "kit/area_glyphs.h"
#include "kit/area_registry.h"

namespace torvana {

void registerInvoicesArea(AreaRegistry &registry)
{
    DestinationContribution list;
    list.destination = Destination::invoices;
    list.icon = ShellIcon::receipt;
    list.order = 20;
    list.buildPage = [](const DestinationContext &context) {
        return createInvoiceListPage(*context.controller, true);
    };
    registry.addDestination(list);

    DestinationContribution designer;
    designer.destination = Destination::invoiceDesigner;
    designer.icon = ShellIcon::designTools;
    designer.order = 70;
    designer.handset = false;
    designer.buildPage = [](const DestinationContext &context) {
        return createInvoiceDesignerPage(*context.controller);
    };
    registry.addDestination(designer);

    PaletteActionContribution create;
    create.title = QStringLiteral("Neue Rechnung");
    create.icon = Icon(IconKind::add);
    create.group = PaletteActionGroup::create;
    create.keywords = QStringLiteral("neu erstellen anlegen");
    create.order = 10;
    create.buildPage = [](AppController &controller) { return createInvoiceEditorPage(controller); };
    registry.addPaletteAction(create);

    PaletteActionContribution goToDesigner;
    goToDesigner.title = destinationLabel(Destination::invoiceDesigner);
    goToDesigner.icon = Icon(ShellIcon::designTools);
    goToDesigner.order = 50;
    goToDesigner.unlessShown = Destination::invoiceDesigner;
    goToDesigner.buildPage = [](AppController &controller) { return createInvoiceDesignerPage(controller); };
    registry.addPaletteAction(goToDesigner);

    registry.addSearchProvider(invoiceSearchProvider());

    CreateEntryContribution tile;
    tile.key = QStringLiteral("create-invoice");
    tile.icon = Icon(IconKind::receipt);
    tile.title = QStringLiteral("Rechnung");
    tile.subtitle = QStringLiteral("Leistungen abrechnen und senden");
    tile.order = 10;
    tile.buildPage = [](AppController &controller) { return createInvoiceEditorPage(controller); };
    tile.draftKind = AppDraftKind::invoice;
    tile.draftTitle = QStringLiteral("Rechnungsentwurf");
    registry.addCreateEntry(tile);

    MoreRowContribution designerRow;
    designerRow.group = MoreGroup::account;
    designerRow.order = 30;
    designerRow.row = [](AppController &controller) -> std::optional<MoreRow> {
        MoreRow row;
        row.icon = Icon(ShellIcon::designTools);
        row.title = destinationLabel(Destination::invoiceDesigner);
        row.subtitle = QStringLiteral("Vorlagen auswählen und JRXML pflegen");
        AppController *owner = &controller;
        row.buildPage = [owner] { return createInvoiceDesignerPage(*owner); };
        return row;
    };
    registry.addMoreRow(designerRow);

    RouteContribution listRoute;
    listRoute.kind = AppRouteKind::invoiceList;
    listRoute.listOf = Destination::invoices;
    listRoute.buildPage = [](AppController &controller, const AppRouteMatch &) {
        return createInvoiceListPage(controller, false);
    };
    registry.addRoute(listRoute);

    RouteContribution editorRoute;
    editorRoute.kind = AppRouteKind::invoiceEditor;
    editorRoute.buildPage = [](AppController &controller, const AppRouteMatch &) {
        return createInvoiceEditorPage(controller);
    };
    registry.addRoute(editorRoute);

    RouteContribution detailRoute;
    detailRoute.kind = AppRouteKind::invoiceDetail;
    detailRoute.buildPage = [](AppController &controller, const AppRouteMatch &match) {
        return createInvoiceDetailPage(controller, match.id, false, false);
    };
    registry.addRoute(detailRoute);
}

} // namespace torvana
