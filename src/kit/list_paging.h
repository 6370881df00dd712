#pragma once

class QWidget;

namespace torvana {

// The arithmetic of a list pager: the page asked for, clamped to the pages there are,
// and the range of entries it holds. It also hides the pager while everything fits on
// one page.
class ListPaging
{
public:
    ListPaging(int total, int page, int pageSize);

    void setPage(int page) { m_page = page; }
    void setTotal(int total) { m_total = total; }

    int total() const { return m_total; }
    int pageCount() const;
    // The page shown: the one asked for, within 0 and the last page.
    int shownPage() const;
    // The first and last entry on the shown page, counted from 1.
    int firstShown() const { return m_pageSize * shownPage() + 1; }
    int lastShown() const;
    bool hasPrevious() const { return shownPage() > 0; }
    bool hasNext() const { return shownPage() < pageCount() - 1; }

    // Hides the pager while everything fits on one page, so that it takes no room, and
    // shows it again once it does not; a pager its owner hid stays hidden.
    void updateVisibility(QWidget *pager);

private:
    int m_total;
    int m_page;
    int m_pageSize;
    bool m_selfHidden = false;
};

} // namespace torvana
