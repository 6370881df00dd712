/*
 * Fills the shared document list page with what is special to invoices: queries, totals, cards,
 * selection and batch actions. The base class asks for fetches, key parts and widgets through the
 * overrides, and refresh() redraws from the page result, the filter choice and the members here.
 * Totals arrive separately, from one summary request or from counted pages. The selection lives in
 * m_selection, apart from the loaded page, and feeds the selection bar and both batch runs.
 * m_downloadProgress doubles as the busy flag that blocks a second run. Coroutines hold a QPointer
 * to the page and test it after waiting, before they touch members.
 */
#include "invoices/invoice_list_page.h"

#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/invoice_overdue.h"
#include "core/json_readers.h"
#include "core/list_page_loading.h"
#include "documents/document_api.h"
#include "documents/document_contract.h"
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
#include "kit/app_combo_box.h"
#include "kit/button_style.h"
#include "kit/confirm_dialog.h"
#include "kit/document_list_card.h"
#include "kit/error_messages.h"
#include "kit/feedback.h"
#include "kit/filter_summary_button.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/list_filter_chip_bar.h"
#include "kit/list_page_parts.h"
#include "kit/list_result_line.h"
#include "kit/list_square_icon_button.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Stands for "no limit" both as a status and as a year. Requests don't send it as it is: the
// totals leave the status out and send an empty year.
const QString kInvoiceListAll = QStringLiteral("ALL");
// Any other sort is named in the handset filter summary and adds one to its badge.
const QString kInvoiceListDefaultSort = QStringLiteral("invoiceDate,desc");
// In lower case these keys are the bucket names of the summary answer. They are also the statuses
// counted one by one when that answer is unusable.
const QStringList kInvoiceStatKeys{QStringLiteral("ALL"), QStringLiteral("OPEN"), QStringLiteral("OVERDUE"),
                                   QStringLiteral("DRAFT"), QStringLiteral("PAID")};

// The list already shows what was sent; a failed core reload only leaves older figures.
QCoro::Task<void> reloadInvoiceListCore(AppController &controller)
{
    // A failure ends here, so confirmInvoicePaid still goes on to reload the list.
    try {
        co_await controller.loadCoreData();
    } catch (...) {
    }
}

QString invoiceRowNumber(const QJsonObject &invoice)
{
    const QString number = asString(invoice.value(QStringLiteral("invoiceNumber")));
    return number.isEmpty() ? QStringLiteral("Rechnung") : number;
}

// Whether the buckets of a summary answer can be read: "all" an object, amounts lists.
bool readableInvoiceSummary(const QJsonObject &summary)
{
    // Without an "all" object the answer is rejected as a whole, and fetchTotals counts through
    // list pages instead.
    if (!summary.value(QStringLiteral("all")).isObject())
        return false;
    for (const char *bucket : {"all", "open", "overdue", "draft", "paid"}) {
        const QJsonValue amounts =
            asMap(summary.value(QLatin1String(bucket))).value(QStringLiteral("amounts"));
        // Absent amounts are accepted. A value that is present but not an array rejects the whole
        // summary, so that good and unreadable buckets are not shown side by side.
        if (!isAbsent(amounts) && !amounts.isArray())
            return false;
    }
    return true;
}

QString invoiceSummaryBucket(const QString &key)
{
    // "OVERDUE" becomes "overdue", the spelling of the summary's buckets.
    return key.toLower();
}

DocumentListTexts invoiceListTexts()
{
    // The base page reaches the invoice-specific parts through these values: the CSV functions,
    // the detail and editor pages and the controller's invoice list. The lambdas capture nothing
    // and get the controller as an argument.
    DocumentListTexts texts = documentListTexts(QStringLiteral("invoice"), QStringLiteral("Rechnung"),
                                                QStringLiteral("Rechnungen"), QStringLiteral("Rechnungen"));
    texts.emptyIcon = IconKind::receipt;
    texts.emptyMessage =
        QStringLiteral("Erstelle die erste Rechnung oder lege zuerst Kunden und Leistungen an.");
    texts.noMatchMessage = QStringLiteral("Passe Suche, Filter oder Jahr an.");
    texts.keepListAfterFailedCoreReload = true;
    texts.csvFile = invoicesCsvFile;
    texts.csvFileName = invoicesCsvFileName;
    texts.statusFilterCaption = QStringLiteral("Filter");
    texts.detailPage = [](AppController &controller, qint64 id) {
        return createInvoiceDetailPage(controller, id);
    };
    texts.newEditor = [](AppController &controller) { return createInvoiceEditorPage(controller); };
    texts.coreRecords = &AppController::invoices;
    return texts;
}

} // namespace

InvoiceListPage::InvoiceListPage(AppController &controller, bool embedded, QWidget *parent)
    : DocumentListPage(controller, embedded, invoiceListTexts(), parent)
{
    // Called from this constructor because virtual calls made while the base class is still being
    // constructed would not reach the overrides below.
    start(true);
    // The floating selection bar is placed by hand inside the content area, so a size change of
    // that area has to be noticed here.
    contentArea()->installEventFilter(this);
}

InvoiceListFilters InvoiceListPage::filters() const
{
    // Paging, export and the local rules all build on this copy of the choice, which keeps their
    // filters the same.
    InvoiceListFilters filters;
    filters.search = choice().search;
    filters.status = choice().status;
    filters.year = choice().year;
    filters.sort = choice().sort;
    return filters;
}

QList<QJsonObject> InvoiceListPage::selection() const
{
    // Gives the invoices in the order they were selected, as they were when tapped. They may
    // belong to pages or filters that are no longer shown.
    QList<QJsonObject> invoices;
    for (const auto &entry : m_selection)
        invoices.append(entry.second);
    return invoices;
}

QList<int> InvoiceListPage::yearOptions() const
{
    return invoiceYearOptions(currentInvoiceYearFilter().toInt(), choice().year);
}

// --- What the skeleton asks ---

ListPageLoader::Fetch InvoiceListPage::pageFetch(qint64 companyId) const
{
    // The query is built now and captured by value. Further pages from the same fetch keep these
    // filters even if the choice changes meanwhile. The controller is held by reference and must
    // outlive the fetch.
    const QueryMap filterQuery = invoiceFilterQuery(companyId, filters());
    AppController &owner = controller();
    return [&owner, filterQuery](int page) {
        QueryMap query = filterQuery;
        query.insert(QStringLiteral("page"), QString::number(page));
        // Ten invoices a page, so 23 matches make three pages, the last with three.
        query.insert(QStringLiteral("size"), QStringLiteral("10"));
        return fetchDocumentListPage(owner, DocumentCollection::invoices, query);
    };
}

DocumentListLocalRules InvoiceListPage::localRules() const
{
    return {invoiceLocalFilter(filters()), invoiceLocalOrder(choice().sort)};
}

QCoro::Task<QList<QJsonObject>> InvoiceListPage::fetchExportRecords(qint64 companyId)
{
    // Uses the filters of the visible list but fetches its own records, so the export is not
    // limited to the page on screen.
    return fetchAllListedDocuments(controller(), DocumentCollection::invoices,
                                   invoiceFilterQuery(companyId, filters()), 50);
}

QCoro::Task<void> InvoiceListPage::fetchTotals(qint64 companyId, QString year, int ticket)
{
    // The page can be closed while a request runs. The year is taken by value for a similar
    // reason: a reference could dangle once the coroutine is suspended.
    QPointer self(this);
    const QString sentYear = year == kInvoiceListAll ? QString() : year;
    QJsonObject summary;
    bool answered = false;
    try {
        summary = asMap(co_await fetchInvoiceSummary(controller(), companyId, sentYear));
        // Set after the wait, so a thrown error leaves it false and leads to the counting below.
        answered = true;
    } catch (...) {
    }
    if (!self)
        co_return;
    if (answered && readableInvoiceSummary(summary)) {
        // If a newer totals request has started meanwhile, this answer is dropped, so that a slow
        // reply for an old year can't replace newer figures.
        if (!totalsAnswerIsNewest(ticket))
            co_return;
        InvoiceCounts counts;
        QMap<QString, QString> amounts;
        for (const QString &key : kInvoiceStatKeys) {
            const QJsonObject bucket = asMap(summary.value(invoiceSummaryBucket(key)));
            counts.insert(key, int(asInt(bucket.value(QStringLiteral("count")))));
            amounts.insert(key, invoiceSummaryAmountText(bucket));
        }
        // Both maps are filled first and then swapped in together, so a refresh doesn't combine
        // new counts with old amounts.
        m_statCounts = counts;
        m_amountTexts = amounts;
        refresh();
        co_return;
    }

    // The counts from one-item pages, all five at once.
    AppController &owner = controller();
    const qint64 company = companyId;
    const QString yearFilter = year;
    // Builds the request for one key. "ALL" sends no status, "OPEN" sends status=OPEN. One item
    // per page is enough because the count is wanted, not the records.
    const std::function<QCoro::Task<QJsonValue>(const QString &)> fetchCount =
        [&owner, company, sentYear](const QString &key) {
            QueryMap query;
            query.insert(QStringLiteral("companyId"), QString::number(company));
            query.insert(QStringLiteral("page"), QStringLiteral("0"));
            query.insert(QStringLiteral("size"), QStringLiteral("1"));
            if (key != kInvoiceListAll)
                query.insert(QStringLiteral("status"), key);
            query.insert(QStringLiteral("year"), sentYear);
            return fetchDocumentListPage(owner, DocumentCollection::invoices, query);
        };
    const std::function<void(std::optional<InvoiceCounts>)> apply =
        [this, yearFilter](std::optional<InvoiceCounts> counts) {
            // Counting yields no amounts. Clearing the old ones also removes the summary tiles,
            // which both heads build only when amounts are there.
            m_amountTexts.clear();
            // When counting gave nothing, the figures come from the invoices the controller
            // already holds, limited to the year this request was made for.
            m_statCounts = counts ? counts : localInvoiceStatTotals(controller().invoices(), yearFilter);
        };
    // The two functions are locals of this coroutine and so stay alive until the awaited counting
    // has finished.
    QCoro::Task<void> counting = loadCountedTotals(ticket, kInvoiceStatKeys, fetchCount, apply);
    co_await std::move(counting);
}

void InvoiceListPage::clearTotals()
{
    // Unknown is kept apart from zero: with no counts the stat cards show a dash, not "0".
    m_statCounts.reset();
    m_amountTexts.clear();
}

void InvoiceListPage::forgetCompany()
{
    // The selected ids belong to the company being left and must not reach a batch action for the
    // next one. No refresh happens here.
    m_selecting = false;
    m_selection.clear();
}

AppSheetBuilder InvoiceListPage::filterSheetBuilder() const
{
    // The choice and the years are copied, so the sheet starts from the values at the time the
    // builder was made and holds no pointer to the page.
    const InvoiceFilterChoice initial{choice().sort, choice().status, choice().year};
    const QList<int> years = yearOptions();
    return [initial, years](AppBottomSheet *sheet) -> QWidget * {
        return new InvoiceFilterSheet(sheet, initial, years);
    };
}

void InvoiceListPage::addHeadKeyParts(QStringList &parts) const
{
    // The download goes in as running or not, without its figures. A step from 1 of 5 to 2 of 5
    // changes the bar but leaves this part of the key as it was.
    parts << QString::number(m_selecting) << QString::number(m_downloadProgress.has_value());
    if (m_statCounts)
        for (auto count = m_statCounts->cbegin(); count != m_statCounts->cend(); ++count)
            parts << count.key() << QString::number(count.value());
    for (const QString &amount : m_amountTexts)
        parts << amount;
    // The status dropdown counts the invoices of the current page, so a changed payment status can
    // alter the head even when the totals stay the same.
    for (const QJsonObject &item : pageResult().items)
        parts << asString(item.value(QStringLiteral("paymentStatus")));
}

void InvoiceListPage::addBodyKeyParts(QStringList &parts) const
{
    // Selecting mode changes what a tap on a card does, and the ids decide which cards are marked,
    // so both belong to the body's key.
    parts << QString::number(m_selecting);
    for (const auto &entry : m_selection)
        parts << QString::number(entry.first);
}

void InvoiceListPage::addListEnd(QVBoxLayout *list)
{
    // Forgetting the old bar makes refreshSelectionBar create a new one that fits the layout just
    // built.
    m_selectionBar = nullptr;
    m_selectionSpacer = new QWidget;
    // Leaves room below the last row, so that the bar floating over the desktop list doesn't cover
    // it. afterRefresh shows the spacer when something is selected there.
    m_selectionSpacer->setFixedHeight(132);
    list->addWidget(m_selectionSpacer);
}

void InvoiceListPage::addPageEnd(QVBoxLayout *column)
{
    // Holds the bar in the handset layout, where it sits below the list as part of the column and
    // doesn't float.
    m_dockedSlot = new QWidget(contentArea());
    listColumnOf(m_dockedSlot);
    column->addWidget(m_dockedSlot);
}

void InvoiceListPage::afterRefresh()
{
    // Needs the spacer from addListEnd and the slot from addPageEnd. Both are used without a null
    // check, so those two must have run before.
    m_selectionSpacer->setVisible(builtDesktop() && !m_selection.isEmpty());
    refreshSelectionBar();
}

// --- Filters of its own ---

void InvoiceListPage::selectStatusFilter(const QString &status)
{
    if (status != choice().status)
        applyStatus(status);
}

void InvoiceListPage::toggleStatFilter(const QString &filter)
{
    // A second tap on the active card takes its filter away: with OPEN chosen, OPEN leads back to
    // ALL, while OVERDUE switches to OVERDUE.
    if (filter == kInvoiceListAll)
        applyStatus(kInvoiceListAll);
    else
        applyStatus(choice().status == filter ? kInvoiceListAll : filter);
}

// --- Selection ---

void InvoiceListPage::toggleSelecting()
{
    // Leaving the mode clears the selection, which would take away the bar that shows the running
    // download.
    if (m_downloadProgress)
        return;
    m_selecting = !m_selecting;
    // Cleared in both directions, so entering and leaving the mode each start from nothing
    // selected.
    m_selection.clear();
    refresh();
}

void InvoiceListPage::toggleInvoice(const QJsonObject &invoice)
{
    if (!isInvoiceSelectable(invoice))
        return;
    const qint64 id = asInt(invoice.value(QStringLiteral("id")));
    // Compared by id and not by content, because the same invoice may have been loaded again with
    // other values since it was selected.
    for (qsizetype i = 0; i < m_selection.size(); ++i) {
        if (m_selection.at(i).first == id) {
            m_selection.removeAt(i);
            refresh();
            return;
        }
    }
    // The whole record is stored beside the id, so batch actions can use it when its page is no
    // longer loaded.
    m_selection.append({id, invoice});
    refresh();
}

// --- Batch actions ---

std::function<void(int, int)> InvoiceListPage::downloadProgressCallback()
{
    return [this](int done, int total) {
        // Updates the bar alone. A full refresh for each reported step is not needed, as the cards
        // don't show progress.
        m_downloadProgress = std::make_pair(done, total);
        refreshSelectionBar();
    };
}

QCoro::Task<void> InvoiceListPage::downloadSelected()
{
    QPointer self(this);
    // A set progress means a run is under way, so a second click ends here.
    if (m_downloadProgress)
        co_return;
    const QList<QJsonObject> selected = selection();
    const InvoiceSelectionSummary summary = summarizeInvoiceSelection(selected);
    if (summary.downloadable.isEmpty())
        co_return;
    QList<QJsonObject> skipped;
    // Collects what was selected but has no PDF to fetch. With five selected and three
    // downloadable, two are skipped and reported through their count.
    for (const QJsonObject &invoice : selected)
        if (!summary.downloadable.contains(invoice))
            skipped.append(invoice);
    // True for an empty list as well, so the flag says something only together with a skipped
    // count above zero.
    const bool skippedAreDrafts = std::all_of(skipped.begin(), skipped.end(), [](const QJsonObject &invoice) {
        return documentContract(invoice).lifecycleStatus == QLatin1String("DRAFT");
    });
    // Set before the first wait, which closes the gap for a second click. The full refresh also
    // disables the selection toggle.
    m_downloadProgress = std::make_pair(0, int(summary.downloadable.size()));
    refresh();
    const std::function<void(int, int)> onProgress = downloadProgressCallback();
    co_await downloadInvoicePdfs(this, controller(), summary.downloadable, onProgress, int(skipped.size()),
                                 skippedAreDrafts);
    if (!self)
        co_return;
    // Ends the busy state and enables the toggle again. The selection itself is kept, so the same
    // invoices can be sent afterwards.
    m_downloadProgress.reset();
    refresh();
}

QCoro::Task<void> InvoiceListPage::sendSelected()
{
    QPointer self(this);
    if (m_downloadProgress)
        co_return;
    // The list is copied before the dialog opens, so later changes to the selection don't affect
    // what the dialog works on.
    const QList<QJsonObject> sendable = summarizeInvoiceSelection(selection()).sendable;
    if (sendable.isEmpty())
        co_return;
    const int sent = co_await showInvoiceBatchSendDialog(this, controller(), sendable);
    // With nothing sent, the selection and the mode stay as they were and the user can try again.
    if (!self || sent < 1)
        co_return;
    // The run's changes were one burst: its end reloaded this list and the core data once.
    m_selection.clear();
    m_selecting = false;
    refresh();
}

// --- Actions ---

// A change made on these pages reloads the list through its PageRefresh on the way back.
QCoro::Task<void> InvoiceListPage::openRecurring()
{
    co_await push(this, createRecurringInvoiceListPage(controller()));
}

QCoro::Task<void> InvoiceListPage::openDunning()
{
    co_await push(this, createDunningPage(controller(), false));
}

QCoro::Task<void> InvoiceListPage::confirmInvoicePaid(QJsonObject invoice)
{
    // The invoice is a copy held by the coroutine. It stays valid even if the card that started
    // this is rebuilt while the dialog is open.
    QPointer self(this);
    ConfirmDialogOptions options;
    options.tone = ConfirmDialogTone::success;
    options.confirmIcon = IconKind::checkCircle;
    ConfirmDialogSummaryData summary;
    summary.title = invoiceRowNumber(invoice);
    summary.subtitle = documentListRowCustomer(invoice);
    summary.value = documentListRowAmount(invoice);
    options.summary = summary;
    const std::optional<bool> confirmed = co_await confirmDialog(
        this, QStringLiteral("Als bezahlt markieren"),
        QStringLiteral("Die Rechnung gilt danach in Übersichten und Auswertungen als bezahlt. Du kannst das "
                       "jederzeit wieder ändern."),
        QStringLiteral("Rechnung als bezahlt markieren?"), options);
    // A dialog closed without an answer gives no value and counts as a no.
    if (!self || !confirmed.value_or(false))
        co_return;

    AppController &app = controller();
    const QJsonObject paid = invoice;
    // Created once, outside the call below. If the call runs again, it uses the same request
    // object and doesn't start a separate one.
    const KeyedRequestPtr request = invoicePaymentStatusRequest(app, asInt(paid.value(QStringLiteral("id"))));
    std::function<QCoro::Task<QJsonValue>()> call = [&app, request, paid]() {
        return markInvoicePaid(app, request, paid);
    };
    // The outcome has three forms: a refusal to show, a changed record, or neither. The last ends
    // quietly, and the check for it must come before the value is read.
    const StatusChangeEnd end =
        co_await runStatusChange(request, std::move(call), DocumentCollection::invoices, paid,
                                 QStringLiteral("paymentStatus"), QStringLiteral("PAID"));
    if (!self)
        co_return;
    if (end.refusal) {
        // The service says why it refused (a 429 with its wait); a technical text or a page
        // becomes the fallback.
        snack(this, statusRefusalText(end.refusal));
        co_return;
    }
    if (!end.changed)
        co_return;
    const QJsonObject changed = *end.changed;

    // The payment is recorded: show it at once; the reloads after it only refresh.
    const qint64 id = asInt(invoice.value(QStringLiteral("id")));
    // An empty record still means success. The row then keeps its old content until the list
    // reload brings the new one.
    if (!changed.isEmpty()) {
        // Replaces the row in place without filtering again. Under the OPEN filter the paid
        // invoice therefore stays visible until the reload.
        for (QJsonObject &item : currentPageResult().items)
            if (asInt(item.value(QStringLiteral("id"))) == id)
                item = changed;
    }
    refresh();
    snack(this,
          QStringLiteral("Rechnung ") + invoiceRowNumber(invoice) +
              QStringLiteral(" wurde als bezahlt markiert."),
          FeedbackSeverity::success);
    co_await reloadInvoiceListCore(controller());
    // The core reload may outlast the page, so the pointer is tested once more before the list is
    // loaded.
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
    // The event is only observed: the call below passes it on, so the content area still handles
    // its own resize.
    if (watched == contentArea() && event->type() == QEvent::Resize)
        placeFloatingBar();
    return QWidget::eventFilter(watched, event);
}

QWidget *InvoiceListPage::makeSelectToggle()
{
    QPushButton *button =
        createButton(m_selecting ? QStringLiteral("Fertig") : QStringLiteral("Auswählen"),
                     ButtonVariant::outlined, m_selecting ? IconKind::check : IconKind::checkCircle);
    button->setObjectName(QStringLiteral("invoice-select-toggle"));
    button->setMinimumHeight(44);
    // Matches the guard in toggleSelecting, so the button shows that the mode can't change during
    // a download.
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
        const bool active = choice().status == key;
        // A missing count falls back to 0 here, while a missing amount is shown as a dash.
        const int count = m_statCounts ? m_statCounts->value(key, 0) : 0;
        // The active state is captured with the tile, so a tap on the active one selects ALL. The
        // key is copied by name because a structured binding can't be captured directly in C++17.
        auto *tile = new InvoiceSummaryTile(
            key, label, m_amountTexts.value(key, QStringLiteral("–")), count, isDesktop, active,
            [this, key = key, active] { selectStatusFilter(active ? kInvoiceListAll : key); });
        // Three tiles of at least 148 and two gaps of 8 need 460 in width. On a narrower screen
        // the row scrolls sideways instead of squeezing the tiles.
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
    // Lets the row grow with a wider viewport, up to the maximum width of the tiles.
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured after the tiles were added, since an empty row would give a height that is too
    // small.
    scroller->setFixedHeight(row->sizeHint().height() + 4);
    scroller->viewport()->setAutoFillBackground(false);
    // setWidget switches the fill on for its widget, so it has to be switched off after that call
    // for the page background to show through.
    row->setAutoFillBackground(false);
    return scroller;
}

QWidget *InvoiceListPage::makeStatCards()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("invoice-stat-cards"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    const int width = contentWidth();
    // Two limits apply: at a width of 480 the cards are not wide and use the small gap, but they
    // still pass the 340 test below.
    const bool wide = width >= 600;
    line->setSpacing(wide ? 10 : 6);
    const QString caption = choice().year == kInvoiceListAll ? QStringLiteral("Alle Jahre")
                                                             : QStringLiteral("Im Jahr ") + choice().year;
    struct Stat
    {
        QString filter;
        QString label;
        QColor color;
        Icon icon;
    };
    const QList<Stat> stats{
        {kInvoiceListAll, QStringLiteral("Alle"), QColor(0x14, 0x63, 0xFF), IconKind::receipt},
        {QStringLiteral("OPEN"), QStringLiteral("Offen"), QColor(0xB4, 0x53, 0x09), IconKind::mail},
        {QStringLiteral("OVERDUE"), QStringLiteral("Überfällig"), QColor(0xD1, 0x1F, 0x35),
         IconKind::warning}};
    for (const Stat &stat : stats) {
        // A count that hasn't arrived is shown as a dash, so it can't be taken for zero invoices.
        const QString value = m_statCounts && m_statCounts->contains(stat.filter)
                                  ? QString::number(m_statCounts->value(stat.filter))
                                  : QStringLiteral("–");
        line->addWidget(new InvoiceStatCard(stat.color, caption, stat.filter, stat.icon, stat.label,
                                            width >= 340, value, wide, choice().status == stat.filter,
                                            [this, filter = stat.filter] { toggleStatFilter(filter); }),
                        1);
    }
    return row;
}

void InvoiceListPage::refreshDesktopHead()
{
    QVBoxLayout *top = listColumnOf(headTop());
    // The head is emptied and built anew, so its widgets can take their state once, when they are
    // created.
    clearListLayout(top);
    top->addWidget(makeStatCards());

    clearListLayout(toolbarActions());
    toolbarActions()->addWidget(makeSelectToggle());
    QPushButton *recurring =
        createButton(QStringLiteral("Wiederkehrend"), ButtonVariant::outlined, IconKind::refresh);
    recurring->setObjectName(QStringLiteral("invoice-list-recurring"));
    recurring->setMinimumHeight(44);
    connect(recurring, &QPushButton::clicked, this, [this] { openRecurring(); });
    toolbarActions()->addWidget(recurring);
    QVBoxLayout *extra = listColumnOf(toolbarExtra());
    // Cleared even when no tiles follow, so tiles from an earlier summary disappear once the
    // amounts are gone.
    clearListLayout(extra);
    if (!m_amountTexts.isEmpty())
        extra->addWidget(makeSummaryTiles(true));
}

QList<ComboOption> InvoiceListPage::statusSelectOptions() const
{
    // The dropdown counts are exact only when every match is on screen or after a failure.
    InvoiceCounts counts =
        hasLoadError() ? invoiceCounts(localInvoiceCandidates(controller().invoices(), filters(), false))
                       : invoiceCounts(pageResult().items);
    // The page holds at most its own items, so the entry for all invoices takes the total of the
    // result instead.
    counts[kInvoiceListAll] = pageResult().totalItems;
    // With a page size of 10, 7 matches give labels such as "Offen (3)". With 23 matches the
    // labels stay without numbers, because the page would undercount.
    const bool exact = hasLoadError() || pageResult().size >= pageResult().totalItems;
    QList<ComboOption> statuses;
    for (const DocumentListOption &option : invoiceStatusFilterOptions())
        statuses.append({exact ? QStringLiteral("%1 (%2)").arg(option.label).arg(counts.value(option.key, 0))
                               : option.label,
                         option.key});
    return statuses;
}

QList<ComboOption> InvoiceListPage::sortSelectOptions() const
{
    QList<ComboOption> sorts;
    for (const DocumentListOption &option : invoiceSortOptions())
        sorts.append({option.label, option.key});
    return sorts;
}

void InvoiceListPage::refreshHandsetHead()
{
    QVBoxLayout *top = listColumnOf(headTop());
    clearListLayout(top);
    // Creating and the totals step aside while invoices are being selected. An embedded page has
    // no create button here at all.
    if (!isEmbedded() && !m_selecting)
        top->addWidget(makeCreateButton());
    if (!m_amountTexts.isEmpty() && !m_selecting)
        top->addWidget(makeSummaryTiles(false));
    // Hidden when nothing was added, so an empty strip doesn't take up space above the list.
    headTop()->setVisible(top->count() > 0);

    QVBoxLayout *bottom = listColumnOf(headBottom());
    clearListLayout(bottom);
    QList<ListFilterChipData> chips{{kInvoiceListAll, QStringLiteral("Alle"), std::nullopt},
                                    {QStringLiteral("DRAFT"), QStringLiteral("Entwürfe"), std::nullopt},
                                    {QStringLiteral("OPEN"), QStringLiteral("Offen"), std::nullopt},
                                    {QStringLiteral("OVERDUE"), QStringLiteral("Überfällig"), std::nullopt},
                                    {QStringLiteral("PAID"), QStringLiteral("Bezahlt"), std::nullopt}};
    bool known = false;
    for (const ListFilterChipData &chip : chips)
        known = known || chip.value == choice().status;
    // The chosen status may have no chip of its own. It then gets an extra one, so the bar still
    // shows which filter is active.
    if (!known)
        chips.append({choice().status, documentListOptionLabel(invoiceStatusFilterOptions(), choice().status),
                      std::nullopt});
    // Chips without a known count keep their plain label and don't show a 0.
    for (ListFilterChipData &chip : chips)
        if (m_statCounts && m_statCounts->contains(chip.value))
            chip.count = m_statCounts->value(chip.value);
    auto *chipBar = new ListFilterChipBar(
        chips, choice().status, [this](const QString &value) { selectStatusFilter(value); },
        QStringLiteral("Nach Status filtern"));
    chipBar->setObjectName(QStringLiteral("invoice-status-chips"));
    bottom->addWidget(chipBar);

    // Filter summary, selection toggle and the square buttons.
    QStringList summaryParts{choice().year == kInvoiceListAll ? QStringLiteral("Alle Jahre")
                                                              : QStringLiteral("Jahr ") + choice().year};
    if (choice().sort != kInvoiceListDefaultSort)
        summaryParts.append(documentListOptionLabel(invoiceSortOptions(), choice().sort));
    // Counts the year and the sort when they differ from their defaults: all years with another
    // sort gives 2. The status is left out because the chips already show it.
    const int badge =
        int(choice().year != currentInvoiceYearFilter()) + int(choice().sort != kInvoiceListDefaultSort);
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
    // A viewport of 360 leaves 328 after the 32 for the margins. The lower bound of 1 keeps the
    // value positive before the first layout.
    const double available =
        DisplaySettings::instance().scaledWidth(std::max(1, scrollViewport()->width() - 32));
    auto *actionBox = new QWidget;
    auto *actionColumn = new QVBoxLayout(actionBox);
    actionColumn->setContentsMargins(0, 0, 0, 0);
    actionColumn->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // From 300 on, summary, toggle and squares share one line. Below that the summary gets its own
    // line and the toggle stretches beside the squares.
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
        auto *result = new ListResultLine(pageResult().totalItems, [this] { resetFilters(); });
        result->setObjectName(QStringLiteral("invoice-result-line"));
        bottom->addWidget(result);
    }
}

QWidget *InvoiceListPage::makeDesktopRow(const QJsonObject &invoice)
{
    // Both actions hold their own copy of the invoice, so they don't depend on the page result,
    // which a reload may replace.
    auto *card = new InvoiceListCard(
        invoice, [this, invoice] { openRecord(invoice); }, [this, invoice] { confirmInvoicePaid(invoice); });
    // While the invoice's payment change runs, it cannot be marked again.
    if (QPushButton *markPaid = card->markPaidButton())
        markPaid->setEnabled(!isRecordChanging(asInt(invoice.value(QStringLiteral("id")))));
    return card;
}

QWidget *InvoiceListPage::makeHandsetCard(const QJsonObject &invoice)
{
    // Looks the id up in the selection, so a card is marked again when its invoice comes back
    // after paging or filtering.
    const auto isChosen = [this](const QJsonObject &record) {
        const qint64 id = asInt(record.value(QStringLiteral("id")));
        return std::any_of(m_selection.cbegin(), m_selection.cend(),
                           [id](const auto &entry) { return entry.first == id; });
    };

    DocumentListCardData data;
    data.title = documentListRowCustomer(invoice);
    data.amount = documentListRowAmount(invoice);
    QString number = asString(invoice.value(QStringLiteral("invoiceNumber"))).trimmed();
    const QString lifecycle = documentContract(invoice).lifecycleStatus;
    // Without a number the card names the kind of record: a draft reads "Rechnungsentwurf",
    // anything else "Rechnung".
    if (number.isEmpty())
        number = lifecycle == QLatin1String("DRAFT") ? QStringLiteral("Rechnungsentwurf")
                                                     : QStringLiteral("Rechnung");
    data.primaryMeta = number;
    // Fetched once for both the detail text and its colour, which keeps the two in agreement.
    const std::optional<InvoiceDueHint> hint = invoiceListDueHint(invoice);
    data.secondaryMeta = invoiceMobileListDetail(invoice, hint);
    if (hint && hint->tone == InvoiceDueHintTone::error)
        data.metaColor = QColor(0xB8, 0x12, 0x24);
    else if (hint && hint->tone == InvoiceDueHintTone::warning)
        data.metaColor = QColor(0x5F, 0x4A, 0x18);
    // Overdue goes before partly paid: a partly paid invoice past its due date keeps the label and
    // tone of the status rules.
    const bool partly =
        asString(invoice.value(QStringLiteral("paymentStatus"))) == QLatin1String("PARTIALLY_PAID") &&
        !isOverdueInvoice(invoice);
    data.statusLabel = partly ? QStringLiteral("Teilweise bezahlt") : invoiceStatusLabel(invoice);
    data.statusTone = partly ? StatusTone::info : invoiceStatusTone(invoice);
    const QJsonObject delivery = asMap(invoice.value(QStringLiteral("latestEmailDelivery")));
    // A bounced mail is the one delivery state shown on this card. The service's own label is
    // preferred, with a fixed text when it is empty.
    if (asString(delivery.value(QStringLiteral("status"))) == QLatin1String("BOUNCED")) {
        auto *footer = new QWidget;
        auto *row = new QHBoxLayout(footer);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new IconView(IconKind::mail, 16, colors::destructiveRed, footer));
        QString label = asString(delivery.value(QStringLiteral("statusLabel")));
        auto *text =
            new TextLabel(label.isEmpty() ? QStringLiteral("E-Mail nicht zugestellt") : label, footer);
        text->setTextFont(13, 700);
        text->setTextColor(colors::destructiveRed);
        row->addWidget(text, 1);
        data.footer = footer;
    }
    // Selecting mode turns a tap from opening into toggling. A card that can't be selected also
    // gets the reason, and toggleInvoice ignores it if it is tapped anyway.
    if (m_selecting) {
        data.onTap = [this, invoice] { toggleInvoice(invoice); };
        data.selected = isChosen(invoice);
        data.selectable = isInvoiceSelectable(invoice);
        if (!data.selectable)
            data.unselectableReason = invoiceUnselectableReason(invoice);
    } else {
        data.onTap = [this, invoice] { openRecord(invoice); };
    }
    auto *card = new DocumentListCard(data);
    card->setObjectName(QStringLiteral("invoice-card-%1").arg(asInt(invoice.value(QStringLiteral("id")))));
    return card;
}

void InvoiceListPage::refreshSelectionBar()
{
    if (m_selection.isEmpty()) {
        if (m_selectionBar) {
            // Hidden at once but deleted later, because this can run from a click inside the bar
            // itself, whose button must survive until its signal has been handled.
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
    data.docked = !builtDesktop();
    data.onDownload = [this] { downloadSelected(); };
    data.onSend = [this] { sendSelected(); };
    // An existing bar is kept and given new data, so progress steps don't replace the widget under
    // the user's pointer.
    if (!m_selectionBar) {
        m_selectionBar = new InvoiceSelectionBar(data);
        if (builtDesktop()) {
            m_selectionBar->setParent(contentArea());
            // setParent hides a widget, so it has to be shown again afterwards. In the handset
            // layout the bar goes into the docked slot instead.
            m_selectionBar->show();
        } else {
            listColumnOf(m_dockedSlot)->addWidget(m_selectionBar);
        }
    } else {
        m_selectionBar->setData(data);
    }
    m_dockedSlot->setVisible(!builtDesktop());
    // Placed after the data is set, since a new hint or progress text can change the height the
    // bar needs.
    placeFloatingBar();
}

void InvoiceListPage::placeFloatingBar()
{
    // The docked bar is positioned by its layout, so this applies to the desktop alone.
    if (!m_selectionBar || !builtDesktop() || !contentArea())
        return;
    const int width = contentArea()->width() - 24;
    // heightForWidth gives no positive value when the height doesn't depend on the width, and the
    // size hint is used then.
    const int height = m_selectionBar->heightForWidth(width) > 0 ? m_selectionBar->heightForWidth(width)
                                                                 : m_selectionBar->sizeHint().height();
    // Keeps 12 free at both sides and below. In an area of 1000 by 700, a bar 64 high is 976 wide
    // and starts at 624.
    m_selectionBar->setGeometry(12, contentArea()->height() - height - 12, width, height);
    m_selectionBar->raise();
}

} // namespace torvana
