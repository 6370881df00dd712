#pragma once

#include "kit/icons.h"

class QPainter;

namespace torvana {

// The icons of the timelines (activity card and invoice history) that the catalogue lacks.
enum class ActivityIcon {
    history,    // a clock with a turning arrow
    historyOff, // the same, struck through: nothing recorded yet
    timeline,   // dots on a line: the whole history
    lockClosed,
    lockOpen,
    bellAlert, // a bell with an exclamation mark
    mailCheck, // an envelope with a check mark
    noteAdd,   // a note with a plus
    notePen,   // a note with a pencil
    pageAdd,   // a folded page with a plus
    pagePen,   // a folded page with a pencil
    personGear,
    personCircle,
    gear,
    cancelCircle,
    trayArrow, // a tray with an arrow into it
};

void drawIcon(QPainter &painter, ActivityIcon icon);

} // namespace torvana
