#include "auth/auth_primary_button.h"

#include "kit/interaction_tracker.h"

#include "auth/auth_icons.h"
#include "auth/auth_palette.h"
#include "kit/theme_tokens.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace torvana {

namespace {
constexpr int kSide = 20;
constexpr int kVertical = 12;
constexpr int kMinHeight = 48;
constexpr int kRadius = 10;
constexpr int kSpinner = 18;
constexpr int kSpinnerGap = 10;
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextWordWrap;

QFont labelFont()
{
    return kitFont(15, 700);
}
} // namespace

AuthPrimaryButton::AuthPrimaryButton(const QString &label, std::function<void()> action, QWidget *parent)
    : QPushButton(label, parent), m_spin(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(1.0);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action && !m_busy)
            m_action();
    });
    setAction(std::move(action));
}

void AuthPrimaryButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    updateState();
}

void AuthPrimaryButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    setAccessibleName(shownText());
    updateState();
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

QString AuthPrimaryButton::shownText() const
{
    if (m_busy && m_busyLabel && !m_busyLabel->isEmpty())
        return *m_busyLabel;
    return text();
}

void AuthPrimaryButton::updateState()
{
    // A running request must not be started twice, so busy also blocks clicks.
    setEnabled(m_action && !m_busy);
    updateSpinner();
}

void AuthPrimaryButton::updateSpinner()
{
    const bool spin = m_busy && isVisible();
    if (spin && m_spin->state() != QAbstractAnimation::Running)
        m_spin->start();
    else if (!spin && m_spin->state() != QAbstractAnimation::Stopped)
        m_spin->stop();
}

double AuthPrimaryButton::textWidthFor(int width) const
{
    double available = width - 2 * kSide;
    if (m_busy)
        available -= kSpinner + kSpinnerGap;
    return std::max(1.0, available);
}

int AuthPrimaryButton::heightForWidth(int width) const
{
    const QFontMetricsF metrics(labelFont());
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, textWidthFor(width), 10000), kTextFlags, shownText());
    return std::max(kMinHeight, int(std::ceil(bounds.height())) + 2 * kVertical);
}

QSize AuthPrimaryButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    int width = int(std::ceil(metrics.horizontalAdvance(shownText()))) + 2 * kSide;
    if (m_busy)
        width += kSpinner + kSpinnerGap;
    return {width, heightForWidth(width)};
}

QSize AuthPrimaryButton::minimumSizeHint() const
{
    return {2 * kSide + kSpinner, kMinHeight};
}

void AuthPrimaryButton::showEvent(QShowEvent *event)
{
    QPushButton::showEvent(event);
    updateSpinner();
}

void AuthPrimaryButton::hideEvent(QHideEvent *event)
{
    QPushButton::hideEvent(event);
    updateSpinner();
}

void AuthPrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PrimaryTones tones = themePrimaryTones(this);

    QColor ground = tones.primary;
    QColor foreground = colors::white;
    if (m_busy) {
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
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    }

    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const QString shown = shownText();
    const double available = textWidthFor(width());
    const QRectF textBounds = metrics.boundingRect(QRectF(0, 0, available, 10000), kTextFlags, shown);
    double groupWidth = std::min(available, textBounds.width());
    if (m_busy)
        groupWidth += kSpinner + kSpinnerGap;
    double x = (width() - groupWidth) / 2;
    if (m_busy) {
        const QRectF spinner(x, (height() - kSpinner) / 2.0, kSpinner, kSpinner);
        paintAuthSpinner(painter, spinner, foreground, 2, m_spin->currentValue().toDouble());
        x += kSpinner + kSpinnerGap;
    }
    painter.setFont(font);
    painter.setPen(foreground);
    const double textWidth = std::min(available, textBounds.width());
    painter.drawText(QRectF(x, 0, textWidth, height()), kTextFlags, shown);
}

} // namespace torvana
