/*
 * Renders the shadow of a shape painted by a callback into an image, keeps it, and only copies it
 * on later paints. draw holds the tinted blur with the size and ratio it was made for, and
 * drawShape holds a second image with the plain shape. Both use the same callback and start again
 * only for a new size or ratio, so the callback has to paint the same thing for the same area.
 */
#include "auth/auth_drop_shadow.h"

#include <QPainter>

QT_BEGIN_NAMESPACE
// Qt's own blur, the one its drop shadow effect uses (exported by QtWidgets).
extern Q_WIDGETS_EXPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality,
                                          bool alphaOnly, int transposed);
QT_END_NAMESPACE

namespace torvana {

AuthDropShadow::AuthDropShadow(QPointF offset, qreal blurRadius, QColor color, ShapePainter paintShape)
    : m_offset(offset), m_blurRadius(blurRadius), m_color(std::move(color)),
      m_paintShape(std::move(paintShape))
{
}

void AuthDropShadow::draw(QPainter &painter, QPoint at, QSize size, qreal devicePixelRatio)
{
    if (size.isEmpty())
        return;
    if (m_image.isNull() || size != m_size || devicePixelRatio != m_ratio) {
        m_size = size;
        m_ratio = devicePixelRatio;
        // The same steps as the effect: the shape on a transparent surface that covers the
        // shadow's reach, moved by the offset, its alpha blurred, then filled with the colour.
        const QRectF shape(QPointF(0, 0), QSizeF(size));
        // A 100x40 shape with offset (0, 4) and blur 10 gives a reach from (-10, -6) to (110, 54),
        // so 120x60, or 240x120 pixels at ratio 2.
        const QRect reach = shape
                                .united(shape.translated(m_offset).adjusted(-m_blurRadius, -m_blurRadius,
                                                                            m_blurRadius, m_blurRadius))
                                .toAlignedRect();
        m_origin = reach.topLeft();
        QImage source(reach.size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
        source.setDevicePixelRatio(devicePixelRatio);
        source.fill(0);
        {
            QPainter shapePainter(&source);
            // The surface begins at the reach's corner, not the shape's. In the example above the
            // shape moves by (0, 4) - (-10, -6) = (10, 10), which bakes the offset into the image.
            shapePainter.translate(m_offset - QPointF(m_origin));
            m_paintShape(shapePainter, shape);
        }
        QImage blurred(source.size(), QImage::Format_ARGB32_Premultiplied);
        blurred.setDevicePixelRatio(devicePixelRatio);
        blurred.fill(0);
        {
            QPainter blurPainter(&blurred);
            qt_blurImage(&blurPainter, source, m_blurRadius, false, true, 0);
        }
        QPainter tint(&blurred);
        // SourceIn takes the colour and scales it by the alpha already there, so clear pixels stay
        // clear and half covered ones get half the colour's opacity.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(blurred.rect(), m_color);
        // The painter must let go of the image before it is moved into the member.
        tint.end();
        m_image = std::move(blurred);
    }
    painter.drawImage(at + m_origin, m_image);
}

void AuthDropShadow::drawShape(QPainter &painter, QPoint at, QSize size, qreal devicePixelRatio)
{
    if (size.isEmpty())
        return;
    // The image itself records what it was made for; a null one has an empty size, so the first
    // call builds it.
    if (m_shape.size() != size * devicePixelRatio || m_shape.devicePixelRatio() != devicePixelRatio) {
        m_shape = QImage(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
        m_shape.setDevicePixelRatio(devicePixelRatio);
        m_shape.fill(0);
        QPainter shapePainter(&m_shape);
        m_paintShape(shapePainter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    painter.drawImage(at, m_shape);
}

} // namespace torvana
