#include "kit/rounded_surface.h"

#include "kit/theme_tokens.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QRect>

#include <cmath>

namespace torvana {

namespace {

void drawSurfaceShape(QPainter &painter, const QRectF &surface, double r, const SurfaceLook &look)
{
    if (look.shadow) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(colors::ink, 8));
        painter.drawRoundedRect(surface.translated(0, 2), r, r);
        painter.setBrush(withAlpha(colors::ink, 18));
        painter.drawRoundedRect(surface.translated(0, 1), r, r);
    }
    const double inset = look.border.isValid() ? look.borderWidth / 2 : 0;
    const QRectF frame = surface.adjusted(inset, inset, -inset, -inset);
    painter.setPen(look.border.isValid() ? QPen(look.border, look.borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(look.fill);
    painter.drawRoundedRect(frame, r - inset, r - inset);
}

// Whether whole logical pixels fall on whole device pixels.
bool pixelAligned(const QPainter &painter)
{
    const QTransform t = painter.deviceTransform();
    const auto whole = [](double v) { return v == std::floor(v); };
    return t.type() <= QTransform::TxScale && t.m11() == t.m22() && t.m11() >= 1 && whole(t.m11()) &&
           whole(t.dx()) && whole(t.dy());
}

// A surface of the look 2c pixels square (and its shadow's rows below), at the painter's pixel
// ratio on a transparent ground.
QPixmap smallSurface(const QPainter &painter, int c, int shadow, double r, const SurfaceLook &look)
{
    const qreal ratio = painter.deviceTransform().m11();
    const QString key = QStringLiteral("torvana-surface/%1/%2/%3/%4/%5/%6/%7")
                            .arg(c)
                            .arg(r)
                            .arg(ratio)
                            .arg(look.fill.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(look.border.isValid() ? look.border.rgba() : 0u, 8, 16, QLatin1Char('0'))
                            .arg(look.border.isValid() ? look.borderWidth : 0.0)
                            .arg(int(look.shadow));
    QPixmap small;
    if (QPixmapCache::find(key, &small))
        return small;
    small = QPixmap(QSize(2 * c, 2 * c + shadow) * ratio);
    small.setDevicePixelRatio(ratio);
    small.fill(Qt::transparent);
    {
        QPainter drawing(&small);
        drawing.setRenderHint(QPainter::Antialiasing);
        drawSurfaceShape(drawing, QRectF(0, 0, 2 * c, 2 * c), r, look);
    }
    QPixmapCache::insert(key, small);
    return small;
}

// The pixels of drawSurfaceShape (the corners' edges within a step of rounding), or false where
// the parts would differ: a shadow shows through a translucent fill, and a translucent border
// shows the fill's edge beneath it.
bool drawSurfaceInParts(QPainter &painter, const QRect &s, double r, const SurfaceLook &look)
{
    const bool bordered = look.border.isValid();
    const int bw = bordered ? int(look.borderWidth) : 0;
    if ((look.shadow && look.fill.alpha() != 255) ||
        (bordered && (look.border.alpha() != 255 || bw < 1 || bw != look.borderWidth)) || r < 0 ||
        !pixelAligned(painter))
        return false;
    // Each corner's curve lies within c pixels of its edges.
    const int c = int(std::ceil(r)) + 1;
    if (s.width() < 2 * c + 1 || s.height() < 2 * c + 1 || c <= bw)
        return false;
    const int shadow = look.shadow ? kSurfaceShadowRoom : 0;
    const int left = s.left();
    const int top = s.top();
    const int right = left + s.width() - c;
    const int bottom = top + s.height() - c;
    // The corners are those of a small surface of the same look, drawn once and kept: four
    // small curves per card were still most of its paint.
    const QPixmap small = smallSurface(painter, c, shadow, r, look);
    const qreal ratio = small.devicePixelRatio();
    const auto part = [ratio](int x, int y, int width, int height) {
        return QRectF(x * ratio, y * ratio, width * ratio, height * ratio);
    };
    painter.drawPixmap(QPointF(left, top), small, part(0, 0, c, c));
    painter.drawPixmap(QPointF(right, top), small, part(c, 0, c, c));
    painter.drawPixmap(QPointF(left, bottom), small, part(0, c, c, c + shadow));
    painter.drawPixmap(QPointF(right, bottom), small, part(c, c, c, c + shadow));
    const int straightWidth = s.width() - 2 * c;
    const int straightHeight = s.height() - 2 * c;
    if (bordered) {
        painter.fillRect(QRect(left + c, top, straightWidth, bw), look.border);
        painter.fillRect(QRect(left + c, s.bottom() - bw + 1, straightWidth, bw), look.border);
        painter.fillRect(QRect(left, top + c, bw, straightHeight), look.border);
        painter.fillRect(QRect(s.right() - bw + 1, top + c, bw, straightHeight), look.border);
    }
    painter.fillRect(QRect(left + bw, top + c, s.width() - 2 * bw, straightHeight), look.fill);
    painter.fillRect(QRect(left + c, top + bw, straightWidth, c - bw), look.fill);
    painter.fillRect(QRect(left + c, bottom, straightWidth, c - bw), look.fill);
    if (look.shadow) {
        painter.fillRect(QRect(left + c, s.bottom() + 1, straightWidth, 2), withAlpha(colors::ink, 8));
        painter.fillRect(QRect(left + c, s.bottom() + 1, straightWidth, 1), withAlpha(colors::ink, 18));
    }
    return true;
}

} // namespace

void paintRoundedSurface(QPainter &painter, const QRect &surface, double radius, const SurfaceLook &look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!drawSurfaceInParts(painter, surface, radius, look))
        drawSurfaceShape(painter, QRectF(surface), radius, look);
    painter.restore();
}

} // namespace torvana
