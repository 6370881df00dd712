#pragma once

namespace torvana {

// Where the application stands in its lifecycle, as the shell reports it.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

} // namespace torvana
