/*
 * Hooks the recurring invoices into the registry with one palette action, one More row and two
 * routes. No page is created while registering: each contribution carries a callback that builds
 * its page once it is called. The palette action, the row and the list route all end at the same
 * list page, while the detail route opens a single series.
 */
#include "recurring/recurring_area.h"

#include "kit/area_glyphs.h"
#include "kit/area_registry.h"

namespace torvana {

void registerRecurringArea(AreaRegistry &registry)
{
    const QString title = QStringLiteral("Wiederkehrende Rechnungen");

    PaletteActionContribution goTo;
    goTo.title = title;
    goTo.icon = Icon(IconKind::calendar);
    goTo.keywords = QStringLiteral("wiederkehrend abo serie vorlage monatlich");
    goTo.order = 30;
    goTo.buildPage = [](AppController &controller) { return createRecurringInvoiceListPage(controller); };
    registry.addPaletteAction(goTo);

    MoreRowContribution row;
    row.group = MoreGroup::work;
    row.order = 30;
    row.row = [title](AppController &controller) -> std::optional<MoreRow> {
        MoreRow more;
        more.icon = Icon(AreaIcon::calendarRepeat);
        more.title = title;
        more.subtitle = QStringLiteral("Vorlagen mit festem Rhythmus");
        more.key = QStringLiteral("more-recurring");
        // The row's page callback takes no arguments, so it holds the controller by address, and
        // the controller must outlive the row.
        AppController *owner = &controller;
        more.buildPage = [owner] { return createRecurringInvoiceListPage(*owner); };
        return more;
    };
    registry.addMoreRow(row);

    RouteContribution listRoute;
    listRoute.kind = AppRouteKind::recurringInvoiceList;
    listRoute.buildPage = [](AppController &controller, const AppRouteMatch &) {
        return createRecurringInvoiceListPage(controller);
    };
    registry.addRoute(listRoute);

    RouteContribution detailRoute;
    detailRoute.kind = AppRouteKind::recurringInvoiceDetail;
    detailRoute.buildPage = [](AppController &controller, const AppRouteMatch &match) {
        return createRecurringInvoiceDetailPage(controller, match.id);
    };
    registry.addRoute(detailRoute);
}

} // namespace torvana
