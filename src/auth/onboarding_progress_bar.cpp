/*
 * Paints a pill-shaped track in a faint tint of the colour and, over it, the filled share in the
 * full colour. The constructor holds the fraction to 0..1 and announces it as a whole percentage,
 * so 1/3 reads "33 %". Fraction and colour stay fixed afterwards; new progress needs a new bar.
 */
#include "auth/onboarding_progress_bar.h"

#include "kit/theme_tokens.h"

#include <QPainter>

#include <algorithm>

namespace torvana {

OnboardingProgressBar::OnboardingProgressBar(double fraction, const QColor &color, QWidget *parent)
    : QWidget(parent), m_fraction(std::clamp(fraction, 0.0, 1.0)), m_color(color)
{
    setObjectName(QStringLiteral("onboarding-progress-bar"));
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Einrichtungsfortschritt"));
    setAccessibleDescription(QStringLiteral("%1 %").arg(qRound(m_fraction * 100)));
}

void OnboardingProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(rect());
    const double radius = track.height() / 2;
    painter.setBrush(withAlpha(m_color, 31));
    painter.drawRoundedRect(track, radius, radius);
    if (m_fraction <= 0)
        return;
    // At a width of 120 a fraction of 0.05 gives 6, which is raised to the height of 8.
    QRectF filled = track;
    // Never thinner than its own rounding, so a small share still shows as a dot.
    filled.setWidth(std::max(track.height(), track.width() * m_fraction));
    painter.setBrush(m_color);
    painter.drawRoundedRect(filled, radius, radius);
}

} // namespace torvana
