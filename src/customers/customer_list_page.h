#pragma once

#include "core/page_result.h"
#include "customers/customer_list_rules.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QAction;
class QLineEdit;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace torvana {

class AppController;
class CustomerDesktopCard;
class LabeledChoiceField;
class CustomerFilterChips;
class ListFilterChipBar;
class ListResultLine;
class PageTopBar;
class ViewportTracker;

// The selected company's customers, paged, searched, filtered and sorted by the service.
// The controller's cached customers show at once and stand in, filtered on the device,
// when a page cannot be loaded. Desktop windows get cards with details in a toolbar
// layout; narrower ones a compact list with letter headings and an action bar.
class CustomerListPage : public QWidget
{
    Q_OBJECT

public:
    // `embedded`: shown inside the home shell, which provides the header.
    CustomerListPage(AppController &controller, bool embedded, QWidget *parent = nullptr);
    ~CustomerListPage() override;

    const CustomerListQuery &query() const { return m_query; }
    int page() const { return m_page; }
    const PageResult &pageResult() const { return m_result; }
    bool isLoading() const { return m_loading; }
    // The failure of the last load, as the list's error card words it; empty without one.
    const std::optional<QString> &errorMessage() const { return m_error; }
    // Loads the page (the current one when none) unless a newer load supersedes it.
    QCoro::Task<void> loadPage(std::optional<int> page = std::nullopt);
    QLineEdit *searchField() const { return m_search; }
    // Increases whenever the shown results were built anew.
    int renderCount() const { return m_renderCount; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onControllerChanged();
    void queueSearch();
    void clearSearch();
    void selectFilter(const QString &value);
    void selectSort(const QString &value);
    void resetFilters();
    // Goes to the first page with the current query and loads it.
    void reloadFromFirstPage();
    void startLoad(int page);
    PageResult localFallbackPage(int page) const;
    bool canCreateCustomer() const;
    bool showInitialSkeleton() const;
    QString countLabel() const;
    QCoro::Task<void> showSortSheet();
    QCoro::Task<void> createCustomer();
    QCoro::Task<void> editCustomer(QJsonObject customer);
    QCoro::Task<void> openCustomer(QJsonObject customer);

    void buildLayout();
    QWidget *buildSearchField(bool desktop);
    QWidget *buildDesktopControls();
    QWidget *buildHandsetControls();
    QWidget *buildActionBar(bool inlineBar);
    void refreshControls();
    void renderResults();
    void addDesktopCards(QVBoxLayout *column);
    void addHandsetCards(QVBoxLayout *column);
    void updateTopBar();
    bool insideOtherFrame() const;

    AppController &m_controller;
    bool m_embedded;
    CustomerListQuery m_query;
    int m_page = 0;
    PageResult m_result;
    QTimer *m_debounce;
    bool m_loading = false;
    std::optional<QString> m_error;
    int m_requestId = 0;
    std::optional<qint64> m_companyId;
    bool m_observedLoadingCore = false;
    bool m_firstLoadQueued = false;
    bool m_listLoadStarted = false;
    bool m_desktop = false;
    bool m_handset = false;
    bool m_docked = false;
    int m_renderCount = 0;
    int m_resultRevision = 0;
    QString m_renderedShape;

    QVBoxLayout *m_root;
    QPointer<PageTopBar> m_topBar;
    QPointer<QScrollArea> m_scroll;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_results;
    QPointer<QWidget> m_progress;
    QVBoxLayout *m_resultsColumn = nullptr;
    // The desktop cards, kept from answer to answer and filled anew.
    QList<QPointer<CustomerDesktopCard>> m_desktopCards;
    QPointer<QWidget> m_dockedBar;
    QPointer<QLineEdit> m_search;
    QPointer<QWidget> m_resetButton;
    QPointer<QWidget> m_createButton;
    QPointer<ListFilterChipBar> m_chips;
    QPointer<CustomerFilterChips> m_filterChips;
    QPointer<QAction> m_searchClear;
    QPointer<LabeledChoiceField> m_sortField;
    QPointer<QWidget> m_sortButton;
    QPointer<ListResultLine> m_resultLine;
    ViewportTracker *m_viewport;
};

} // namespace torvana
