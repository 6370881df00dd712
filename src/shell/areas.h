#pragma once

namespace torvana {

class AreaRegistry;

// Adds every area of the client, one registration each.
void registerAllAreas(AreaRegistry &registry);

// The registry of every area, built on first use.
const AreaRegistry &appAreas();

} // namespace torvana
