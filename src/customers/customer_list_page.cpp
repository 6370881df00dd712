/*
 * Shows a company's customers as a searchable, filterable, sortable paged list, as reused desktop
 * cards or freshly built handset cards. Search, filter, sort and paging write m_query or pass a
 * page, then go through startLoad to the coroutine loadPage, which stores the answer in m_result
 * and calls renderResults. m_requestId marks the newest request, and older answers are dropped.
 * m_resultRevision tells renderResults that the listed data changed. buildLayout replaces the
 * widgets when the layout mode changes, so the control pointers may be null and are tested before
 * use.
 */
#include "customers/customer_list_page.h"

#include "core/app_controller.h"
#include "core/json_readers.h"
#include "customers/customer_action_bar.h"
#include "customers/customer_api.h"
#include "customers/customer_filter_chips.h"
#include "customers/customer_handset_controls.h"
#include "customers/customer_list_cards.h"
#include "customers/customer_phone_call.h"
#include "kit/app_bar_title.h"
#include "kit/area_glyphs.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/data_list_error.h"
#include "kit/data_list_skeleton.h"
#include "kit/empty_state.h"
#include "kit/error_messages.h"
#include "kit/icons.h"
#include "kit/labeled_choice_field.h"
#include "kit/list_filter_chip_bar.h"
#include "kit/list_group_header.h"
#include "kit/list_page_parts.h"
#include "kit/list_pagination_footer.h"
#include "kit/list_result_line.h"
#include "kit/mobile_list_pager.h"
#include "kit/navigation.h"
#include "kit/on_screen_keyboard.h"
#include "kit/page_directory.h"
#include "kit/page_top_bar.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/page_refresh.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Each edit restarts this wait: edits at 0, 200 and 400 ms lead to one request at 750 ms.
constexpr int kSearchQuietMs = 350;
const QString kTitle = QStringLiteral("Kunden");
QProgressBar *thinProgress()
{
    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("customer-list-progress"));
    // An empty range, with minimum and maximum both 0, makes Qt draw a busy bar without a
    // percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: %1; }"
                                      "QProgressBar::chunk { background: %2; }")
                           .arg(colors::lightTint.name(), colors::primary.name()));
    return bar;
}

// Both the desktop chips and the handset chip bar take their entries from here, so the two layouts
// offer the same filters.
QList<ListFilterChipData> filterChips()
{
    QList<ListFilterChipData> chips;
    for (const CustomerListChoice &choice : customerProfileFilters())
        chips.append({choice.value, choice.label, std::nullopt});
    return chips;
}

// A kept card out of use goes unnamed, so that nothing finds it as the customer it showed.
void putAway(QWidget *card)
{
    card->hide();
    card->setObjectName(QString());
}

// Empties a layout and its nested layouts. takeAt hands each item over to the caller, hence the
// delete at the end of the loop. Widgets go through deleteLater instead, because a rebuild can
// start inside a handler of one of them: the retry on the error card calls startLoad, which
// renders and clears that same card before the handler has returned. Hiding them takes them off
// the screen until they are deleted.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater(), widget->hide();
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

} // namespace

CustomerListPage::CustomerListPage(AppController &controller, bool embedded, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_embedded(embedded), m_debounce(new QTimer(this))
{
    setObjectName(QStringLiteral("customer-list-page"));
    setAccessibleName(kTitle);
    setFocusPolicy(Qt::StrongFocus);
    // The page paints the background itself. The scroll area, its viewport and its body stay
    // transparent in buildLayout so that this colour shows through.
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, colors::pageBackground);
    setPalette(ground);

    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kSearchQuietMs);
    // The timer asks for page 0 outright and not for m_page, since an older answer landing during
    // the quiet time writes its own page into m_page.
    connect(m_debounce, &QTimer::timeout, this, [this] { startLoad(0); });

    // Company, loading flag and local rows have to be set before buildLayout runs at the end,
    // because that already renders m_result. Customers the controller holds are thus listed before
    // the first request is sent.
    m_companyId = m_controller.selectedCompanyId();
    m_observedLoadingCore = m_controller.loading();
    m_result = localFallbackPage(0);

    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    // F5, the top bar's "Aktualisieren" or inside the shell its header's.
    new PageRefresh(this, m_controller, [this] { startLoad(m_page); });
    // An embedded page has no top bar of its own. m_topBar then stays null, which showEvent and
    // updateTopBar check for.
    if (!m_embedded) {
        m_topBar = new PageTopBar(kTitle, QString(), this);
        m_topBar->addBackButton(this);
        m_topBar->addRefreshButton(this, QStringLiteral("customer-list-refresh"));
        m_root->addWidget(m_topBar);
    }

    m_viewport = new ViewportTracker(this, [this] { buildLayout(); });
    connect(&m_controller, &AppController::changed, this, &CustomerListPage::onControllerChanged);
    // The docked bar gives way while the on-screen keyboard is open. The handler reads m_dockedBar
    // on each call, so it also works for a bar that a later buildLayout has made.
    connect(&OnScreenKeyboard::instance(), &OnScreenKeyboard::changed, this, [this] {
        if (m_dockedBar)
            m_dockedBar->setVisible(!OnScreenKeyboard::instance().isOpen());
    });
    buildLayout();
}

CustomerListPage::~CustomerListPage()
{
    // Every answer still on its way is dropped.
    ++m_requestId;
    m_debounce->stop();
}

// Queues the first load once, however often the page is hidden and shown again. The zero timer
// lets the show finish before loading starts. If the core data is still loading when it fires,
// nothing is started here and onControllerChanged does it at the end of that load.
void CustomerListPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A deep link's frame brings its own title bar.
    if (m_topBar && insideOtherFrame())
        m_topBar->hide();
    if (!m_firstLoadQueued) {
        m_firstLoadQueued = true;
        QPointer<CustomerListPage> self(this);
        QTimer::singleShot(0, this, [self] {
            // While the core load runs, its end starts the first load.
            if (self && !self->m_controller.loading())
                self->startLoad(self->m_page);
        });
    }
}

// Rebuilds a narrow layout when its action bar has to move between the controls and the bottom
// edge. buildLayout stores the new docking state, so the next resize with the same outcome does
// nothing.
void CustomerListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool docked = CustomerActionBar::docked(this);
    if (!m_desktop && docked != m_docked)
        buildLayout();
}

bool CustomerListPage::insideOtherFrame() const
{
    for (const QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (ancestor->objectName() == QLatin1String("deep-link-list-scaffold") ||
            ancestor->objectName() == QLatin1String("list-page-frame"))
            return true;
    }
    return false;
}

// Reacts to two things among all the controller's changes: another selected company, and the end
// of a core load. The end is seen by comparing the loading flag with the one remembered from the
// previous signal, so that flag has to be updated on every call, before any return.
void CustomerListPage::onControllerChanged()
{
    const bool coreJustFinished = m_observedLoadingCore && !m_controller.loading();
    m_observedLoadingCore = m_controller.loading();
    const std::optional<qint64> company = m_controller.selectedCompanyId();
    if (company != m_companyId) {
        // The old company's rows are replaced at once by what the controller holds, and the
        // revision is raised so that renderResults really redraws. The load that follows takes a
        // new request number, which drops an answer still on its way for the old company.
        m_companyId = company;
        m_page = 0;
        m_result = localFallbackPage(0);
        ++m_resultRevision;
        startLoad(m_page);
        return;
    }
    // A core load of its own leaves the list as it is: F5 reloads the page itself, and the
    // client's own changes reload it through its PageRefresh when it comes back into sight. Only
    // the first load of a shown list waits for a running core load to end.
    if (coreJustFinished && m_firstLoadQueued && !m_listLoadStarted)
        startLoad(m_page);
}

// Applies the current query to the customers the controller already holds. It fills the list at
// the start, after a change of company and after a failed request.
PageResult CustomerListPage::localFallbackPage(int page) const
{
    return customerLocalPage(m_controller.customers(), m_query, page);
}

bool CustomerListPage::canCreateCustomer() const
{
    return m_controller.selectedCompanyId().has_value();
}

// The skeleton stands in only while nothing is listed. With rows on screen, a running load shows
// just the thin progress bar above them.
bool CustomerListPage::showInitialSkeleton() const
{
    return m_result.items.isEmpty() && (m_loading || m_controller.loading());
}

// The count under the title is meant for the company and not for the search. With 40 customers in
// the controller and a filter that matches 3, it stays at 40. Should the controller hold fewer
// than the filter found, the larger number wins. Without active filters the total of the result is
// used as it is.
QString CustomerListPage::countLabel() const
{
    qint64 count = m_result.totalItems;
    if (m_query.hasActiveFilters())
        count = std::max<qint64>(m_controller.customerCount(), count);
    return customerCountText(count);
}

// Every load enters here, so that m_listLoadStarted is set and onControllerChanged does not start
// the first load a second time.
void CustomerListPage::startLoad(int page)
{
    m_listLoadStarted = true;
    loadPage(page);
}

// Loads one page and renders it, or renders the error. Up to the first co_await it runs inside the
// caller's call, so the loading state is visible at once. After the wait the page may be gone or a
// newer request may be running, so no member may be touched before the check of self and the
// request number.
QCoro::Task<void> CustomerListPage::loadPage(std::optional<int> requested)
{
    QPointer<CustomerListPage> self(this);
    int page = requested.value_or(m_page);
    for (;;) {
        // Taking a number makes all earlier requests outdated, even if their answers arrive later.
        // Each turn of the loop takes a new one.
        const int requestId = ++m_requestId;
        const std::optional<qint64> company = m_controller.selectedCompanyId();
        // Without a company there is nothing to ask for. The list is emptied, and the number taken
        // above already shuts out an answer still under way.
        if (!company) {
            m_page = 0;
            m_result = PageResult::fromItems({}, 0);
            ++m_resultRevision;
            m_error.reset();
            m_loading = false;
            renderResults();
            co_return;
        }
        m_loading = true;
        m_error.reset();
        renderResults();
        // The copy keeps the search, filter and sort of this request stable while it waits, as the
        // user may go on typing and change m_query.
        const CustomerListQuery query = m_query;
        std::exception_ptr failure;
        QJsonValue answer;
        try {
            answer = co_await fetchCustomerListPage(m_controller, *company, page, query.search, query.filter,
                                                    query.sort);
        } catch (...) {
            // The exception is only kept here, so that the check below can first drop the failure
            // of an outdated request without showing it.
            failure = std::current_exception();
        }
        // The order matters: self is tested first, because m_requestId belongs to the page and
        // can't be read once the page is deleted.
        if (!self || requestId != m_requestId)
            co_return;
        if (failure) {
            // With customers in the controller, their matching page replaces the listed rows, and
            // m_page follows the page that was really built. With none, m_result stays as it was,
            // and renderResults shows the error card only if it has no rows.
            if (!m_controller.customers().isEmpty()) {
                m_result = localFallbackPage(page);
                ++m_resultRevision;
                m_page = m_result.page;
            }
            m_error = listPageErrorMessage(failure);
            m_loading = false;
            renderResults();
            // The rows kept from the core data stay; a refusal for too many requests still says
            // its wait (without rows, the error card says it).
            if (!m_result.items.isEmpty() && isVisible())
                snackTooManyRequests(this, failure);
            co_return;
        }
        if (m_controller.selectedCompanyId() != company)
            co_return;
        const PageResult result = PageResult::fromResponse(answer, page, 10);
        // The page ran past the end (customers were removed elsewhere): show the new last page.
        if (result.items.isEmpty() && page > 0 && result.totalPages > 0 && page >= result.totalPages) {
            // Pages count from 0: if page 3 is asked for and only 3 pages are left, page 2 is
            // loaded next. The new page is below the one just asked for and page 0 is never
            // retried, so the loop comes to an end.
            page = result.totalPages - 1;
            continue;
        }
        m_page = result.page;
        m_result = result;
        ++m_resultRevision;
        m_loading = false;
        renderResults();
        co_return;
    }
}

// Takes the typed text into the query at once, although the request waits for the timer. A layout
// rebuilt during the quiet time can then refill its field from m_query, and the return key can
// load without reading the field again.
void CustomerListPage::queueSearch()
{
    m_query.search = m_search ? m_search->text() : QString();
    m_page = 0;
    m_debounce->start();
    refreshControls();
}

// Empties field and query together. The timer is stopped because the reload follows directly, and
// an edit still waiting would otherwise send a second request.
void CustomerListPage::clearSearch()
{
    if (m_search) {
        const QSignalBlocker block(m_search);
        m_search->clear();
    }
    m_query.search.clear();
    m_debounce->stop();
    reloadFromFirstPage();
}

// Choosing the filter that is already set returns early, so it neither jumps back to the first
// page nor sends a request.
void CustomerListPage::selectFilter(const QString &value)
{
    if (value == m_query.filter)
        return;
    m_query.filter = value;
    reloadFromFirstPage();
}

void CustomerListPage::selectSort(const QString &value)
{
    if (value == m_query.sort)
        return;
    m_query.sort = value;
    reloadFromFirstPage();
}

// Puts search, filter and sort back to the defaults of a new query. The controls do not follow by
// themselves; refreshControls copies the new values into them on the way to the load.
void CustomerListPage::resetFilters()
{
    if (m_search) {
        const QSignalBlocker block(m_search);
        m_search->clear();
    }
    m_debounce->stop();
    m_query = CustomerListQuery();
    reloadFromFirstPage();
}

void CustomerListPage::reloadFromFirstPage()
{
    m_page = 0;
    refreshControls();
    startLoad(0);
}

QCoro::Task<void> CustomerListPage::showSortSheet()
{
    QPointer<CustomerListPage> self(this);
    QList<std::pair<QString, QString>> options;
    // The sheet takes value first and label second, whereas the entries of the desktop sort field
    // are label first and value second.
    for (const CustomerListChoice &choice : customerListSorts())
        options.append({choice.value, choice.label});
    const QString selected = m_query.sort;
    const QString title = QStringLiteral("Sortierung");
    // Closing the sheet without a choice gives no value and leaves the sort as it is. The page can
    // also be gone by then, hence self.
    const std::optional<QString> chosen = co_await showCustomerChoiceSheet(this, options, selected, title);
    if (!self || !chosen)
        co_return;
    selectSort(*chosen);
}

// Opens the editor and waits until it is closed, then refreshes the core data and loads from the
// first page. A failed core load is swallowed on purpose: the list has its own request and reports
// its own errors.
QCoro::Task<void> CustomerListPage::createCustomer()
{
    if (!canCreateCustomer())
        co_return;
    QPointer<CustomerListPage> self(this);
    AppController *controller = &m_controller;
    QWidget *editor = createCustomerEditorPage(*controller);
    co_await push(this, editor);
    if (!self)
        co_return;
    // Saved or not, the cached lists follow the service again before the list reloads.
    try {
        co_await controller->loadCoreData();
    } catch (...) {
    }
    if (self)
        self->startLoad(0);
}

// Works like createCustomer but reloads the page the user was on, so the edited customer's
// surroundings stay in view.
QCoro::Task<void> CustomerListPage::editCustomer(QJsonObject customer)
{
    QPointer<CustomerListPage> self(this);
    AppController *controller = &m_controller;
    QWidget *editor = createCustomerEditorPage(*controller, customer);
    co_await push(this, editor);
    if (!self)
        co_return;
    try {
        co_await controller->loadCoreData();
    } catch (...) {
    }
    if (self)
        self->startLoad(self->m_page);
}

QCoro::Task<void> CustomerListPage::openCustomer(QJsonObject customer)
{
    QPointer<CustomerListPage> self(this);
    QWidget *detail = createCustomerDetailPage(m_controller, asInt(customer.value(QStringLiteral("id"))));
    co_await push(this, detail);
    if (self)
        self->startLoad(self->m_page);
}

QWidget *CustomerListPage::buildSearchField(bool desktop)
{
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("customer-search"));
    field->setAccessibleName(QStringLiteral("Kunden durchsuchen"));
    field->setPlaceholderText(desktop ? QStringLiteral("Name, Firma, UID, E-Mail oder Ort")
                                      : QStringLiteral("Name, Firma oder Ort"));
    field->setText(m_query.search);
    field->setMinimumHeight(46);
    field->setFont(kitFont(15, 500));
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: white; border: 1px solid %1; border-radius: 12px;"
                       " padding: 0 8px; color: %2; }"
                       "QLineEdit:focus { border: 2px solid %3; }")
            .arg(colors::fieldBorder.name(), colors::ink.name(), colors::primary.name()));
    field->addAction(kitIcon(Icon(IconKind::search), colors::muted), QLineEdit::LeadingPosition);
    QAction *clear =
        field->addAction(kitIcon(Icon(IconKind::close), colors::muted), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("customer-search-clear"));
    clear->setToolTip(QStringLiteral("Suche löschen"));
    clear->setText(QStringLiteral("Suche löschen"));
    clear->setVisible(!m_query.search.trimmed().isEmpty());
    m_searchClear = clear;
    connect(clear, &QAction::triggered, this, [this] { clearSearch(); });
    // textEdited fires for the user's edits only. Setting the text while the layout is built
    // therefore starts no search, but it also means refreshControls has to update the clear button
    // after changes made by code.
    connect(field, &QLineEdit::textEdited, this, [this, clear](const QString &text) {
        clear->setVisible(!text.trimmed().isEmpty());
        queueSearch();
    });
    connect(field, &QLineEdit::returnPressed, this, [this] {
        // The keyboard's search key does not wait for the quiet time.
        if (m_debounce->isActive()) {
            m_debounce->stop();
            startLoad(0);
        }
    });
    m_search = field;
    return field;
}

QWidget *CustomerListPage::buildDesktopControls()
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("customer-list-toolbar"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(adaptiveCardPadding(this));
    column->setSpacing(12);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    QPushButton *create =
        createButton(QStringLiteral("Kunde anlegen"), ButtonVariant::filled, std::nullopt, card);
    create->setIcon(kitIcon(Icon(AreaIcon::personAdd), Qt::white));
    create->setObjectName(QStringLiteral("customer-list-create"));
    connect(create, &QPushButton::clicked, this, [this] { createCustomer(); });
    actions->addWidget(create);
    QPushButton *reset =
        createButton(QStringLiteral("Filter zurücksetzen"), ButtonVariant::outlined, IconKind::close, card);
    reset->setObjectName(QStringLiteral("customer-list-reset"));
    connect(reset, &QPushButton::clicked, this, [this] { resetFilters(); });
    actions->addWidget(reset);
    actions->addStretch(1);
    column->addLayout(actions);
    m_createButton = create;
    m_resetButton = reset;

    auto *label = new TextLabel(QStringLiteral("Suche"));
    label->setTextFont(13, 700);
    label->setTextColor(colors::caption);
    column->addWidget(label);
    column->addWidget(buildSearchField(true));

    auto *filters = new QHBoxLayout;
    filters->setSpacing(12);
    m_filterChips = new CustomerFilterChips(
        filterChips(), m_query.filter, [this](const QString &value) { selectFilter(value); },
        QStringLiteral("Kunden filtern"));
    filters->addWidget(m_filterChips, 1, Qt::AlignBottom);
    m_sortField = new LabeledChoiceField(QStringLiteral("Sortierung"), QStringLiteral("customer-sort"));
    QList<LabeledChoiceField::Entry> entries;
    for (const CustomerListChoice &choice : customerListSorts())
        entries.append({choice.label, choice.value});
    m_sortField->setEntries(entries, m_query.sort);
    m_sortField->setFixedWidth(250);
    connect(m_sortField, &LabeledChoiceField::chosen, this,
            [this](const QString &value) { selectSort(value); });
    filters->addWidget(m_sortField, 0, Qt::AlignBottom);
    column->addLayout(filters);

    // The line starts with 0 and gets its real count and visibility from refreshControls, which
    // runs at the end of buildLayout by way of renderResults.
    m_resultLine = new ListResultLine(0, [this] { resetFilters(); });
    m_resultLine->setObjectName(QStringLiteral("customer-list-result-line"));
    column->addWidget(m_resultLine);
    return card;
}

// Builds the bar with the create button for either place: among the handset controls or docked
// below the scroll area. m_docked picks one of them, so m_createButton has a single button to
// point to.
QWidget *CustomerListPage::buildActionBar(bool inlineBar)
{
    QPushButton *create =
        createButton(QStringLiteral("Kunde anlegen"), ButtonVariant::filled, std::nullopt, nullptr);
    create->setIcon(kitIcon(Icon(AreaIcon::personAdd), Qt::white));
    create->setObjectName(QStringLiteral("customer-list-create"));
    connect(create, &QPushButton::clicked, this, [this] { createCustomer(); });
    m_createButton = create;
    auto *bar = new CustomerActionBar(create, nullptr, false, inlineBar);
    bar->setObjectName(QStringLiteral("customer-list-action-bar"));
    return bar;
}

QWidget *CustomerListPage::buildHandsetControls()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!m_docked) {
        column->addWidget(buildActionBar(true));
        column->addSpacing(4);
    }
    column->addWidget(buildSearchField(false));
    m_chips = new ListFilterChipBar(
        filterChips(), m_query.filter, [this](const QString &value) { selectFilter(value); },
        QStringLiteral("Kunden filtern"));
    column->addWidget(m_chips);
    auto *sort = new CustomerSelectButton(QString(), QString(), IconKind::sliders);
    sort->setObjectName(QStringLiteral("customer-sort-button"));
    connect(sort, &QAbstractButton::clicked, this, [this] { showSortSheet(); });
    m_sortButton = sort;
    column->addWidget(sort);
    m_resultLine = new ListResultLine(0, [this] { resetFilters(); });
    m_resultLine->setObjectName(QStringLiteral("customer-list-result-line"));
    column->addWidget(m_resultLine);
    return box;
}

// Rebuilds everything below the top bar for the current width. The mode flags come first because
// the build methods read them. Old widgets are hidden and deleted later, and the pointers are
// cleared so that refreshControls can't reach a control the new layout lacks, such as the sort
// field on a handset.
void CustomerListPage::buildLayout()
{
    m_desktop = isDesktopLayout(this);
    m_handset = isHandsetLayout(this);
    m_docked = !m_desktop && CustomerActionBar::docked(this);
    // Focus and cursor have to be read before m_search is cleared. They are handed to the new
    // field below, so that a rebuild while typing does not interrupt the user.
    const bool searchHadFocus = m_search && m_search->hasFocus();
    const int cursor = m_search ? m_search->cursorPosition() : -1;

    if (m_scroll)
        m_scroll->deleteLater(), m_scroll->hide();
    if (m_dockedBar)
        m_dockedBar->deleteLater(), m_dockedBar->hide();
    m_search = nullptr;
    m_searchClear = nullptr;
    m_sortField = nullptr;
    m_sortButton = nullptr;
    m_chips = nullptr;
    m_filterChips = nullptr;
    m_resultLine = nullptr;
    m_resetButton = nullptr;
    m_createButton = nullptr;

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("customer-list-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("customer-list-body"));
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setSpacing(0);
    if (m_desktop) {
        column->setContentsMargins(adaptivePagePadding(this));
        column->addWidget(buildDesktopControls());
        column->addSpacing(10);
    } else {
        const int side = m_handset ? 16 : 20;
        column->setContentsMargins(side, 16, side, 24);
        column->addWidget(buildHandsetControls());
        column->addSpacing(16);
    }
    auto *results = new QWidget;
    results->setObjectName(QStringLiteral("customer-list-results"));
    auto *resultsColumn = new QVBoxLayout(results);
    resultsColumn->setContentsMargins(0, 0, 0, 0);
    resultsColumn->setSpacing(0);
    QProgressBar *progress = thinProgress();
    progress->setParent(results);
    keepRoomWhenHidden(progress);
    progress->hide();
    resultsColumn->addWidget(progress);
    resultsColumn->addSpacing(8);
    // The cards get a layout of their own inside the results. renderResults can empty it
    // completely without touching the progress bar above.
    auto *cards = new QVBoxLayout;
    cards->setSpacing(0);
    resultsColumn->addLayout(cards);
    m_progress = progress;
    m_resultsColumn = cards;
    // The new column is empty, yet the shape may equal the last one, for instance when only the
    // docking changed. Without clearing it, renderResults would return early and leave the list
    // blank.
    m_renderedShape.clear();
    column->addWidget(results);
    column->addStretch(1);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_root->addWidget(scroll, 1);
    m_scroll = scroll;
    m_body = body;
    m_results = results;

    if (m_docked) {
        QWidget *bar = buildActionBar(false);
        m_root->addWidget(bar);
        // The layout can be rebuilt while the keyboard is already open, and no change signal would
        // then come to hide the new bar.
        bar->setVisible(!OnScreenKeyboard::instance().isOpen());
        m_dockedBar = bar;
    }
    if (searchHadFocus && m_search) {
        m_search->setFocus();
        m_search->setCursorPosition(cursor);
    }
    renderResults();
}

// Copies the state of the query and the result into whichever controls the present layout has. It
// changes no query and starts no load, so it may be called at any time.
void CustomerListPage::refreshControls()
{
    const bool active = m_query.hasActiveFilters();
    if (m_resetButton)
        m_resetButton->setVisible(active);
    if (m_createButton)
        m_createButton->setEnabled(canCreateCustomer());
    if (m_chips)
        m_chips->setSelectedValue(m_query.filter);
    if (m_filterChips)
        m_filterChips->setSelectedValue(m_query.filter);
    // Clearing or resetting empties the field without an edit of the person's own.
    if (m_searchClear)
        m_searchClear->setVisible(!m_query.search.trimmed().isEmpty());
    // After a choice in the field itself the two values already agree, and the entries are left
    // alone. They differ after a reset, and the field is then filled again with the right
    // selection.
    if (m_sortField && m_sortField->value() != m_query.sort) {
        QList<LabeledChoiceField::Entry> entries;
        for (const CustomerListChoice &choice : customerListSorts())
            entries.append({choice.label, choice.value});
        m_sortField->setEntries(entries, m_query.sort);
    }
    if (m_sortButton) {
        const QString label = customerListSortLabel(m_query.sort);
        m_sortButton->setProperty("text", label.isEmpty() ? QStringLiteral("Sortierung") : label);
        m_sortButton->setAccessibleName(QStringLiteral("Sortierung: ") +
                                        (label.isEmpty() ? QStringLiteral("Standard") : label));
        m_sortButton->update();
    }
    if (m_resultLine) {
        m_resultLine->setVisible(active);
        m_resultLine->setCount(m_result.totalItems);
    }
    updateTopBar();
}

// Replaces the whole top bar when its subtitle has to change, and returns early when the text is
// the same, as this runs on every render. Desktop layouts and the initial skeleton have an empty
// subtitle.
void CustomerListPage::updateTopBar()
{
    if (!m_topBar)
        return;
    // The narrow bar counts the company's customers under its title.
    const QString subtitle = (!m_desktop && !showInitialSkeleton()) ? countLabel() : QString();
    AppBarTitle *title = m_topBar->titleWidget();
    const QString shown = title->subtitleLabel() ? title->subtitleLabel()->text() : QString();
    if (shown == subtitle)
        return;
    auto *fresh = new PageTopBar(kTitle, subtitle, this);
    fresh->addBackButton(this);
    fresh->addRefreshButton(this, QStringLiteral("customer-list-refresh"));
    // A bar hidden on a visible page stays hidden. Before the page is shown, isVisible is false
    // for the old bar too, so that does not count as hidden; showEvent then hides the new bar if
    // another frame has its own.
    fresh->setVisible(m_topBar->isVisible() || !isVisible());
    if (isVisible() && insideOtherFrame())
        fresh->hide();
    // replaceWidget keeps the bar's place at the top of the layout and returns the old layout
    // item, which the caller has to delete. The old bar itself is not deleted by that and goes
    // with deleteLater.
    delete m_root->replaceWidget(m_topBar, fresh);
    m_topBar->deleteLater();
    m_topBar = fresh;
}

// Brings the screen in line with the state. Controls and progress bar are updated on each call,
// the list only when its shape differs. Exactly one of skeleton, error card, empty state or cards
// is then built, and the pager follows unless skeleton or error is shown.
void CustomerListPage::renderResults()
{
    refreshControls();
    if (!m_results)
        return;
    const bool skeleton = showInitialSkeleton();
    const bool hasItems = !m_result.items.isEmpty();
    const bool errorCard = !skeleton && m_error && !hasItems;
    if (m_progress)
        m_progress->setVisible(m_loading && hasItems);

    // A load that starts or ends without changing what is listed leaves the cards alone,
    // so typing and paging rebuild them once per answer.
    const QString shape = QStringLiteral("%1|%2|%3|%4|%5")
                              .arg(int(skeleton))
                              .arg(errorCard ? *m_error : QString())
                              .arg(m_resultRevision)
                              .arg(int(m_query.hasActiveFilters() && !hasItems))
                              .arg(int(m_desktop));
    if (shape == m_renderedShape)
        return;
    m_renderedShape = shape;
    ++m_renderCount;
    // Painting is held back until the column is complete, so half-built states don't flicker.
    // Nothing may return between here and the line that turns updates on again.
    m_results->setUpdatesEnabled(false);
    auto *column = static_cast<QVBoxLayout *>(m_resultsColumn);
    // Entries whose card was deleted along with an old layout are dropped first. The remaining
    // cards leave the column before clearLayout, which would otherwise delete them too.
    m_desktopCards.removeAll(nullptr);
    for (CustomerDesktopCard *card : std::as_const(m_desktopCards))
        column->removeWidget(card);
    clearLayout(column);
    const bool desktopCards = !skeleton && !errorCard && hasItems && m_desktop;
    if (!desktopCards) {
        for (CustomerDesktopCard *card : std::as_const(m_desktopCards))
            putAway(card);
    }

    if (skeleton) {
        auto *placeholder = new DataListSkeleton(4, QStringLiteral("Kunden werden geladen"));
        placeholder->setObjectName(QStringLiteral("customer-list-skeleton"));
        column->addWidget(placeholder);
    } else if (errorCard) {
        auto *error = new DataListError(*m_error, [this] { startLoad(m_page); });
        error->setObjectName(QStringLiteral("customer-list-error"));
        column->addWidget(error);
    } else if (!hasItems) {
        const bool active = m_query.hasActiveFilters();
        auto *empty = new EmptyState(
            IconKind::people,
            active ? QStringLiteral("Keine Kunden gefunden") : QStringLiteral("Noch keine Kunden angelegt"),
            active ? QStringLiteral("Passe Suche, Filter oder Sortierung an.")
                   : QStringLiteral("Lege den ersten Kunden an, damit Stammdaten in Rechnungen und Angeboten "
                                    "verfügbar sind."));
        empty->setObjectName(QStringLiteral("customer-list-empty"));
        column->addWidget(empty);
    } else if (m_desktop) {
        addDesktopCards(column);
    } else {
        addHandsetCards(column);
    }

    if (!skeleton && !errorCard) {
        auto onPage = [this](int page) { startLoad(page); };
        if (m_desktop) {
            column->addSpacing(10);
            column->addWidget(
                new ListPaginationFooter(m_result.totalItems, m_result.page, m_result.size, kTitle, onPage));
        } else {
            column->addSpacing(8);
            column->addWidget(
                new MobileListPager(m_result.totalItems, m_result.page, m_result.size, kTitle, onPage));
        }
    }
    m_results->setUpdatesEnabled(true);
}

// Fills the column from the kept cards and builds new ones only when they run out. With 8 kept
// cards and 10 customers, two are added at indexes 8 and 9; if the next answer has 3 customers,
// the cards from index 3 on are put away and wait for a longer page.
void CustomerListPage::addDesktopCards(QVBoxLayout *column)
{
    QPointer<CustomerListPage> self(this);
    for (qsizetype i = 0; i < m_result.items.size(); ++i) {
        if (i > 0)
            column->addSpacing(10);
        if (i == m_desktopCards.size()) {
            // The actions get the customer as an argument and do not capture the one of this turn,
            // because the same card shows other customers later.
            m_desktopCards.append(new CustomerDesktopCard(
                [self](const QJsonObject &customer) {
                    if (self)
                        self->openCustomer(customer);
                },
                [self](const QJsonObject &customer) {
                    if (self)
                        self->editCustomer(customer);
                },
                [self](QString number) {
                    if (self)
                        callPhoneNumber(self, number);
                }));
        }
        CustomerDesktopCard *card = m_desktopCards.at(i);
        card->showCustomer(m_result.items.at(i));
        column->addWidget(card);
        // A new card shows with the layout's next turn; one hidden by an earlier answer now.
        if (card->isHidden() && card->testAttribute(Qt::WA_WState_ExplicitShowHide))
            card->show();
    }
    for (qsizetype i = m_result.items.size(); i < m_desktopCards.size(); ++i)
        putAway(m_desktopCards.at(i));
}

// Builds new cards on each rebuild, with letter headers if the list is sorted by last name and the
// letters of the page pass the grouping check. All letters are collected first, since that check
// needs the whole page.
void CustomerListPage::addHandsetCards(QVBoxLayout *column)
{
    QStringList letters;
    for (const QJsonObject &customer : m_result.items)
        letters.append(customerListLetter(customer));
    const bool grouped =
        m_query.sort.startsWith(QLatin1String("lastName,")) && customerLettersAreGrouped(letters);
    QString previous;
    for (int i = 0; i < m_result.items.size(); ++i) {
        const QJsonObject &customer = m_result.items.at(i);
        // A header is added where the letter changes: for A, A, B one stands before the first card
        // and one before the third.
        if (grouped && letters.at(i) != previous) {
            auto *header = new ListGroupHeader(letters.at(i));
            header->setObjectName(QStringLiteral("customer-letter-") + letters.at(i));
            column->addWidget(header);
        }
        previous = letters.at(i);
        QPointer<CustomerListPage> self(this);
        // These cards are not reused, so each action can keep its own copy of the customer. self
        // covers the case that the page is gone when the card is tapped.
        column->addWidget(createCustomerHandsetCard(customer, [self, customer] {
            if (self)
                self->openCustomer(customer);
        }));
        column->addSpacing(8);
    }
}

} // namespace torvana
