#pragma once

namespace torvana {

class AreaRegistry;

// Customers: their list as a destination on desktop widths (and in the palette and the
// More page otherwise), the palette's customer search and create action, the create
// tile and the routes.
void registerCustomersArea(AreaRegistry &registry);

} // namespace torvana
