/*
 * Draws the house glyph on demand through an icon engine, so each requested size is painted afresh
 * instead of being scaled from a stored image.
 */
#include "shell/home_icon.h"

#include "shell/shell_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace torvana {

namespace {

class HomeIconEngine : public QIconEngine
{
public:
    explicit HomeIconEngine(const QColor &color) : m_color(color) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QColor color = m_color;
        // Fades the glyph on disabled buttons; the other modes share the full colour.
        if (mode == QIcon::Disabled)
            color.setAlphaF(0.45);
        paintShellIcon(*painter, ShellIcon::house, false, QRectF(rect), color);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(size * scale);
        // At scale 2 a 24 by 24 request gets 48 by 48 pixels, and the ratio lets paint() keep
        // working in 24 by 24 units.
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new HomeIconEngine(m_color); }

private:
    QColor m_color;
};

} // namespace

QIcon homeIcon(const QColor &color)
{
    // QIcon takes ownership of the engine.
    return QIcon(new HomeIconEngine(color));
}

} // namespace torvana
