/*
 * Draws a status as a rounded pill: a dot followed by one line of text. The tone constructor looks
 * up the four colours and delegates to the other, which sets up the child label. Size hints, label
 * placement and painting use the same padding constants, so they stay in step.
 */
#include "kit/status_pill.h"

#include "kit/text_label.h"

#include <QPainter>

namespace torvana {

namespace {

constexpr int kMinimumHeight = 22;
constexpr int kPadLeft = 9;
constexpr int kPadRight = 10;
constexpr int kDot = 6;
constexpr int kDotGap = 6;

} // namespace

StatusPill::StatusPill(const QString &label, StatusTone tone, QWidget *parent)
    : StatusPill(label, statusPillTone(tone), parent)
{
}

StatusPill::StatusPill(const QString &label, const StatusPillTone &tone, QWidget *parent)
    : QWidget(parent), m_tone(tone), m_label(new TextLabel(label, this))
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
    // Text 40 wide and 14 high gives 9 + 6 + 6 + 40 + 10 = 71 by max(22, 20) = 22.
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
    // The label starts at 21, after the dot and its gap. A pill narrower than 31 would give a
    // negative width, so it is held at zero.
    m_label->setGeometry(left, (height() - textHeight) / 2, std::max(0, width() - left - kPadRight),
                         textHeight);
}

void StatusPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the 1-pixel border lies wholly inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_tone.border, 1));
    painter.setBrush(m_tone.fill);
    painter.drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_tone.dot);
    painter.drawEllipse(QRectF(kPadLeft, (height() - kDot) / 2.0, kDot, kDot));
}

} // namespace torvana
