#pragma once

#include "core/list_page_loader.h"
#include "core/page_result.h"
#include "invoices/invoice_list_rules.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QLineEdit;
class QPushButton;
class QProgressBar;
class QTimer;
class QVBoxLayout;

namespace torvana {

class AppController;
class CsvExportButton;
class InvoiceSelectionBar;
class ListPaginationFooter;
class MobileListPager;
class PageScrollArea;
class StatusBadge;
class ViewportTracker;

// The company's invoices, ten a page, as the service finds them for the search, status,
// year and sort; with the figures above them, the selection of several invoices and the
// CSV export. When the service cannot be reached it pages, filters and sorts the invoices
// of the last core load instead and keeps the error.
class InvoiceListPage : public QWidget
{
    Q_OBJECT

public:
    InvoiceListPage(AppController &controller, bool embedded, QWidget *parent = nullptr);
    ~InvoiceListPage() override;

    const InvoiceListFilters &filters() const { return m_filters; }
    int page() const { return m_page; }
    const PageResult &pageResult() const { return m_pageResult; }
    bool isLoading() const { return m_loading; }
    bool hasLoadError() const { return bool(m_loadError); }
    QString pageErrorMessage() const;
    const std::optional<InvoiceCounts> &statCounts() const { return m_statCounts; }
    const QMap<QString, QString> &amountTexts() const { return m_amountTexts; }
    bool isSelecting() const { return m_selecting; }
    QList<QJsonObject> selection() const;
    bool isExporting() const { return m_exporting; }
    bool canExportCsv() const;
    bool filtersActive() const { return invoiceFiltersActive(m_filters); }

    // Loads the page (the current one when none is given); only the newest load is applied.
    QCoro::Task<void> loadPage(std::optional<int> page = std::nullopt);
    QCoro::Task<void> loadStatTotals();
    QCoro::Task<void> refreshList();
    QCoro::Task<void> exportCsv();
    QCoro::Task<void> confirmInvoicePaid(QJsonObject invoice);
    QCoro::Task<void> showFilterSheet();
    // The selection's PDFs as one file or ZIP, and its invoices in the batch e-mail dialog.
    QCoro::Task<void> downloadSelected();
    QCoro::Task<void> sendSelected();

    void selectStatusFilter(const QString &status);
    void resetFilters();
    void toggleSelecting();
    void toggleInvoice(const QJsonObject &invoice);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void refresh();
    void refreshDesktopHead();
    void refreshHandsetHead();
    void refreshBody();
    void refreshSelectionBar();
    void placeFloatingBar();
    std::function<void(int, int)> downloadProgressCallback();
    void onControllerChanged();
    void queueSearch(const QString &text);
    void clearSearch();
    void applyStatus(const QString &status);
    void applyYear(const QString &year);
    void applySort(const QString &sort);
    void toggleStatFilter(const QString &filter);
    void openInvoice(const QJsonObject &invoice);
    QCoro::Task<void> createInvoice();
    QCoro::Task<void> openRecurring();
    QCoro::Task<void> openDunning();
    QLineEdit *makeSearchField(bool desktop);
    QWidget *makeSelectToggle();
    QWidget *makeCreateButton();
    QWidget *makeSummaryTiles(bool desktop);
    QWidget *makeStatCards();
    QList<int> yearOptions() const;
    bool initialLoading() const;
    bool desktop() const;
    QString headKey() const;
    QString bodyKey() const;

    AppController &m_controller;
    bool m_embedded;

    InvoiceListFilters m_filters;
    int m_page = 0;
    PageResult m_pageResult;
    QTimer *m_searchTimer;
    bool m_loading = false;
    std::exception_ptr m_loadError;
    ListPageLoader m_pageLoader{10};
    // Newest load wins, also over a fallback still filtering the core invoices.
    NewestLoadCounter m_listLoads;
    std::optional<qint64> m_observedCompanyId;
    const void *m_observedCoreItems = nullptr;
    int m_observedRevision = -1;
    bool m_observedLoadingCore = false;
    std::optional<InvoiceCounts> m_statCounts;
    QMap<QString, QString> m_amountTexts;
    NewestLoadCounter m_totalsRequests;
    bool m_exporting = false;
    bool m_selecting = false;
    QList<std::pair<qint64, QJsonObject>> m_selection;
    std::optional<std::pair<int, int>> m_downloadProgress;

    // The layout of the current width class; rebuilt when the class changes.
    ViewportTracker *m_viewport;
    QVBoxLayout *m_outer;
    QWidget *m_frame = nullptr;
    QWidget *m_content = nullptr;
    PageScrollArea *m_scroll = nullptr;
    QWidget *m_headTop = nullptr;
    QWidget *m_headBottom = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_statusSelect = nullptr;
    QComboBox *m_yearSelect = nullptr;
    QComboBox *m_sortSelect = nullptr;
    StatusBadge *m_matchBadge = nullptr;
    QWidget *m_matchBadgeHolder = nullptr;
    QProgressBar *m_progress = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_pagerHolder = nullptr;
    ListPaginationFooter *m_desktopPager = nullptr;
    MobileListPager *m_mobilePager = nullptr;
    QPushButton *m_mobileCsv = nullptr;
    QWidget *m_selectionSpacer = nullptr;
    InvoiceSelectionBar *m_selectionBar = nullptr;
    QWidget *m_dockedSlot = nullptr;
    bool m_builtDesktop = false;
    // What the head and the body were last built from; unchanged inputs keep the views.
    QString m_headKey;
    QString m_bodyKey;
    bool m_refreshing = false;
};

} // namespace torvana
