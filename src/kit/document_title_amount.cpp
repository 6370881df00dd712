/*
 * Places a title and an amount side by side or one under the other, and decides when a card is too
 * narrow for the first. isNarrowAt makes that choice for both heightForWidth and resizeEvent, and
 * amountWidth divides the width for both, so the height reported and the places given agree. A
 * fixed flag overrides the measured width.
 */
#include "kit/document_title_amount.h"

#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <cmath>

namespace torvana {

namespace {

constexpr int kNarrowBelow = 230;
constexpr int kGapBeside = 12;
constexpr int kGapUnder = 2;

// Title and amount share this style, so their first lines stand level when side by side.
void styleAsTitle(TextLabel *label)
{
    label->setTextFont(16, 700);
    label->setTextColor(colors::ink);
    label->setLineHeight(1.25);
    label->setMaxLines(2);
}

} // namespace

bool documentCardIsNarrow(double availableWidth)
{
    // The comparison below would be false for such a width as well; the test states the rule
    // openly. At a text scale of 1.5 a width of 300 counts as 200 and is narrow, while at 1 it is
    // not.
    if (std::isnan(availableWidth))
        return false;
    // How much the user's setting grows text: a larger text needs more room for the same.
    return availableWidth / DisplaySettings::instance().textScale() < kNarrowBelow;
}

DocumentTitleAmount::DocumentTitleAmount(const QString &title, const QString &amount,
                                         std::optional<bool> narrow, QWidget *parent)
    : QWidget(parent), m_title(new TextLabel(title, this)), m_amount(new TextLabel(amount, this)),
      m_narrow(narrow)
{
    setObjectName(QStringLiteral("document-title-amount"));
    m_title->setObjectName(QStringLiteral("document-title"));
    m_amount->setObjectName(QStringLiteral("document-amount"));
    styleAsTitle(m_title);
    // Noto Sans draws its digits with equal widths, so amounts line up.
    styleAsTitle(m_amount);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DocumentTitleAmount::setNarrow(std::optional<bool> narrow)
{
    m_narrow = narrow;
    updateGeometry();
    // A new flag need not change the widget's size, so no resize event may follow. The handler is
    // run directly and can take null because it does not read its event.
    resizeEvent(nullptr);
}

bool DocumentTitleAmount::isNarrowAt(int width) const
{
    return m_narrow.value_or(documentCardIsNarrow(width));
}

int DocumentTitleAmount::amountWidth(int width) const
{
    // The amount keeps its natural width but leaves the title some room.
    return std::min(m_amount->sizeHint().width(), std::max(1, (width - kGapBeside) * 3 / 5));
}

int DocumentTitleAmount::heightForWidth(int width) const
{
    if (isNarrowAt(width))
        return m_title->heightForWidth(width) + kGapUnder + m_amount->heightForWidth(width);
    const int amount = amountWidth(width);
    // The rest after amount and gap: at a width of 312 the amount may take 300 * 3 / 5 = 180, so
    // one of 220 is cut to 180 and leaves 120, while one of 80 leaves 220.
    const int title = std::max(1, width - kGapBeside - amount);
    return std::max(m_title->heightForWidth(title), m_amount->heightForWidth(amount));
}

QSize DocumentTitleAmount::sizeHint() const
{
    const int width = m_title->sizeHint().width() + kGapBeside + m_amount->sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize DocumentTitleAmount::minimumSizeHint() const
{
    return {60, m_title->sizeHint().height()};
}

void DocumentTitleAmount::resizeEvent(QResizeEvent *)
{
    const int w = width();
    if (isNarrowAt(w)) {
        const int titleHeight = m_title->heightForWidth(w);
        m_title->setGeometry(0, 0, w, titleHeight);
        m_amount->setGeometry(0, titleHeight + kGapUnder, w, m_amount->heightForWidth(w));
        // The alignment is set in both branches, because a resize can switch the arrangement and
        // the old alignment would otherwise remain.
        m_amount->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return;
    }
    const int amount = amountWidth(w);
    const int title = std::max(1, w - kGapBeside - amount);
    m_title->setGeometry(0, 0, title, m_title->heightForWidth(title));
    m_amount->setGeometry(w - amount, 0, amount, m_amount->heightForWidth(amount));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
}

} // namespace torvana
