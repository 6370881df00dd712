#pragma once

namespace torvana {

class AreaRegistry;

// Tools and support: the transaction analysis (a destination on desktop widths), the
// calculators, the export, the live chat and the feedback page.
void registerToolsArea(AreaRegistry &registry);

} // namespace torvana
