/*
 * Draws a rounded surface that can also act as one large button. Whether a callback is set decides
 * this: setOnTap() switches cursor and focus policy, and the mouse and key handlers pass events to
 * QWidget when there is none. Clicks and keys both end in tap(), while hover, press and focus only
 * change flags or ask for a repaint. The content margins carry the geometry, as surfaceRect() is
 * simply what they leave free.
 */
#include "kit/card.h"

#include "kit/accessible_button.h"
#include "kit/rounded_surface.h"
#include "kit/theme_tokens.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace torvana {

namespace {

// Room under the surface for its shadow.
constexpr int kShadowRoom = kSurfaceShadowRoom;

} // namespace

Card::Card(QWidget *parent) : QWidget(parent), m_fill(colors::white), m_border(colors::line)
{
    installKitAccessibility();
    setProperty("kitButton", false);
    setAttribute(Qt::WA_Hover);
    updateMargins();
}

void Card::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    const bool tappable = bool(m_onTap);
    setProperty("kitButton", tappable);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    // Clears a press in progress, so letting go of the mouse after the callback was removed does
    // nothing.
    if (!tappable)
        m_pressed = m_hovered = false;
    update();
}

void Card::setFill(const QColor &fill)
{
    m_fill = fill;
    update();
}

void Card::setBorder(const QColor &color, double width)
{
    m_border = color;
    m_borderWidth = width;
    update();
}

void Card::setRadius(double radius)
{
    m_radius = radius;
    update();
}

double Card::radius() const
{
    // Any negative value means the theme's radius, which is looked up at each call and not stored.
    return m_radius < 0 ? currentRadii().card : m_radius;
}

void Card::setElevated(bool elevated)
{
    m_elevated = elevated;
    updateMargins();
    update();
}

void Card::setOuterMargins(const QMargins &margins)
{
    m_outer = margins;
    updateMargins();
}

void Card::updateMargins()
{
    // The shadow's room is added to the bottom margin only: an outer margin of 4 all round stays 4
    // on three sides and becomes 4 + kShadowRoom below while elevated.
    setContentsMargins(m_outer + QMargins(0, 0, 0, m_elevated ? kShadowRoom : 0));
}

QRect Card::surfaceRect() const
{
    return contentsRect();
}

void Card::tap()
{
    if (m_onTap && isEnabled()) {
        // The callback may replace or delete this card; keep a copy alive while it runs.
        const auto callback = m_onTap;
        callback();
    }
}

void Card::paintSurface(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF surface = QRectF(surfaceRect());
    const double r = radius();
    paintRoundedSurface(painter, surfaceRect(), r, {m_fill, m_border, m_borderWidth, m_elevated});
    // The tint reaches to the middle of the border line: a border of 1.0 gives an inset of 0.5,
    // and a radius of 12 becomes 11.5 so the corners stay parallel.
    const double inset = m_border.isValid() ? m_borderWidth / 2 : 0;
    const QRectF frame = surface.adjusted(inset, inset, -inset, -inset);

    if (isTappable() && isEnabled() && (m_hovered || m_pressed)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(colors::ink, m_pressed ? 20 : 9));
        painter.drawRoundedRect(frame, r - inset, r - inset);
    }
    // Qt sets this attribute on the window when the focus moves by keyboard, so a card focused by
    // a click shows no ring.
    if (isTappable() && hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the whole
        // ring inside the surface.
        painter.drawRoundedRect(surface.adjusted(1, 1, -1, -1), r - 1, r - 1);
    }
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintSurface(painter);
}

void Card::mousePressEvent(QMouseEvent *event)
{
    if (isTappable() && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void Card::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed && event->button() == Qt::LeftButton) {
        // The state is reset and the event accepted before tap(), because the callback may delete
        // this card; nothing touches a member afterwards.
        m_pressed = false;
        update();
        event->accept();
        // Letting go outside the widget cancels the click. The test uses the whole widget, outer
        // margins included, not just surfaceRect().
        if (rect().contains(event->position().toPoint()))
            tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void Card::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeat is left out so that a held key taps once, on the press.
    if (isTappable() && !event->isAutoRepeat() &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Card::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void Card::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void Card::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void Card::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

} // namespace torvana
