#pragma once

namespace torvana {

class AreaRegistry;

// The account: profile and security in the palette, the More page and the profile
// links, and the onboarding in the More page's help.
void registerAccountArea(AreaRegistry &registry);

} // namespace torvana
