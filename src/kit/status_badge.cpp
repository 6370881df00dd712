/*
 * Shows a short label in a rounded box tinted with the label's own colour. Font and margins depend
 * on whether the viewport is a desktop one, and applyViewport() sets them at construction and
 * again from the tracker's callback. No layout is used: the badge places the label itself and
 * derives its size hints from the label's hints plus the margins.
 */
#include "kit/status_badge.h"

#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport_tracker.h"

#include <QPainter>

namespace torvana {

StatusBadge::StatusBadge(const QString &label, const QColor &color, QWidget *parent)
    : QWidget(parent), m_color(color), m_label(new TextLabel(label, this))
{
    setObjectName(QStringLiteral("status-badge"));
    m_label->setObjectName(QStringLiteral("status-badge-label"));
    m_label->setTextColor(color);
    m_label->setLineHeight(1.05);
    m_label->setMaxLines(2);
    setAccessibleName(label);
    // The badge may shrink below its hint but not grow past it. When it shrinks, the label can
    // wrap to its second line, which is why the height depends on the width.
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_viewport = new ViewportTracker(this, [this] { applyViewport(); });
    // This call reads m_viewport, so the tracker has to be assigned first.
    applyViewport();
}

QString StatusBadge::label() const
{
    return m_label->text();
}

void StatusBadge::applyViewport()
{
    const bool desktop = m_viewport->isDesktop();
    m_label->setTextFont(desktop ? 12 : 11, 700);
    setContentsMargins(desktop ? QMargins(10, 6, 10, 6) : QMargins(8, 4, 8, 4));
    // New margins do not resize the badge, so resizeEvent() may not come and the label is placed
    // here as well.
    m_label->setGeometry(contentsRect());
    updateGeometry();
}

QSize StatusBadge::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QSize text = m_label->sizeHint();
    return {text.width() + m.left() + m.right(), text.height() + m.top() + m.bottom()};
}

QSize StatusBadge::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    const QSize text = m_label->minimumSizeHint();
    // The height belongs to the narrowest width, where the text may need both lines.
    return {text.width() + m.left() + m.right(), heightForWidth(text.width() + m.left() + m.right())};
}

int StatusBadge::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // On a desktop, a width of 80 leaves 60 for the text, and 12 is added to its height. Widths
    // smaller than the margins still ask the label for a width of 1.
    return m_label->heightForWidth(std::max(1, width - m.left() - m.right())) + m.top() + m.bottom();
}

void StatusBadge::resizeEvent(QResizeEvent *)
{
    m_label->setGeometry(contentsRect());
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(m_color, 38), 1));
    painter.setBrush(withAlpha(m_color, 31));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace torvana
