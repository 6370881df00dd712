/*
 * Places a title and a detail label either on one line or stacked, depending on whether their
 * natural widths and the gap fit. As in a hand-made layout, place computes the height for
 * heightForWidth and sets the label geometry from resizeEvent, so measuring and placing cannot
 * disagree.
 */
#include "customers/customer_panel_header.h"

#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <algorithm>

namespace torvana {

namespace {

constexpr int kGap = 12;

} // namespace

CustomerPanelHeader::CustomerPanelHeader(const QString &title, const QString &detail, QWidget *parent)
    : QWidget(parent), m_title(new TextLabel(title, this)), m_detail(new TextLabel(detail, this))
{
    m_title->setTextFont(15, 700);
    m_title->setTextColor(colors::ink);
    m_title->setWrapping(true);
    m_detail->setTextFont(13, 400);
    m_detail->setTextColor(colors::muted);
    m_detail->setWrapping(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

bool CustomerPanelHeader::isWrappedAt(int width) const
{
    // An exact fit still counts as one line: a title of 150 and a detail of 100 need 262 pixels,
    // so 262 keeps them together and 261 stacks them.
    return m_title->sizeHint().width() + kGap + m_detail->sizeHint().width() > width;
}

int CustomerPanelHeader::place(int width, bool move) const
{
    if (!isWrappedAt(width)) {
        const int titleWidth = m_title->sizeHint().width();
        const int detailWidth = m_detail->sizeHint().width();
        const int titleHeight = m_title->heightForWidth(titleWidth);
        const int detailHeight = m_detail->heightForWidth(detailWidth);
        const int height = std::max(titleHeight, detailHeight);
        if (move) {
            // Both stand on the same bottom line.
            m_title->setGeometry(0, height - titleHeight, titleWidth, titleHeight);
            m_detail->setGeometry(width - detailWidth, height - detailHeight, detailWidth, detailHeight);
        }
        return height;
    }
    const int titleHeight = m_title->heightForWidth(width);
    const int detailHeight = m_detail->heightForWidth(width);
    if (move) {
        m_title->setGeometry(0, 0, width, titleHeight);
        m_detail->setGeometry(0, titleHeight + 2, width, detailHeight);
    }
    // The 2 is the gap between the stacked labels and must equal the offset used when placing the
    // detail above.
    return titleHeight + 2 + detailHeight;
}

int CustomerPanelHeader::heightForWidth(int width) const
{
    return place(width, false);
}

QSize CustomerPanelHeader::sizeHint() const
{
    // The width is what one line needs, but the height is taken at 320, where longer texts are
    // already stacked.
    return {m_title->sizeHint().width() + kGap + m_detail->sizeHint().width(), heightForWidth(320)};
}

QSize CustomerPanelHeader::minimumSizeHint() const
{
    return {60, heightForWidth(60)};
}

void CustomerPanelHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(width(), true);
}

} // namespace torvana
