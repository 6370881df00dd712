#pragma once

#include "kit/list_paging.h"

#include <QWidget>

#include <functional>

namespace torvana {

class ListSquareIconButton;
class TextLabel;

// The pager of a handset list: previous, "Seite x von y" over the shown range, next.
// It shows nothing while everything fits on one page. The caller keeps the page and
// passes a new one with setPage.
class MobileListPager : public QWidget
{
    Q_OBJECT

public:
    // The noun is plural, in the dative after "von" ("Rechnungen", "Angeboten").
    MobileListPager(int total, int page, int pageSize, const QString &noun,
                    std::function<void(int)> onPageChanged, QWidget *parent = nullptr);

    void setPage(int page);
    void setTotal(int total);
    int shownPage() const { return m_paging.shownPage(); }
    int pageCount() const { return m_paging.pageCount(); }

    ListSquareIconButton *previousButton() const { return m_previous; }
    ListSquareIconButton *nextButton() const { return m_next; }
    TextLabel *pageLabel() const { return m_pageLine; }
    TextLabel *rangeLabel() const { return m_rangeLine; }

private:
    void refresh();

    ListPaging m_paging;
    QString m_noun;
    std::function<void(int)> m_onPageChanged;
    ListSquareIconButton *m_previous;
    ListSquareIconButton *m_next;
    TextLabel *m_pageLine;
    TextLabel *m_rangeLine;
};

} // namespace torvana
