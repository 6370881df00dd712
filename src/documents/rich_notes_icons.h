#pragma once

#include "kit/icons.h"

class QPainter;

namespace torvana {

// The notes field's format buttons' icons in the kit's catalogue.
enum class RichNotesIcon { bold, italic, underline, bulletList };

void drawIcon(QPainter &painter, RichNotesIcon icon);

} // namespace torvana
