/*
 * Puts the invoice pages into the registry in one pass: first the list, editor and detail pages as
 * a bundle shared with other document kinds, then the designer, which gets its own destination,
 * palette action and More row. Pages are handed over as lambdas, so none is built during
 * registration.
 */
#include "invoices/invoice_area.h"

#include "documents/document_list_area.h"
#include "invoices/invoice_search_provider.h"
#include "kit/area_glyphs.h"
#include "kit/area_registry.h"

namespace torvana {

void registerInvoicesArea(AreaRegistry &registry)
{
    // The call returns a partly filled bundle. The lines below add the invoice's own parts, and
    // all of them have to be set before registerDocumentAreaPages takes the bundle.
    DocumentAreaPages pages = documentAreaPages(QStringLiteral("invoice"), QStringLiteral("Rechnung"),
                                                QStringLiteral("Neue Rechnung"), 10);
    pages.home = {Destination::invoices, ShellIcon::receipt, 20};
    pages.routes = {AppRouteKind::invoiceList, AppRouteKind::invoiceEditor, AppRouteKind::invoiceDetail};
    pages.listPage = createInvoiceListPage;
    // A new invoice, and the detail page without a dialog opened at once.
    pages.editorPage = [](AppController &controller) { return createInvoiceEditorPage(controller); };
    pages.detailPage = [](AppController &controller, qint64 id) {
        return createInvoiceDetailPage(controller, id);
    };
    pages.tile.icon = Icon(IconKind::receipt);
    pages.tile.subtitle = QStringLiteral("Leistungen abrechnen und senden");
    pages.tile.draftKind = AppDraftKind::invoice;
    registerDocumentAreaPages(registry, pages);

    // The designer is a single page without list, editor or detail routes, so it is registered by
    // hand instead of through the bundle.
    DestinationContribution designer;
    designer.destination = Destination::invoiceDesigner;
    designer.icon = ShellIcon::designTools;
    designer.order = 70;
    designer.handset = false;
    designer.buildPage = [](const DestinationContext &context) {
        return createInvoiceDesignerPage(*context.controller);
    };
    registry.addDestination(designer);

    PaletteActionContribution goToDesigner;
    goToDesigner.title = destinationLabel(Destination::invoiceDesigner);
    goToDesigner.icon = Icon(ShellIcon::designTools);
    goToDesigner.order = 50;
    goToDesigner.unlessShown = Destination::invoiceDesigner;
    goToDesigner.buildPage = [](AppController &controller) { return createInvoiceDesignerPage(controller); };
    registry.addPaletteAction(goToDesigner);

    registry.addSearchProvider(invoiceSearchProvider());

    MoreRowContribution designerRow;
    designerRow.group = MoreGroup::account;
    designerRow.order = 30;
    // Filling the row builds no page yet. The page is created when row.buildPage is called, after
    // this lambda has returned, so the controller behind the captured pointer must outlive the
    // row.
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
}

} // namespace torvana
