#pragma once

#include "kit/icons.h"

class QPainter;

namespace torvana {

// The overview's own pictograms, beside the kit's catalogue.
enum class OverviewIcon {
    trendingUp,    // a rising zigzag with an arrow head: revenue
    calendarCross, // a calendar with a cross: overdue
    calendarDay,   // a calendar with one marked day: due soon
    calendarMonth, // a calendar with a grid of days
};

void drawIcon(QPainter &painter, OverviewIcon icon);

} // namespace torvana
