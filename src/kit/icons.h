#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>

#include <functional>
#include <initializer_list>

class QPainter;

namespace torvana {

// The client's icons, drawn as outlines on a 24-unit grid so that they stay sharp at
// every size and take any colour.
enum class IconKind {
    info,
    checkCircle,
    checkCircleFilled,
    warning,
    errorOutline,
    help,
    deleteBin,
    cloudOff,
    refresh,
    arrowForward,
    arrowBack,
    openInNew,
    chevronRight,
    chevronLeft,
    chevronUp,
    chevronDown,
    close,
    check,
    add,
    search,
    document,
    receipt,
    person,
    business,
    calendar,
    mail,
    euro,
    inbox,
    schedule,
    send,
    download,
    edit,
    moreHorizontal,
    sliders, // filter settings
    block,   // an entry that cannot be chosen
};

void paintIcon(QPainter &painter, IconKind kind, const QRectF &rect, const QColor &color);
// An icon of the kind for buttons and actions, sharp at every size and pixel density.
QIcon kitIcon(IconKind kind, const QColor &color);
// Draws the kind on a painter already set up for the grid (see GlyphPainter), so that
// other icon sets can reuse the kit's shapes.
void drawIcon(QPainter &painter, IconKind kind);

// The one way every icon set of the client draws: a glyph is drawn in the units of a
// 24 x 24 grid with the painter's pen (2 units wide, round caps and joins, in the
// icon's colour) and no brush.
using GlyphPainter = std::function<void(QPainter &painter)>;

// Draws the glyph straight onto the painter, its grid stretched over `rect`.
void drawGlyph(QPainter &painter, const QRectF &rect, const QColor &color, const GlyphPainter &draw);
// The glyph in a transparent square image `side` logical pixels wide at the pixel ratio.
QPixmap renderGlyph(double side, double ratio, const QColor &color, const GlyphPainter &draw);
// Paints the glyph centred in `rect`, sharp at the painter's pixel density. It is drawn
// into an image of its own first: cut-outs must not punch holes into what lies below.
void paintGlyph(QPainter &painter, const QRectF &rect, const QColor &color, const GlyphPainter &draw);
// The glyph as an icon for buttons and actions in the colour, faded when disabled.
QIcon glyphIcon(GlyphPainter draw, const QColor &color);

// Shapes that the icon sets share, in grid units.
namespace glyph {

QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false);
QPainterPath circle(double cx, double cy, double r);
// A filled disc in the pen's colour.
void dot(QPainter &p, double cx, double cy, double r);
// Fills the path in the pen's colour.
void fill(QPainter &p, const QPainterPath &path);
// Clears the stroke of the path, `width` wide, out of what was drawn: a cut-out.
void knockOut(QPainter &p, const QPainterPath &path, double width);
// The corner-to-corner slash of the "off" forms, with a gap cleared on both sides.
void slash(QPainter &p);

} // namespace glyph

} // namespace torvana
