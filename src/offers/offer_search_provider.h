#pragma once

#include "kit/area_registry.h"

namespace torvana {

// The command palette's search over the selected company's offers.
PaletteSearchContribution offerSearchProvider();

// How the palette shows a found offer.
PaletteHit offerPaletteHit(AppController &controller, const QJsonObject &offer);

} // namespace torvana
