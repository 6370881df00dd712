#pragma once

#include "kit/destination.h"
#include "kit/shell_icons.h"

#include <QString>

namespace torvana {

// One destination of the home shell as its navigation shows it. Its label comes from
// the destination's table and names its controls ("shell-tab-" + label).
struct ShellDestination
{
    Destination destination;
    Icon icon; // drawn outlined, and filled while selected

    QString label() const { return destinationLabel(destination); }

    bool operator==(const ShellDestination &) const = default;
};

} // namespace torvana
