#pragma once

namespace torvana {

class AreaRegistry;

// Offers: their list as a destination, the palette's offer search and create action,
// the create tile with its draft, and the routes, the customer's public decision page
// included.
void registerOffersArea(AreaRegistry &registry);

} // namespace torvana
