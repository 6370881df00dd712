/*
 * Stacks a small muted caption directly over a large amount, as a compact block without margins of
 * its own, so the surrounding layout decides the spacing.
 */
#include "kit/billing_bar_amount.h"

#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QVBoxLayout>

namespace torvana {

BillingBarAmount::BillingBarAmount(const QString &label, const QString &amount, QWidget *parent)
    : QWidget(parent), m_label(new TextLabel(label, this)), m_amount(new TextLabel(amount, this))
{
    setObjectName(QStringLiteral("billing-bar-amount"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    m_label->setObjectName(QStringLiteral("billing-bar-amount-label"));
    m_label->setTextFont(12, 600);
    m_label->setTextColor(colors::muted);
    // Caption and amount are each held to one line, so long text cannot make the block taller.
    m_label->setMaxLines(1);
    m_amount->setObjectName(QStringLiteral("billing-bar-amount-value"));
    m_amount->setTextFont(21, 700);
    m_amount->setTextColor(colors::ink);
    m_amount->setMaxLines(1);
    column->addWidget(m_label);
    column->addWidget(m_amount);
}

} // namespace torvana
