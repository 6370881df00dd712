#include "kit/status_pill.h"

#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QPainter>

namespace torvana {

namespace {

constexpr int kMinimumHeight = 22;
constexpr int kPadLeft = 9;
constexpr int kPadRight = 10;
constexpr int kDot = 6;
constexpr int kDotGap = 6;

QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

bool isOneOf(const QColor &color, std::initializer_list<QRgb> values)
{
    const QRgb rgba = color.rgba();
    return std::find(values.begin(), values.end(), rgba) != values.end();
}

} // namespace

StatusPillTone statusPillTone(const QColor &status)
{
    if (isOneOf(status, {0xFF0E7C43, 0xFF18A957, 0xFF0D7A3D}))
        return {argb(0x3D2D6A5B), argb(0xFF2D6A5B), argb(0x1A2D6A5B), argb(0xFF1F5C4C)};
    if (isOneOf(status, {0xFFD11F35, 0xFFF2263C, 0xFFB81224}))
        return {argb(0x42B43E3A), argb(0xFFB43E3A), argb(0x1AB43E3A), argb(0xFF923432)};
    if (isOneOf(status, {0xFFB45309, 0xFFF59E0B, 0xFFB96B04}))
        return {argb(0x47C29A45), argb(0xFFB8871D), argb(0x1FC29A45), argb(0xFF5F4A18)};
    if (isOneOf(status, {0xFF1463FF, 0xFF0A43BE}))
        return {argb(0x38083F78), argb(0xFF0E5EA8), argb(0x14083F78), argb(0xFF083F78)};
    if (isOneOf(status, {0xFF607D8B}))
        return {argb(0x2E0F2334), argb(0xFF5A6A7C), argb(0x120F2334), argb(0xFF17324D)};
    if (isOneOf(status, {0xFF667085, 0xFF5D6985, 0xFF9E9E9E}))
        return {argb(0x38636C7A), argb(0xFF6B7280), argb(0x14636C7A), argb(0xFF3E4856)};
    return {withAlpha(status, 66), status, withAlpha(status, 24), status};
}

StatusPill::StatusPill(const QString &label, const QColor &status, QWidget *parent)
    : QWidget(parent), m_tone(statusPillTone(status)), m_label(new TextLabel(label, this))
{
    setObjectName(QStringLiteral("status-pill"));
    setAccessibleName(label);
    m_label->setObjectName(QStringLiteral("status-pill-label"));
    m_label->setTextFont(11.5, 700);
    m_label->setTextColor(m_tone.text);
    m_label->setWrapping(false);
    m_label->setMaxLines(1);
    m_label->setLineHeight(1.25);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString StatusPill::label() const
{
    return m_label->text();
}

QSize StatusPill::sizeHint() const
{
    const QSize text = m_label->sizeHint();
    return {kPadLeft + kDot + kDotGap + text.width() + kPadRight,
            std::max(kMinimumHeight, text.height() + 6)};
}

QSize StatusPill::minimumSizeHint() const
{
    const QSize text = m_label->minimumSizeHint();
    return {kPadLeft + kDot + kDotGap + text.width() + kPadRight, sizeHint().height()};
}

void StatusPill::resizeEvent(QResizeEvent *)
{
    const int left = kPadLeft + kDot + kDotGap;
    const int textHeight = m_label->sizeHint().height();
    m_label->setGeometry(left, (height() - textHeight) / 2, std::max(0, width() - left - kPadRight),
                         textHeight);
}

void StatusPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_tone.border, 1));
    painter.setBrush(m_tone.fill);
    painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_tone.dot);
    painter.drawEllipse(QRectF(kPadLeft, (height() - kDot) / 2.0, kDot, kDot));
}

} // namespace torvana
