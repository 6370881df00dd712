#pragma once

namespace torvana {

class AreaRegistry;

// The dashboard: the overview as the shell's first destination.
void registerDashboardArea(AreaRegistry &registry);

} // namespace torvana
