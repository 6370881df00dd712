/*
 * Draws a text label in a rounded box whose size is computed from the label and the current font.
 * The fixed size policy makes that computed size binding, so a font change has to ask the parent
 * layout to measure again.
 */
#include "shell/keyboard_hint.h"

#include "kit/theme_tokens.h"

#include <QEvent>
#include <QPainter>

namespace torvana {

namespace {

constexpr int kPadX = 6;
constexpr int kPadY = 3;

} // namespace

KeyboardHint::KeyboardHint(const QString &label, QWidget *parent) : QWidget(parent), m_label(label)
{
    setObjectName(QStringLiteral("keyboard-hint"));
    setFont(kitFont(11, 700));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize KeyboardHint::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_label) + 2 * kPadX, metrics.height() + 2 * kPadY};
}

void KeyboardHint::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the 1 px border on pixel centres, so it stays sharp and isn't
    // clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(colors::fieldBorder, 1));
    painter.setBrush(colors::white);
    painter.drawRoundedRect(box, 6, 6);
    painter.setPen(colors::muted);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}

void KeyboardHint::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace torvana
