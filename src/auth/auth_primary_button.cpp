/*
 * Paints a filled button whose label can wrap and which makes room for a spinner while busy.
 * ButtonBusyState holds the busy flag and the spinner's phase, and its changed signal triggers a
 * repaint. shownText and textWidthFor both depend on that flag and feed the size hints as well as
 * paintEvent, so measuring and drawing agree. A switch of state or busy label therefore has to
 * update the geometry too, not just repaint.
 */
#include "auth/auth_primary_button.h"

#include "auth/auth_palette.h"
#include "kit/busy_indicator.h"
#include "kit/button_busy_state.h"
#include "kit/theme_tokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace torvana {

namespace {
constexpr int kSide = 20;
constexpr int kVertical = 12;
constexpr int kMinHeight = 48;
constexpr int kRadius = 10;
constexpr int kSpinner = 18;
constexpr int kSpinnerGap = 10;
// Used for measuring and for painting alike; if the two differed, the text could wrap to more
// lines than the height allows.
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextWordWrap;

QFont primaryButtonLabelFont()
{
    return kitFont(15, 700);
}
} // namespace

AuthPrimaryButton::AuthPrimaryButton(const QString &label, std::function<void()> action, QWidget *parent)
    : QPushButton(label, parent), m_busy(new ButtonBusyState(this, ButtonBusyState::Ring::painted))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Lets a layout ask heightForWidth, so a narrow button grows taller when its label wraps.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_busy, &ButtonBusyState::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QPushButton::clicked, this, [this] {
        // The busy check keeps a second click from starting the action again while the first is
        // running.
        if (m_action && !isBusy())
            m_action();
    });
    setAction(std::move(action));
}

void AuthPrimaryButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    m_busy->setAvailable(bool(m_action));
}

bool AuthPrimaryButton::isBusy() const
{
    return m_busy->isBusy();
}

void AuthPrimaryButton::setBusy(bool busy)
{
    if (isBusy() == busy)
        return;
    // The flag must change before shownText is read, because the choice between the two labels
    // depends on it.
    m_busy->setBusy(busy);
    setAccessibleName(shownText());
    updateGeometry();
    update();
}

void AuthPrimaryButton::setBusyLabel(std::optional<QString> label)
{
    m_busyLabel = std::move(label);
    setAccessibleName(shownText());
    updateGeometry();
    update();
}

// A missing or empty busy label falls back to the normal one, so the button never goes blank
// through it.
QString AuthPrimaryButton::shownText() const
{
    if (isBusy() && m_busyLabel && !m_busyLabel->isEmpty())
        return *m_busyLabel;
    return text();
}

// At width 300 the text gets 260, or 232 while busy, as spinner and gap take 28. The floor of 1
// keeps the box for the text measurement valid in a tiny button.
double AuthPrimaryButton::textWidthFor(int width) const
{
    double available = width - 2 * kSide;
    if (isBusy())
        available -= kSpinner + kSpinnerGap;
    return std::max(1.0, available);
}

// The 10000 is only a box tall enough not to limit wrapping. Two lines with a total height of 36
// give 36 + 24 = 60, while one line of 18 gives 42 and is raised to 48.
int AuthPrimaryButton::heightForWidth(int width) const
{
    const QFontMetricsF metrics(primaryButtonLabelFont());
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, textWidthFor(width), 10000), kTextFlags, shownText());
    return std::max(kMinHeight, int(std::ceil(bounds.height())) + 2 * kVertical);
}

// Adds exactly what textWidthFor takes off again, so the label fits on one line at this width.
QSize AuthPrimaryButton::sizeHint() const
{
    const QFontMetricsF metrics(primaryButtonLabelFont());
    int width = int(std::ceil(metrics.horizontalAdvance(shownText()))) + 2 * kSide;
    if (isBusy())
        width += kSpinner + kSpinnerGap;
    return {width, heightForWidth(width)};
}

QSize AuthPrimaryButton::minimumSizeHint() const
{
    return {2 * kSide + kSpinner, kMinHeight};
}

void AuthPrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PrimaryTones tones = themePrimaryTones(this);

    QColor ground = tones.primary;
    QColor foreground = colors::white;
    // Busy is tested before the enabled state, so a button that is both does not turn grey.
    // Pressed likewise comes before hovered.
    const bool busy = isBusy();
    if (busy) {
        // Busy keeps the brand colour, a little lighter, so the white spinner stays readable.
        ground = blend(tones.primary, colors::white, 0.18);
    } else if (!isEnabled()) {
        ground = authColors::divider;
        foreground = authColors::disabledText;
    } else if (isDown()) {
        ground = blend(tones.primary, tones.dark, 0.55);
    } else if (m_interaction->hovered()) {
        ground = blend(tones.primary, tones.dark, 0.3);
    }
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawRoundedRect(box, kRadius, kRadius);
    if (m_interaction->keyboardFocus() && isEnabled()) {
        painter.setPen(QPen(tones.dark, 2));
        painter.setBrush(Qt::NoBrush);
        // Drawn inside the filled shape, so the two-pixel focus ring is not cut off at the
        // widget's edge.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    }

    const QFont font = primaryButtonLabelFont();
    const QFontMetricsF metrics(font);
    const QString shown = shownText();
    const double available = textWidthFor(width());
    const QRectF textBounds = metrics.boundingRect(QRectF(0, 0, available, 10000), kTextFlags, shown);
    // Spinner and text are centred as one group. At width 300 with a text of 100, a busy button
    // has a group of 128 starting at 86; the text then begins at 86 + 28 = 114.
    double groupWidth = std::min(available, textBounds.width());
    if (busy)
        groupWidth += kSpinner + kSpinnerGap;
    double x = (width() - groupWidth) / 2;
    if (busy) {
        const QRectF spinner(x, (height() - kSpinner) / 2.0, kSpinner, kSpinner);
        paintBusyRing(painter, spinner, foreground, m_busy->phase());
        x += kSpinner + kSpinnerGap;
    }
    painter.setFont(font);
    painter.setPen(foreground);
    const double textWidth = std::min(available, textBounds.width());
    painter.drawText(QRectF(x, 0, textWidth, height()), kTextFlags, shown);
}

} // namespace torvana
