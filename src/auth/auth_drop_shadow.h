#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <functional>

class QPainter;

namespace torvana {

// A soft shadow under an opaque shape, made once and drawn by whoever paints beneath the
// shape. It gives the pixels a QGraphicsDropShadowEffect would give, without rendering the
// widget into a pixmap and blurring it again on every paint.
class AuthDropShadow
{
public:
    using ShapePainter = std::function<void(QPainter &painter, const QRectF &area)>;

    AuthDropShadow(QPointF offset, qreal blurRadius, QColor color, ShapePainter paintShape);

    // Draws the shadow of a shape of the given size whose top-left corner is at `at` in
    // the painter's coordinates; the image is made on first use and again only for a new
    // size or pixel ratio.
    void draw(QPainter &painter, QPoint at, QSize size, qreal devicePixelRatio);

    // Draws the shape itself as the effect does, from a transparent layer, so that its
    // smoothed edges blend exactly as they did under the effect.
    void drawShape(QPainter &painter, QPoint at, QSize size, qreal devicePixelRatio);

private:
    QPointF m_offset;
    qreal m_blurRadius;
    QColor m_color;
    ShapePainter m_paintShape;
    QImage m_image;
    QImage m_shape;
    QPoint m_origin; // the image's top-left, relative to the shape's
    QSize m_size;
    qreal m_ratio = 0;
};

} // namespace torvana
