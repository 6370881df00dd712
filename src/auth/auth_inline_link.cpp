/*
 * Places a text and a link by hand, side by side or stacked, without a layout. fitsOnOneLine makes
 * that choice for both heightForWidth and place, so the height reported to the parent matches the
 * arrangement drawn; a change to one of the two needs the same change in the other.
 */
#include "auth/auth_inline_link.h"

#include "auth/auth_palette.h"
#include "auth/auth_text_link.h"
#include "kit/text_label.h"

#include <cmath>

namespace torvana {

namespace {
constexpr int kInlineLinkGap = 2;
}

AuthInlineLink::AuthInlineLink(const QString &leadingText, const QString &linkLabel,
                               std::function<void()> action, QWidget *parent)
    : QWidget(parent), m_leading(new TextLabel(leadingText, this)),
      m_link(new AuthTextLink(linkLabel, std::move(action), 15, false, authColors::link, this))
{
    m_leading->setTextFont(15, 400);
    m_leading->setTextColor(authColors::muted);
    m_leading->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Fixed keeps a layout from stretching the row beyond its own height.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AuthInlineLink::setAction(std::function<void()> action)
{
    m_link->setAction(std::move(action));
}

bool AuthInlineLink::fitsOnOneLine(int width) const
{
    // An exact fit counts: a text of 120 and a link of 100 share a line at width 222, but not at
    // 221.
    return m_leading->sizeHint().width() + kInlineLinkGap + m_link->sizeHint().width() <= width;
}

int AuthInlineLink::heightForWidth(int width) const
{
    const int link = m_link->sizeHint().height();
    if (fitsOnOneLine(width))
        return std::max(link, m_leading->sizeHint().height());
    // Stacked, the text may wrap over the full width, and the link follows directly below without
    // a gap.
    return m_leading->heightForWidth(width) + link;
}

QSize AuthInlineLink::sizeHint() const
{
    const int width = m_leading->sizeHint().width() + kInlineLinkGap + m_link->sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize AuthInlineLink::minimumSizeHint() const
{
    // The height follows the width through heightForWidth; the minimum is the one-line height.
    const int width = std::max(m_leading->minimumSizeHint().width(), m_link->minimumSizeHint().width());
    // Asking for the height at the minimum width instead could reserve the stacked height even in
    // a wide row.
    return {width, heightForWidth(sizeHint().width())};
}

void AuthInlineLink::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void AuthInlineLink::place()
{
    const QSize link = m_link->sizeHint();
    if (fitsOnOneLine(width())) {
        const int leadingWidth = m_leading->sizeHint().width();
        // At width 300 with text 120 and link 100, left is (300 - 120 - 2 - 100) / 2 = 39 and the
        // link starts at 161, leaving 39 on its right too.
        const int left = (width() - leadingWidth - kInlineLinkGap - link.width()) / 2;
        m_leading->setGeometry(left, 0, leadingWidth, height());
        m_link->setGeometry(left + leadingWidth + kInlineLinkGap, (height() - link.height()) / 2,
                            link.width(), link.height());
        return;
    }
    const int leadingHeight = m_leading->heightForWidth(width());
    m_leading->setGeometry(0, 0, width(), leadingHeight);
    // A link wider than the row is cut to the row's width, which also keeps its left edge from
    // going negative.
    const int linkWidth = std::min(width(), link.width());
    m_link->setGeometry((width() - linkWidth) / 2, leadingHeight, linkWidth, link.height());
}

} // namespace torvana
