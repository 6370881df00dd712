#pragma once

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
    int shownPage() const { return m_shownPage; }
    int pageCount() const;

    ListSquareIconButton *previousButton() const { return m_previous; }
    ListSquareIconButton *nextButton() const { return m_next; }
    TextLabel *pageLabel() const { return m_pageLine; }
    TextLabel *rangeLabel() const { return m_rangeLine; }

private:
    void refresh();

    int m_total;
    int m_page;
    int m_pageSize;
    int m_shownPage = 0;
    bool m_selfHidden = false;
    QString m_noun;
    std::function<void(int)> m_onPageChanged;
    ListSquareIconButton *m_previous;
    ListSquareIconButton *m_next;
    TextLabel *m_pageLine;
    TextLabel *m_rangeLine;
};

} // namespace torvana
