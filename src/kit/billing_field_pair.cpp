/*
 * Arranges two widgets through a BillingSplitLayout that takes its threshold and gap from the
 * caller. The gap serves both arrangements. With a gap of 12, a width of 313 leaves 301, shared as
 * 150 and 151.
 */
#include "kit/billing_field_pair.h"

#include "kit/billing_split_layout.h"

namespace torvana {

BillingFieldPair::BillingFieldPair(QWidget *first, QWidget *second, int spacing, double wideThreshold,
                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("billing-field-pair"));
    BillingSplitLayout::Rule rule;
    rule.threshold = wideThreshold;
    rule.share = BillingSplitLayout::WideShare::halves;
    rule.wideAlignment = Qt::AlignTop;
    rule.wideSpacing = spacing;
    rule.stackedSpacing = spacing;
    rule.stackedFill = true;
    m_layout = new BillingSplitLayout(first, second, rule, this);
}

bool BillingFieldPair::isStacked() const
{
    return m_layout->isStacked();
}

} // namespace torvana
