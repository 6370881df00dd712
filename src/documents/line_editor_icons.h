#pragma once

#include "kit/icons.h"

class QPainter;

namespace torvana {

// The icons of the line cards and of the editors' recipient panel in the kit's catalogue.
enum class LineEditorIcon {
    arrowUp,
    arrowDown,
    copy,
    list,
    sparkle,
    restart,
    personSearch,
    personAdd,
    place
};

void drawIcon(QPainter &painter, LineEditorIcon icon);

} // namespace torvana
