/*
 * A checkable text button whose chosen state is set from outside: a click only runs the tap
 * callback, and the owner answers with setChosen. Whether a callback is present decides if the
 * button is enabled. The label's weight follows the chosen state, and both measuring and painting
 * take it from labelFont.
 */
#include "kit/date_offset_option.h"

#include "kit/theme_tokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace torvana {

namespace {

constexpr int kMinimumSide = 44;
constexpr int kPadX = 8;
const QColor kChosenText(0x0A, 0x43, 0xBE);
const QColor kChosenFill(0x14, 0x63, 0xFF, 20);
const QColor kPlainText(0x5D, 0x69, 0x85);

} // namespace

DateOffsetOption::DateOffsetOption(const QString &label, bool chosen, std::function<void()> onTap,
                                   const QString &key, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(key);
    setText(label);
    setAccessibleName(label);
    // nextCheckState is overridden to do nothing, so a click doesn't toggle the state as it would
    // in a usual checkable button.
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap) {
            // The callback may call setOnTap and replace m_onTap while it is still running; the
            // copy keeps the running function alive.
            const auto callback = m_onTap;
            callback();
        }
    });
    setChosen(chosen);
    setOnTap(std::move(onTap));
}

void DateOffsetOption::setChosen(bool chosen)
{
    setChecked(chosen);
    // The bold label of a chosen option can be wider, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

void DateOffsetOption::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    setEnabled(bool(m_onTap));
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QFont DateOffsetOption::labelFont() const
{
    return kitFont(13, isChecked() ? 700 : 600);
}

QSize DateOffsetOption::sizeHint() const
{
    // Rounded up so that the text isn't cut: 40.3 becomes 41 + 16 = 57, while a text 20 wide gives
    // 36 and is raised to 44.
    const double text = QFontMetricsF(labelFont()).horizontalAdvance(this->text());
    return {std::max(kMinimumSide, int(std::ceil(text)) + 2 * kPadX), kMinimumSide};
}

void DateOffsetOption::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    // The visible box is 12 lower than the widget, so at a height of 44 it measures 32 while the
    // full 44 stays clickable.
    const QRectF box = QRectF(rect()).adjusted(0, 6, 0, -6);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kChosenFill);
        painter.drawRoundedRect(box, 6, 6);
    } else if (isEnabled() && (underMouse() || isDown())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(colors::ink, isDown() ? 16 : 8));
        painter.drawRoundedRect(box, 6, 6);
    }
    // Qt sets this window attribute once the keyboard has moved the focus, so a mouse click alone
    // doesn't bring up the ring.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(colors::primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 6, 6);
    }
    painter.setFont(labelFont());
    painter.setPen(isChecked() ? kChosenText : kPlainText);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace torvana
