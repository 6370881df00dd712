/*
 * Adds the overview destination to the registry, with a callback that builds its page.
 */
#include "dashboard/dashboard_area.h"

#include "kit/area_registry.h"

namespace torvana {

void registerDashboardArea(AreaRegistry &registry)
{
    DestinationContribution overview;
    overview.destination = Destination::overview;
    overview.icon = ShellIcon::house;
    overview.order = 10;
    // The controller pointer is dereferenced, so the context must carry one.
    overview.buildPage = [](const DestinationContext &context) {
        return createOverviewPage(*context.controller, context.openDestination);
    };
    registry.addDestination(overview);
}

} // namespace torvana
