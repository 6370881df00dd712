/*
 * Draws a full-width button by hand: frame, filter icon, optional count badge and a label
 * shortened to fit. The size hints and paintEvent use the same padding and icon constants, so a
 * change to one of these moves both. Hover, press, focus and count changes only repaint; a click
 * runs the stored callback.
 */
#include "kit/filter_summary_button.h"

#include "kit/app_count_badge.h"
#include "kit/icons.h"
#include "kit/theme_tokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace torvana {

namespace {

constexpr int kMinimumHeight = 48;
constexpr int kPadX = 14;
constexpr int kFilterIcon = 20;
constexpr int kFilterIconGap = 12;

} // namespace

FilterSummaryButton::FilterSummaryButton(const QString &label, std::function<void()> onPressed,
                                         int activeFilterCount, QWidget *parent)
    : QAbstractButton(parent), m_onPressed(std::move(onPressed)), m_count(activeFilterCount)
{
    setObjectName(QStringLiteral("filter-summary-button"));
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // Repaints the button when the pointer enters or leaves, which keeps the underMouse fill in
    // paintEvent current.
    setAttribute(Qt::WA_Hover);
    setFont(kitFont(14, 700));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onPressed) {
            // The callback may destroy this button and m_onPressed with it; the local copy keeps
            // the running function alive.
            const auto callback = m_onPressed;
            callback();
        }
    });
}

void FilterSummaryButton::setActiveFilterCount(int count)
{
    m_count = count;
    // A repaint is enough, as neither size hint depends on the count.
    update();
}

QSize FilterSummaryButton::sizeHint() const
{
    const double text = QFontMetricsF(font()).horizontalAdvance(this->text());
    return {int(std::ceil(text)) + 2 * kPadX + kFilterIcon + kFilterIconGap + 8, kMinimumHeight};
}

// Room for paddings, icon, gap and 40 pixels of label: 28 + 20 + 12 + 40 = 100. Longer labels are
// elided when painted.
QSize FilterSummaryButton::minimumSizeHint() const
{
    return {2 * kPadX + kFilterIcon + kFilterIconGap + 40, kMinimumHeight};
}

void FilterSummaryButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PrimaryTones tones = themePrimaryTones(this);
    // The half-pixel inset centres a one-pixel pen on whole pixels, so the border stays sharp.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = currentRadii().control;
    // The focus frame appears only after keyboard navigation, not after a mouse click.
    const bool focused = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    painter.setPen(QPen(focused ? tones.primary : colors::fieldBorder, focused ? 2 : 1));
    painter.setBrush(isDown() ? colors::lightTint : underMouse() ? colors::tile : colors::white);
    painter.drawRoundedRect(frame, radius, radius);

    const QRectF icon(kPadX, (height() - kFilterIcon) / 2.0, kFilterIcon, kFilterIcon);
    paintIcon(painter, IconKind::sliders, icon, colors::ink);
    if (m_count >= 1) {
        // A small count badge on the icon's upper corner.
        const QString count = AppCountBadge::countText(m_count);
        const QFont badgeFont = kitFont(10, 700);
        // At least as wide as high, so a short count gives a circle: text 6 wide stays at 16, text
        // 12 wide gives 20.
        const double width = std::max(16.0, QFontMetricsF(badgeFont).horizontalAdvance(count) + 8);
        const QRectF badge(icon.right() - 6, icon.top() - 7, width, 16);
        painter.setPen(QPen(colors::white, 1.5));
        painter.setBrush(colors::destructiveRed);
        painter.drawRoundedRect(badge, 8, 8);
        painter.setFont(badgeFont);
        painter.setPen(colors::white);
        painter.drawText(badge, Qt::AlignCenter, count);
    }

    const double left = kPadX + kFilterIcon + kFilterIconGap;
    const QFontMetricsF metrics(font());
    const QString shown = metrics.elidedText(text(), Qt::ElideRight, std::max(0.0, width() - left - kPadX));
    painter.setFont(font());
    painter.setPen(colors::ink);
    // Drawing at a point places the baseline, hence the ascent added to the top of the centred
    // line.
    painter.drawText(QPointF(left, (height() - metrics.height()) / 2 + metrics.ascent()), shown);
}

} // namespace torvana
