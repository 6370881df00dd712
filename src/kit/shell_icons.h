#pragma once

#include "kit/icons.h"

class QPainter;

namespace torvana {

// The shell's navigation and header icons in the kit's catalogue. Each destination has
// an outlined form and a filled one for the selected destination. They live in the kit
// because the areas name the icons of the destinations, palette entries and rows they
// contribute.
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
