#include "invoices/invoice_list_page.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/csv_export.h"
#include "core/failure_text.h"
#include "core/formatting.h"
#include "core/invoice_overdue.h"
#include "core/json_readers.h"
#include "core/list_page_loader.h"
#include "documents/document_contract.h"
#include "documents/document_files.h"
#include "documents/invoice_status_rules.h"
#include "invoices/invoice_api.h"
#include "invoices/invoice_batch_rules.h"
#include "invoices/invoice_batch_send_dialog.h"
#include "invoices/invoice_filter_sheet.h"
#include "invoices/invoice_list_card.h"
#include "invoices/invoice_list_csv.h"
#include "invoices/invoice_pdf_download.h"
#include "invoices/invoice_selection_bar.h"
#include "invoices/invoice_stat_card.h"
#include "kit/app_bottom_sheet.h"
#include "kit/app_combo_box.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/confirm_dialog.h"
#include "kit/csv_export_button.h"
#include "kit/data_list_error.h"
#include "kit/data_list_skeleton.h"
#include "kit/document_conflict_banner.h"
#include "kit/document_list_card.h"
#include "kit/empty_state.h"
#include "kit/error_messages.h"
#include "kit/feedback.h"
#include "kit/filter_summary_button.h"
#include "kit/flow_layout.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/list_filter_chip_bar.h"
#include "kit/list_group_header.h"
#include "kit/list_page_parts.h"
#include "kit/list_pagination_footer.h"
#include "kit/list_result_line.h"
#include "kit/list_square_icon_button.h"
#include "kit/mobile_list_pager.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/status_badge.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/display_settings.h"

#include <QAction>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace torvana {

namespace {

constexpr int kPageSize = 10;
const QString kAll = QStringLiteral("ALL");
const QString kDefaultSort = QStringLiteral("invoiceDate,desc");
const QString kStatKeys[] = {QStringLiteral("ALL"), QStringLiteral("OPEN"), QStringLiteral("OVERDUE"),
                             QStringLiteral("DRAFT"), QStringLiteral("PAID")};

// The list already shows what was sent; a failed core reload only leaves older figures.
QCoro::Task<void> reloadCoreSilently(AppController &controller)
{
    try {
        co_await controller.loadCoreData();
    } catch (...) {
    }
}

QString amountOf(const QJsonObject &invoice)
{
    const QString currency = asString(invoice.value(QStringLiteral("currency")));
    return formatMoney(invoice.value(QStringLiteral("grossAmount")),
                       currency.isEmpty() ? QStringLiteral("EUR") : currency);
}

QString numberOf(const QJsonObject &invoice)
{
    const QString number = asString(invoice.value(QStringLiteral("invoiceNumber")));
    return number.isEmpty() ? QStringLiteral("Rechnung") : number;
}

QString customerOf(const QJsonObject &invoice)
{
    const QString name = asString(invoice.value(QStringLiteral("customerName")));
    return name.isEmpty() ? QStringLiteral("Kunde") : name;
}

// Whether the buckets of a summary answer can be read: "all" an object, amounts lists.
bool readableSummary(const QJsonObject &summary)
{
    if (!summary.value(QStringLiteral("all")).isObject())
        return false;
    for (const char *bucket : {"all", "open", "overdue", "draft", "paid"}) {
        const QJsonValue amounts =
            asMap(summary.value(QLatin1String(bucket))).value(QStringLiteral("amounts"));
        if (!isAbsent(amounts) && !amounts.isArray())
            return false;
    }
    return true;
}

QString bucketOf(const QString &key)
{
    return key.toLower();
}

QLabel *fieldCaption(const QString &text)
{
    auto *label = new TextLabel(text);
    label->setTextFont(12, 600);
    label->setTextColor(colors::caption);
    return label;
}

// A status chip's label when the status is none of the chips' own.
QString extraChipLabel(const QString &status)
{
    for (const InvoiceListOption &option : invoiceStatusFilterOptions())
        if (option.key == status)
            return option.label;
    return status;
}

// Empties the search field without a search of its own, and takes its clear icon with it.
void emptyInvoiceSearchField(QLineEdit *field)
{
    if (!field)
        return;
    {
        const QSignalBlocker block(field);
        field->clear();
    }
    if (auto *clear = field->findChild<QAction *>(QStringLiteral("invoice-search-clear")))
        clear->setVisible(false);
}

} // namespace

InvoiceListPage::InvoiceListPage(AppController &controller, bool embedded, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_embedded(embedded)
{
    setObjectName(QStringLiteral("invoice-list-page"));
    m_filters.year = currentInvoiceYearFilter();
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(350);
    connect(m_searchTimer, &QTimer::timeout, this, [this] { loadPage(0); });

    m_observedCompanyId = controller.selectedCompanyId();
    m_observedCoreItems = controller.invoices().constData();
    m_observedRevision = controller.revision();
    m_observedLoadingCore = controller.loading();
    m_pageResult = localInvoiceFallbackPage(controller.invoices(), m_filters, 0);

    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("invoice-list-content"));
    m_content->installEventFilter(this);
    m_frame = listPageFrame(m_content, embedded, QStringLiteral("Rechnungen"));
    m_outer->addWidget(m_frame);
    m_viewport = new ViewportTracker(this, [this] {
        if (desktop() != m_builtDesktop)
            buildLayout();
        refresh();
    });
    buildLayout();
    refresh();

    connect(&controller, &AppController::changed, this, [this] { onControllerChanged(); });
    // After the first frame; a running core load triggers the first load when it ends.
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (!self || self->m_controller.loading())
            return;
        self->loadStatTotals();
        self->loadPage();
    });
}

InvoiceListPage::~InvoiceListPage()
{
    m_searchTimer->stop();
    m_pageLoader.dropAll();
    m_totalsRequests.dropAll();
}

bool InvoiceListPage::desktop() const
{
    return m_viewport->isDesktop();
}

QList<QJsonObject> InvoiceListPage::selection() const
{
    QList<QJsonObject> invoices;
    for (const auto &entry : m_selection)
        invoices.append(entry.second);
    return invoices;
}

bool InvoiceListPage::canExportCsv() const
{
    return m_controller.selectedCompanyId().has_value() && !m_loadError && m_pageResult.totalItems >= 1;
}

bool InvoiceListPage::initialLoading() const
{
    return m_pageResult.items.isEmpty() && (m_loading || m_controller.loading());
}

QString InvoiceListPage::pageErrorMessage() const
{
    return listPageErrorMessage(m_loadError);
}

QList<int> InvoiceListPage::yearOptions() const
{
    return invoiceYearOptions(currentInvoiceYearFilter().toInt(), m_filters.year);
}

// --- Loading ---

QCoro::Task<void> InvoiceListPage::loadPage(std::optional<int> requested)
{
    QPointer self(this);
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
    refresh();
    const QueryMap filterQuery = invoiceFilterQuery(*companyId, m_filters);
    AppController &controller = m_controller;
    const ListPageLoader::Fetch fetch = [&controller, filterQuery](int page) {
        QueryMap query = filterQuery;
        query.insert(QStringLiteral("page"), QString::number(page));
        query.insert(QStringLiteral("size"), QString::number(kPageSize));
        return fetchInvoiceListPage(controller, query);
    };
    const std::function<bool()> sameCompany = [&controller, companyId] {
        return controller.selectedCompanyId() == companyId;
    };
    const ListPageOutcome outcome = co_await m_pageLoader.load(this, pageIndex, fetch, sameCompany);
    if (!self || outcome.kind == ListPageOutcome::Kind::dropped)
        co_return;
    if (outcome.kind == ListPageOutcome::Kind::failed) {
        if (!m_controller.invoices().isEmpty()) {
            // Filtered across turns: the core invoices may be many. A newer load drops this one.
            const std::function<bool()> stillWanted = [self, loadTicket] {
                return self && self->m_listLoads.isNewest(loadTicket);
            };
            QCoro::Task<std::optional<QList<QJsonObject>>> filtering =
                localInvoiceCandidatesInSlices(m_controller.invoices(), m_filters, stillWanted);
            const std::optional<QList<QJsonObject>> found = co_await std::move(filtering);
            if (!self || !found || !m_listLoads.isNewest(loadTicket))
                co_return;
            m_pageResult = PageResult::fromItems(*found, outcome.requestedPage);
            m_page = m_pageResult.page;
        }
        m_loadError = outcome.failure;
        m_loading = false;
        refresh();
        co_return;
    }
    m_page = outcome.result.page;
    m_pageResult = outcome.result;
    m_loading = false;
    refresh();
}

QCoro::Task<void> InvoiceListPage::loadStatTotals()
{
    QPointer self(this);
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    const QString year = m_filters.year;
    const int generation = m_totalsRequests.start();
    if (!companyId) {
        m_statCounts.reset();
        m_amountTexts.clear();
        refresh();
        co_return;
    }
    const QString sentYear = year == kAll ? QString() : year;
    QJsonObject summary;
    bool answered = false;
    try {
        summary = asMap(co_await fetchInvoiceSummary(m_controller, *companyId, sentYear));
        answered = true;
    } catch (...) {
    }
    if (!self)
        co_return;
    if (answered && readableSummary(summary)) {
        if (!m_totalsRequests.isNewest(generation))
            co_return;
        InvoiceCounts counts;
        QMap<QString, QString> amounts;
        for (const QString &key : kStatKeys) {
            const QJsonObject bucket = asMap(summary.value(bucketOf(key)));
            counts.insert(key, int(asInt(bucket.value(QStringLiteral("count")))));
            amounts.insert(key, invoiceSummaryAmountText(bucket));
        }
        m_statCounts = counts;
        m_amountTexts = amounts;
        refresh();
        co_return;
    }

    // The counts from one-item pages, all five at once.
    std::vector<QCoro::Task<QJsonValue>> requests;
    for (const QString &key : kStatKeys) {
        QueryMap query;
        query.insert(QStringLiteral("companyId"), QString::number(*companyId));
        query.insert(QStringLiteral("page"), QStringLiteral("0"));
        query.insert(QStringLiteral("size"), QStringLiteral("1"));
        if (key != kAll)
            query.insert(QStringLiteral("status"), key);
        query.insert(QStringLiteral("year"), sentYear);
        requests.push_back(fetchInvoiceListPage(m_controller, query));
    }
    InvoiceCounts counts;
    bool anyFailed = false;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        try {
            const QJsonValue value = co_await std::move(requests[i]);
            counts.insert(kStatKeys[i], PageResult::fromResponse(value, 0, 1).totalItems);
        } catch (...) {
            anyFailed = true;
        }
        if (!self)
            co_return;
    }
    if (!m_totalsRequests.isNewest(generation))
        co_return;
    m_amountTexts.clear();
    m_statCounts = anyFailed ? localInvoiceStatTotals(m_controller.invoices(), year) : std::optional(counts);
    refresh();
}

QCoro::Task<void> InvoiceListPage::refreshList()
{
    QCoro::Task<void> totals = loadStatTotals();
    QCoro::Task<void> list = loadPage(m_page);
    co_await std::move(totals);
    co_await std::move(list);
}

void InvoiceListPage::onControllerChanged()
{
    const bool coreLoadEnded = m_observedLoadingCore && !m_controller.loading();
    const void *items = m_controller.invoices().constData();
    const int revision = m_controller.revision();
    const bool itemsChanged = items != m_observedCoreItems || revision != m_observedRevision;
    const bool companyChanged = m_controller.selectedCompanyId() != m_observedCompanyId;
    const bool loadingChanged = m_controller.loading() != m_observedLoadingCore;
    m_observedCoreItems = items;
    m_observedRevision = revision;
    m_observedLoadingCore = m_controller.loading();
    if (!companyChanged && !itemsChanged && !coreLoadEnded) {
        if (loadingChanged)
            refresh();
        return;
    }
    if (companyChanged) {
        m_observedCompanyId = m_controller.selectedCompanyId();
        m_selecting = false;
        m_selection.clear();
        m_amountTexts.clear();
        m_page = 0;
        m_pageResult = localInvoiceFallbackPage(m_controller.invoices(), m_filters, 0);
        m_listLoads.dropAll();
        m_statCounts.reset();
    }
    // A running core load reloads the list when it ends.
    if (m_controller.loading()) {
        refresh();
        return;
    }
    loadStatTotals();
    loadPage(m_page);
}

// --- Filters ---

void InvoiceListPage::queueSearch(const QString &text)
{
    m_filters.search = text;
    m_searchTimer->start();
    m_page = 0;
    refresh();
}

void InvoiceListPage::clearSearch()
{
    m_filters.search.clear();
    emptyInvoiceSearchField(m_search);
    m_searchTimer->stop();
    m_page = 0;
    loadPage(0);
}

void InvoiceListPage::applyStatus(const QString &status)
{
    m_filters.status = status;
    m_page = 0;
    loadPage(0);
}

void InvoiceListPage::applyYear(const QString &year)
{
    m_filters.year = year;
    m_page = 0;
    loadStatTotals();
    loadPage(0);
}

void InvoiceListPage::applySort(const QString &sort)
{
    m_filters.sort = sort;
    m_page = 0;
    loadPage(0);
}

void InvoiceListPage::selectStatusFilter(const QString &status)
{
    if (status != m_filters.status)
        applyStatus(status);
}

void InvoiceListPage::resetFilters()
{
    m_filters.search.clear();
    emptyInvoiceSearchField(m_search);
    m_searchTimer->stop();
    const bool yearChanged = m_filters.year != currentInvoiceYearFilter();
    m_filters.status = kAll;
    m_filters.year = currentInvoiceYearFilter();
    m_filters.sort = kDefaultSort;
    m_page = 0;
    if (yearChanged)
        loadStatTotals();
    loadPage(0);
}

void InvoiceListPage::toggleStatFilter(const QString &filter)
{
    if (filter == kAll)
        m_filters.status = kAll;
    else
        m_filters.status = m_filters.status == filter ? kAll : filter;
    m_page = 0;
    loadPage(0);
}

QCoro::Task<void> InvoiceListPage::showFilterSheet()
{
    QPointer self(this);
    InvoiceFilterChoice initial{m_filters.sort, m_filters.status, m_filters.year};
    const QList<int> years = yearOptions();
    AppSheetBuilder builder = [initial, years](AppBottomSheet *sheet) -> QWidget * {
        return new InvoiceFilterSheet(sheet, initial, years);
    };
    const std::optional<QVariantMap> chosen = co_await showAppBottomSheet<QVariantMap>(this, builder);
    if (!self || !chosen)
        co_return;
    const InvoiceFilterChoice choice = InvoiceFilterChoice::fromVariant(*chosen);
    const bool yearChanged = choice.year != m_filters.year;
    m_filters.status = choice.status;
    m_filters.year = choice.year;
    m_filters.sort = choice.sort;
    m_page = 0;
    if (yearChanged)
        loadStatTotals();
    loadPage(0);
}

// --- Selection ---

void InvoiceListPage::toggleSelecting()
{
    if (m_downloadProgress)
        return;
    m_selecting = !m_selecting;
    m_selection.clear();
    refresh();
}

void InvoiceListPage::toggleInvoice(const QJsonObject &invoice)
{
    if (!isInvoiceSelectable(invoice))
        return;
    const qint64 id = asInt(invoice.value(QStringLiteral("id")));
    for (qsizetype i = 0; i < m_selection.size(); ++i) {
        if (m_selection.at(i).first == id) {
            m_selection.removeAt(i);
            refresh();
            return;
        }
    }
    m_selection.append({id, invoice});
    refresh();
}

// --- Batch actions ---

std::function<void(int, int)> InvoiceListPage::downloadProgressCallback()
{
    return [this](int done, int total) {
        m_downloadProgress = std::make_pair(done, total);
        refreshSelectionBar();
    };
}

QCoro::Task<void> InvoiceListPage::downloadSelected()
{
    QPointer self(this);
    if (m_downloadProgress)
        co_return;
    const QList<QJsonObject> selected = selection();
    const InvoiceSelectionSummary summary = summarizeInvoiceSelection(selected);
    if (summary.downloadable.isEmpty())
        co_return;
    QList<QJsonObject> skipped;
    for (const QJsonObject &invoice : selected)
        if (!summary.downloadable.contains(invoice))
            skipped.append(invoice);
    const bool skippedAreDrafts = std::all_of(skipped.begin(), skipped.end(), [](const QJsonObject &invoice) {
        return documentContract(invoice).lifecycleStatus == QLatin1String("DRAFT");
    });
    m_downloadProgress = std::make_pair(0, int(summary.downloadable.size()));
    refresh();
    const std::function<void(int, int)> onProgress = downloadProgressCallback();
    co_await downloadInvoicePdfs(this, m_controller, summary.downloadable, onProgress, int(skipped.size()),
                                 skippedAreDrafts);
    if (!self)
        co_return;
    m_downloadProgress.reset();
    refresh();
}

QCoro::Task<void> InvoiceListPage::sendSelected()
{
    QPointer self(this);
    if (m_downloadProgress)
        co_return;
    const QList<QJsonObject> sendable = summarizeInvoiceSelection(selection()).sendable;
    if (sendable.isEmpty())
        co_return;
    const int sent = co_await showInvoiceBatchSendDialog(this, m_controller, sendable);
    if (!self || sent < 1)
        co_return;
    m_selection.clear();
    m_selecting = false;
    refresh();
    loadStatTotals();
    loadPage(m_page);
    reloadCoreSilently(m_controller);
}

// --- Actions ---

void InvoiceListPage::openInvoice(const QJsonObject &invoice)
{
    push(this, createInvoiceDetailPage(m_controller, asInt(invoice.value(QStringLiteral("id")))));
}

QCoro::Task<void> InvoiceListPage::createInvoice()
{
    QPointer self(this);
    co_await push(this, createInvoiceEditorPage(m_controller));
    if (!self)
        co_return;
    try {
        co_await m_controller.loadCoreData();
    } catch (...) {
        // The list stays as it is; the core load reports its own failure.
        co_return;
    }
    if (!self)
        co_return;
    loadStatTotals();
    loadPage(0);
}

QCoro::Task<void> InvoiceListPage::openRecurring()
{
    QPointer self(this);
    co_await push(this, createRecurringInvoiceListPage(m_controller));
    if (self)
        loadPage(m_page);
}

QCoro::Task<void> InvoiceListPage::openDunning()
{
    QPointer self(this);
    co_await push(this, createDunningPage(m_controller, false));
    if (self)
        refreshList();
}

QCoro::Task<void> InvoiceListPage::exportCsv()
{
    QPointer self(this);
    const std::optional<qint64> companyId = m_controller.selectedCompanyId();
    if (m_exporting || !companyId)
        co_return;
    m_exporting = true;
    refresh();
    const QString year = m_filters.year;
    std::exception_ptr failure;
    QList<QJsonObject> invoices;
    try {
        invoices = co_await fetchAllListedInvoices(m_controller, invoiceFilterQuery(*companyId, m_filters));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        snack(this, failure, QStringLiteral("Rechnungen konnten nicht exportiert werden."));
    } else if (invoices.isEmpty()) {
        snack(this, QStringLiteral("Keine Rechnungen zum Exportieren."), FeedbackSeverity::info);
    } else {
        const bool written = co_await openDocumentBytes(
            this, csvBytes(invoicesCsv(invoices)), invoicesCsvFileName(year), QStringLiteral("CSV-Export"));
        if (!self)
            co_return;
        if (written) {
            const int n = int(invoices.size());
            snack(this,
                  QString::number(n) +
                      (n == 1 ? QStringLiteral(" Rechnung") : QStringLiteral(" Rechnungen")) +
                      QStringLiteral(" exportiert."),
                  FeedbackSeverity::success);
        }
    }
    m_exporting = false;
    refresh();
}

QCoro::Task<void> InvoiceListPage::confirmInvoicePaid(QJsonObject invoice)
{
    QPointer self(this);
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::success;
    options.confirmIcon = IconKind::checkCircle;
    ConfirmDialogSummaryData summary;
    summary.title = numberOf(invoice);
    summary.subtitle = customerOf(invoice);
    summary.value = amountOf(invoice);
    options.summary = summary;
    const std::optional<bool> confirmed = co_await confirmDialog(
        this, QStringLiteral("Als bezahlt markieren"),
        QStringLiteral("Die Rechnung gilt danach in Übersichten und Auswertungen als bezahlt. Du kannst das "
                       "jederzeit wieder ändern."),
        QStringLiteral("Rechnung als bezahlt markieren?"), options);
    if (!self || !confirmed.value_or(false))
        co_return;

    std::exception_ptr failure;
    QJsonObject changed;
    try {
        changed = asMap(co_await markInvoicePaid(m_controller, invoice));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        bool conflict = false;
        try {
            std::rethrow_exception(failure);
        } catch (const ApiError &error) {
            conflict = error.statusCode == 409;
        } catch (...) {
        }
        if (conflict) {
            const bool reload = co_await showDocumentConflictDialog(this, QStringLiteral("Rechnung"));
            if (!self || !reload)
                co_return;
            try {
                co_await m_controller.loadCoreData();
            } catch (...) {
            }
            if (self)
                co_await loadPage(m_page);
            co_return;
        }
        // The service says why it refused; a technical text or a page becomes the fallback.
        snack(this, userFacingErrorMessage(userFacingFailureText(failure, defaultSnackFallback),
                                           defaultSnackFallback));
        co_return;
    }

    // The payment is recorded: show it at once; the reloads after it only refresh.
    const qint64 id = asInt(invoice.value(QStringLiteral("id")));
    if (!changed.isEmpty()) {
        for (QJsonObject &item : m_pageResult.items)
            if (asInt(item.value(QStringLiteral("id"))) == id)
                item = changed;
    }
    refresh();
    snack(this,
          QStringLiteral("Rechnung ") + numberOf(invoice) + QStringLiteral(" wurde als bezahlt markiert."),
          FeedbackSeverity::success);
    try {
        co_await m_controller.loadCoreData();
    } catch (...) {
    }
    if (self)
        co_await refreshList();
}

// --- Layout ---

void InvoiceListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloatingBar();
}

bool InvoiceListPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        placeFloatingBar();
    return QWidget::eventFilter(watched, event);
}

QLineEdit *InvoiceListPage::makeSearchField(bool isDesktop)
{
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("invoice-search"));
    field->setPlaceholderText(
        isDesktop ? QStringLiteral("Nummer, Kunde, Firma, E-Mail, Status, Betrag oder Versand")
                  : QStringLiteral("Kunde, Nummer oder Betrag"));
    field->setAccessibleName(isDesktop ? QStringLiteral("Suche") : QStringLiteral("Rechnungen durchsuchen"));
    field->setMinimumHeight(44);
    field->setText(m_filters.search);
    field->addAction(kitIcon(IconKind::search, colors::muted), QLineEdit::LeadingPosition);
    QAction *clear = field->addAction(kitIcon(IconKind::close, colors::muted), QLineEdit::TrailingPosition);
    clear->setToolTip(QStringLiteral("Suche löschen"));
    clear->setObjectName(QStringLiteral("invoice-search-clear"));
    clear->setVisible(!m_filters.search.trimmed().isEmpty());
    connect(clear, &QAction::triggered, this, [this] { clearSearch(); });
    connect(field, &QLineEdit::textChanged, this, [this, clear](const QString &text) {
        clear->setVisible(!text.trimmed().isEmpty());
        queueSearch(text);
    });
    if (!isDesktop)
        field->setStyleSheet(QStringLiteral("QLineEdit { background: white; }"));
    return field;
}

QWidget *InvoiceListPage::makeCreateButton()
{
    QPushButton *button =
        createButton(QStringLiteral("Rechnung erstellen"), ButtonVariant::filled, IconKind::add);
    button->setObjectName(QStringLiteral("invoice-create"));
    button->setMinimumHeight(44);
    button->setEnabled(m_controller.selectedCompanyId().has_value());
    connect(button, &QPushButton::clicked, this, [this] { createInvoice(); });
    return button;
}

QWidget *InvoiceListPage::makeSelectToggle()
{
    QPushButton *button =
        createButton(m_selecting ? QStringLiteral("Fertig") : QStringLiteral("Auswählen"),
                     ButtonVariant::outlined, m_selecting ? IconKind::check : IconKind::checkCircle);
    button->setObjectName(QStringLiteral("invoice-select-toggle"));
    button->setMinimumHeight(44);
    button->setEnabled(!m_downloadProgress);
    connect(button, &QPushButton::clicked, this, [this] { toggleSelecting(); });
    return button;
}

QWidget *InvoiceListPage::makeSummaryTiles(bool isDesktop)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("invoice-summary-tiles"));
    row->setAccessibleName(QStringLiteral("Summen, antippen zum Filtern"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, isDesktop ? 0 : 2);
    line->setSpacing(isDesktop ? 12 : 8);
    const QList<std::pair<QString, QString>> tiles{{QStringLiteral("OPEN"), QStringLiteral("Offen")},
                                                   {QStringLiteral("OVERDUE"), QStringLiteral("Überfällig")},
                                                   {QStringLiteral("PAID"), QStringLiteral("Bezahlt")}};
    for (const auto &[key, label] : tiles) {
        const bool active = m_filters.status == key;
        const int count = m_statCounts ? m_statCounts->value(key, 0) : 0;
        auto *tile = new InvoiceSummaryTile(
            key, label, m_amountTexts.value(key, QStringLiteral("–")), count, isDesktop, active,
            [this, key = key, active] { selectStatusFilter(active ? kAll : key); });
        if (!isDesktop) {
            tile->setMinimumWidth(148);
            tile->setMaximumWidth(240);
        }
        line->addWidget(tile, 1);
    }
    if (isDesktop)
        return row;
    auto *scroller = new QScrollArea;
    scroller->setWidget(row);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setFixedHeight(row->sizeHint().height() + 4);
    scroller->viewport()->setAutoFillBackground(false);
    row->setAutoFillBackground(false);
    return scroller;
}

QWidget *InvoiceListPage::makeStatCards()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("invoice-stat-cards"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    const int width = m_scroll ? m_scroll->viewport()->width() - 48 : this->width();
    const bool wide = width >= 600;
    line->setSpacing(wide ? 10 : 6);
    const QString caption =
        m_filters.year == kAll ? QStringLiteral("Alle Jahre") : QStringLiteral("Im Jahr ") + m_filters.year;
    struct Stat
    {
        QString filter;
        QString label;
        QColor color;
        Icon icon;
    };
    const QList<Stat> stats{
        {kAll, QStringLiteral("Alle"), QColor(0x14, 0x63, 0xFF), IconKind::receipt},
        {QStringLiteral("OPEN"), QStringLiteral("Offen"), QColor(0xB4, 0x53, 0x09), IconKind::mail},
        {QStringLiteral("OVERDUE"), QStringLiteral("Überfällig"), QColor(0xD1, 0x1F, 0x35),
         IconKind::warning}};
    for (const Stat &stat : stats) {
        const QString value = m_statCounts && m_statCounts->contains(stat.filter)
                                  ? QString::number(m_statCounts->value(stat.filter))
                                  : QStringLiteral("–");
        line->addWidget(new InvoiceStatCard(stat.color, caption, stat.filter, stat.icon, stat.label,
                                            width >= 340, value, wide, m_filters.status == stat.filter,
                                            [this, filter = stat.filter] { toggleStatFilter(filter); }),
                        1);
    }
    return row;
}

void InvoiceListPage::buildLayout()
{
    m_builtDesktop = desktop();
    m_headKey.clear();
    m_bodyKey.clear();
    QVBoxLayout *column = listColumnOf(m_content);
    column->setSpacing(0);
    m_selectionBar = nullptr;
    clearListLayout(column);
    for (QObject *child : m_content->children())
        if (child->isWidgetType())
            delete child;
    m_headTop = m_headBottom = nullptr;
    m_statusSelect = m_yearSelect = m_sortSelect = nullptr;
    m_matchBadge = nullptr;
    m_desktopPager = nullptr;
    m_mobilePager = nullptr;
    m_mobileCsv = nullptr;

    m_scroll = new PageScrollArea(m_content);
    m_scroll->setObjectName(QStringLiteral("invoice-list-scroll"));
    column->addWidget(m_scroll, 1);
    QVBoxLayout *list = m_scroll->contentLayout();
    list->setSpacing(0);

    m_headTop = new QWidget;
    m_headTop->setObjectName(QStringLiteral("invoice-list-head"));
    listColumnOf(m_headTop)->setSpacing(m_builtDesktop ? 10 : 12);
    m_search = makeSearchField(m_builtDesktop);

    if (m_builtDesktop) {
        list->addWidget(m_headTop);
        list->addSpacing(10);
        auto *toolbar = new Card;
        toolbar->setObjectName(QStringLiteral("invoice-toolbar"));
        auto *tools = new QVBoxLayout(toolbar);
        tools->setContentsMargins(adaptiveCardPadding(this));
        tools->setSpacing(12);
        m_headBottom = new QWidget;
        listColumnOf(m_headBottom)->setSpacing(12);
        tools->addWidget(m_headBottom);
        auto *searchBox = new QVBoxLayout;
        searchBox->setSpacing(4);
        searchBox->addWidget(fieldCaption(QStringLiteral("Suche")));
        searchBox->addWidget(m_search);
        tools->addLayout(searchBox);
        auto *selects = new QHBoxLayout;
        selects->setSpacing(10);
        auto addSelect = [&selects](const QString &caption, const QString &key) {
            auto *box = new QVBoxLayout;
            box->setSpacing(4);
            box->addWidget(fieldCaption(caption));
            auto *select = new AppComboBox;
            select->setObjectName(key);
            select->setAccessibleName(caption);
            select->setMinimumHeight(40);
            box->addWidget(select);
            selects->addLayout(box, 1);
            return select;
        };
        m_statusSelect = addSelect(QStringLiteral("Filter"), QStringLiteral("invoice-status-filter"));
        m_yearSelect = addSelect(QStringLiteral("Jahr"), QStringLiteral("invoice-year-filter"));
        m_sortSelect = addSelect(QStringLiteral("Sortierung"), QStringLiteral("invoice-sort"));
        for (const InvoiceListOption &option : invoiceSortOptions())
            m_sortSelect->addItem(option.label, option.key);
        connect(m_statusSelect, &QComboBox::activated, this,
                [this](int index) { applyStatus(m_statusSelect->itemData(index).toString()); });
        connect(m_yearSelect, &QComboBox::activated, this,
                [this](int index) { applyYear(m_yearSelect->itemData(index).toString()); });
        connect(m_sortSelect, &QComboBox::activated, this,
                [this](int index) { applySort(m_sortSelect->itemData(index).toString()); });
        tools->addLayout(selects);
        m_matchBadge = new StatusBadge(QString(), colors::primary);
        m_matchBadge->setObjectName(QStringLiteral("invoice-match-count"));
        tools->addWidget(m_matchBadge, 0, Qt::AlignLeft);
        list->addWidget(toolbar);
        list->addSpacing(10);
    } else {
        list->addWidget(m_headTop);
        list->addSpacing(12);
        list->addWidget(m_search);
        list->addSpacing(12);
        m_headBottom = new QWidget;
        listColumnOf(m_headBottom)->setSpacing(12);
        list->addWidget(m_headBottom);
        list->addSpacing(12);
    }

    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("invoice-list-progress"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    list->addWidget(m_progress);
    list->addSpacing(8);

    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("invoice-list-body"));
    list->addWidget(m_body);

    m_pagerHolder = new QWidget;
    auto *pagerColumn = listColumnOf(m_pagerHolder);
    pagerColumn->setContentsMargins(0, m_builtDesktop ? 12 : 4, 0, 0);
    auto onPage = [this](int page) { loadPage(page); };
    if (m_builtDesktop) {
        m_desktopPager = new ListPaginationFooter(0, 0, kPageSize, QStringLiteral("Rechnungen"), onPage);
        m_desktopPager->setObjectName(QStringLiteral("invoice-list-pager"));
        pagerColumn->addWidget(m_desktopPager);
    } else {
        m_mobilePager = new MobileListPager(0, 0, kPageSize, QStringLiteral("Rechnungen"), onPage);
        m_mobilePager->setObjectName(QStringLiteral("invoice-list-pager"));
        pagerColumn->addWidget(m_mobilePager);
    }
    list->addWidget(m_pagerHolder);

    if (!m_builtDesktop) {
        m_mobileCsv =
            createButton(QStringLiteral("Als CSV exportieren"), ButtonVariant::text, IconKind::download);
        m_mobileCsv->setObjectName(QStringLiteral("invoice-list-export"));
        new ButtonBusyState(m_mobileCsv);
        connect(m_mobileCsv, &QPushButton::clicked, this, [this] { exportCsv(); });
        list->addSpacing(8);
        list->addWidget(m_mobileCsv, 0, Qt::AlignHCenter);
    }
    m_selectionSpacer = new QWidget;
    m_selectionSpacer->setFixedHeight(132);
    list->addWidget(m_selectionSpacer);
    list->addStretch(1);

    m_dockedSlot = new QWidget(m_content);
    listColumnOf(m_dockedSlot);
    column->addWidget(m_dockedSlot);
}

void InvoiceListPage::refresh()
{
    if (m_refreshing || !m_body)
        return;
    m_refreshing = true;
    const int scrollPosition = m_scroll->verticalScrollBar()->value();
    // A load that starts or ends often changes nothing but the progress line.
    const QString head = headKey();
    if (head != m_headKey) {
        m_headKey = head;
        if (m_builtDesktop)
            refreshDesktopHead();
        else
            refreshHandsetHead();
    }
    const QString body = bodyKey();
    if (body != m_bodyKey) {
        m_bodyKey = body;
        refreshBody();
    }
    for (QWidget *part : {m_headTop, m_headBottom, m_body})
        if (part)
            showListItems(part->layout());

    const bool rows = !m_pageResult.items.isEmpty();
    m_progress->setVisible(m_loading && rows);
    const bool pagerShown = !initialLoading() && (!m_loadError || rows);
    m_pagerHolder->setVisible(pagerShown);
    if (m_desktopPager) {
        m_desktopPager->setTotal(m_pageResult.totalItems);
        m_desktopPager->setPage(m_pageResult.page);
    }
    if (m_mobilePager) {
        m_mobilePager->setTotal(m_pageResult.totalItems);
        m_mobilePager->setPage(m_pageResult.page);
    }
    if (m_mobileCsv) {
        m_mobileCsv->setVisible(canExportCsv() && !m_selecting);
        if (auto *busy = m_mobileCsv->findChild<ButtonBusyState *>()) {
            busy->setBusy(m_exporting);
        }
    }
    m_selectionSpacer->setVisible(m_builtDesktop && !m_selection.isEmpty());
    refreshSelectionBar();
    m_scroll->verticalScrollBar()->setValue(scrollPosition);
    m_refreshing = false;
}

QString InvoiceListPage::headKey() const
{
    QStringList parts{m_filters.status,
                      m_filters.year,
                      m_filters.sort,
                      QString::number(m_pageResult.totalItems),
                      QString::number(m_pageResult.size),
                      QString::number(bool(m_loadError)),
                      QString::number(m_exporting),
                      QString::number(canExportCsv()),
                      QString::number(m_selecting),
                      QString::number(m_downloadProgress.has_value()),
                      QString::number(filtersActive()),
                      QString::number(m_controller.selectedCompanyId().value_or(-1)),
                      QString::number(m_scroll ? m_scroll->viewport()->width() / 50 : 0)};
    if (m_statCounts)
        for (auto count = m_statCounts->cbegin(); count != m_statCounts->cend(); ++count)
            parts << count.key() << QString::number(count.value());
    for (const QString &amount : m_amountTexts)
        parts << amount;
    // The dropdown counts follow the rows on screen.
    for (const QJsonObject &item : m_pageResult.items)
        parts << QString::number(asInt(item.value(QStringLiteral("id")))) << documentEffectiveStatus(item)
              << asString(item.value(QStringLiteral("paymentStatus")));
    return parts.join(QLatin1Char('|'));
}

QString InvoiceListPage::bodyKey() const
{
    QStringList parts{QString::number(initialLoading()),
                      QString::number(bool(m_loadError)),
                      QString::number(filtersActive()),
                      QString::number(m_selecting),
                      m_filters.sort,
                      QString::number(m_controller.selectedCompanyId().has_value())};
    if (m_loadError)
        parts << pageErrorMessage();
    for (const QJsonObject &item : m_pageResult.items)
        parts << QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact));
    for (const auto &entry : m_selection)
        parts << QString::number(entry.first);
    return parts.join(QLatin1Char('|'));
}

void InvoiceListPage::refreshDesktopHead()
{
    QVBoxLayout *top = listColumnOf(m_headTop);
    clearListLayout(top);
    top->addWidget(makeStatCards());

    QVBoxLayout *tools = listColumnOf(m_headBottom);
    clearListLayout(tools);
    auto *actions = new QWidget;
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    actionRow->addWidget(makeCreateButton());
    actionRow->addStretch(1);
    if (filtersActive()) {
        QPushButton *reset =
            createButton(QStringLiteral("Filter zurücksetzen"), ButtonVariant::outlined, IconKind::close);
        reset->setObjectName(QStringLiteral("invoice-reset-filters"));
        reset->setMinimumHeight(44);
        connect(reset, &QPushButton::clicked, this, [this] { resetFilters(); });
        actionRow->addWidget(reset);
    }
    actionRow->addWidget(makeSelectToggle());
    QPushButton *recurring =
        createButton(QStringLiteral("Wiederkehrend"), ButtonVariant::outlined, IconKind::refresh);
    recurring->setObjectName(QStringLiteral("invoice-list-recurring"));
    recurring->setMinimumHeight(44);
    connect(recurring, &QPushButton::clicked, this, [this] { openRecurring(); });
    actionRow->addWidget(recurring);
    auto *csv = new CsvExportButton(m_exporting, canExportCsv(), [this] { exportCsv(); });
    csv->setObjectName(QStringLiteral("invoice-list-export"));
    csv->setMinimumHeight(44);
    actionRow->addWidget(csv);
    tools->addWidget(actions);
    if (!m_amountTexts.isEmpty())
        tools->addWidget(makeSummaryTiles(true));

    // The dropdown counts are exact only when every match is on screen or after a failure.
    InvoiceCounts counts =
        m_loadError ? invoiceCounts(localInvoiceCandidates(m_controller.invoices(), m_filters, false))
                    : invoiceCounts(m_pageResult.items);
    counts[kAll] = m_pageResult.totalItems;
    const bool exact = bool(m_loadError) || m_pageResult.size >= m_pageResult.totalItems;
    QList<ComboOption> statuses;
    for (const InvoiceListOption &option : invoiceStatusFilterOptions())
        statuses.append({exact ? QStringLiteral("%1 (%2)").arg(option.label).arg(counts.value(option.key, 0))
                               : option.label,
                         option.key});
    setComboOptions(m_statusSelect, statuses, m_filters.status);
    QList<ComboOption> years{{QStringLiteral("Alle Jahre"), kAll}};
    for (int year : yearOptions())
        years.append({QString::number(year), QString::number(year)});
    setComboOptions(m_yearSelect, years, m_filters.year);
    {
        const QSignalBlocker block(m_sortSelect);
        m_sortSelect->setCurrentIndex(std::max(0, m_sortSelect->findData(m_filters.sort)));
    }
    const QString matches = QString::number(m_pageResult.totalItems) + QStringLiteral(" Treffer");
    m_matchBadge->labelWidget()->setText(matches);
    m_matchBadge->setAccessibleName(matches);
    // The count changes under a badge laid out for the previous one; keep it on one line.
    const QMargins margins = m_matchBadge->contentsMargins();
    m_matchBadge->setMinimumWidth(
        QFontMetrics(m_matchBadge->labelWidget()->font()).horizontalAdvance(matches) + margins.left() +
        margins.right() + 2);
    m_matchBadge->updateGeometry();
}

void InvoiceListPage::refreshHandsetHead()
{
    QVBoxLayout *top = listColumnOf(m_headTop);
    clearListLayout(top);
    if (!m_embedded && !m_selecting)
        top->addWidget(makeCreateButton());
    if (!m_amountTexts.isEmpty() && !m_selecting)
        top->addWidget(makeSummaryTiles(false));
    m_headTop->setVisible(top->count() > 0);

    QVBoxLayout *bottom = listColumnOf(m_headBottom);
    clearListLayout(bottom);
    QList<ListFilterChipData> chips{{kAll, QStringLiteral("Alle"), std::nullopt},
                                    {QStringLiteral("DRAFT"), QStringLiteral("Entwürfe"), std::nullopt},
                                    {QStringLiteral("OPEN"), QStringLiteral("Offen"), std::nullopt},
                                    {QStringLiteral("OVERDUE"), QStringLiteral("Überfällig"), std::nullopt},
                                    {QStringLiteral("PAID"), QStringLiteral("Bezahlt"), std::nullopt}};
    bool known = false;
    for (const ListFilterChipData &chip : chips)
        known = known || chip.value == m_filters.status;
    if (!known)
        chips.append({m_filters.status, extraChipLabel(m_filters.status), std::nullopt});
    for (ListFilterChipData &chip : chips)
        if (m_statCounts && m_statCounts->contains(chip.value))
            chip.count = m_statCounts->value(chip.value);
    auto *chipBar = new ListFilterChipBar(
        chips, m_filters.status, [this](const QString &value) { selectStatusFilter(value); },
        QStringLiteral("Nach Status filtern"));
    chipBar->setObjectName(QStringLiteral("invoice-status-chips"));
    bottom->addWidget(chipBar);

    // Filter summary, selection toggle and the square buttons.
    QStringList summaryParts{m_filters.year == kAll ? QStringLiteral("Alle Jahre")
                                                    : QStringLiteral("Jahr ") + m_filters.year};
    if (m_filters.sort != kDefaultSort)
        summaryParts.append(invoiceSortLabel(m_filters.sort));
    const int badge = int(m_filters.year != currentInvoiceYearFilter()) + int(m_filters.sort != kDefaultSort);
    auto *summary = new FilterSummaryButton(
        summaryParts.join(QStringLiteral(" · ")), [this] { showFilterSheet(); }, badge);
    summary->setObjectName(QStringLiteral("invoice-filter-summary"));
    QList<QWidget *> squares;
    if (!m_selecting) {
        auto *dunning = new ListSquareIconButton(
            [](QPainter &painter, const QRectF &rect, const QColor &color) {
                paintIcon(painter, IconKind::info, rect, color);
            },
            QStringLiteral("Mahnungen"), [this] { openDunning(); }, colors::caption,
            QStringLiteral("invoice-list-dunning"));
        auto *recurring = new ListSquareIconButton(
            [](QPainter &painter, const QRectF &rect, const QColor &color) {
                paintIcon(painter, IconKind::refresh, rect, color);
            },
            QStringLiteral("Wiederkehrende Rechnungen"), [this] { openRecurring(); }, colors::caption,
            QStringLiteral("invoice-list-recurring"));
        squares.append(dunning);
        squares.append(recurring);
    }
    QWidget *toggle = makeSelectToggle();
    const double available =
        DisplaySettings::instance().scaledWidth(std::max(1, m_scroll->viewport()->width() - 32));
    auto *actionBox = new QWidget;
    auto *actionColumn = new QVBoxLayout(actionBox);
    actionColumn->setContentsMargins(0, 0, 0, 0);
    actionColumn->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    if (available >= 300) {
        row->addWidget(summary, 1);
        row->addWidget(toggle);
    } else {
        actionColumn->addWidget(summary);
        row->addWidget(toggle, 1);
    }
    for (QWidget *square : squares)
        row->addWidget(square);
    actionColumn->addLayout(row);
    bottom->addWidget(actionBox);

    if (m_selecting) {
        auto *note =
            new TextLabel(QStringLiteral("Deine Auswahl bleibt beim Blättern und Filtern erhalten."));
        note->setTextFont(13, 400);
        note->setTextColor(colors::muted);
        note->setWrapping(true);
        bottom->addWidget(note);
    }
    if (filtersActive()) {
        auto *result = new ListResultLine(m_pageResult.totalItems, [this] { resetFilters(); });
        result->setObjectName(QStringLiteral("invoice-result-line"));
        bottom->addWidget(result);
    }
}

void InvoiceListPage::refreshBody()
{
    QVBoxLayout *body = listColumnOf(m_body);
    clearListLayout(body);
    const QList<QJsonObject> &items = m_pageResult.items;
    if (initialLoading()) {
        auto *skeleton = new DataListSkeleton(4, QStringLiteral("Rechnungen werden geladen"));
        skeleton->setObjectName(QStringLiteral("invoice-list-skeleton"));
        body->addWidget(skeleton);
        return;
    }
    if (m_loadError && items.isEmpty()) {
        auto *error = new DataListError(pageErrorMessage(), [this] { loadPage(); });
        error->setObjectName(QStringLiteral("invoice-list-error"));
        body->addWidget(error);
        return;
    }
    if (items.isEmpty()) {
        const bool active = filtersActive();
        auto *empty =
            new EmptyState(IconKind::receipt,
                           active ? QStringLiteral("Keine Rechnungen gefunden")
                                  : QStringLiteral("Noch keine Rechnungen angelegt"),
                           active ? QStringLiteral("Passe Suche, Filter oder Jahr an.")
                                  : QStringLiteral("Erstelle die erste Rechnung oder lege zuerst Kunden und "
                                                   "Leistungen an."));
        empty->setObjectName(QStringLiteral("invoice-list-empty"));
        body->addWidget(empty);
        if (!m_builtDesktop && m_embedded && !active && m_controller.selectedCompanyId()) {
            QPushButton *create =
                createButton(QStringLiteral("Rechnung erstellen"), ButtonVariant::filled, IconKind::add);
            create->setObjectName(QStringLiteral("invoice-list-empty-create"));
            create->setMinimumHeight(44);
            connect(create, &QPushButton::clicked, this, [this] { createInvoice(); });
            body->addSpacing(12);
            body->addWidget(create, 0, Qt::AlignHCenter);
        }
        return;
    }
    body->setSpacing(m_builtDesktop && !m_selecting ? 10 : 0);
    if (m_builtDesktop && !m_selecting) {
        for (const QJsonObject &invoice : items)
            body->addWidget(new InvoiceListCard(
                invoice, [this, invoice] { openInvoice(invoice); },
                [this, invoice] { confirmInvoicePaid(invoice); }));
        return;
    }
    QSet<qint64> chosen;
    for (const auto &entry : m_selection)
        chosen.insert(entry.first);
    const bool grouping = !m_builtDesktop && m_filters.sort.startsWith(QLatin1String("invoiceDate,"));
    const QList<QWidget *> views = groupedByMonth(
        items, QStringLiteral("invoiceDate"), grouping, [this, &chosen](const QJsonObject &invoice) {
            DocumentListCardData data;
            data.title = customerOf(invoice);
            data.amount = amountOf(invoice);
            QString number = asString(invoice.value(QStringLiteral("invoiceNumber"))).trimmed();
            const QString lifecycle = documentContract(invoice).lifecycleStatus;
            if (number.isEmpty())
                number = lifecycle == QLatin1String("DRAFT") ? QStringLiteral("Rechnungsentwurf")
                                                             : QStringLiteral("Rechnung");
            data.primaryMeta = number;
            const std::optional<InvoiceDueHint> hint = invoiceListDueHint(invoice);
            data.secondaryMeta = invoiceMobileListDetail(invoice, hint);
            if (hint && hint->tone == InvoiceDueHintTone::error)
                data.metaColor = QColor(0xB8, 0x12, 0x24);
            else if (hint && hint->tone == InvoiceDueHintTone::warning)
                data.metaColor = QColor(0x5F, 0x4A, 0x18);
            const bool partly =
                asString(invoice.value(QStringLiteral("paymentStatus"))) == QLatin1String("PARTIALLY_PAID") &&
                !isOverdueInvoice(invoice);
            data.statusLabel = partly ? QStringLiteral("Teilweise bezahlt") : invoiceStatusLabel(invoice);
            data.statusTone = partly ? StatusTone::info : invoiceStatusTone(invoice);
            const QJsonObject delivery = asMap(invoice.value(QStringLiteral("latestEmailDelivery")));
            if (asString(delivery.value(QStringLiteral("status"))) == QLatin1String("BOUNCED")) {
                auto *footer = new QWidget;
                auto *row = new QHBoxLayout(footer);
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(6);
                row->addWidget(new IconView(IconKind::mail, 16, colors::destructiveRed, footer));
                QString label = asString(delivery.value(QStringLiteral("statusLabel")));
                auto *text = new TextLabel(
                    label.isEmpty() ? QStringLiteral("E-Mail nicht zugestellt") : label, footer);
                text->setTextFont(13, 700);
                text->setTextColor(colors::destructiveRed);
                row->addWidget(text, 1);
                data.footer = footer;
            }
            if (m_selecting) {
                data.onTap = [this, invoice] { toggleInvoice(invoice); };
                data.selected = chosen.contains(asInt(invoice.value(QStringLiteral("id"))));
                data.selectable = isInvoiceSelectable(invoice);
                if (!data.selectable)
                    data.unselectableReason = invoiceUnselectableReason(invoice);
            } else {
                data.onTap = [this, invoice] { openInvoice(invoice); };
            }
            auto *card = new DocumentListCard(data);
            card->setObjectName(
                QStringLiteral("invoice-card-%1").arg(asInt(invoice.value(QStringLiteral("id")))));
            return static_cast<QWidget *>(card);
        });
    for (QWidget *view : views)
        body->addWidget(view);
}

void InvoiceListPage::refreshSelectionBar()
{
    if (m_selection.isEmpty()) {
        if (m_selectionBar) {
            m_selectionBar->hide();
            m_selectionBar->deleteLater();
            m_selectionBar = nullptr;
        }
        m_dockedSlot->setVisible(false);
        return;
    }
    const InvoiceSelectionSummary summary = summarizeInvoiceSelection(selection());
    InvoiceSelectionBarData data;
    data.selectedCount = summary.selected;
    data.downloadableCount = int(summary.downloadable.size());
    data.sendableCount = int(summary.sendable.size());
    data.onClear = [this] {
        m_selection.clear();
        m_selecting = false;
        refresh();
    };
    data.downloadBlockedReason = summary.downloadBlockedReason;
    data.sendBlockedReason = summary.sendBlockedReason;
    data.downloadProgress = m_downloadProgress;
    data.hint = summary.hint;
    data.docked = !m_builtDesktop;
    data.onDownload = [this] { downloadSelected(); };
    data.onSend = [this] { sendSelected(); };
    if (!m_selectionBar) {
        m_selectionBar = new InvoiceSelectionBar(data);
        if (m_builtDesktop) {
            m_selectionBar->setParent(m_content);
            m_selectionBar->show();
        } else {
            listColumnOf(m_dockedSlot)->addWidget(m_selectionBar);
        }
    } else {
        m_selectionBar->setData(data);
    }
    m_dockedSlot->setVisible(!m_builtDesktop);
    placeFloatingBar();
}

void InvoiceListPage::placeFloatingBar()
{
    if (!m_selectionBar || !m_builtDesktop || !m_content)
        return;
    const int width = m_content->width() - 24;
    const int height = m_selectionBar->heightForWidth(width) > 0 ? m_selectionBar->heightForWidth(width)
                                                                 : m_selectionBar->sizeHint().height();
    m_selectionBar->setGeometry(12, m_content->height() - height - 12, width, height);
    m_selectionBar->raise();
}

} // namespace torvana
