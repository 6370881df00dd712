/*
 * Works out a pager's pages from the total, the page size of at least 1 and the page asked for,
 * which is stored unclamped.
 */
#include "kit/list_paging.h"

#include <QWidget>

#include <algorithm>

namespace torvana {

ListPaging::ListPaging(int total, int page, int pageSize)
    : m_total(total), m_page(page), m_pageSize(std::max(1, pageSize))
{
}

int ListPaging::pageCount() const
{
    // Rounds up: 51 entries at 25 a page give 75 / 25 = 3, and 0 entries still give 1 page, so
    // that the clamp in shownPage has a valid range.
    return std::max(1, (std::max(0, m_total) + m_pageSize - 1) / m_pageSize);
}

int ListPaging::shownPage() const
{
    return std::clamp(m_page, 0, pageCount() - 1);
}

int ListPaging::lastShown() const
{
    return std::min(m_total, m_pageSize * (shownPage() + 1));
}

void ListPaging::updateVisibility(QWidget *pager)
{
    if (m_total <= m_pageSize) {
        m_selfHidden = true;
        pager->hide();
    } else if (m_selfHidden) {
        m_selfHidden = false;
        pager->show();
    }
}

} // namespace torvana
