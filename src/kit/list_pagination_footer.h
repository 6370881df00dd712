#pragma once

#include "kit/card.h"
#include "kit/list_paging.h"

#include <functional>

class QToolButton;
class QGridLayout;

namespace torvana {

class TextLabel;
class ViewportTracker;

// The pager below a paged list: the shown range ("26-50 von 80 Rechnungen"), previous,
// a page badge ("2 / 4") and next. It shows nothing while everything fits on one page.
// The caller keeps the page and passes a new one with setPage.
class ListPaginationFooter : public Card
{
    Q_OBJECT

public:
    ListPaginationFooter(int total, int page, int pageSize, const QString &noun,
                         std::function<void(int)> onPageChanged, QWidget *parent = nullptr);

    void setPage(int page);
    void setTotal(int total);
    int shownPage() const { return m_paging.shownPage(); }
    int pageCount() const { return m_paging.pageCount(); }

    TextLabel *rangeLabel() const { return m_range; }
    QWidget *pageBadge() const { return m_badge; }
    QString badgeText() const;
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }

private:
    void refresh();
    void applyViewport();

    ListPaging m_paging;
    QString m_noun;
    std::function<void(int)> m_onPageChanged;
    TextLabel *m_range;
    QWidget *m_badge;
    QToolButton *m_previous;
    QToolButton *m_next;
    QGridLayout *m_grid;
    ViewportTracker *m_viewport;
};

} // namespace torvana
