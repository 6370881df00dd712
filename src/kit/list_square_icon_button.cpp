/*
 * Draws a square icon button whose look follows its press callback. The constructor wires the
 * click signal once and leaves the rest to setOnPressed, which stores the callback and derives the
 * enabled state and the cursor from it. paintEvent then picks frame, fill and icon colour from
 * that state.
 */
#include "kit/list_square_icon_button.h"

#include "kit/plain_tooltip.h"
#include "kit/theme_tokens.h"

#include <QPainter>

namespace torvana {

ListSquareIconButton::ListSquareIconButton(IconPainter icon, const QString &tooltip,
                                           std::function<void()> onPressed, const QColor &iconColor,
                                           const QString &key, QWidget *parent)
    : QAbstractButton(parent), m_icon(std::move(icon)), m_iconColor(iconColor)
{
    setObjectName(key.isEmpty() ? QStringLiteral("list-square-icon-button") : key);
    // Tooltips carry names from data: shown as they stand, never as markup.
    setToolTip(plainToolTip(tooltip));
    setAccessibleName(tooltip);
    setFixedSize(48, 48);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed) {
            // The copy keeps the running closure alive when the callback itself replaces
            // m_onPressed through setOnPressed.
            const auto callback = m_onPressed;
            callback();
        }
    });
    setOnPressed(std::move(onPressed));
}

void ListSquareIconButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    setEnabled(bool(m_onPressed));
    setCursor(m_onPressed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QColor ListSquareIconButton::shownIconColor() const
{
    return isEnabled() ? m_iconColor : withAlpha(colors::ink, 97);
}

void ListSquareIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side centres the 1-pixel outline on the pixel grid: at 48 pixels the
    // frame runs from 0.5 to 47.5 and no edge is cut off.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = currentRadii().control;
    if (isEnabled()) {
        // Focus alone does not colour the frame; the window must also have seen focus move by
        // keyboard.
        painter.setPen(QPen(hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)
                                ? themePrimaryTones(this).primary
                                : colors::fieldBorder,
                            1));
        painter.setBrush(isDown() ? colors::lightTint : underMouse() ? colors::tile : colors::white);
    } else {
        painter.setPen(QPen(colors::line, 1));
        painter.setBrush(colors::pageBackground);
    }
    painter.drawRoundedRect(frame, radius, radius);
    if (m_icon)
        m_icon(painter, QRectF(12, 12, 24, 24), shownIconColor());
}

} // namespace torvana
