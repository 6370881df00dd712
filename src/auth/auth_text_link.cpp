/*
 * Draws a push button as plain bold text with a tinted pill behind it on interaction. Whether an
 * action is set decides whether the button is enabled, and that in turn selects the colours. Size
 * hints and painting use the same font and side padding, so the measured width matches what is
 * drawn.
 */
#include "auth/auth_text_link.h"

#include "kit/interaction_tracker.h"

#include "auth/auth_palette.h"
#include "kit/theme_tokens.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace torvana {

namespace {
constexpr int kMinTarget = 48;
constexpr int kSidePadding = 6;
} // namespace

AuthTextLink::AuthTextLink(const QString &label, std::function<void()> action, double fontSize,
                           bool underline, const QColor &color, QWidget *parent)
    : QPushButton(label, parent), m_fontSize(fontSize), m_underline(underline), m_color(color)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The width may shrink below the hint but not grow past it, and the height is fixed.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Set from the first label only. Code that later calls setText() has to update the accessible
    // name as well.
    setAccessibleName(label);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    setAction(std::move(action));
}

void AuthTextLink::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    setEnabled(bool(m_action));
}

QFont AuthTextLink::labelFont() const
{
    QFont font = kitFont(m_fontSize, 700);
    font.setUnderline(m_underline);
    return font;
}

QSize AuthTextLink::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // Rounded up so the label fits: a label 70.3 wide gives 71 + 12 = 83, while one 20 wide gives
    // 32 and is raised to 48.
    const int width = int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * kSidePadding;
    const int height = int(std::ceil(metrics.height()));
    return {std::max(kMinTarget, width), std::max(kMinTarget, height)};
}

QSize AuthTextLink::minimumSizeHint() const
{
    // Allows a layout to squeeze the link down to 48 wide; paintEvent() then shortens the label
    // with an ellipsis.
    return {kMinTarget, sizeHint().height()};
}

void AuthTextLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = isEnabled() ? m_color : authColors::disabledText;

    int tint = 0;
    if (isEnabled()) {
        if (isDown() || m_interaction->keyboardFocus())
            tint = 26;
        else if (m_interaction->hovered())
            tint = 20;
    }
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const double textHeight = metrics.height();
    if (tint > 0) {
        // The tint hugs the label, not the whole tap target.
        const double h = std::min<double>(height(), textHeight + 12);
        // With a text height of 20 in a 48 high button, h is 32, the pill starts at 8 and its
        // radius of 16 makes the ends half circles.
        QRectF ground(0, (height() - h) / 2, width(), h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(m_color, tint));
        painter.drawRoundedRect(ground, h / 2, h / 2);
    }
    painter.setFont(font);
    painter.setPen(color);
    // Takes off the same padding that sizeHint() added, so a link at its hinted width shows the
    // whole label.
    const QRectF area = QRectF(rect()).adjusted(kSidePadding, 0, -kSidePadding, 0);
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignCenter, shown);
}

} // namespace torvana
