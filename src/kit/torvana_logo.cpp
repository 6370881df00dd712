/*
 * Paints the square logo from an image asset, or a drawn mark when no image can be read. A single
 * asset record serves the whole process: image() fills it on first need, and usesFallback() and
 * paint() both go through image(). Painting is static, so the logo can be drawn with any painter,
 * not just inside the widget.
 */
#include "kit/torvana_logo.h"

#include "kit/icons.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace torvana {

namespace {

struct LogoAsset
{
    QString path = TorvanaLogo::kDefaultAsset;
    // Means that loading was tried, not that it worked; success shows in the image not being null.
    bool loaded = false;
    QImage image;
};

LogoAsset &asset()
{
    static LogoAsset value;
    return value;
}

} // namespace

QColor brandAlpha(const QColor &color, double opacity)
{
    QColor result = color;
    // NaN is caught first because clamp would pass it through and rounding it has no defined
    // result. The new alpha replaces the colour's own: 0.5 gives 127.5, rounded to 128.
    const double clamped = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
    result.setAlpha(int(std::lround(clamped * 255)));
    return result;
}

TorvanaLogo::TorvanaLogo(double size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setObjectName(QStringLiteral("torvana-logo"));
    setAccessibleName(QStringLiteral("Torvana"));
    setFixedSize(sizeHint());
}

void TorvanaLogo::setLogoSize(double size)
{
    m_size = size;
    setFixedSize(sizeHint());
    update();
}

QSize TorvanaLogo::sizeHint() const
{
    // Rounded up so that a fractional size is not cut off: 23.2 takes 24 pixels.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

QString TorvanaLogo::assetPath()
{
    return asset().path;
}

void TorvanaLogo::setAssetPath(const QString &path)
{
    // Resetting the whole record drops the old image and the loaded flag, so the next image() call
    // reads the new path.
    asset() = LogoAsset();
    asset().path = path;
}

const QImage &TorvanaLogo::image()
{
    LogoAsset &current = asset();
    if (!current.loaded) {
        // Set before the attempt, so a missing or unreadable file is tried once and not at each
        // paint.
        current.loaded = true;
        // Asked for a file that is not there, the image reader tries every format
        // plugin it can find; the product ships without brand images.
        if (QFile::exists(current.path))
            current.image = QImage(current.path);
    }
    return current.image;
}

bool TorvanaLogo::usesFallback()
{
    return image().isNull();
}

void TorvanaLogo::paint(QPainter &painter, const QRectF &square)
{
    const double size = std::min(square.width(), square.height());
    // The largest centred square: an area of 100 by 60 at the origin gives side 60 at (20, 0).
    const QRectF box(square.center().x() - size / 2, square.center().y() - size / 2, size, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage &icon = image();
    if (!icon.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(box, 0.22 * size, 0.22 * size);
        // Intersecting keeps a clip that the caller has already set.
        painter.setClipPath(clip, Qt::IntersectClip);
        painter.drawImage(box, icon);
    } else {
        const double ring = 0.08 * size;
        painter.setBrush(Qt::white);
        painter.setPen(QPen(brandMark::blue, ring));
        // The pen straddles its path, so half the ring is taken off each side: at size 100 the
        // ring is 8, the inset 4, and the outer edge meets the box.
        painter.drawEllipse(box.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
        const double mark = 0.54 * size;
        paintIcon(painter, IconKind::receipt,
                  QRectF(box.center().x() - mark / 2, box.center().y() - mark / 2, mark, mark),
                  brandMark::blue);
    }
    painter.restore();
}

void TorvanaLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size));
}

} // namespace torvana
