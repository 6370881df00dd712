#pragma once

#include "kit/icons.h"

class QPainter;

namespace torvana {

// Icons of the areas' menu rows and create tiles that the kit's own kinds lack, in the
// kit's catalogue.
enum class AreaIcon {
    calendarRepeat,
    list,
    ruler,
    chartSearch,
    calculator,
    headset,
    feedback,
    flag,
    personAdd,
    quoteRequest,
    storefrontAdd,
    bank,
    locationPin,
    banknote,
    palette,
    signOut,
    group,
};

void drawIcon(QPainter &painter, AreaIcon icon);

} // namespace torvana
