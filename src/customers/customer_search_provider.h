#pragma once

#include "kit/area_registry.h"

namespace torvana {

// The command palette's search over the selected company's customers.
PaletteSearchContribution customerSearchProvider();

// How the palette shows a found customer.
PaletteHit customerPaletteHit(AppController &controller, const QJsonObject &customer);
// The customer's second line: postal code and city, else the e-mail address.
QString commandPaletteCustomerDetail(const QJsonObject &customer);

} // namespace torvana
