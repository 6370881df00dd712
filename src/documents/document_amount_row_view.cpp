/*
 * Places a label and a value by hand, without a layout object, and picks between side by side and
 * stacked from the width alone. The same test decides both the height reported to the parent and
 * the geometry applied on resize, so the two agree. A resize that flips the arrangement also makes
 * the parent ask for the height again.
 */
#include "documents/document_amount_row_view.h"

#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QResizeEvent>

namespace torvana {

namespace {
constexpr int kGap = 12;
constexpr int kStackGap = 2;
} // namespace

DocumentAmountRowView::DocumentAmountRowView(const DocumentAmountRow &row, const Style &style,
                                             QWidget *parent)
    : QWidget(parent), m_narrowBelow(style.narrowBelow)
{
    setObjectName(QStringLiteral("document-amount-row"));
    m_label = new TextLabel(row.label, this);
    m_label->setObjectName(QStringLiteral("document-amount-row-label"));
    m_label->setTextFont(style.fontSize, style.labelWeight);
    // A default-constructed QColor is invalid, which is how a style leaves a colour to the theme.
    m_label->setTextColor(style.labelColor.isValid() ? style.labelColor : colors::muted);
    m_value = new TextLabel(row.value, this);
    m_value->setObjectName(QStringLiteral("document-amount-row-value"));
    m_value->setTextFont(style.fontSize, row.muted ? 400 : style.valueWeight);
    m_value->setTextColor(row.muted ? colors::muted
                                    : (style.valueColor.isValid() ? style.valueColor : colors::ink));
    // Only a muted remark may wrap, since it can be a whole phrase; an amount stays on one line.
    m_value->setWrapping(row.muted);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

bool DocumentAmountRowView::stackedAt(int width) const
{
    // A limit of 0 ends the test at once, so such a row is side by side at every width.
    return m_narrowBelow > 0 && DisplaySettings::instance().scaledWidth(width) < m_narrowBelow;
}

int DocumentAmountRowView::heightForWidth(int width) const
{
    if (stackedAt(width))
        return m_label->heightForWidth(width) + kStackGap + m_value->heightForWidth(width);
    // The value gets its natural width up to about three quarters of the row: at 200 the cap is
    // 100 + 50 = 150, leaving the label 200 - 150 - 12 = 38. The label keeps at least 1 so that
    // its width never turns zero or negative. arrange() repeats this split and must be changed
    // together with it, or the reported height no longer fits.
    const int valueWidth = std::min(m_value->sizeHint().width(), width / 2 + width / 4);
    const int labelWidth = std::max(1, width - valueWidth - kGap);
    return std::max(m_label->heightForWidth(labelWidth), m_value->heightForWidth(valueWidth));
}

QSize DocumentAmountRowView::sizeHint() const
{
    const int width = m_label->sizeHint().width() + kGap + m_value->sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize DocumentAmountRowView::minimumSizeHint() const
{
    // Sets no lower limit from the texts, so a parent can shrink the row to widths where it
    // stacks.
    return {0, 0};
}

void DocumentAmountRowView::arrange(int width)
{
    m_stacked = stackedAt(width);
    if (m_stacked) {
        const int labelHeight = m_label->heightForWidth(width);
        m_label->setGeometry(0, 0, width, labelHeight);
        // Both branches set the alignment, because the same row can switch back and forth as it is
        // resized.
        m_value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_value->setGeometry(0, labelHeight + kStackGap, width, m_value->heightForWidth(width));
        return;
    }
    const int valueWidth = std::min(m_value->sizeHint().width(), width / 2 + width / 4);
    const int labelWidth = std::max(1, width - valueWidth - kGap);
    const int height = this->height();
    m_label->setGeometry(0, 0, labelWidth, height);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_value->setGeometry(width - valueWidth, 0, valueWidth, height);
}

void DocumentAmountRowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool stacked = stackedAt(event->size().width());
    arrange(event->size().width());
    // Stacking changes the height needed, so the parent layout has to measure again. Doing this
    // only on a flip spares a new layout pass on ordinary resizes.
    if (stacked != stackedAt(event->oldSize().width()))
        updateGeometry();
}

} // namespace torvana
