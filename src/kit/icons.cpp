/*
 * Draws the icon catalogue and turns its glyphs into images. drawIcon and the glyph helpers issue
 * strokes in 24-unit grid coordinates, and drawGlyph maps that grid onto a rectangle and sets up
 * the pen they rely on. renderGlyph runs this on a transparent pixmap, so cut-outs clear only the
 * glyph's own pixels. paintIcon and the icon engine behind kitIcon reach renderGlyph through
 * iconPixmap, which keeps results in QPixmapCache, while paintGlyph renders anew on every call.
 */
#include "kit/icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <cmath>

namespace torvana {

namespace glyph {

QPainterPath polyline(std::initializer_list<QPointF> points, bool closed)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    // Closing joins the last point to the first with a proper line join; merely drawing back to
    // the start would leave two caps there. An empty list gives an empty path.
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath circle(double cx, double cy, double r)
{
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

void dot(QPainter &p, double cx, double cy, double r)
{
    // Read before the pen is replaced: a NoPen pen no longer carries the icon's colour. The same
    // order matters in fill().
    const QColor color = p.pen().color();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(cx, cy), r, r);
    p.restore();
}

void fill(QPainter &p, const QPainterPath &path)
{
    const QColor color = p.pen().color();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
    p.restore();
}

// The filled form keeps the pen, so it is stroked as well and its outer edge matches the outlined
// form's. fill() drops the pen and ends exactly at the path, one unit further in with the usual
// pen of 2.
void shape(QPainter &p, const QPainterPath &path, bool filled)
{
    if (!filled) {
        p.drawPath(path);
        return;
    }
    p.save();
    p.setBrush(p.pen().color());
    p.drawPath(path);
    p.restore();
}

void knockOutFill(QPainter &p, const QPainterPath &path)
{
    p.save();
    // Clear mode makes the covered pixels transparent whatever the brush colour is; the brush only
    // has to be solid for the inside to be covered. The target therefore needs an image of its own
    // with an alpha channel.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(path);
    p.restore();
}

void knockOut(QPainter &p, const QPainterPath &path, double width)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // Copying the current pen keeps its round caps and joins, so the gap has the same shape as a
    // line drawn by it, only at another width.
    QPen pen = p.pen();
    pen.setWidthF(width);
    p.setPen(pen);
    p.drawPath(path);
    p.restore();
}

void slash(QPainter &p)
{
    const QPainterPath line = polyline({{3.5, 3.5}, {20.5, 20.5}});
    // The gap has to be cleared before the line is drawn, or it would erase the line too. Clearing
    // 5 units and drawing 2 leaves 1.5 units free on each side.
    knockOut(p, line, 5);
    p.drawPath(line);
}

} // namespace glyph

namespace {

using glyph::circle;
using glyph::dot;
using glyph::knockOut;
using glyph::polyline;
using glyph::shape;

void iconLine(QPainter &p, double x1, double y1, double x2, double y2)
{
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void drawPeople(QPainter &p, bool filled)
{
    QPainterPath front;
    front.addEllipse(QPointF(9, 8.6), 3.3, 3.3);
    QPainterPath frontBody;
    frontBody.moveTo(3.2, 19.8);
    frontBody.cubicTo(3.2, 15.8, 5.8, 14.0, 9, 14.0);
    frontBody.cubicTo(12.2, 14.0, 14.8, 15.8, 14.8, 19.8);
    // The outlined body stays open at the bottom; the filled one is closed along y 19.8.
    if (filled)
        frontBody.closeSubpath();
    QPainterPath back;
    back.addEllipse(QPointF(16.4, 8.2), 2.7, 2.7);
    QPainterPath backBody;
    backBody.moveTo(16.8, 13.9);
    backBody.cubicTo(19.2, 14.2, 20.8, 16.0, 20.8, 19.8);
    // Outlined, the back figure is just its right shoulder, since the front figure hides the rest.
    // A fill needs an enclosed area, so this adds the bottom edge and a left side curving up
    // beside the front body.
    if (filled) {
        backBody.lineTo(16.6, 19.8);
        backBody.cubicTo(16.6, 17.4, 16.0, 15.4, 14.8, 14.3);
        backBody.closeSubpath();
    }
    shape(p, front, filled);
    shape(p, frontBody, filled);
    shape(p, back, filled);
    shape(p, backBody, filled);
}

} // namespace

// Expects the state drawGlyph sets: grid coordinates, a 2-unit pen and no brush. With a brush set,
// the circles and open polylines would be filled. The form matters only for people; the other
// kinds draw the same in both forms.
void drawIcon(QPainter &p, IconKind kind, IconForm form)
{
    switch (kind) {
    case IconKind::info:
        p.drawPath(circle(12, 12, 9));
        dot(p, 12, 8, 1.25);
        iconLine(p, 12, 11.2, 12, 16.5);
        break;
    case IconKind::checkCircle:
        p.drawPath(circle(12, 12, 9));
        p.drawPath(polyline({{8, 12.3}, {10.8, 15.1}, {16.2, 9.5}}));
        break;
    case IconKind::checkCircleFilled: {
        const QColor color = p.pen().color();
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // Radius 10 without a pen matches the outer edge of the outlined circles, whose radius of
        // 9 gains 1 from half the pen.
        p.drawEllipse(QPointF(12, 12), 10, 10);
        p.restore();
        // The tick is cut out rather than drawn, so whatever lies behind the icon shows through
        // it.
        knockOut(p, polyline({{7.8, 12.3}, {10.8, 15.3}, {16.4, 9.5}}), 2.2);
        break;
    }
    case IconKind::warning:
        p.drawPath(polyline({{12, 3.8}, {21.2, 19.6}, {2.8, 19.6}}, true));
        iconLine(p, 12, 9.5, 12, 13.8);
        dot(p, 12, 16.7, 1.2);
        break;
    case IconKind::errorOutline:
        p.drawPath(circle(12, 12, 9));
        iconLine(p, 12, 7.5, 12, 12.8);
        dot(p, 12, 16.2, 1.2);
        break;
    case IconKind::help: {
        p.drawPath(circle(12, 12, 9));
        QPainterPath mark;
        mark.moveTo(9.5, 9.6);
        mark.cubicTo(9.5, 8, 10.6, 7, 12.1, 7);
        mark.cubicTo(13.6, 7, 14.6, 8, 14.6, 9.3);
        mark.cubicTo(14.6, 11.2, 12, 11.4, 12, 13.5);
        p.drawPath(mark);
        dot(p, 12, 16.6, 1.2);
        break;
    }
    case IconKind::deleteBin:
        iconLine(p, 4.5, 6.5, 19.5, 6.5);
        p.drawPath(polyline({{9.5, 6.5}, {9.5, 4.3}, {14.5, 4.3}, {14.5, 6.5}}));
        p.drawPath(polyline({{6.5, 6.5}, {7.3, 19.7}, {16.7, 19.7}, {17.5, 6.5}}));
        iconLine(p, 10.2, 10, 10.2, 16.2);
        iconLine(p, 13.8, 10, 13.8, 16.2);
        break;
    case IconKind::cloudOff: {
        // Uniting the three circles removes the arcs inside the cloud, so that only its outer
        // contour is stroked.
        QPainterPath cloud = circle(8.5, 14.2, 4.3);
        cloud = cloud.united(circle(13.2, 10.8, 5.6));
        cloud = cloud.united(circle(17.6, 15, 3.5));
        QPainterPath base;
        // Fills the space beneath the circles: both outer ones reach down to y 18.5 (14.2 + 4.3
        // and 15 + 3.5), where the rectangle ends too, giving a flat underside.
        base.addRect(QRectF(8.5, 14.2, 9.1, 4.3));
        cloud = cloud.united(base).simplified();
        p.drawPath(cloud);
        glyph::slash(p);
        break;
    }
    case IconKind::refresh: {
        QPainterPath arc;
        const QRectF ring(5, 5, 14, 14);
        arc.arcMoveTo(ring, 35);
        // Angles are in degrees, counter-clockwise from three o'clock. From 35 the arc sweeps 295
        // to 330, leaving a gap of 65 degrees on the right for the arrowhead.
        arc.arcTo(ring, 35, 295);
        p.drawPath(arc);
        p.drawPath(polyline({{18.2, 3.8}, {18.2, 8.3}, {13.7, 8.3}}));
        break;
    }
    case IconKind::arrowForward:
        iconLine(p, 4.5, 12, 19, 12);
        p.drawPath(polyline({{13, 6}, {19, 12}, {13, 18}}));
        break;
    case IconKind::arrowBack:
        iconLine(p, 19.5, 12, 5, 12);
        p.drawPath(polyline({{11, 6}, {5, 12}, {11, 18}}));
        break;
    case IconKind::openInNew:
        // The box is left open at its top right corner, where the arrow passes through.
        p.drawPath(polyline({{18.5, 13}, {18.5, 18.5}, {5.5, 18.5}, {5.5, 5.5}, {11, 5.5}}));
        iconLine(p, 10.5, 13.5, 18.5, 5.5);
        p.drawPath(polyline({{13.5, 5.5}, {18.5, 5.5}, {18.5, 10.5}}));
        break;
    case IconKind::chevronRight:
        p.drawPath(polyline({{9.5, 6}, {15.5, 12}, {9.5, 18}}));
        break;
    case IconKind::chevronLeft:
        p.drawPath(polyline({{14.5, 6}, {8.5, 12}, {14.5, 18}}));
        break;
    case IconKind::chevronUp:
        p.drawPath(polyline({{6, 14.5}, {12, 8.5}, {18, 14.5}}));
        break;
    case IconKind::chevronDown:
        p.drawPath(polyline({{6, 9.5}, {12, 15.5}, {18, 9.5}}));
        break;
    case IconKind::close:
        iconLine(p, 6, 6, 18, 18);
        iconLine(p, 18, 6, 6, 18);
        break;
    case IconKind::check:
        p.drawPath(polyline({{5, 12.5}, {9.5, 17}, {19, 7.5}}));
        break;
    case IconKind::add:
        iconLine(p, 12, 5, 12, 19);
        iconLine(p, 5, 12, 19, 12);
        break;
    case IconKind::search:
        p.drawPath(circle(10.5, 10.5, 6));
        // The handle starts just outside the lens: at 45 degrees the circle of radius 6 reaches
        // about 14.7 on both axes.
        iconLine(p, 15, 15, 20, 20);
        break;
    case IconKind::document:
        p.drawPath(polyline({{6, 3.5}, {14, 3.5}, {18.5, 8}, {18.5, 20.5}, {6, 20.5}}, true));
        p.drawPath(polyline({{14, 3.5}, {14, 8}, {18.5, 8}}));
        iconLine(p, 9, 12.5, 15.5, 12.5);
        iconLine(p, 9, 16, 15.5, 16);
        break;
    case IconKind::receipt:
        p.drawPath(polyline(
            {{6, 20.5}, {6, 3.5}, {18, 3.5}, {18, 20.5}, {16, 19}, {14, 20.5}, {12, 19}, {10, 20.5}, {8, 19}},
            true));
        iconLine(p, 9, 8, 15, 8);
        iconLine(p, 9, 11.5, 15, 11.5);
        iconLine(p, 9, 15, 13, 15);
        break;
    case IconKind::person: {
        p.drawPath(circle(12, 8.3, 3.6));
        QPainterPath shoulders;
        shoulders.moveTo(5, 19.8);
        shoulders.cubicTo(5.4, 15.8, 8.4, 13.9, 12, 13.9);
        shoulders.cubicTo(15.6, 13.9, 18.6, 15.8, 19, 19.8);
        p.drawPath(shoulders);
        break;
    }
    case IconKind::business:
        p.drawPath(polyline({{4.5, 20}, {4.5, 4.5}, {13.5, 4.5}, {13.5, 20}}));
        p.drawPath(polyline({{13.5, 9.5}, {19.5, 9.5}, {19.5, 20}}));
        iconLine(p, 3, 20, 21, 20);
        iconLine(p, 7.5, 8, 10.5, 8);
        iconLine(p, 7.5, 11.5, 10.5, 11.5);
        iconLine(p, 7.5, 15, 10.5, 15);
        iconLine(p, 16, 13, 17, 13);
        iconLine(p, 16, 16.3, 17, 16.3);
        break;
    case IconKind::calendar: {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(4, 5.5, 16, 14.5), 2, 2);
        p.drawPath(frame);
        iconLine(p, 4, 10, 20, 10);
        iconLine(p, 8.5, 3.5, 8.5, 7);
        iconLine(p, 15.5, 3.5, 15.5, 7);
        break;
    }
    case IconKind::mail: {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(3.5, 5.5, 17, 13), 2, 2);
        p.drawPath(frame);
        p.drawPath(polyline({{4.2, 7}, {12, 12.8}, {19.8, 7}}));
        break;
    }
    case IconKind::euro: {
        QPainterPath arc;
        const QRectF ring(7, 5, 13, 14);
        arc.arcMoveTo(ring, 50);
        // Sweeps from 50 to 310 degrees, which leaves 100 degrees open on the right.
        arc.arcTo(ring, 50, 260);
        p.drawPath(arc);
        iconLine(p, 5, 10.5, 13, 10.5);
        iconLine(p, 5, 13.5, 12, 13.5);
        break;
    }
    case IconKind::inbox:
        p.drawPath(polyline({{3.5, 13}, {6.5, 5}, {17.5, 5}, {20.5, 13}, {20.5, 19}, {3.5, 19}}, true));
        p.drawPath(polyline({{3.5, 13}, {8.5, 13}, {10, 15.5}, {14, 15.5}, {15.5, 13}, {20.5, 13}}));
        break;
    case IconKind::schedule:
        p.drawPath(circle(12, 12, 9));
        p.drawPath(polyline({{12, 7}, {12, 12}, {15.5, 14}}));
        break;
    case IconKind::send:
        p.drawPath(polyline({{3.5, 4.5}, {20.5, 12}, {3.5, 19.5}, {6, 12}}, true));
        iconLine(p, 6, 12, 12, 12);
        break;
    case IconKind::download:
        iconLine(p, 12, 4, 12, 15);
        p.drawPath(polyline({{7.5, 10.5}, {12, 15}, {16.5, 10.5}}));
        iconLine(p, 5, 19.5, 19, 19.5);
        break;
    case IconKind::edit:
        p.drawPath(polyline({{4.5, 19.5}, {4.5, 16}, {15.5, 5}, {19, 8.5}, {8, 19.5}}, true));
        iconLine(p, 13.2, 7.3, 16.7, 10.8);
        break;
    case IconKind::moreHorizontal:
        dot(p, 6, 12, 1.7);
        dot(p, 12, 12, 1.7);
        dot(p, 18, 12, 1.7);
        break;
    case IconKind::sliders:
        // Three rails with a knob each, like a mixing desk.
        iconLine(p, 4, 7, 20, 7);
        iconLine(p, 4, 12, 20, 12);
        iconLine(p, 4, 17, 20, 17);
        // The knobs are solid discs in the rails' colour and cover the rail beneath them.
        dot(p, 15, 7, 2.4);
        dot(p, 8.5, 12, 2.4);
        dot(p, 13, 17, 2.4);
        break;
    case IconKind::block:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        // The ends lie about 8.49 units from the centre (6 times the root of 2), so the bar meets
        // the ring of radius 8.5.
        iconLine(p, 6, 18, 18, 6);
        break;
    case IconKind::shield: {
        QPainterPath shield;
        shield.moveTo(12, 3);
        shield.lineTo(19.5, 6);
        shield.lineTo(19.5, 11.5);
        shield.cubicTo(19.5, 16, 16.3, 19.5, 12, 21);
        shield.cubicTo(7.7, 19.5, 4.5, 16, 4.5, 11.5);
        shield.lineTo(4.5, 6);
        shield.closeSubpath();
        p.drawPath(shield);
        p.drawPath(polyline({{8.8, 12.2}, {11.2, 14.6}, {15.4, 10.2}}));
        break;
    }
    case IconKind::people:
        drawPeople(p, form == IconForm::filled);
        break;
    case IconKind::syncProblem: {
        // Two chasing arrows around an exclamation mark.
        const QRectF ring(4, 4, 16, 16);
        QPainterPath upper;
        upper.arcMoveTo(ring, 200);
        // A negative sweep runs clockwise: this arc goes from 200 over the top to 40 degrees, the
        // lower one from 20 round the bottom to 220. That leaves 20 degrees between them at either
        // end.
        upper.arcTo(ring, 200, -160);
        p.drawPath(upper);
        p.drawPath(polyline({{15.5, 4.5}, {19.1, 6.6}, {18.6, 2.6}}));
        QPainterPath lower;
        lower.arcMoveTo(ring, 20);
        lower.arcTo(ring, 20, -160);
        p.drawPath(lower);
        // The upper arrowhead turned half round the centre (12, 12): 15.5, 4.5 becomes 8.5, 19.5.
        // Change both together.
        p.drawPath(polyline({{8.5, 19.5}, {4.9, 17.4}, {5.4, 21.4}}));
        iconLine(p, 12, 8.5, 12, 12.5);
        dot(p, 12, 15.6, 1.2);
        break;
    }
    case IconKind::eye: {
        QPainterPath lid;
        lid.moveTo(2, 12);
        // A quadratic curve rises only halfway to its control point, so the lids peak at y 7 and y
        // 17, not at 2 and 22.
        lid.quadTo(12, 2, 22, 12);
        lid.quadTo(12, 22, 2, 12);
        p.drawPath(lid);
        p.drawPath(circle(12, 12, 3));
        break;
    }
    case IconKind::lockOpen: {
        p.drawRoundedRect(QRectF(5, 10, 14, 11), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8, 10);
        shackle.lineTo(8, 7.5);
        // Runs clockwise over the top from (8, 7.5) to (16, 7.5). The left leg reaches the body at
        // y 10 while the right one ends above it, which makes the lock look open.
        shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
        shackle.lineTo(16, 6.5);
        p.drawPath(shackle);
        break;
    }
    }
}

void drawGlyph(QPainter &painter, const QRectF &rect, const QColor &color, const GlyphPainter &draw)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    // Scales the pen with the shapes: in a 48-pixel square each unit is 2 pixels and the 2-unit
    // line is 4 wide. A rectangle that is not square distorts the glyph.
    painter.scale(rect.width() / 24.0, rect.height() / 24.0);
    painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    painter.restore();
}

QPixmap renderGlyph(double side, double ratio, const QColor &color, const GlyphPainter &draw)
{
    // Rounded up to whole device pixels, with at least one so that the pixmap is never null.
    const int pixels = std::max(1, int(std::ceil(side * ratio)));
    QPixmap pixmap(pixels, pixels);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, and this also gives it the alpha channel that the
    // cut-outs need.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The grid spans the rounded-up image, not the requested side. A side of 15 at ratio 1.25
    // needs 18.75 pixels, gets 19, and is drawn 15.2 logical pixels wide.
    const double logical = pixels / ratio;
    drawGlyph(painter, QRectF(0, 0, logical, logical), color, draw);
    return pixmap;
}

namespace {

// The icon's image at its pixel size, drawn once: drawing a glyph's paths was most of an
// icon's paint, and a list paints the same few icons in every card.
QPixmap iconPixmap(const Icon &icon, double side, double ratio, const QColor &color)
{
    // Has to round as renderGlyph does, so that the key names the size really drawn. Sides 15 and
    // 15.1 at ratio 1.25 both come to 19 pixels and share one image.
    const int pixels = std::max(1, int(std::ceil(side * ratio)));
    // The ratio belongs in the key beside the pixel count because the pixmap carries it: 20 pixels
    // can be side 20 at ratio 1 or side 10 at ratio 2. The colour includes its alpha, which keeps
    // disabled icons apart. Anything new that changes the drawing must be added here, or stale
    // images will be shown.
    const QString key = QStringLiteral("torvana-icon/%1/%2/%3/%4")
                            .arg(icon.key())
                            .arg(pixels)
                            .arg(ratio)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'));
    QPixmap pixmap;
    // The cache may drop entries when it is full, so a miss can happen again for an icon already
    // drawn.
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = renderGlyph(side, ratio, color, icon.glyph());
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

void drawCentred(QPainter &painter, const QRectF &rect, const QPixmap &pixmap, double ratio)
{
    // pixmap.width() counts device pixels, so it is divided by the ratio to get logical ones. The
    // images are square, so the width serves for the height too. An image rounded up to 15.2 in a
    // 15-wide rectangle starts at -0.1.
    const double drawn = pixmap.width() / ratio;
    painter.drawPixmap(QPointF(rect.center().x() - drawn / 2, rect.center().y() - drawn / 2), pixmap);
}

double ratioOf(const QPainter &painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

// Lets QIcon draw a catalogue icon at whatever size and density is asked for, instead of scaling a
// stored image. Painting and pixmap requests share colourFor's rule and the image cache. The
// on/off state has no effect.
class GlyphIconEngine : public QIconEngine
{
public:
    GlyphIconEngine(Icon icon, QColor color) : m_icon(std::move(icon)), m_color(std::move(color)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        paintIcon(*painter, m_icon, rect, colorFor(mode));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // The image is square on the shorter side: a size of 32 x 20 at scale 2 gives 40 x 40
        // pixels.
        return iconPixmap(m_icon, std::min(size.width(), size.height()), scale, colorFor(mode));
    }

    QIconEngine *clone() const override { return new GlyphIconEngine(m_icon, m_color); }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        QColor color = m_color;
        // Multiplies the colour's own alpha, so a translucent colour fades further: 1.0 becomes
        // 0.45 and 0.5 becomes 0.225. The other modes use the colour unchanged.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.45f);
        return color;
    }

    Icon m_icon;
    QColor m_color;
};

} // namespace

void paintGlyph(QPainter &painter, const QRectF &rect, const QColor &color, const GlyphPainter &draw)
{
    const double side = std::min(rect.width(), rect.height());
    // Without this, renderGlyph's minimum of one pixel would still paint a speck into an empty
    // rectangle.
    if (side <= 0)
        return;
    const double ratio = ratioOf(painter);
    // Not cached, because a std::function offers nothing to build a key from. Where an Icon
    // exists, paintIcon is the cheaper way.
    drawCentred(painter, rect, renderGlyph(side, ratio, color, draw), ratio);
}

Icon Icon::withForm(IconForm form) const
{
    Icon icon = *this;
    icon.m_form = form;
    return icon;
}

GlyphPainter Icon::glyph() const
{
    // Captures a copy, so the returned function stays valid after this Icon is gone.
    return [icon = *this](QPainter &p) { icon.draw(p); };
}

QString Icon::key() const
{
    // m_draw points to the drawEntry instance of the icon's enum, which tells apart equal values
    // from different sets. The address holds only within the running process, so the key must not
    // be stored.
    return QStringLiteral("%1:%2:%3").arg(quintptr(m_draw), 0, 16).arg(m_value).arg(int(m_form));
}

void paintIcon(QPainter &painter, const Icon &icon, const QRectF &rect, const QColor &color)
{
    const double side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    const double ratio = ratioOf(painter);
    drawCentred(painter, rect, iconPixmap(icon, side, ratio, color), ratio);
}

QIcon kitIcon(const Icon &icon, const QColor &color)
{
    // The QIcon takes ownership of the engine and deletes it.
    return QIcon(new GlyphIconEngine(icon, color));
}

} // namespace torvana
