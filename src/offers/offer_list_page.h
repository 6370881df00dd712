#pragma once

#include "core/list_page_loader.h"
#include "core/page_result.h"
#include "offers/offer_list_rules.h"

#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace torvana {

class AppController;
class CsvExportButton;
class FilterSummaryButton;
class ListFilterChipBar;
class ListPaginationFooter;
class ListResultLine;
class MobileListPager;
class PageScrollArea;
class StatusBadge;
class ViewportTracker;

// The company's offers, ten a page, as the service finds them for the search, status,
// validity, year and sort; with the validity totals, accept and decline on the desktop
// rows and the CSV export. When the service cannot be reached it pages, filters and
// sorts the offers of the last core load instead.
class OfferListPage : public QWidget
{
    Q_OBJECT

public:
    OfferListPage(AppController &controller, bool embedded, QWidget *parent = nullptr);
    ~OfferListPage() override;

    const OfferListFilters &filters() const { return m_filters; }
    int page() const { return m_page; }
    const PageResult &pageResult() const { return m_pageResult; }
    bool isLoading() const { return m_loading; }
    bool hasLoadError() const { return bool(m_loadError); }
    QString pageErrorMessage() const;
    const std::optional<QMap<QString, int>> &validityTotals() const { return m_validityTotals; }
    bool isExporting() const { return m_exporting; }
    bool filtersActive() const { return offerFiltersActive(m_filters); }
    // Whether a desktop row offers the decision ("ACCEPT" or "DECLINE").
    static bool canActOnOffer(const QJsonObject &offer, const QString &action);

    // Loads the page (the current one when none is given); only the newest load is applied.
    QCoro::Task<void> loadPage(std::optional<int> page = std::nullopt);
    QCoro::Task<void> loadValidityTotals(bool force = false);
    QCoro::Task<void> refreshList();
    QCoro::Task<void> exportOffers();
    QCoro::Task<void> updateOfferStatus(QJsonObject offer, QString status);
    QCoro::Task<void> showFilterSheet();

    void applyStatus(const QString &status);
    void applyValidityFilter(const QString &validity);
    void showAllOffers();
    void applyYear(const QString &year);
    void applySort(const QString &sort);
    void resetFilters();

private:
    void buildLayout();
    void refresh();
    void buildDesktopHead();
    void buildHandsetHead();
    void refreshDesktopHead();
    void refreshHandsetHead();
    void refreshMetricTiles();
    void refreshBody();
    void onControllerChanged();
    void loadAfterCoreLoad();
    void queueSearch(const QString &text);
    void clearSearch();
    void openOffer(const QJsonObject &offer);
    QCoro::Task<void> createOffer();
    QLineEdit *makeSearchField(bool desktop);
    QWidget *makeCreateButton();
    QWidget *makeDesktopRow(const QJsonObject &offer);
    QWidget *makeHandsetCard(const QJsonObject &offer);
    QList<int> yearOptions() const;
    bool initialLoading() const;
    bool canExport() const;
    QString headKey() const;
    QString bodyKey() const;

    AppController &m_controller;
    bool m_embedded;

    OfferListFilters m_filters;
    int m_page = 0;
    PageResult m_pageResult;
    QTimer *m_searchTimer;
    bool m_loading = false;
    std::exception_ptr m_loadError;
    ListPageLoader m_pageLoader{10};
    // Newest load wins, also over a fallback still filtering the core offers.
    NewestLoadCounter m_listLoads;
    std::optional<qint64> m_observedCompanyId;
    const void *m_observedCoreItems = nullptr;
    int m_observedRevision = -1;
    bool m_observedLoadingCore = false;
    bool m_exporting = false;
    std::optional<QMap<QString, int>> m_validityTotals;
    QString m_totalsKey;
    NewestLoadCounter m_totalsRequests;

    ViewportTracker *m_viewport;
    QVBoxLayout *m_outer;
    QWidget *m_frame = nullptr;
    QWidget *m_content = nullptr;
    PageScrollArea *m_scroll = nullptr;
    QWidget *m_headTop = nullptr;
    QWidget *m_toolbarActions = nullptr;
    QWidget *m_headBottom = nullptr;
    QLineEdit *m_search = nullptr;
    QProgressBar *m_progress = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_pagerHolder = nullptr;
    ListPaginationFooter *m_desktopPager = nullptr;
    MobileListPager *m_mobilePager = nullptr;
    QPushButton *m_mobileCsv = nullptr;
    // The head's controls: built with the layout, then given each answer's values.
    QWidget *m_metricRow = nullptr;
    bool m_metricsLarge = false;
    QPushButton *m_createButton = nullptr;
    QPushButton *m_resetButton = nullptr;
    CsvExportButton *m_csvButton = nullptr;
    QComboBox *m_statusSelect = nullptr;
    QComboBox *m_validitySelect = nullptr;
    QComboBox *m_yearSelect = nullptr;
    QComboBox *m_sortSelect = nullptr;
    StatusBadge *m_matchBadge = nullptr;
    ListFilterChipBar *m_chipBar = nullptr;
    FilterSummaryButton *m_filterSummary = nullptr;
    ListResultLine *m_resultLine = nullptr;
    bool m_builtDesktop = false;
    QString m_headKey;
    QString m_bodyKey;
    bool m_refreshing = false;
};

} // namespace torvana
