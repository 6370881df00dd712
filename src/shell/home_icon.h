#pragma once

#include <QColor>
#include <QIcon>

namespace torvana {

// The shell's house glyph as a button icon in the colour, sharp at every size.
QIcon homeIcon(const QColor &color);

} // namespace torvana
