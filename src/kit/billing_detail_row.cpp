/*
 * Styles two labels and hands them to a BillingSplitLayout, which decides from the width whether
 * they share a line. The layout reports its arrangement back, and the row turns the value's text
 * alignment to match.
 */
#include "kit/billing_detail_row.h"

#include "kit/billing_split_layout.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QPainter>

namespace torvana {

BillingDetailRow::BillingDetailRow(const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent), m_label(new TextLabel(label)), m_value(new TextLabel(value))
{
    setObjectName(QStringLiteral("billing-detail-row"));
    m_label->setObjectName(QStringLiteral("billing-detail-row-label"));
    m_label->setTextFont(14, 400);
    m_label->setTextColor(colors::muted);
    m_value->setObjectName(QStringLiteral("billing-detail-row-value"));
    m_value->setTextFont(14, 600);
    m_value->setTextColor(colors::ink);

    BillingSplitLayout::Rule rule;
    rule.threshold = 240;
    rule.share = BillingSplitLayout::WideShare::leadingCapped;
    // The cap counts from the full width: at 400 a long label gets 180 and the value 400 - 12 -
    // 180 = 208.
    rule.leadingCap = 0.45;
    rule.wideAlignment = Qt::AlignTop;
    rule.wideSpacing = 12;
    rule.stackedSpacing = 2;
    rule.stackedFill = false;
    m_layout = new BillingSplitLayout(m_label, m_value, rule, this);
    m_layout->setContentsMargins(0, 10, 0, 10);
    // Runs on the first placement too, so the value needs no alignment before that.
    m_layout->setArrangementChanged([this](bool stacked) {
        m_value->setAlignment((stacked ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop);
    });
}

bool BillingDetailRow::isStacked() const
{
    return m_layout->isStacked();
}

void BillingDetailRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), colors::line);
}

} // namespace torvana
