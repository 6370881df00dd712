#pragma once

#include "kit/area_registry.h"

namespace torvana {

// The command palette's search over the selected company's invoices.
PaletteSearchContribution invoiceSearchProvider();

// How the palette shows a found invoice.
PaletteHit invoicePaletteHit(AppController &controller, const QJsonObject &invoice);

} // namespace torvana
