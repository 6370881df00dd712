#pragma once

#include "kit/icons.h"

class QPainter;

namespace torvana {

// The shell's navigation and header icons in the kit's catalogue. Each destination has
// an outlined form and a filled one for the selected destination.
enum class ShellIcon {
    house,
    receipt,
    requestQuote,
    notificationImportant,
    statistics,
    designTools,
    bell,
};

void drawIcon(QPainter &painter, ShellIcon icon, IconForm form = IconForm::outlined);

} // namespace torvana
