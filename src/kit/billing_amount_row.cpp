/*
 * Shows a caption, with an optional detail line, and an amount that stands beside it or below it
 * depending on the width. The caption and detail form one block, and the split layout arranges
 * that block and the amount as its two parts. When the arrangement changes, the layout calls back
 * so that the amount's text alignment follows. The divider is painted by the row itself, inside
 * its top margin.
 */
#include "kit/billing_amount_row.h"

#include "kit/billing_split_layout.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QPainter>
#include <QVBoxLayout>

namespace torvana {

BillingAmountRow::BillingAmountRow(const Options &options, QWidget *parent)
    : QWidget(parent), m_label(new TextLabel(options.label)), m_value(new TextLabel(options.value)),
      m_block(new QWidget), m_topDivider(options.topDivider),
      m_dividerColor(options.dividerColor.isValid() ? options.dividerColor : colors::tintBorder)
{
    setObjectName(QStringLiteral("billing-amount-row"));
    auto *block = new QVBoxLayout(m_block);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(2);
    m_label->setObjectName(QStringLiteral("billing-amount-row-label"));
    block->addWidget(m_label);
    // The label is created only for a non-empty text, since an empty one would still add the 2
    // pixel spacing; m_detail stays null otherwise.
    if (!options.detail.isEmpty()) {
        m_detail = new TextLabel(options.detail, m_block);
        m_detail->setObjectName(QStringLiteral("billing-amount-row-detail"));
        m_detail->setTextFont(12.5, 400);
        m_detail->setTextColor(colors::muted);
        block->addWidget(m_detail);
    }
    if (options.emphasised) {
        m_label->setTextFont(15, 700);
        m_label->setTextColor(colors::ink);
        m_value->setTextFont(19, 700);
    } else {
        m_label->setTextFont(14, 400);
        m_label->setTextColor(colors::muted);
        m_value->setTextFont(14, 600);
    }
    m_value->setTextColor(colors::ink);
    // An amount is never broken over lines.
    m_value->setWrapping(false);
    m_value->setObjectName(options.valueKey.isEmpty() ? QStringLiteral("billing-amount-row-value")
                                                      : options.valueKey);

    BillingSplitLayout::Rule rule;
    rule.threshold = 240;
    rule.share = BillingSplitLayout::WideShare::leadingFills;
    // In the emphasised row the amount is larger than the label (19 against 15), so the two are
    // aligned at the bottom instead of the top.
    rule.wideAlignment = options.emphasised ? Qt::AlignBottom : Qt::AlignTop;
    rule.wideSpacing = 12;
    rule.stackedSpacing = 2;
    rule.stackedFill = false;
    m_layout = new BillingSplitLayout(m_block, m_value, rule, this);
    // With a divider the top margin grows from 5 to 11 pixels, which keeps the one-pixel line at y
    // = 0 clear of the text.
    m_layout->setContentsMargins(0, m_topDivider ? 11 : 5, 0, 5);
    m_layout->setArrangementChanged([this](bool stacked) {
        // Side by side, the amount sits against the right edge so that amounts of successive rows
        // line up; stacked, it starts at the left under its label.
        m_value->setAlignment((stacked ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop);
    });
}

bool BillingAmountRow::isStacked() const
{
    return m_layout->isStacked();
}

void BillingAmountRow::paintEvent(QPaintEvent *)
{
    if (!m_topDivider)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), m_dividerColor);
}

} // namespace torvana
