#pragma once

#include "kit/icons.h"

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace torvana {

// The glyphs of the shell's navigation and header. Each destination has a plain
// (outlined) and a selected (filled) form. They live in the kit because the areas name
// the icons of the destinations, palette entries and rows they contribute.
enum class ShellIcon {
    house,
    receipt,
    requestQuote,
    notificationImportant,
    people,
    statistics,
    designTools,
    moreHorizontal,
    bell,
    search,
    add,
    back,
    refresh,
};

// The glyph on the kit's 24-unit grid, for controls that paint glyphs themselves.
GlyphPainter shellGlyph(ShellIcon icon, bool filled);

void paintShellIcon(QPainter &painter, ShellIcon icon, bool filled, const QRectF &rect, const QColor &color);
// The glyph as a button icon in the colour, sharp at every size.
QIcon shellIcon(ShellIcon icon, bool filled, const QColor &color);

} // namespace torvana
