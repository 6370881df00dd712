/*
 * Registers the dunning page with the shell in four places: as a destination, a palette action, a
 * row of the More page and a route. All four open createDunningPage, with true for the destination
 * and false for the others. The callbacks run later than the registration and take the controller
 * they are given then.
 */
#include "dunning/dunning_area.h"

#include "core/app_controller.h"
#include "kit/app_count_badge.h"
#include "kit/area_registry.h"

#include <algorithm>

namespace torvana {

void registerDunningArea(AreaRegistry &registry)
{
    DestinationContribution page;
    page.destination = Destination::dunning;
    page.icon = ShellIcon::notificationImportant;
    page.order = 40;
    // Keeps the destination off handsets, where the More row below leads to the same page.
    page.handset = false;
    page.buildPage = [](const DestinationContext &context) {
        return createDunningPage(*context.controller, true);
    };
    registry.addDestination(page);

    PaletteActionContribution goTo;
    goTo.title = destinationLabel(Destination::dunning);
    goTo.icon = Icon(ShellIcon::notificationImportant);
    goTo.keywords = QStringLiteral("mahnen zahlungserinnerung überfällig forderung");
    goTo.order = 20;
    goTo.unlessShown = Destination::dunning;
    goTo.buildPage = [](AppController &controller) { return createDunningPage(controller, false); };
    registry.addPaletteAction(goTo);

    MoreRowContribution row;
    row.group = MoreGroup::work;
    row.order = 20;
    row.row = [](AppController &controller) -> std::optional<MoreRow> {
        MoreRow more;
        more.icon = Icon(ShellIcon::notificationImportant);
        more.title = destinationLabel(Destination::dunning);
        more.subtitle = QStringLiteral("Überfällige Rechnungen mahnen");
        more.key = QStringLiteral("more-dunning");
        // The page builder runs after this callback has returned, so it keeps a pointer to the
        // controller, which must outlive the row.
        AppController *owner = &controller;
        more.buildPage = [owner] { return createDunningPage(*owner, false); };
        // Read once when the row is built; the badge shows this copy until the row is built again.
        // With a count of 0 no trailing widget is set.
        const qint64 overdue = controller.overdueInvoiceCount();
        if (overdue >= 1) {
            more.buildTrailing = [overdue]() -> QWidget * {
                // The label keeps the full count while the badge gets the capped one: 5000 overdue
                // invoices pass 1000 to the badge but read "5000 überfällige Rechnungen".
                const QString label =
                    overdue == 1 ? QStringLiteral("1 überfällige Rechnung")
                                 : QString::number(overdue) + QStringLiteral(" überfällige Rechnungen");
                // The badge caps its text at "99+"; a huge count must not overflow the int.
                auto *badge = new AppCountBadge(int(std::min<qint64>(overdue, 1000)), label);
                badge->setObjectName(QStringLiteral("more-dunning-badge"));
                return badge;
            };
        }
        return more;
    };
    registry.addMoreRow(row);

    RouteContribution route;
    route.kind = AppRouteKind::dunning;
    route.backTo = Destination::dunning;
    route.buildPage = [](AppController &controller, const AppRouteMatch &) {
        return createDunningPage(controller, false);
    };
    registry.addRoute(route);
}

} // namespace torvana
