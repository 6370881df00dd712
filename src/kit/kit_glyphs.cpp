/*
 * Draws outline glyphs from coordinates on a 24-unit grid and offers them as direct painting or as
 * a QIcon. Both ways end in renderGlyph(), which rasterises a glyph into a transparent square
 * pixmap at the requested pixel ratio. An icon keeps just the glyph and its colour in a
 * GlyphEngine and renders anew for each request, so it has no fixed size.
 */
#include "kit/kit_glyphs.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace torvana {

namespace {

// Strokes with the pen the caller has set and expects a painter already scaled to the 24-unit
// grid.
void drawGlyph(QPainter &p, KitGlyph glyph)
{
    QPainterPath path;
    switch (glyph) {
    case KitGlyph::chevronLeft:
        path.moveTo(14.5, 6);
        path.lineTo(8.5, 12);
        path.lineTo(14.5, 18);
        p.drawPath(path);
        break;
    case KitGlyph::chevronUp:
        path.moveTo(6, 14.5);
        path.lineTo(12, 8.5);
        path.lineTo(18, 14.5);
        p.drawPath(path);
        break;
    case KitGlyph::chevronDown:
        path.moveTo(6, 9.5);
        path.lineTo(12, 15.5);
        path.lineTo(18, 9.5);
        p.drawPath(path);
        break;
    case KitGlyph::sliders:
        // Three rails with a knob each, like a mixing desk.
        p.drawLine(QPointF(4, 7), QPointF(20, 7));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        p.drawLine(QPointF(4, 17), QPointF(20, 17));
        // The knobs are filled in the line colour. The brush has to take that colour before the
        // pen is removed, and save/restore brings the outline pen back for the caller.
        p.save();
        p.setBrush(p.pen().color());
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(15, 7), 2.4, 2.4);
        p.drawEllipse(QPointF(8.5, 12), 2.4, 2.4);
        p.drawEllipse(QPointF(13, 17), 2.4, 2.4);
        p.restore();
        break;
    case KitGlyph::block:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        // The slash ends about 8.49 units from the centre (6 * sqrt(2)), so it just meets the ring
        // of radius 8.5.
        p.drawLine(QPointF(6, 18), QPointF(18, 6));
        break;
    }
}

QPixmap renderGlyph(KitGlyph glyph, const QColor &color, double side, double ratio)
{
    // Rounding up avoids cutting off a fraction of a pixel: side 18 at ratio 1.25 is 22.5, so 23
    // pixels. The minimum of 1 keeps the pixmap from being null, which a painter could not draw
    // on.
    const int pixels = std::max(1, int(std::ceil(side * ratio)));
    QPixmap pixmap(pixels, pixels);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The glyph fills the rounded pixmap, not the requested side: 23 pixels at ratio 1.25 are 18.4
    // logical units, so one grid unit becomes 18.4 / 24.
    const double logical = pixels / ratio;
    painter.scale(logical / 24.0, logical / 24.0);
    painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    drawGlyph(painter, glyph);
    return pixmap;
}

class GlyphEngine : public QIconEngine
{
public:
    GlyphEngine(KitGlyph glyph, QColor color) : m_glyph(glyph), m_color(std::move(color)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        paintKitGlyph(*painter, m_glyph, rect, colorFor(mode));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        return renderGlyph(m_glyph, colorFor(mode), std::min(size.width(), size.height()), scale);
    }

    // QIcon clones its engine when a shared icon is about to change.
    QIconEngine *clone() const override { return new GlyphEngine(m_glyph, m_color); }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        QColor color = m_color;
        // Disabled icons keep their hue and fade: an alpha of 1.0 becomes 0.45, and 0.5 becomes
        // 0.225.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.45f);
        return color;
    }

    KitGlyph m_glyph;
    QColor m_color;
};

} // namespace

void paintKitGlyph(QPainter &painter, KitGlyph glyph, const QRectF &rect, const QColor &color)
{
    const double side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    // Rendering at the target device's own ratio keeps the glyph sharp on high-density screens.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = renderGlyph(glyph, color, side, ratio);
    const double drawn = pixmap.width() / ratio;
    // Centres by the real pixmap size, which can exceed the side after rounding: 18.4 in a
    // rectangle of 18 overlaps by 0.2 at each edge.
    painter.drawPixmap(QPointF(rect.center().x() - drawn / 2, rect.center().y() - drawn / 2), pixmap);
}

QIcon kitGlyphIcon(KitGlyph glyph, const QColor &color)
{
    // The icon takes ownership of the engine.
    return QIcon(new GlyphEngine(glyph, color));
}

} // namespace torvana
