#pragma once

namespace torvana {

class AreaRegistry;

// Company settings: the companies page in the palette and the More page, the team,
// the service templates and the custom units.
void registerCompanyArea(AreaRegistry &registry);

} // namespace torvana
