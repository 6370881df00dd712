#pragma once

#include <QColor>
#include <QIcon>

namespace torvana {

// The format buttons' icons of the notes field, drawn on the kit's 24-unit grid.
enum class RichNotesIcon { bold, italic, underline, bulletList };

QIcon richNotesIcon(RichNotesIcon icon, const QColor &color);

} // namespace torvana
