#pragma once

#include "shell/shell_icons.h"

#include <QString>

namespace torvana {

// One destination of the home shell. The label is its identity everywhere: selection,
// visited pages, scroll positions and the keys of its controls.
struct ShellDestination
{
    QString label;
    Icon icon; // drawn outlined, and filled while selected

    bool operator==(const ShellDestination &) const = default;
};

} // namespace torvana
