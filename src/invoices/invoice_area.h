#pragma once

namespace torvana {

class AreaRegistry;

// Invoices: their list and the designer as destinations, the palette's invoice search
// and actions, the create tile with its draft, the designer's More row and the routes.
void registerInvoicesArea(AreaRegistry &registry);

} // namespace torvana
