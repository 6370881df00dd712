#pragma once

#include "kit/icons.h"

class QPainter;

namespace torvana {

// Icons of the recurring series' actions that the catalogue lacks.
enum class RecurringIcon { pause, play, archive };

void drawIcon(QPainter &painter, RecurringIcon icon);

} // namespace torvana
