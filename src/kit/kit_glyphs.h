#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace torvana {

// Glyphs of the list and form controls that the icon set does not have yet, drawn on
// the same 24-unit outline grid as the kit's icons.
enum class KitGlyph {
    chevronLeft,
    chevronUp,
    chevronDown,
    sliders, // filter settings
    block,   // an entry that cannot be chosen
};

void paintKitGlyph(QPainter &painter, KitGlyph glyph, const QRectF &rect, const QColor &color);
QIcon kitGlyphIcon(KitGlyph glyph, const QColor &color);

} // namespace torvana
