#pragma once

#include "kit/icons.h"

class QPainter;

namespace torvana::areaGlyph {

// The kit icon of the kind as a glyph.
GlyphPainter of(IconKind kind);

// Glyphs of the areas' menu rows and create tiles that the kit's icons lack, drawn on
// the kit's 24-unit grid.
void calendarRepeat(QPainter &p);
void list(QPainter &p);
void ruler(QPainter &p);
void chartSearch(QPainter &p);
void calculator(QPainter &p);
void shield(QPainter &p);
void headset(QPainter &p);
void feedback(QPainter &p);
void flag(QPainter &p);
void personAdd(QPainter &p);
void quoteRequest(QPainter &p);

} // namespace torvana::areaGlyph
