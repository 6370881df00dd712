/*
 * Sets the rule for a BillingSplitLayout and leaves all measuring and placing to it. At width 400
 * and text scale 1, a 120 wide action leaves the leading part 400 - 16 - 120 = 264.
 */
#include "kit/billing_bar_row.h"

#include "kit/billing_split_layout.h"

namespace torvana {

BillingBarRow::BillingBarRow(QWidget *leading, QWidget *trailing, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("billing-bar-row"));
    BillingSplitLayout::Rule rule;
    rule.threshold = 300;
    rule.share = BillingSplitLayout::WideShare::leadingFills;
    rule.wideAlignment = Qt::AlignVCenter;
    rule.wideSpacing = 16;
    rule.stackedSpacing = 10;
    rule.stackedFill = true;
    m_layout = new BillingSplitLayout(leading, trailing, rule, this);
}

bool BillingBarRow::isStacked() const
{
    return m_layout->isStacked();
}

} // namespace torvana
