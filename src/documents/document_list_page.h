#pragma once

#include "core/keyed_request.h"
#include "core/list_page_loader.h"
#include "core/page_result.h"
#include "documents/document_api.h"
#include "documents/document_list_rules.h"
#include "kit/app_bottom_sheet.h"
#include "kit/app_combo_box.h"
#include "kit/icons.h"
#include "kit/list_filter_sheet.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace torvana {

class AppController;
class CsvExportButton;
class ListPaginationFooter;
class MobileListPager;
class PageScrollArea;
class StatusBadge;
class ViewportTracker;

// The words, keys, files and pages in which the invoice and the offer list differ.
struct DocumentListTexts
{
    // Begins every key of the page: "offer" gives "offer-list-page", "offer-search" …
    QString keyPrefix;
    // What the list holds: a change of one of its records runs under that kind's kept requests.
    DocumentCollection collection = DocumentCollection::invoices;
    // "Angebot": the document the conflict question names.
    QString singular;
    // "Angebote": the title of a list opened on its own and the desktop pager's noun.
    QString title;
    // The handset pager's noun ("Angeboten").
    QString handsetPagerNoun;
    // The handset search field's accessible name ("Angebote durchsuchen").
    QString handsetSearchName;
    QString loadingLabel;
    QString createLabel;
    Icon emptyIcon = IconKind::document;
    QString emptyTitle;
    QString emptyMessage;
    QString noMatchTitle;
    QString noMatchMessage;
    // The record's date: the handset groups by its month while the sort is by it.
    QString dateKey;
    QString defaultSort;
    // After a new document a failed core reload leaves the list as it is; else it reloads anyway.
    bool keepListAfterFailedCoreReload = false;
    QString exportFailed;
    QString exportEmpty;
    std::function<QByteArray(const QList<QJsonObject> &records)> csvFile;
    std::function<QString(const QString &yearFilter)> csvFileName;
    std::function<QString(int count)> exportedMessage;
    // The caption of the desktop's status drop-down ("Status").
    QString statusFilterCaption = QStringLiteral("Status");
    // The kind's records of the last core load: what the list shows until the service answers.
    const QList<QJsonObject> &(AppController::*coreRecords)() const = nullptr;
    // What a row opens, and the editor of a new document.
    std::function<QWidget *(AppController &controller, qint64 id)> detailPage;
    std::function<QWidget *(AppController &controller)> newEditor;
};

// The texts every document list builds from its nouns: the key prefix ("offer"), the singular
// ("Angebot"), the plural ("Angebote") and the dative plural of the handset pager ("Angeboten").
// The date key is the prefix's ("offerDate"), sorted newest first by default.
DocumentListTexts documentListTexts(const QString &keyPrefix, const QString &singular, const QString &plural,
                                    const QString &dativePlural);

// "1 Angebot exportiert.", "6 Angebote exportiert."
QString documentListExportedMessage(int count, const QString &singular, const QString &plural);

// A row's amount in its currency (euro when it names none) and its customer ("Kunde" when blank).
QString documentListRowAmount(const QJsonObject &record);
QString documentListRowCustomer(const QJsonObject &record);

// How a list filters and sorts the core records on the device while the service cannot be reached.
struct DocumentListLocalRules
{
    std::function<bool(const QJsonObject &)> keep;
    std::function<int(const QJsonObject &, const QJsonObject &)> compare;
};

// The search, status, year and sort every document list is filtered by; a page adds its own.
struct DocumentListChoice
{
    QString search;
    QString status = QStringLiteral("ALL");
    QString year;
    QString sort;
};

// The sort groups of a document list's filter sheet: date, the page's deadline group, number,
// amount and customer. Each chip is announced with its long label among `sortOptions`, the
// drop-down's sorts.
QList<ListFilterSortGroup> documentListSortGroups(const QString &dateKey, const QString &numberKey,
                                                  const ListFilterSortGroup &deadline,
                                                  const QList<DocumentListOption> &sortOptions);

// A badge keeps its text on one line however narrow the column around it gets.
void fitDocumentListBadge(StatusBadge *badge);

// The skeleton the invoice and the offer list stand on: the paged service list with its
// newest-load-wins loading, the local fallback while the service cannot be reached, following the
// controller, the search and the shared filters, the filter sheet, the desktop toolbar and the
// handset header's frame, the rows, month groups, pager and the CSV export. A page hands in its
// texts and supplies its service calls, its local rules, its totals and its own head parts.
// A page calls `start()` at the end of its constructor.
class DocumentListPage : public QWidget
{
    Q_OBJECT

public:
    int page() const { return m_page; }
    const PageResult &pageResult() const { return m_pageResult; }
    bool isLoading() const { return m_loading; }
    bool hasLoadError() const { return bool(m_loadError); }
    QString pageErrorMessage() const;
    bool isExporting() const { return m_exporting; }
    // A company, no failed load and at least one match.
    bool canExportCsv() const;
    virtual bool filtersActive() const = 0;

    // Loads the page (the current one when none is given); only the newest load is applied.
    QCoro::Task<void> loadPage(std::optional<int> page = std::nullopt);
    // The totals of the company and year; unless forced, known totals of both are kept.
    QCoro::Task<void> loadTotals(bool force = false);
    // The totals and the current page again; ends when both are done.
    QCoro::Task<void> refreshList();
    QCoro::Task<void> exportCsvFile();
    QCoro::Task<void> showFilterSheet();

    void applyStatus(const QString &status);
    void applyYear(const QString &year);
    void applySort(const QString &sort);
    void resetFilters();

protected:
    DocumentListPage(AppController &controller, bool embedded, DocumentListTexts texts,
                     QWidget *parent = nullptr);
    ~DocumentListPage() override;

    // Builds the layout and starts the first load: the hooks below are the page's from here.
    // `followController`: whether every change of the controller reaches the list.
    void start(bool followController);

    // --- What the page supplies ---
    // One page of the service's list for the current filters.
    virtual ListPageLoader::Fetch pageFetch(qint64 companyId) const = 0;
    // How the core records are filtered and sorted for the current filters.
    virtual DocumentListLocalRules localRules() const = 0;
    // Every record the export's filters find; reads the filters before its first wait.
    virtual QCoro::Task<QList<QJsonObject>> fetchExportRecords(qint64 companyId) = 0;
    // The totals: whether they are known, their load (the ticket tells whether it is still the
    // newest, see `totalsAnswerIsNewest`) and forgetting them (no company, another company).
    virtual bool totalsKnown() const = 0;
    virtual QCoro::Task<void> fetchTotals(qint64 companyId, QString year, int ticket) = 0;
    virtual void clearTotals() = 0;
    // The options of the desktop's status drop-down (with their counts where known) and the years
    // of the year drop-down and the filter sheet.
    virtual QList<ComboOption> statusSelectOptions() const = 0;
    virtual QList<int> yearOptions() const = 0;
    virtual QList<ComboOption> sortSelectOptions() const = 0;
    // The filters the page has beyond the shared ones: reset, sheet values, sheet.
    virtual void resetOwnFilters() {}
    virtual void applyOwnSheetChoice(const QVariantMap &) {}
    virtual AppSheetBuilder filterSheetBuilder() const = 0;
    // The company changed: what the page forgets besides the list and the totals.
    virtual void forgetCompany() {}
    // Desktop: the page's toolbar actions between the reset and the export button, its own
    // filter drop-downs between status and year (`addFilterSelect`) and the tiles above the toolbar.
    virtual void buildDesktopHead() = 0;
    virtual void refreshDesktopHead() = 0;
    // Handset: the parts above the search field (`headTop()`) and below it (`headBottom()`).
    virtual void buildHandsetHead() = 0;
    virtual void refreshHandsetHead() = 0;
    virtual QWidget *makeDesktopRow(const QJsonObject &record) = 0;
    virtual QWidget *makeHandsetCard(const QJsonObject &record) = 0;
    // Desktop rows are cards of their own; the handset cards otherwise (the invoice's selection).
    virtual bool showsDesktopRows() const { return m_builtDesktop; }
    // What else the head and the body are built from.
    virtual void addHeadKeyParts(QStringList &) const {}
    virtual void addBodyKeyParts(QStringList &) const {}
    // Below the list's end, and below the scroll area.
    virtual void addListEnd(QVBoxLayout *list) = 0;
    virtual void addPageEnd(QVBoxLayout *) {}
    virtual void afterRefresh() {}
    virtual bool desktopExportEnabled() const { return canExportCsv(); }
    virtual bool handsetExportShown() const { return canExportCsv(); }

    // --- What the page uses ---
    AppController &controller() const { return m_controller; }
    bool isEmbedded() const { return m_embedded; }
    bool builtDesktop() const { return m_builtDesktop; }
    const DocumentListChoice &choice() const { return m_choice; }
    const DocumentListTexts &texts() const { return m_texts; }
    const QList<QJsonObject> &coreRecords() const;
    PageResult &currentPageResult() { return m_pageResult; }
    bool totalsAnswerIsNewest(int ticket) const { return m_totalsRequests.isNewest(ticket); }
    // The totals as the counts of one-item pages, one request a key, all at once; `fetch` asks for
    // the page of a key. `apply` gets the counts of the newest load, or nothing when any request
    // failed: then the next load asks the service again. The page is refreshed after it.
    QCoro::Task<void> loadCountedTotals(int ticket, QStringList keys,
                                        std::function<QCoro::Task<QJsonValue>(const QString &key)> fetch,
                                        std::function<void(std::optional<QMap<QString, int>> counts)> apply);
    // The totals were counted on the device: the next load asks the service again.
    void forgetTotalsKey() { m_totalsKey.clear(); }
    int contentWidth() const;
    // What the list stands in: the page's frame without its top bar.
    QWidget *contentArea() const { return m_content; }
    QWidget *scrollViewport() const;
    QWidget *headTop() const { return m_headTop; }
    QWidget *headBottom() const { return m_headBottom; }
    QHBoxLayout *toolbarActions() const { return m_pageActions; }
    QWidget *toolbarExtra() const { return m_toolbarExtra; }
    QComboBox *addFilterSelect(const QString &caption, const QString &key,
                               std::function<void(const QString &)> apply);
    QPushButton *makeCreateButton();
    void openRecord(const QJsonObject &record);
    QCoro::Task<void> createDocument();
    // Whether the failure was a stale version; then the conflict question ran, and on "Neu
    // laden" the core data and the page were loaded again.
    QCoro::Task<bool> resolveStaleVersion(std::exception_ptr failure);
    // A versioned status change of a listed document (`field` set to `target`) under its kept
    // request: a lost answer shows the note of an unknown outcome, a stale version the conflict
    // question, except when a repeat after a lost answer meets it and the stored document already
    // holds the change, which counts as done. Answers the changed document, or the refusal for the
    // page to word; neither when the end was shown here.
    struct StatusChangeEnd
    {
        std::optional<QJsonObject> changed;
        std::exception_ptr refusal;
    };
    QCoro::Task<StatusChangeEnd> runStatusChange(KeyedRequestPtr request,
                                                 std::function<QCoro::Task<QJsonValue>()> call,
                                                 DocumentCollection collection, QJsonObject document,
                                                 QString field, QString target);
    // A change of this listed record runs (its status): its decision and payment buttons wait,
    // and a second change of it is not sent.
    // A change of the record runs, from this list or any page of the record.
    bool isRecordChanging(qint64 id) const;
    // What a status change's refusal says: the service's reason (a technical text or a page
    // becomes the fallback), and a 429 with its wait, as every page words it.
    static QString statusRefusalText(const std::exception_ptr &refusal);
    // Changes the page's own filters: page 0 is loaded.
    void reloadFirstPage();
    void refresh();

private:
    void buildLayout();
    void refreshSharedDesktopHead();
    void placeListItems();
    void refreshBody();
    void onControllerChanged();
    void loadAfterCoreLoad();
    void queueSearch(const QString &text);
    void clearSearch();
    QLineEdit *makeSearchField(bool desktop);
    bool initialLoading() const;
    QString headKey() const;
    PageResult localFallbackPage(int page) const;
    QString bodyKey() const;

    AppController &m_controller;
    bool m_embedded;
    DocumentListTexts m_texts;

    DocumentListChoice m_choice;
    int m_page = 0;
    PageResult m_pageResult;
    QTimer *m_searchTimer;
    bool m_loading = false;
    std::exception_ptr m_loadError;
    ListPageLoader m_pageLoader{10};
    // Newest load wins, also over a fallback still filtering the core records.
    NewestLoadCounter m_listLoads;
    std::optional<qint64> m_observedCompanyId;
    // Opened while a core load ran: the first load follows its end.
    bool m_waitsForCoreLoad = false;
    bool m_observedLoadingCore = false;
    bool m_exporting = false;
    // The company and year of the totals shown.
    QString m_totalsKey;
    NewestLoadCounter m_totalsRequests;

    // The layout of the current width class; rebuilt when the class changes.
    ViewportTracker *m_viewport = nullptr;
    QVBoxLayout *m_outer;
    QWidget *m_frame = nullptr;
    QWidget *m_content = nullptr;
    PageScrollArea *m_scroll = nullptr;
    QWidget *m_headTop = nullptr;
    QWidget *m_headBottom = nullptr;
    QWidget *m_toolbarActions = nullptr;
    QHBoxLayout *m_pageActions = nullptr;
    QWidget *m_toolbarExtra = nullptr;
    QHBoxLayout *m_selects = nullptr;
    QComboBox *m_statusSelect = nullptr;
    QComboBox *m_yearSelect = nullptr;
    QComboBox *m_sortSelect = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_createButton = nullptr;
    QPushButton *m_resetButton = nullptr;
    CsvExportButton *m_csvButton = nullptr;
    StatusBadge *m_matchBadge = nullptr;
    QProgressBar *m_progress = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_pagerHolder = nullptr;
    ListPaginationFooter *m_desktopPager = nullptr;
    MobileListPager *m_mobilePager = nullptr;
    QPushButton *m_mobileCsv = nullptr;
    bool m_builtDesktop = false;
    // What the head and the body were last built from; unchanged inputs keep the views.
    QString m_headKey;
    QString m_bodyKey;
    bool m_refreshing = false;
    // The listed records whose change runs now.
    QSet<qint64> m_changingRecords;
};

} // namespace torvana
