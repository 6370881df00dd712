#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>

#include <functional>
#include <initializer_list>
#include <type_traits>

class QPainter;

namespace torvana {

// The icon catalogue. Every icon of the client is drawn as an outline on a 24-unit grid
// so that it stays sharp at every size and takes any colour. The kit's own icons are
// the kinds below; a feature adds its icons as an enum of its own together with
//     void drawIcon(QPainter &painter, TheEnum icon);
// (or with an IconForm as third parameter when it has filled forms) in the same
// namespace, and the catalogue takes them as Icon like the kit's.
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
    sliders,     // filter settings
    block,       // an entry that cannot be chosen
    shield,      // security, confirming a second factor
    people,      // customers; has a filled form
    syncProblem, // the device's state no longer matches the service's
    eye,         // look at a document or a preview
    lockOpen,    // an unlocked (editable) document
};

// Icons of the navigation have a filled form for the selected destination.
enum class IconForm { outlined, filled };

// Draws the kind on a painter already set up for the grid (see GlyphPainter), so that
// other icon sets can reuse the kit's shapes.
void drawIcon(QPainter &painter, IconKind kind, IconForm form = IconForm::outlined);

// The one way every icon set of the client draws: a glyph is drawn in the units of a
// 24 x 24 grid with the painter's pen (2 units wide, round caps and joins, in the
// icon's colour) and no brush.
using GlyphPainter = std::function<void(QPainter &painter)>;

// One entry of the catalogue: a kit icon or a feature's, in one of its forms. Small and
// copyable; two entries are equal when they draw the same.
class Icon
{
public:
    template <typename Set>
    requires std::is_enum_v<Set> && requires(QPainter &p, Set icon) { drawIcon(p, icon); }
    Icon(Set icon, IconForm form = IconForm::outlined) // NOLINT: every set's enum converts
        : m_draw(&drawEntry<Set>), m_value(int(icon)), m_form(form)
    {
    }

    IconForm form() const { return m_form; }
    Icon withForm(IconForm form) const;
    // Draws on a painter set up for the grid.
    void draw(QPainter &painter) const { m_draw(painter, m_value, m_form); }
    GlyphPainter glyph() const;
    // Tells icons apart for keeping their drawn images.
    QString key() const;

    bool operator==(const Icon &) const = default;

private:
    using Draw = void (*)(QPainter &, int, IconForm);

    template <typename Set> static void drawEntry(QPainter &painter, int value, IconForm form)
    {
        if constexpr (requires { drawIcon(painter, Set(value), form); })
            drawIcon(painter, Set(value), form);
        else
            drawIcon(painter, Set(value));
    }

    Draw m_draw;
    int m_value;
    IconForm m_form;
};

// Paints the icon centred in `rect` in the colour, sharp at the painter's pixel density.
void paintIcon(QPainter &painter, const Icon &icon, const QRectF &rect, const QColor &color);
// The icon for buttons and actions, sharp at every size and pixel density.
QIcon kitIcon(const Icon &icon, const QColor &color);

// Draws the glyph straight onto the painter, its grid stretched over `rect`.
void drawGlyph(QPainter &painter, const QRectF &rect, const QColor &color, const GlyphPainter &draw);
// The glyph in a transparent square image `side` logical pixels wide at the pixel ratio.
QPixmap renderGlyph(double side, double ratio, const QColor &color, const GlyphPainter &draw);
// Paints the glyph centred in `rect`, sharp at the painter's pixel density. It is drawn
// into an image of its own first: cut-outs must not punch holes into what lies below.
void paintGlyph(QPainter &painter, const QRectF &rect, const QColor &color, const GlyphPainter &draw);

// Shapes that the icon sets share, in grid units.
namespace glyph {

QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false);
QPainterPath circle(double cx, double cy, double r);
// A filled disc in the pen's colour.
void dot(QPainter &p, double cx, double cy, double r);
// Fills the path in the pen's colour.
void fill(QPainter &p, const QPainterPath &path);
// Strokes the path, and for the filled form fills it in the pen's colour as well.
void shape(QPainter &p, const QPainterPath &path, bool filled);
// Clears the inside of the path out of what was drawn: a filled cut-out.
void knockOutFill(QPainter &p, const QPainterPath &path);
// Clears the stroke of the path, `width` wide, out of what was drawn: a cut-out.
void knockOut(QPainter &p, const QPainterPath &path, double width);
// The corner-to-corner slash of the "off" forms, with a gap cleared on both sides.
void slash(QPainter &p);

} // namespace glyph

} // namespace torvana
