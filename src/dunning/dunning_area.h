#pragma once

namespace torvana {

class AreaRegistry;

// Dunning: a destination on desktop widths (and in the palette and the More page, with
// the overdue count, otherwise) and its route.
void registerDunningArea(AreaRegistry &registry);

} // namespace torvana
