/*
 * Paints a label in the middle of a horizontal rule, eliding the label when the widget is too
 * narrow for it.
 */
#include "auth/auth_or_divider.h"

#include "auth/auth_palette.h"
#include "kit/theme_tokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace torvana {

namespace {
constexpr int kLabelGap = 12;
constexpr double kLabelShare = 0.7;

QFont dividerLabelFont()
{
    return kitFont(13, 400);
}
} // namespace

AuthOrDivider::AuthOrDivider(const QString &label, QWidget *parent) : QWidget(parent), m_label(label)
{
    // The word is painted rather than held by a child label, so the accessible name is what
    // carries it to a screen reader.
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize AuthOrDivider::sizeHint() const
{
    const QFontMetricsF metrics(dividerLabelFont());
    // The 40 leaves 20 for each line at the preferred width.
    return {int(std::ceil(metrics.horizontalAdvance(m_label))) + 2 * kLabelGap + 40,
            int(std::ceil(metrics.height()))};
}

QSize AuthOrDivider::minimumSizeHint() const
{
    return {2 * kLabelGap + 20, sizeHint().height()};
}

void AuthOrDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFont font = dividerLabelFont();
    const QFontMetricsF metrics(font);
    // The word takes at most 70 % of the width; the lines share the rest.
    const double labelWidth = std::min(metrics.horizontalAdvance(m_label), width() * kLabelShare);
    const QString shown = metrics.elidedText(m_label, Qt::ElideRight, labelWidth + 1);
    // At width 300 with a label 50 wide, each line is (300 - 50 - 24) / 2 = 113 long, and the word
    // runs from 125 to 175. In a very narrow widget the result would be negative, so it stops at
    // zero.
    const double lineLength = std::max(0.0, (width() - labelWidth - 2.0 * kLabelGap) / 2);
    // The half pixel centres the one-pixel pen on a pixel row; a height of 17 gives y = 8.5.
    const double y = std::floor(height() / 2.0) + 0.5;
    painter.setPen(QPen(authColors::divider, 1));
    painter.drawLine(QPointF(0, y), QPointF(lineLength, y));
    painter.drawLine(QPointF(width() - lineLength, y), QPointF(width(), y));
    painter.setFont(font);
    painter.setPen(authColors::muted);
    painter.drawText(QRectF(lineLength + kLabelGap, 0, labelWidth, height()), Qt::AlignCenter, shown);
}

} // namespace torvana
