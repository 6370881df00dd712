/*
 * Puts one child in a padded column and paints the white ground, then the line over its top pixel
 * row. The 12 pixel margin keeps the child clear of that line.
 */
#include "kit/billing_bottom_bar.h"

#include "kit/theme_tokens.h"

#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

BillingBottomBar::BillingBottomBar(QWidget *child, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("billing-bottom-bar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kSideInset, 12, kSideInset, 12);
    column->setSpacing(0);
    column->addWidget(child);
}

void BillingBottomBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
    painter.fillRect(QRect(0, 0, width(), 1), colors::line);
}

} // namespace torvana
