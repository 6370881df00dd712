#pragma once

namespace torvana {

class AreaRegistry;

// Recurring invoices: the palette's entry, the More row and the routes.
void registerRecurringArea(AreaRegistry &registry);

} // namespace torvana
