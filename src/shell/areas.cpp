/*
 * Collects the registrations of the separate areas in one registry for the whole process; appAreas
 * fills it on its first call and then hands out the same const object.
 */
#include "shell/areas.h"

#include "auth/account_area.h"
#include "company/company_area.h"
#include "customers/customer_area.h"
#include "dashboard/dashboard_area.h"
#include "dunning/dunning_area.h"
#include "invoices/invoice_area.h"
#include "kit/area_registry.h"
#include "offers/offer_area.h"
#include "recurring/recurring_area.h"
#include "shell/more_page.h"
#include "tools/tools_area.h"

namespace torvana {

void registerAllAreas(AreaRegistry &registry)
{
    registerDashboardArea(registry);
    registerInvoicesArea(registry);
    registerOffersArea(registry);
    registerDunningArea(registry);
    registerCustomersArea(registry);
    registerRecurringArea(registry);
    registerToolsArea(registry);
    registerCompanyArea(registry);
    registerAccountArea(registry);
    registerMoreDestination(registry);
}

const AreaRegistry &appAreas()
{
    // The lambda lets the registry be filled before it becomes const, and a local static is
    // initialised once even if threads call at the same time.
    static const AreaRegistry registry = [] {
        AreaRegistry built;
        registerAllAreas(built);
        return built;
    }();
    return registry;
}

} // namespace torvana
