/*
 * Paints a count fixed at construction as a pill that sizes itself to its text; there is no
 * setter, so another count needs another badge.
 */
#include "kit/app_count_badge.h"

#include "kit/theme_tokens.h"

#include <QFontMetrics>
#include <QPainter>

namespace torvana {

AppCountBadge::AppCountBadge(int count, const QString &semanticLabel, QWidget *parent)
    : QWidget(parent), m_text(countText(count))
{
    setObjectName(QStringLiteral("app-count-badge"));
    setAccessibleName(semanticLabel);
    // Set on the widget because sizeHint measures with font() and paintEvent draws with it; the
    // two must agree or the text would not fit.
    setFont(kitFont(12, 700));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString AppCountBadge::countText(int count)
{
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

QSize AppCountBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Leaves 7 pixels on each side of the text. A text 8 wide gives 22 by 22, a circle at the
    // corner radius of 11; one 20 wide gives 34.
    return {std::max(22, metrics.horizontalAdvance(m_text) + 14), 22};
}

void AppCountBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::destructiveRed);
    painter.drawRoundedRect(QRectF(rect()), 11, 11);
    painter.setPen(colors::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace torvana
