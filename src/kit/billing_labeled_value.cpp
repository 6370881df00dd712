/*
 * Stacks a label, its value and an optional hint in one column without outer margins. The hint
 * widget exists only for a text that is not empty, so an absent hint leaves no gap below the
 * value.
 */
#include "kit/billing_labeled_value.h"

#include "kit/billing_hint_text.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QVBoxLayout>

namespace torvana {

BillingLabeledValue::BillingLabeledValue(const QString &label, const QString &value, const QString &hint,
                                         std::optional<BillingValueStyle> valueStyle, QWidget *parent)
    : QWidget(parent), m_label(new TextLabel(label, this)), m_value(new TextLabel(value, this))
{
    setObjectName(QStringLiteral("billing-labeled-value"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_label->setObjectName(QStringLiteral("billing-labeled-value-label"));
    m_label->setTextFont(13, 600);
    m_label->setTextColor(colors::caption);
    // Without a style the defaults apply: size 14, weight 400 and an invalid colour, which becomes
    // ink below.
    const BillingValueStyle style = valueStyle.value_or(BillingValueStyle());
    m_value->setObjectName(QStringLiteral("billing-labeled-value-value"));
    m_value->setTextFont(style.pixelSize, style.weight);
    m_value->setTextColor(style.color.isValid() ? style.color : colors::ink);
    column->addWidget(m_label);
    column->addWidget(m_value);
    if (!hint.isEmpty()) {
        m_hint = new BillingHintText(hint, colors::muted, this);
        column->addWidget(m_hint);
    }
    // Maximum makes the hinted width the upper limit, so a wide row does not stretch this widget.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

} // namespace torvana
