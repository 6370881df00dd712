/*
 * Runs a searchable, filtered and paged list of documents whose words, records and pages come from
 * DocumentListTexts and from hooks such as pageFetch() and makeDesktopRow(). start() must follow
 * the constructor: it asks for data and builds the views. Input changes m_choice and calls
 * loadPage() or loadTotals(); their results land in members, and refresh() rebuilds the head or
 * body only when its key string has changed. Coroutines hold a QPointer to the page because it can
 * be deleted while they wait, and tickets let a newer load displace an older one.
 */
#include "documents/document_list_page.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/failure_text.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/list_page_loading.h"
#include "documents/document_contract.h"
#include "documents/document_files.h"
#include "documents/document_kept_steps.h"
#include "kit/app_combo_box.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/csv_export_button.h"
#include "kit/data_list_error.h"
#include "kit/data_list_skeleton.h"
#include "kit/document_conflict_banner.h"
#include "kit/empty_state.h"
#include "kit/error_messages.h"
#include "kit/feedback.h"
#include "kit/list_group_header.h"
#include "kit/list_page_parts.h"
#include "kit/list_pagination_footer.h"
#include "kit/mobile_list_pager.h"
#include "kit/navigation.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/status_badge.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/page_refresh.h"

#include <QAction>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace torvana {

namespace {

// Both pagers are built with this number; the loads here pass on only a page index.
constexpr int kDocumentListPageSize = 10;
// Stands for "no restriction" in the year drop-down and in the status that resetFilters() sets. An
// empty string is not used for this: applyStatus() and applyYear() ignore it.
const QString kDocumentListAll = QStringLiteral("ALL");

QLabel *documentListFieldCaption(const QString &text)
{
    auto *label = new TextLabel(text);
    label->setTextFont(12, 600);
    label->setTextColor(colors::caption);
    return label;
}

// Empties the search field without a search of its own, and takes its clear icon with it.
void emptyDocumentListSearch(QLineEdit *field, const QString &clearKey)
{
    if (!field)
        return;
    {
        const QSignalBlocker block(field);
        field->clear();
    }
    // With the signals blocked, the field's textChanged handler does not run, so the icon it would
    // have hidden is hidden here by hand.
    if (auto *clear = field->findChild<QAction *>(clearKey))
        clear->setVisible(false);
}

// The list already shows what the service answered; a failed core reload only leaves older data.
QCoro::Task<bool> reloadDocumentListCore(AppController &controller)
{
    try {
        co_await controller.loadCoreData();
    } catch (...) {
        co_return false;
    }
    co_return true;
}

} // namespace

// Builds the sort chips from sort values of the form "field,direction": a dateKey of "invoiceDate"
// gives "invoiceDate,desc" for "Neueste" and "invoiceDate,asc" for "Älteste". The full label of a
// chip is looked up in sortOptions by that same value, so both must spell it alike.
QList<ListFilterSortGroup> documentListSortGroups(const QString &dateKey, const QString &numberKey,
                                                  const ListFilterSortGroup &deadline,
                                                  const QList<DocumentListOption> &sortOptions)
{
    const auto sortLabel = [&sortOptions](const QString &sort) {
        return documentListOptionLabel(sortOptions, sort);
    };
    const auto chip = [&sortLabel](const QString &sort, const QString &shortLabel) {
        return ListFilterSortChip{sort, shortLabel, sortLabel(sort)};
    };
    ListFilterSortGroup deadlineGroup = deadline;
    // The caller's deadline chips bring their sort value and short label; whatever full label they
    // carry is replaced by the one from sortOptions.
    for (ListFilterSortChip &option : deadlineGroup.chips)
        option.fullLabel = sortLabel(option.sort);
    return {
        {QStringLiteral("Datum"),
         {chip(dateKey + QStringLiteral(",desc"), QStringLiteral("Neueste")),
          chip(dateKey + QStringLiteral(",asc"), QStringLiteral("Älteste"))}},
        deadlineGroup,
        {QStringLiteral("Nummer"),
         {chip(numberKey + QStringLiteral(",desc"), QStringLiteral("Absteigend")),
          chip(numberKey + QStringLiteral(",asc"), QStringLiteral("Aufsteigend"))}},
        {QStringLiteral("Betrag"),
         {chip(QStringLiteral("grossAmount,desc"), QStringLiteral("Höchster")),
          chip(QStringLiteral("grossAmount,asc"), QStringLiteral("Niedrigster"))}},
        {QStringLiteral("Kunde"),
         {chip(QStringLiteral("customerName,asc"), QStringLiteral("A–Z")),
          chip(QStringLiteral("customerName,desc"), QStringLiteral("Z–A"))}},
    };
}

// Derives the regular words and keys from four strings. With "invoice", "Rechnung" and
// "Rechnungen" it yields the title "Rechnungen", the button "Rechnung erstellen", the dateKey
// "invoiceDate" and the defaultSort "invoiceDate,desc". The caller still has to set what cannot be
// derived, among it coreRecords, detailPage, newEditor, csvFile and csvFileName, which the page
// calls without checking them.
DocumentListTexts documentListTexts(const QString &keyPrefix, const QString &singular, const QString &plural,
                                    const QString &dativePlural)
{
    DocumentListTexts texts;
    texts.keyPrefix = keyPrefix;
    texts.singular = singular;
    texts.title = plural;
    texts.handsetPagerNoun = dativePlural;
    texts.handsetSearchName = plural + QStringLiteral(" durchsuchen");
    texts.loadingLabel = plural + QStringLiteral(" werden geladen");
    texts.createLabel = singular + QStringLiteral(" erstellen");
    texts.emptyTitle = QStringLiteral("Noch keine ") + plural + QStringLiteral(" angelegt");
    texts.noMatchTitle = QStringLiteral("Keine ") + plural + QStringLiteral(" gefunden");
    texts.dateKey = keyPrefix + QStringLiteral("Date");
    texts.defaultSort = texts.dateKey + QStringLiteral(",desc");
    texts.exportFailed = plural + QStringLiteral(" konnten nicht exportiert werden.");
    texts.exportEmpty = QStringLiteral("Keine ") + plural + QStringLiteral(" zum Exportieren.");
    // Captures both words by value, because the function lives on in the returned texts after the
    // parameters are gone.
    texts.exportedMessage = [singular, plural](int count) {
        return documentListExportedMessage(count, singular, plural);
    };
    return texts;
}

QString documentListExportedMessage(int count, const QString &singular, const QString &plural)
{
    // Only a count of 1 takes the singular; 0 takes the plural like the larger numbers.
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? singular : plural) +
           QStringLiteral(" exportiert.");
}

QString documentListRowAmount(const QJsonObject &record)
{
    const QString currency = asString(record.value(QStringLiteral("currency")));
    // A record without a currency is shown in euros, so the amount does not stand without a unit.
    return formatMoney(record.value(QStringLiteral("grossAmount")),
                       currency.isEmpty() ? QStringLiteral("EUR") : currency);
}

QString documentListRowCustomer(const QJsonObject &record)
{
    const QString name = asString(record.value(QStringLiteral("customerName")));
    return name.isEmpty() ? QStringLiteral("Kunde") : name;
}

void fitDocumentListBadge(StatusBadge *badge)
{
    // The badge takes its desktop font and padding only once it is shown: measure for those,
    // from the font it is made with, so that a badge already shown measures the same.
    QFont font = kitFont(11, 700);
    // pixelSize() is -1 for a font set in points, hence the lower bound of 1. The division is done
    // in whole numbers and rounds down, which the added pixel makes up for: 15 becomes 180 / 11 =
    // 16, then 17.
    font.setPixelSize(std::max(font.pixelSize(), 1) * 12 / 11 + 1);
    font.setWeight(QFont::Bold);
    // The 24 pixels are room beside the measured text. Only the minimum is set, so a layout may
    // still make the badge wider.
    badge->setMinimumWidth(QFontMetrics(font).horizontalAdvance(badge->label()) + 24);
}

// Sets up the frame, the search timer and the refresh signals, but no rows and no load. Until
// start() has built the views, refresh() finds no m_body and returns, so a signal that arrives
// early does no harm.
DocumentListPage::DocumentListPage(AppController &controller, bool embedded, DocumentListTexts texts,
                                   QWidget *parent)
    : QWidget(parent), m_controller(controller), m_embedded(embedded), m_texts(std::move(texts))
{
    setObjectName(m_texts.keyPrefix + QStringLiteral("-list-page"));
    m_choice.year = currentYearFilter();
    m_choice.sort = m_texts.defaultSort;
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    // Single-shot and restarted by each edit, so a search starts only 350 ms after the last one.
    m_searchTimer->setInterval(350);
    connect(m_searchTimer, &QTimer::timeout, this, [this] { loadPage(0); });

    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget;
    m_content->setObjectName(m_texts.keyPrefix + QStringLiteral("-list-content"));
    m_frame = listPageFrame(m_content, embedded, m_texts.title);
    m_outer->addWidget(m_frame);
    // F5, the top bar's "Aktualisieren" or inside the shell its header's: totals and page.
    new PageRefresh(this, m_controller, [this] { refreshList(); });
    // A record's row waits while a change of that record runs on any page, and is free again at
    // its end (the refresh shows the outcome).
    connect(&dataChanges(m_controller), &DataChanges::started, this, [this] { refresh(); });
    connect(&dataChanges(m_controller), &DataChanges::ended, this, [this] { refresh(); });
    if (auto *bar = embedded ? nullptr : m_frame->findChild<PageTopBar *>())
        bar->addRefreshButton(this, m_texts.keyPrefix + QStringLiteral("-list-refresh"));
}

// Stops what could still report to the page: a waiting search and the requests of both loaders.
// Coroutines that are suspended at this point find their QPointer empty when they go on, and must
// not touch a member after that.
DocumentListPage::~DocumentListPage()
{
    m_searchTimer->stop();
    m_pageLoader.dropAll();
    m_totalsRequests.dropAll();
}

void DocumentListPage::start(bool followController)
{
    // Records what the controller looks like now; onControllerChanged() compares against these
    // values to tell a change of company from a mere change of loading state.
    m_observedCompanyId = m_controller.selectedCompanyId();
    m_observedLoadingCore = m_controller.loading();
    // Rows from the core records fill the list at once, so there can be something to read before
    // the service answers.
    m_pageResult = localFallbackPage(0);
    // Asked before the views are built, so that the service prepares the first page while
    // they are; its answer is shown in a later turn of the loop, after the first frame.
    const bool loadNow = !m_controller.loading();
    m_waitsForCoreLoad = !loadNow;
    // Both calls may run refresh() before there are any views, which returns at once; the
    // refresh() after buildLayout() shows the state they left.
    if (loadNow) {
        loadTotals();
        loadPage();
    }
    // Must exist before buildLayout(), which reads the layout kind from it. A change within the
    // same kind needs only refresh(); crossing between desktop and handset rebuilds the views.
    m_viewport = new ViewportTracker(this, [this] {
        if (m_viewport->isDesktop() != m_builtDesktop)
            buildLayout();
        refresh();
    });
    buildLayout();
    refresh();

    if (followController)
        connect(&m_controller, &AppController::changed, this, [this] { onControllerChanged(); });
    if (loadNow)
        return;
    // A running core load triggers the first load when it ends.
    QTimer::singleShot(0, this, [self = QPointer(this), followController] {
        if (!self)
            return;
        // Looks again one turn later, since the core load may have ended by then. If it still
        // runs, a page that follows the controller hears of the end through onControllerChanged(),
        // and any other page needs the one-time listener.
        if (self->m_controller.loading()) {
            if (!followController)
                self->loadAfterCoreLoad();
            return;
        }
        // The end of that core load may have started the first load already.
        if (!std::exchange(self->m_waitsForCoreLoad, false))
            return;
        self->loadTotals();
        self->loadPage();
    });
}

// Calls the controller's getter through the member pointer in the texts, which is how one page
// class serves several document kinds. The pointer must be set; calling through a null one is
// undefined.
const QList<QJsonObject> &DocumentListPage::coreRecords() const
{
    return (m_controller.*m_texts.coreRecords)();
}

// Applies the page's own filter and order to the core records, for use when there is no answer
// from the service yet.
PageResult DocumentListPage::localFallbackPage(int page) const
{
    const DocumentListLocalRules rules = localRules();
    return filteredRecordsPage(coreRecords(), rules.keep, rules.compare, page);
}

bool DocumentListPage::canExportCsv() const
{
    // Counts the matches on all pages, not the rows on screen. A failed load blocks the export
    // even if fallback rows are shown.
    return m_controller.selectedCompanyId().has_value() && !m_loadError && m_pageResult.totalItems >= 1;
}

bool DocumentListPage::initialLoading() const
{
    // True only while there is nothing to show: a reload with rows on screen keeps them and uses
    // the progress line instead of the skeleton.
    return m_pageResult.items.isEmpty() && (m_loading || m_controller.loading());
}

QString DocumentListPage::pageErrorMessage() const
{
    return listPageErrorMessage(m_loadError);
}

int DocumentListPage::contentWidth() const
{
    // Before buildLayout() has made the scroll area, the page's own width has to do.
    return m_scroll ? m_scroll->viewport()->width() - 48 : width();
}

QWidget *DocumentListPage::scrollViewport() const
{
    // Valid only after buildLayout(), because there is no check for a missing scroll area here.
    return m_scroll->viewport();
}

// --- Loading ---

QCoro::Task<void> DocumentListPage::loadPage(std::optional<int> requested)
{
    QPointer self(this);
    // The loader sorts out its own superseded requests; this ticket guards the local filtering
    // further down, which goes on after the loader has finished.
    const int loadTicket = m_listLoads.start();
    const int pageIndex = requested.value_or(m_page);
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    if (!companyId) {
        m_pageLoader.dropAll();
        m_page = 0;
        m_pageResult = PageResult::initial();
        m_loadError = nullptr;
        m_loading = false;
        refresh();
        co_return;
    }
    m_loading = true;
    m_loadError = nullptr;
    // Shows the progress line or the skeleton before the wait begins, and clears an earlier error.
    refresh();
    const ListPageLoader::Fetch fetch = pageFetch(*companyId);
    AppController &controller = m_controller;
    // Captures the controller and not the page, so asking it does not touch a page that was
    // deleted during the wait.
    const std::function<bool()> sameCompany = [&controller, companyId] {
        return controller.selectedCompanyId() == companyId;
    };
    const ListPageOutcome outcome = co_await m_pageLoader.load(this, pageIndex, fetch, sameCompany);
    if (!self || outcome.kind == ListPageOutcome::Kind::dropped)
        co_return;
    if (outcome.kind == ListPageOutcome::Kind::failed) {
        if (!coreRecords().isEmpty()) {
            // Filtered across turns: the core records may be many. A newer load drops this one.
            const std::function<bool()> stillWanted = [self, loadTicket] {
                return self && self->m_listLoads.isNewest(loadTicket);
            };
            const DocumentListLocalRules rules = localRules();
            QCoro::Task<std::optional<QList<QJsonObject>>> filtering =
                filterAndSortRecordsInSlices(coreRecords(), rules.keep, rules.compare, stillWanted);
            const std::optional<QList<QJsonObject>> found = co_await std::move(filtering);
            // No result means that stillWanted() ended the filtering early. The ticket is checked
            // once more because a newer load can start between the last slice and this line.
            if (!self || !found || !m_listLoads.isNewest(loadTicket))
                co_return;
            // The requested page is kept if the local records allow it; m_page then follows the
            // page the result really has.
            m_pageResult = PageResult::fromItems(*found, outcome.requestedPage);
            m_page = m_pageResult.page;
        }
        // Set even when fallback rows are shown: the rows then stay visible, while canExportCsv()
        // turns false.
        m_loadError = outcome.failure;
        m_loading = false;
        refresh();
        // Rows the core data had stay on screen; a refusal for too many requests still says its
        // wait (without rows, the error card says it).
        if (!m_pageResult.items.isEmpty() && isVisible())
            snackTooManyRequests(this, outcome.failure);
        co_return;
    }
    // m_page follows the answer and not the request, so the next reload asks for the page that is
    // on screen.
    m_page = outcome.result.page;
    m_pageResult = outcome.result;
    m_loading = false;
    refresh();
}

// Loads the totals for the company and year, and skips the request if those are already known. The
// key joins the two, such as "7|2025", with -1 for no company. Search, status and sort are not
// part of it, so changing them costs no new totals. With force the request is made in any case.
QCoro::Task<void> DocumentListPage::loadTotals(bool force)
{
    QPointer self(this);
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    const QString year = m_choice.year;
    const QString key = QString::number(companyId.value_or(-1)) + QLatin1Char('|') + year;
    if (!force && key == m_totalsKey && totalsKnown())
        co_return;
    m_totalsKey = key;
    // Taken before the company check, so that an older request still on its way loses its right to
    // answer even when the totals are only cleared.
    const int ticket = m_totalsRequests.start();
    if (!companyId) {
        clearTotals();
        refresh();
        co_return;
    }
    co_await fetchTotals(*companyId, year, ticket);
}

// Fetches one count per key and hands them over together. The parameters are taken by value
// because a coroutine outlives the call that started it, and references could dangle after the
// first wait.
QCoro::Task<void>
DocumentListPage::loadCountedTotals(int ticket, QStringList keys,
                                    std::function<QCoro::Task<QJsonValue>(const QString &key)> fetch,
                                    std::function<void(std::optional<QMap<QString, int>> counts)> apply)
{
    QPointer self(this);
    std::vector<QCoro::Task<QJsonValue>> requests;
    // QCoro tasks start when they are created, so the requests run side by side; the loop below
    // only collects them in the order of keys.
    for (const QString &key : keys)
        requests.push_back(fetch(key));
    QMap<QString, int> counts;
    bool anyFailed = false;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        try {
            const QJsonValue value = co_await std::move(requests[i]);
            // Only the total is used, not the items. Position i of requests belongs to position i
            // of keys.
            counts.insert(keys.at(qsizetype(i)), PageResult::fromResponse(value, 0, 1).totalItems);
        } catch (...) {
            // A failure does not end the loop: the remaining answers are still awaited before the
            // outcome is reported.
            anyFailed = true;
        }
        if (!self)
            co_return;
    }
    if (!totalsAnswerIsNewest(ticket))
        co_return;
    if (anyFailed) {
        // One failed count discards the others, so the page does not mix known and missing
        // numbers. Forgetting the key lets the next loadTotals() ask again without force.
        forgetTotalsKey();
        apply(std::nullopt);
    } else {
        apply(counts);
    }
    // A page on its way shows the counts with it: its answer refreshes the list in any case.
    if (!m_loading)
        refresh();
}

// Both tasks are created before the first wait and so run at the same time. The totals are forced
// because their key has not changed, and the list stays on its current page.
QCoro::Task<void> DocumentListPage::refreshList()
{
    QCoro::Task<void> totals = loadTotals(true);
    QCoro::Task<void> list = loadPage(m_page);
    co_await std::move(totals);
    co_await std::move(list);
}

void DocumentListPage::onControllerChanged()
{
    const bool companyChanged = m_controller.selectedCompanyId() != m_observedCompanyId;
    const bool loadingChanged = m_controller.loading() != m_observedLoadingCore;
    m_observedLoadingCore = m_controller.loading();
    // A core load of its own (the shell's refresh, a return to the foreground) leaves the list as
    // it is: the page reloads for F5 itself, and for the client's own changes through its
    // PageRefresh when it comes back into sight. Only the first load waits for a running one.
    if (!companyChanged && !(m_waitsForCoreLoad && !m_controller.loading())) {
        // The core load's state decides between skeleton and empty list, so a change of it is
        // shown even though nothing is loaded here.
        if (loadingChanged)
            refresh();
        return;
    }
    if (companyChanged) {
        m_observedCompanyId = m_controller.selectedCompanyId();
        forgetCompany();
        m_page = 0;
        // Replaces the old company's rows at once with what the core records hold, before any new
        // request is made.
        m_pageResult = localFallbackPage(0);
        // The old company's answers must not land on the new one's list.
        m_pageLoader.dropAll();
        m_listLoads.dropAll();
        clearTotals();
    }
    // A running core load reloads the list when it ends.
    if (m_controller.loading()) {
        m_waitsForCoreLoad = true;
        refresh();
        return;
    }
    m_waitsForCoreLoad = false;
    // Forced, because the figures may have changed while company and year stayed the same.
    loadTotals(true);
    loadPage(m_page);
}

// For pages that do not follow the controller. The connection sits in a shared pointer because the
// lambda needs a handle that exists only once connect() has returned. It disconnects before it
// goes on, so later changes do not reload the page. onControllerChanged() then gets past its early
// return because m_waitsForCoreLoad is still set.
void DocumentListPage::loadAfterCoreLoad()
{
    // Waits for the end of the core load that runs at the opening, once.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&m_controller, &AppController::changed, this, [this, connection] {
        if (m_controller.loading())
            return;
        disconnect(*connection);
        onControllerChanged();
    });
}

// --- Filters ---

void DocumentListPage::queueSearch(const QString &text)
{
    // The text is stored at once and only the request waits, so a load started by something else
    // in the meantime already uses it. Page 0 is set here too, because a page number of the old
    // search means nothing for the new one.
    m_choice.search = text;
    m_searchTimer->start();
    m_page = 0;
    refresh();
}

void DocumentListPage::clearSearch()
{
    m_choice.search.clear();
    emptyDocumentListSearch(m_search, m_texts.keyPrefix + QStringLiteral("-search-clear"));
    // Without this, a search queued just before would load the first page a second time.
    m_searchTimer->stop();
    m_page = 0;
    loadPage(0);
}

void DocumentListPage::reloadFirstPage()
{
    m_page = 0;
    loadPage(0);
}

void DocumentListPage::applyStatus(const QString &status)
{
    // An empty value means that the chosen entry carried no data; the "all" entry has a value of
    // its own.
    if (status.isEmpty())
        return;
    m_choice.status = status;
    reloadFirstPage();
}

void DocumentListPage::applyYear(const QString &year)
{
    if (year.isEmpty())
        return;
    m_choice.year = year;
    m_page = 0;
    // Needs no force: another year changes the key, and choosing the same year again keeps known
    // totals.
    loadTotals();
    loadPage(0);
}

void DocumentListPage::applySort(const QString &sort)
{
    if (sort.isEmpty())
        return;
    m_choice.sort = sort;
    reloadFirstPage();
}

void DocumentListPage::resetFilters()
{
    m_choice.search.clear();
    emptyDocumentListSearch(m_search, m_texts.keyPrefix + QStringLiteral("-search-clear"));
    m_searchTimer->stop();
    m_choice.status = kDocumentListAll;
    // The year goes back to currentYearFilter(), the value the page opened with, and not to all
    // years.
    m_choice.year = currentYearFilter();
    m_choice.sort = m_texts.defaultSort;
    // Comes before the loads, so that they already see the page's own filters in their reset
    // state.
    resetOwnFilters();
    m_page = 0;
    loadTotals();
    loadPage(0);
}

QCoro::Task<void> DocumentListPage::showFilterSheet()
{
    QPointer self(this);
    const AppSheetBuilder builder = filterSheetBuilder();
    const std::optional<QVariantMap> chosen = co_await showAppBottomSheet<QVariantMap>(this, builder);
    // No value means that the sheet was closed without a choice, and the filters stay as they are.
    if (!self || !chosen)
        co_return;
    const QString year = chosen->value(QStringLiteral("year")).toString();
    // Compared before m_choice.year is overwritten; the totals depend on the year but not on
    // status or sort.
    const bool yearChanged = year != m_choice.year;
    m_choice.status = chosen->value(QStringLiteral("status")).toString();
    m_choice.year = year;
    m_choice.sort = chosen->value(QStringLiteral("sort")).toString();
    applyOwnSheetChoice(*chosen);
    m_page = 0;
    if (yearChanged)
        loadTotals();
    loadPage(0);
}

// --- Actions ---

void DocumentListPage::openRecord(const QJsonObject &record)
{
    push(this, m_texts.detailPage(m_controller, asInt(record.value(QStringLiteral("id")))));
}

QCoro::Task<void> DocumentListPage::createDocument()
{
    QPointer self(this);
    // The wait lasts until the editor is left. The reload that follows is not tied to a result, so
    // it also runs when nothing was created.
    co_await push(this, m_texts.newEditor(m_controller));
    if (!self)
        co_return;
    // The core load reports its own failure.
    const bool reloaded = co_await reloadDocumentListCore(m_controller);
    // After a failed core reload the texts decide: with keepListAfterFailedCoreReload the list
    // stays untouched, otherwise it is still asked for anew.
    if (!self || (!reloaded && m_texts.keepListAfterFailedCoreReload))
        co_return;
    loadTotals(true);
    loadPage(0);
}

// Deals with a failure if it is a version conflict, HTTP status 409. True means that it was dealt
// with, also when the user declined the reload or the page has gone; false means that the caller
// still has to report it. The failure must not be null, since rethrowing an empty exception
// pointer is undefined.
QCoro::Task<bool> DocumentListPage::resolveStaleVersion(std::exception_ptr failure)
{
    QPointer self(this);
    bool conflict = false;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        conflict = error.statusCode == 409;
    } catch (...) {
    }
    if (!conflict)
        co_return false;
    const bool reload = co_await showDocumentConflictDialog(this, m_texts.singular);
    if (!self || !reload)
        co_return true;
    // The result is ignored on purpose: the list is asked for from the service even if the core
    // records could not be renewed.
    co_await reloadDocumentListCore(m_controller);
    if (self)
        co_await loadPage(m_page);
    co_return true;
}

QString DocumentListPage::statusRefusalText(const std::exception_ptr &refusal)
{
    // Checked first because its text tells how long to wait, which the general message would lose.
    if (const std::optional<QString> wait = tooManyRequestsText(refusal))
        return *wait;
    return userFacingErrorMessage(userFacingFailureText(refusal, defaultSnackFallback), defaultSnackFallback);
}

bool DocumentListPage::isRecordChanging(qint64 id) const
{
    // Two sources count: changes started on this page, and runs for the same record that are known
    // through the controller.
    return m_changingRecords.contains(id) ||
           changeRuns(m_controller, keptSubject(documentKeptEntity(m_texts.collection), id));
}

// Sends one status change and reports how it ended. If changed is set, the record took the new
// status, and it holds the document to show. If refusal is set, the caller has to explain it. If
// neither is set, there is nothing left for the caller to do: nothing was sent, the page has gone,
// or the user has been told here. While the change runs, the id stays in m_changingRecords, which
// makes the body key differ and so redraws the row.
QCoro::Task<DocumentListPage::StatusChangeEnd>
DocumentListPage::runStatusChange(KeyedRequestPtr request, std::function<QCoro::Task<QJsonValue>()> call,
                                  DocumentCollection collection, QJsonObject document, QString field,
                                  QString target)
{
    QPointer self(this);
    AppController &controller = m_controller;
    // A coroutine lambda keeps its captures in the function object and not in the running task, so
    // the object has to stay alive until the answer is in.
    const auto send = std::make_shared<std::function<QCoro::Task<QJsonValue>()>>(std::move(call));
    const QString statusField = std::move(field);
    const QString wanted = std::move(target);
    const qint64 id = asInt(document.value(QStringLiteral("id")));
    if (isRecordChanging(id) || request->isRunning()) {
        // One change of a record at a time: another one would take the running one's answer,
        // or meet the version it moves. Nothing is sent, and nothing reads as done.
        snack(this, documentChangeBusyText(), FeedbackSeverity::info);
        co_return StatusChangeEnd();
    }
    askDocumentStatus(*request, statusField, wanted);
    // Read before the call goes out, so it speaks of an earlier attempt and not of this one.
    const bool repeat = request->isHeld();
    m_changingRecords.insert(id);
    refresh();
    StatusChangeEnd end;
    std::exception_ptr failure;
    try {
        // The task is started first and awaited only after the page has claimed the ending, so
        // that claim is in place before the answer can be handled.
        QCoro::Task<QJsonValue> pending = (*send)();
        // The list shows this end itself (the row takes the answer).
        showsKeptChangeEnd(request, this);
        const QJsonValue answer = co_await std::move(pending);
        end.changed = asMap(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return StatusChangeEnd();
    // A repeat that met a stale version looks at the stored document first: the row stays
    // changing until it shows what that says.
    std::optional<QJsonObject> storedRepeat;
    // failure is still null if the call succeeded. Only a repeat is looked up: a first attempt
    // that meets a conflict cannot have caused it itself.
    if (repeat && keyedOutcomeOf(failure) == KeyedOutcome::conflict) {
        std::function<bool(const QJsonObject &)> shows = [statusField, wanted](const QJsonObject &stored) {
            return asString(stored.value(statusField)) == wanted;
        };
        storedRepeat = co_await storedDocumentShowingRepeat(controller, collection, id, std::move(shows));
        if (!self)
            co_return StatusChangeEnd();
    }
    // Each path that gets here with the page alive frees the record, so the cases below need not.
    // The early return for a busy record comes before the insert.
    m_changingRecords.remove(id);
    refresh();
    switch (keyedOutcomeOf(failure)) {
    case KeyedOutcome::success:
        co_return end;
    case KeyedOutcome::dropped:
        co_return StatusChangeEnd();
    case KeyedOutcome::unknown:
        // The service may have acted: the list shows what it stores now, as it said it would.
        snack(this, unknownOutcomeNote(failure), FeedbackSeverity::info);
        refreshList();
        co_return StatusChangeEnd();
    case KeyedOutcome::busy:
        // Another change of this record runs: nothing was sent.
        snack(this, keyedBusyNote(), FeedbackSeverity::info);
        co_return StatusChangeEnd();
    case KeyedOutcome::conflict:
        // The lost attempt may be what moved the version: the stored document says.
        if (storedRepeat) {
            // The stored document already has the wanted status, so this counts as a success and
            // no conflict dialog opens.
            end.changed = *storedRepeat;
            co_return end;
        }
        co_await resolveStaleVersion(failure);
        co_return StatusChangeEnd();
    case KeyedOutcome::refused:
        break;
    }
    // Only refused reaches this point, as the other cases return. The caller gets the failure
    // itself, to choose the words for it.
    end.changed.reset();
    end.refusal = failure;
    co_return end;
}

// Fetches the records for the export, turns them into CSV bytes and opens the result. A second
// call returns at once while one is running, as does a call without a company.
QCoro::Task<void> DocumentListPage::exportCsvFile()
{
    QPointer self(this);
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    if (m_exporting || !companyId)
        co_return;
    // Copied now because the filter can change during the wait, and the file name must match the
    // records that were asked for.
    const QString year = m_choice.year;
    // Started before the flag changes what is shown: it reads the filters first.
    QCoro::Task<QList<QJsonObject>> fetching = fetchExportRecords(*companyId);
    m_exporting = true;
    refresh();
    std::exception_ptr failure;
    QList<QJsonObject> records;
    try {
        records = co_await std::move(fetching);
    } catch (...) {
        // Kept for later, because the page has to be checked first: showing the message needs a
        // living parent.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        snack(this, failure, m_texts.exportFailed);
    } else if (records.isEmpty()) {
        snack(this, m_texts.exportEmpty, FeedbackSeverity::info);
    } else {
        const QByteArray bytes = m_texts.csvFile(records);
        const bool written =
            co_await openDocumentBytes(this, bytes, m_texts.csvFileName(year), QStringLiteral("CSV-Export"));
        if (!self)
            co_return;
        // The success message depends on the file really having been written; otherwise nothing is
        // added here.
        if (written)
            snack(this, m_texts.exportedMessage(int(records.size())), FeedbackSeverity::success);
    }
    // Failure, empty result and finished file all come together here, so the button is freed after
    // each of them.
    m_exporting = false;
    refresh();
}

// --- Layout ---

QLineEdit *DocumentListPage::makeSearchField(bool isDesktop)
{
    auto *field = new QLineEdit;
    field->setObjectName(m_texts.keyPrefix + QStringLiteral("-search"));
    field->setPlaceholderText(
        isDesktop ? QStringLiteral("Nummer, Kunde, Firma, E-Mail, Status, Betrag oder Versand")
                  : QStringLiteral("Kunde, Nummer oder Betrag"));
    field->setAccessibleName(isDesktop ? QStringLiteral("Suche") : m_texts.handsetSearchName);
    field->setMinimumHeight(44);
    // Set before textChanged is connected, so that rebuilding the layout with a search in place
    // does not start that search again.
    field->setText(m_choice.search);
    field->addAction(kitIcon(IconKind::search, colors::muted), QLineEdit::LeadingPosition);
    QAction *clear = field->addAction(kitIcon(IconKind::close, colors::muted), QLineEdit::TrailingPosition);
    clear->setToolTip(QStringLiteral("Suche löschen"));
    clear->setObjectName(m_texts.keyPrefix + QStringLiteral("-search-clear"));
    // Spaces alone do not bring up the icon, although the text is passed on to queueSearch()
    // untrimmed.
    clear->setVisible(!m_choice.search.trimmed().isEmpty());
    connect(clear, &QAction::triggered, this, [this] { clearSearch(); });
    connect(field, &QLineEdit::textChanged, this, [this, clear](const QString &text) {
        clear->setVisible(!text.trimmed().isEmpty());
        queueSearch(text);
    });
    if (!isDesktop)
        field->setStyleSheet(QStringLiteral("QLineEdit { background: white; }"));
    return field;
}

QPushButton *DocumentListPage::makeCreateButton()
{
    QPushButton *button = createButton(m_texts.createLabel, ButtonVariant::filled, IconKind::add);
    button->setObjectName(m_texts.keyPrefix + QStringLiteral("-create"));
    button->setMinimumHeight(44);
    // The state at the time of building; on the desktop refreshSharedDesktopHead() keeps it up to
    // date.
    button->setEnabled(m_controller.selectedCompanyId().has_value());
    connect(button, &QPushButton::clicked, this, [this] { createDocument(); });
    return button;
}

// Adds a captioned drop-down to the end of the filter row, so m_selects must exist. The box starts
// without entries; setComboOptions() fills the shared ones during refresh().
QComboBox *DocumentListPage::addFilterSelect(const QString &caption, const QString &key,
                                             std::function<void(const QString &)> apply)
{
    auto *box = new QVBoxLayout;
    box->setSpacing(4);
    box->addWidget(documentListFieldCaption(caption));
    auto *select = new AppComboBox;
    select->setObjectName(key);
    select->setAccessibleName(caption);
    select->setMinimumHeight(40);
    // activated is sent only for a choice made by the user. Filling the box or setting its value
    // from code does not send it, so a refresh cannot set off another load.
    connect(select, &QComboBox::activated, this,
            [select, apply](int index) { apply(select->itemData(index).toString()); });
    box->addWidget(select);
    m_selects->addLayout(box, 1);
    return select;
}

// Throws away the views and builds those for the current layout kind. The result has neither rows
// nor up-to-date controls, so the caller must run refresh() afterwards, as start() and the
// viewport tracker do. The filters survive because they live in m_choice and not in the widgets.
void DocumentListPage::buildLayout()
{
    m_builtDesktop = m_viewport->isDesktop();
    // Empty keys differ from those of the next refresh(), which therefore fills both the new head
    // and the new body.
    m_headKey.clear();
    m_bodyKey.clear();
    QVBoxLayout *column = listColumnOf(m_content);
    column->setSpacing(0);
    clearListLayout(column);
    for (QObject *child : m_content->children())
        if (child->isWidgetType())
            delete child;
    // Null marks a control that the current layout does not have. refresh() tests for that, and a
    // pointer left over from the other layout would lead to a deleted widget.
    m_desktopPager = nullptr;
    m_mobilePager = nullptr;
    m_mobileCsv = nullptr;
    m_toolbarActions = m_toolbarExtra = nullptr;
    m_pageActions = nullptr;
    m_selects = nullptr;
    m_statusSelect = m_yearSelect = m_sortSelect = nullptr;
    m_createButton = m_resetButton = nullptr;
    m_csvButton = nullptr;
    m_matchBadge = nullptr;

    m_scroll = new PageScrollArea(m_content);
    m_scroll->setObjectName(m_texts.keyPrefix + QStringLiteral("-list-scroll"));
    column->addWidget(m_scroll, 1);
    QVBoxLayout *list = m_scroll->contentLayout();
    list->setSpacing(0);

    m_search = makeSearchField(m_builtDesktop);
    m_headTop = new QWidget;
    m_headTop->setObjectName(m_texts.keyPrefix + QStringLiteral("-list-head"));
    listColumnOf(m_headTop)->setSpacing(m_builtDesktop ? 10 : 12);
    m_headBottom = nullptr;
    list->addWidget(m_headTop);
    if (m_builtDesktop) {
        // The search field stays while the controls around it are rebuilt: typing keeps its focus.
        list->addSpacing(10);
        auto *toolbar = new Card;
        toolbar->setObjectName(m_texts.keyPrefix + QStringLiteral("-toolbar"));
        auto *tools = new QVBoxLayout(toolbar);
        tools->setContentsMargins(adaptiveCardPadding(this));
        tools->setSpacing(12);

        m_toolbarActions = new QWidget;
        auto *actionRow = new QHBoxLayout(m_toolbarActions);
        actionRow->setContentsMargins(0, 0, 0, 0);
        actionRow->setSpacing(8);
        m_createButton = makeCreateButton();
        actionRow->addWidget(m_createButton);
        actionRow->addStretch(1);
        m_resetButton =
            createButton(QStringLiteral("Filter zurücksetzen"), ButtonVariant::outlined, IconKind::close);
        m_resetButton->setObjectName(m_texts.keyPrefix + QStringLiteral("-reset-filters"));
        m_resetButton->setMinimumHeight(44);
        connect(m_resetButton, &QPushButton::clicked, this, [this] { resetFilters(); });
        actionRow->addWidget(m_resetButton);
        m_pageActions = new QHBoxLayout;
        m_pageActions->setSpacing(8);
        actionRow->addLayout(m_pageActions);
        m_csvButton = new CsvExportButton(m_exporting, desktopExportEnabled(), [this] { exportCsvFile(); });
        m_csvButton->setObjectName(m_texts.keyPrefix + QStringLiteral("-list-export"));
        m_csvButton->setMinimumHeight(44);
        actionRow->addWidget(m_csvButton);
        tools->addWidget(m_toolbarActions);
        m_toolbarExtra = new QWidget;
        listColumnOf(m_toolbarExtra)->setSpacing(12);
        tools->addWidget(m_toolbarExtra);

        auto *searchBox = new QVBoxLayout;
        searchBox->setSpacing(4);
        searchBox->addWidget(documentListFieldCaption(QStringLiteral("Suche")));
        searchBox->addWidget(m_search);
        tools->addLayout(searchBox);
        m_selects = new QHBoxLayout;
        m_selects->setSpacing(10);
        tools->addLayout(m_selects);
        m_matchBadge = new StatusBadge(QString(), colors::primary);
        m_matchBadge->setObjectName(m_texts.keyPrefix + QStringLiteral("-match-count"));
        tools->addWidget(m_matchBadge, 0, Qt::AlignLeft);
        list->addWidget(toolbar);
        list->addSpacing(10);
        const QString &key = m_texts.keyPrefix;
        // The row fills from left to right in the order of these calls: a drop-down that
        // buildDesktopHead() adds with addFilterSelect() stands between status and year.
        m_statusSelect = addFilterSelect(m_texts.statusFilterCaption, key + QStringLiteral("-status-filter"),
                                         [this](const QString &value) { applyStatus(value); });
        buildDesktopHead();
        m_yearSelect = addFilterSelect(QStringLiteral("Jahr"), key + QStringLiteral("-year-filter"),
                                       [this](const QString &value) { applyYear(value); });
        m_sortSelect = addFilterSelect(QStringLiteral("Sortierung"), key + QStringLiteral("-sort"),
                                       [this](const QString &value) { applySort(value); });
    } else {
        list->addSpacing(12);
        list->addWidget(m_search);
        list->addSpacing(12);
        m_headBottom = new QWidget;
        listColumnOf(m_headBottom)->setSpacing(12);
        list->addWidget(m_headBottom);
        list->addSpacing(12);
        // Called once both head parts exist, above and below the search field.
        buildHandsetHead();
    }

    m_progress = new QProgressBar;
    m_progress->setObjectName(m_texts.keyPrefix + QStringLiteral("-list-progress"));
    // A range from 0 to 0 makes Qt show a moving bar without a percentage, as the length of a load
    // is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    // Keeps the line's height reserved, so the rows do not jump when a load starts or ends.
    keepRoomWhenHidden(m_progress);
    list->addWidget(m_progress);
    list->addSpacing(8);

    m_body = new QWidget;
    m_body->setObjectName(m_texts.keyPrefix + QStringLiteral("-list-body"));
    list->addWidget(m_body);

    m_pagerHolder = new QWidget;
    auto *pagerColumn = listColumnOf(m_pagerHolder);
    pagerColumn->setContentsMargins(0, m_builtDesktop ? 12 : 4, 0, 0);
    // Only asks for the page; m_page moves when the answer arrives, so a dropped request leaves it
    // alone.
    auto onPage = [this](int page) { loadPage(page); };
    if (m_builtDesktop) {
        // The zeros are placeholders: refresh() sets total and page after each load.
        m_desktopPager = new ListPaginationFooter(0, 0, kDocumentListPageSize, m_texts.title, onPage);
        m_desktopPager->setObjectName(m_texts.keyPrefix + QStringLiteral("-list-pager"));
        pagerColumn->addWidget(m_desktopPager);
    } else {
        m_mobilePager = new MobileListPager(0, 0, kDocumentListPageSize, m_texts.handsetPagerNoun, onPage);
        m_mobilePager->setObjectName(m_texts.keyPrefix + QStringLiteral("-list-pager"));
        pagerColumn->addWidget(m_mobilePager);
    }
    list->addWidget(m_pagerHolder);

    if (!m_builtDesktop) {
        m_mobileCsv =
            createButton(QStringLiteral("Als CSV exportieren"), ButtonVariant::text, IconKind::download);
        m_mobileCsv->setObjectName(m_texts.keyPrefix + QStringLiteral("-list-export"));
        // Not stored in a member; refresh() finds it again among the button's children.
        new ButtonBusyState(m_mobileCsv);
        connect(m_mobileCsv, &QPushButton::clicked, this, [this] { exportCsvFile(); });
        list->addSpacing(8);
        list->addWidget(m_mobileCsv, 0, Qt::AlignHCenter);
    }
    addListEnd(list);
    list->addStretch(1);
    addPageEnd(column);
}

// Brings the views in line with the members and can be called at any time. Head and body are
// rebuilt only if their key has changed; progress line, pager and export button are cheap and
// updated on each run.
void DocumentListPage::refresh()
{
    // Rebuilding can cause events that call refresh() again; such a call returns at once instead
    // of clearing widgets that are just being made.
    if (m_refreshing || !m_body)
        return;
    m_refreshing = true;
    // Read before anything is removed, because a shorter body would move the scroll bar. It is set
    // again at the end, when the new rows have their height.
    const int scrollPosition = m_scroll->verticalScrollBar()->value();
    // A load that starts or ends often changes nothing but the progress line.
    const QString head = headKey();
    bool rebuilt = head != m_headKey;
    if (rebuilt) {
        m_headKey = head;
        if (m_builtDesktop) {
            refreshSharedDesktopHead();
            refreshDesktopHead();
        } else {
            refreshHandsetHead();
        }
    }
    const QString body = bodyKey();
    if (body != m_bodyKey) {
        m_bodyKey = body;
        refreshBody();
        rebuilt = true;
    }
    for (QWidget *part : {m_headTop, m_toolbarActions, m_toolbarExtra, m_headBottom, m_body})
        if (part)
            showListItems(part->layout());
    // An empty part would still cost the toolbar a gap of 12 pixels.
    if (m_toolbarExtra)
        m_toolbarExtra->setVisible(m_toolbarExtra->layout()->count() > 0);

    const bool rows = !m_pageResult.items.isEmpty();
    m_progress->setVisible(m_loading && rows);
    // Hidden behind the skeleton and the error card, but shown for a failed load that still has
    // rows, so the user can move on from there.
    m_pagerHolder->setVisible(!initialLoading() && (!m_loadError || rows));
    if (m_desktopPager) {
        m_desktopPager->setTotal(m_pageResult.totalItems);
        m_desktopPager->setPage(m_pageResult.page);
    }
    if (m_mobilePager) {
        m_mobilePager->setTotal(m_pageResult.totalItems);
        m_mobilePager->setPage(m_pageResult.page);
    }
    if (m_mobileCsv) {
        m_mobileCsv->setVisible(handsetExportShown());
        m_mobileCsv->setEnabled(!m_exporting);
        if (auto *busy = m_mobileCsv->findChild<ButtonBusyState *>())
            busy->setBusy(m_exporting);
    }
    afterRefresh();
    // Skipped when nothing was rebuilt, since the existing widgets already have their place.
    if (rebuilt)
        placeListItems();
    m_scroll->verticalScrollBar()->setValue(scrollPosition);
    m_refreshing = false;
}

void DocumentListPage::placeListItems()
{
    // New views are shown at once; without their place they would be painted squeezed into a
    // corner until the layout's own turn comes, which a paint already due can precede.
    if (QLayout *list = m_scroll->widget()->layout())
        list->activate();
    // The column laid itself out in its old height: with more to hold it squeezes every part,
    // the cards too, until the scroll area's own turn gives it its new height, after a paint or a
    // picture may already have shown it. Setting the scroll area resizable again fits it now.
    m_scroll->setWidgetResizable(true);
    // Comes after the outer layouts, because each part can only share out its space once it has
    // its own final size.
    for (QWidget *part : {m_headTop, m_toolbarActions, m_toolbarExtra, m_headBottom, m_body})
        if (part && part->layout())
            part->layout()->activate();
}

void DocumentListPage::refreshSharedDesktopHead()
{
    m_createButton->setEnabled(m_controller.selectedCompanyId().has_value());
    m_resetButton->setVisible(filtersActive());
    m_csvButton->setExportEnabled(desktopExportEnabled());
    m_csvButton->setBusy(m_exporting);
    const QString matches = QString::number(m_pageResult.totalItems) + QStringLiteral(" Treffer");
    m_matchBadge->labelWidget()->setText(matches);
    m_matchBadge->setAccessibleName(matches);
    fitDocumentListBadge(m_matchBadge);
    m_matchBadge->updateGeometry();
    // Each entry pairs a label with the value stored in m_choice.year: "Alle Jahre" stands for
    // "ALL", while a year such as 2025 is both.
    QList<ComboOption> years{{QStringLiteral("Alle Jahre"), kDocumentListAll}};
    for (int year : yearOptions())
        years.append({QString::number(year), QString::number(year)});
    setComboOptions(m_statusSelect, statusSelectOptions(), m_choice.status);
    setComboOptions(m_yearSelect, years, m_choice.year);
    setComboOptions(m_sortSelect, sortSelectOptions(), m_choice.sort);
}

// Joins what the head depends on into one string. Whatever a head shows must be part of it, here
// or through addHeadKeyParts(), or the head keeps an old value. The width counts in steps of 50
// pixels: 1040 and 1049 both give 20, and 1050 gives 21, so a slow resize does not rebuild the
// head at each pixel.
QString DocumentListPage::headKey() const
{
    QStringList parts{m_choice.status,
                      m_choice.year,
                      m_choice.sort,
                      QString::number(m_pageResult.totalItems),
                      QString::number(m_pageResult.size),
                      QString::number(bool(m_loadError)),
                      QString::number(m_exporting),
                      QString::number(canExportCsv()),
                      QString::number(filtersActive()),
                      QString::number(m_controller.selectedCompanyId().value_or(-1)),
                      QString::number(m_scroll ? m_scroll->viewport()->width() / 50 : 0)};
    // The drop-down counts follow the rows on screen.
    for (const QJsonObject &item : m_pageResult.items)
        parts << QString::number(asInt(item.value(QStringLiteral("id")))) << documentEffectiveStatus(item);
    addHeadKeyParts(parts);
    return parts.join(QLatin1Char('|'));
}

// Does for the body what headKey() does for the head. A load that runs while rows are shown is not
// part of it, so the rows stay as they are.
QString DocumentListPage::bodyKey() const
{
    QStringList parts{QString::number(initialLoading()), QString::number(bool(m_loadError)),
                      QString::number(filtersActive()), m_choice.sort,
                      QString::number(m_controller.selectedCompanyId().has_value())};
    if (m_loadError)
        parts << pageErrorMessage();
    for (const QJsonObject &item : m_pageResult.items)
        parts << QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact));
    for (const QJsonObject &item : m_pageResult.items) {
        const qint64 id = asInt(item.value(QStringLiteral("id")));
        // Only records that are changing add a part, so the key changes both when a change starts
        // and when it ends.
        if (isRecordChanging(id))
            parts << QStringLiteral("changing-") + QString::number(id);
    }
    addBodyKeyParts(parts);
    return parts.join(QLatin1Char('|'));
}

// Picks one of four views, and the order matters: the skeleton comes first, then the error card,
// then the empty state, then the rows. A failed load that still has rows passes the first three
// and shows them.
void DocumentListPage::refreshBody()
{
    QVBoxLayout *body = listColumnOf(m_body);
    clearListLayout(body);
    const QList<QJsonObject> &items = m_pageResult.items;
    const QString &key = m_texts.keyPrefix;
    if (initialLoading()) {
        auto *skeleton = new DataListSkeleton(4, m_texts.loadingLabel);
        skeleton->setObjectName(key + QStringLiteral("-list-skeleton"));
        body->addWidget(skeleton);
        return;
    }
    if (m_loadError && items.isEmpty()) {
        auto *error = new DataListError(pageErrorMessage(), [this] { loadPage(); });
        error->setObjectName(key + QStringLiteral("-list-error"));
        body->addWidget(error);
        return;
    }
    if (items.isEmpty()) {
        // An empty result under active filters is worded as "nothing found", and without them as
        // "nothing created yet".
        const bool active = filtersActive();
        auto *empty = new EmptyState(m_texts.emptyIcon, active ? m_texts.noMatchTitle : m_texts.emptyTitle,
                                     active ? m_texts.noMatchMessage : m_texts.emptyMessage);
        empty->setObjectName(key + QStringLiteral("-list-empty"));
        body->addWidget(empty);
        // Offered only where it makes sense: on the handset, inside the shell, with a company, and
        // when the list is not merely filtered down to nothing.
        if (!m_builtDesktop && m_embedded && !active && m_controller.selectedCompanyId()) {
            QPushButton *create = createButton(m_texts.createLabel, ButtonVariant::filled, IconKind::add);
            create->setObjectName(key + QStringLiteral("-list-empty-create"));
            create->setMinimumHeight(44);
            connect(create, &QPushButton::clicked, this, [this] { createDocument(); });
            body->addSpacing(12);
            body->addWidget(create, 0, Qt::AlignHCenter);
        }
        return;
    }
    // Decided apart from m_builtDesktop, so the desktop layout can also fall back to the cards
    // below.
    if (showsDesktopRows()) {
        body->setSpacing(10);
        for (const QJsonObject &record : items)
            body->addWidget(makeDesktopRow(record));
        return;
    }
    body->setSpacing(0);
    // Month groups need rows sorted by date; in another order the same month could come up several
    // times. The comma makes the test match the whole field name: "invoiceDate,desc" fits the
    // dateKey "invoiceDate", but a longer name with the same beginning does not.
    const bool grouping = !m_builtDesktop && m_choice.sort.startsWith(m_texts.dateKey + QLatin1Char(','));
    const QList<QWidget *> views =
        groupedByMonth(items, m_texts.dateKey, grouping,
                       [this](const QJsonObject &record) { return makeHandsetCard(record); });
    for (QWidget *view : views)
        body->addWidget(view);
}

} // namespace torvana
