/*
 * Lays one child inside an inset and paints a rounded, bordered ground behind it. The corner
 * radius is read from the theme at each paint.
 */
#include "kit/billing_tinted_panel.h"

#include "kit/theme_tokens.h"

#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

BillingTintedPanel::BillingTintedPanel(QWidget *child, const QMargins &inset, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("billing-tinted-panel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(inset);
    column->setSpacing(0);
    column->addWidget(child);
}

void BillingTintedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors::tintBorder, 1));
    painter.setBrush(colors::tile);
    const double radius = currentRadii().control;
    // The half-pixel inset centres the 1 pixel pen inside the edge pixels, so the border is
    // neither cut off nor blurred along the straight sides.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace torvana
