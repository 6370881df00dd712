/*
 * Paints the icon buttons of the shell's headers, along with the count badge and the focus test
 * they use. The setters and the pointer events store a value and ask for a repaint; paintEvent
 * then works out colours and shapes from that state and from Qt's enabled, pressed and focus
 * flags. The layers go down in a fixed order: background, focus ring, icon or busy ring, and last
 * the badge, which therefore stays on top. The busy state sits in a helper object whose changed
 * signal triggers the repaint.
 */
#include "shell/shell_icon_button.h"

#include "kit/busy_indicator.h"
#include "kit/button_busy_state.h"
#include "kit/theme_tokens.h"

#include <QPainter>

namespace torvana {

bool showsFocusRing(const QWidget *widget)
{
    // Qt sets this attribute on the top-level window, not on the focused widget, when focus moves
    // by Tab or a shortcut.
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

QString countBadgeText(int count)
{
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

void paintCountBadge(QPainter &painter, const QPointF &topRight, int count)
{
    if (count <= 0)
        return;
    const QString text = countBadgeText(count);
    const QFont font = kitFont(10, 700, false);
    const double height = 16;
    // The width never falls below the height, so a short text sits in a circle: a text 6 wide
    // would give 15 and is raised to 16, while one 18 wide gives 27. The pill grows to the left,
    // as its right edge is fixed.
    const double width = std::max(height, QFontMetricsF(font).horizontalAdvance(text) + 9);
    const QRectF pill(topRight.x() - width, topRight.y(), width, height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors::white, 1.5));
    painter.setBrush(colors::destructiveRed);
    painter.drawRoundedRect(pill, height / 2, height / 2);
    painter.setPen(colors::white);
    painter.setFont(font);
    painter.drawText(pill, Qt::AlignCenter, text);
    painter.restore();
}

ShellIconButton::ShellIconButton(Icon icon, const QString &label, Look look, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_look(look), m_iconSize(look == Look::tile ? 23 : 24),
      m_busy(new ButtonBusyState(this, ButtonBusyState::Ring::painted))
{
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_busy, &ButtonBusyState::changed, this, qOverload<>(&QWidget::update));
}

ShellIconButton::~ShellIconButton() = default;

void ShellIconButton::setAccent(std::optional<QColor> accent)
{
    // Without a value the icon falls back to the theme's primary tone on a tile and to ink on a
    // plain button.
    m_accent = std::move(accent);
    update();
}

void ShellIconButton::setIconPixelSize(int size)
{
    m_iconSize = size;
    update();
}

void ShellIconButton::setBadgeCount(int count)
{
    if (count == m_badgeCount)
        return;
    // A negative count is stored as 0, so badgeCount() never returns less.
    m_badgeCount = std::max(0, count);
    update();
}

void ShellIconButton::setBusy(bool busy)
{
    m_busy->setBusy(busy);
}

bool ShellIconButton::isBusy() const
{
    return m_busy->isBusy();
}

QSize ShellIconButton::sizeHint() const
{
    return {48, 48};
}

void ShellIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the tile's 1 wide border stays inside the widget: at 48 wide the
    // box runs from 0.5 to 47.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const PrimaryTones tones = themePrimaryTones(this);
    const bool enabled = isEnabled();
    QColor iconColor =
        enabled ? m_accent.value_or(m_look == Look::tile ? tones.primary : colors::ink) : colors::hint;

    if (m_look == Look::tile) {
        painter.setPen(enabled ? QPen(colors::line, 1) : QPen(Qt::NoPen));
        QColor fill = enabled ? colors::tile : colors::disabledTile;
        if (enabled && (isDown() || m_hovered))
            fill = isDown() ? tones.light : blend(colors::tile, tones.light, 0.5);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 12, 12);
    } else if (enabled && (m_hovered || isDown())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? tones.light : colors::tile);
        painter.drawEllipse(box);
    }
    if (showsFocusRing(this)) {
        painter.setPen(QPen(tones.primary, 2));
        painter.setBrush(Qt::NoBrush);
        // The 2 wide pen is centred on this outline and covers 0.5 to 2.5 from the widget's edge.
        // The tile's radius shrinks with the inset, from 12 to 11, to keep the corners parallel.
        const QRectF ring = box.adjusted(1, 1, -1, -1);
        if (m_look == Look::tile)
            painter.drawRoundedRect(ring, 11, 11);
        else
            painter.drawEllipse(ring);
    }

    const QPointF centre = box.center();
    if (isBusy()) {
        const double side = 18;
        const QRectF ring(centre.x() - side / 2, centre.y() - side / 2, side, side);
        // A short arc over a faint track, in the header's accent.
        BusyRingStyle style;
        style.lineWidth = 2.2;
        style.sweep = 100;
        // The track follows the icon's colour and so greys out on a disabled button, while the arc
        // keeps the accent or primary tone.
        style.track = withAlpha(iconColor, 50);
        paintBusyRing(painter, ring, m_accent.value_or(tones.primary), m_busy->phase(), style);
    } else {
        const QRectF iconRect(centre.x() - m_iconSize / 2.0, centre.y() - m_iconSize / 2.0, m_iconSize,
                              m_iconSize);
        paintIcon(painter, m_icon, iconRect, iconColor);
    }
    if (m_badgeCount > 0)
        paintCountBadge(painter, QPointF(width() - 2, 3), m_badgeCount);
}

void ShellIconButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShellIconButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace torvana
