#include "shell/home_shell.h"

#include "core/app_controller.h"
#include "core/json_readers.h"
#include "dashboard/dashboard_notifications.h"
#include "kit/adaptive_content_frame.h"
#include "kit/area_registry.h"
#include "kit/guarded_run.h"
#include "kit/navigation.h"
#include "kit/page_directory.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/app_lifecycle_source.h"
#include "platform/modal_layer.h"
#include "platform/navigator.h"
#include "platform/page_refresh.h"
#include "shell/areas.h"
#include "shell/command_palette.h"
#include "shell/create_sheet.h"
#include "shell/desktop_navigation.h"
#include "shell/mobile_bottom_navigation.h"
#include "shell/shell_header.h"
#include "shell/shell_page_stack.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace torvana {

namespace {

// The command palette over the shell, its choice handed back in the shell's terms.
QCoro::Task<std::optional<ShellPaletteChoice>> defaultPalette(QWidget *context,
                                                              QList<ShellDestination> destinations)
{
    auto *shell = qobject_cast<HomeShell *>(context);
    if (!shell)
        co_return std::nullopt;
    QList<CommandPaletteAction> actions =
        buildCommandPaletteActions(shell->controller(), destinations, shell->areas());
    const std::optional<CommandPaletteSelection> selection =
        co_await showCommandPalette(context, std::move(actions), shell->controller(), shell->areas());
    if (!selection)
        co_return std::nullopt;
    ShellPaletteChoice choice;
    choice.destination = selection->destination;
    choice.buildPage = selection->builder;
    co_return choice;
}

// The catch-up of the core data after an own change; the shown data stays when it fails.
QCoro::Task<void> catchUpShellCoreData(AppController &controller)
{
    CoreLoadOptions options;
    options.silent = true;
    try {
        co_await controller.loadCoreData(options);
    } catch (...) {
    }
}

} // namespace

HomeShell::HomeShell(AppController &controller, QWidget *parent) : HomeShell(controller, appAreas(), parent)
{
}

HomeShell::HomeShell(AppController &controller, const AreaRegistry &areas, QWidget *parent)
    : HomeShell(controller, areas, FirstPage::built, parent)
{
}

HomeShell::HomeShell(AppController &controller, const AreaRegistry &areas, FirstPage firstPage,
                     QWidget *parent)
    : QWidget(parent), m_controller(controller), m_areas(areas), m_paletteRunner(defaultPalette),
      m_column(new QVBoxLayout(this)), m_stack(new ShellPageStack), m_lifecycle(new AppLifecycleSource(this))
{
    m_pagesWaitForPaint = firstPage == FirstPage::afterFirstPaint;
    setObjectName(QStringLiteral("home-shell"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_body = new QHBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    m_frame = new AdaptiveContentFrame(m_stack, kContentMaxWidth, this);
    m_body->addWidget(m_frame, 1);
    m_column->addLayout(m_body, 1);

    // F5 and the header's "Aktualisieren" while the shell is in front.
    new PageRefresh(this, [this] { refreshShownPage(); });
    connect(m_lifecycle, &AppLifecycleSource::stateChanged, this, &HomeShell::didChangeAppLifecycleState);
    connect(&m_controller, &AppController::changed, this, &HomeShell::rebuild);
    m_viewport = new ViewportTracker(this, [this] { rebuild(); });
    QCoreApplication::instance()->installEventFilter(this);
    rebuild();
}

HomeShell::~HomeShell()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

QList<ShellDestination> HomeShell::shellDestinations(const AreaRegistry &areas, bool desktop)
{
    QList<ShellDestination> destinations;
    for (const DestinationContribution &contribution : areas.destinations(desktop))
        destinations.append({contribution.destination, contribution.icon});
    return destinations;
}

QList<ShellPageStack::Entry> HomeShell::shellPages(bool desktop)
{
    DestinationContext context;
    context.controller = &m_controller;
    context.areas = &m_areas;
    const QPointer<HomeShell> self(this);
    context.openDestination = [self](Destination target) { return self && self->openDestination(target); };
    QList<ShellPageStack::Entry> pages;
    for (const DestinationContribution &contribution : m_areas.destinations(desktop)) {
        auto build = contribution.buildPage;
        pages.append({contribution.destination, [build, context] { return build(context); }});
    }
    return pages;
}

QList<ShellDestination> HomeShell::destinations() const
{
    return shellDestinations(m_areas, isDesktop());
}

bool HomeShell::isDesktop() const
{
    return isDesktopLayout(this);
}

int HomeShell::shownPosition() const
{
    return m_selected < destinations().size() ? m_selected : 0;
}

Destination HomeShell::shownDestination() const
{
    return destinations().at(shownPosition()).destination;
}

QString HomeShell::shownLabel() const
{
    return destinationLabel(shownDestination());
}

QWidget *HomeShell::pageFor(Destination destination) const
{
    // Whoever asks for a page gets it, also before the first frame.
    const_cast<HomeShell *>(this)->buildWaitingPages();
    return m_stack->pageFor(destination);
}

void HomeShell::rebuild()
{
    // Building a page may notify the controller; such a change is taken in another pass.
    if (m_rebuilding) {
        m_rebuildAgain = true;
        return;
    }
    m_rebuilding = true;
    do {
        m_rebuildAgain = false;
        rebuildOnce();
    } while (m_rebuildAgain);
    m_rebuilding = false;
}

void HomeShell::rebuildOnce()
{
    const bool desktop = isDesktop();
    if (m_chromeDesktop != desktop)
        buildChrome(desktop);
    const QList<ShellPageStack::Entry> pages = shellPages(desktop);
    if (pages.isEmpty())
        return;
    // The selection itself survives a narrower window, so widening brings it back.
    const int shown = m_selected < pages.size() ? m_selected : 0;
    const Destination destination = pages.at(shown).destination;
    const QString label = destinationLabel(destination);
    if (!m_visited.contains(destination))
        m_visited.append(destination);
    const int unread = int(unreadDashboardNotifications(m_controller).size());
    const QJsonObject user = m_controller.user().value_or(QJsonObject());

    if (desktop) {
        m_desktopHeader->setTitle(label);
        m_desktopHeader->setUnreadCount(unread);
        m_desktopHeader->setLoading(m_controller.loading());
        m_desktopNavigation->setShownPosition(shown);
        m_desktopNavigation->refresh();
    } else {
        m_mobileHeader->setTitle(label);
        m_mobileHeader->setUnreadCount(unread);
        m_mobileHeader->setDisplayName(asString(user.value(QStringLiteral("displayName"))));
        m_bottomNavigation->setShownPosition(shown);
    }

    // Until the first frame every destination holds its empty stand-in.
    const QList<Destination> built = m_pagesWaitForPaint ? QList<Destination>() : m_visited;
    m_stack->sync(pages, shown, built, [this](Destination page) { return ensureScrollController(page); });
}

void HomeShell::buildChrome(bool desktop)
{
    delete m_desktopHeader.data();
    delete m_desktopNavigation.data();
    delete m_mobileHeader.data();
    delete m_bottomNavigation.data();
    m_chromeDesktop = desktop;

    const QList<ShellDestination> destinations = shellDestinations(m_areas, desktop);
    const auto onSelect = [this](int position) { selectDestination(position); };
    if (desktop) {
        m_desktopHeader = new DesktopShellHeader(this);
        connect(m_desktopHeader, &DesktopShellHeader::searchRequested, this,
                [this] { openCommandPalette(); });
        connect(m_desktopHeader, &DesktopShellHeader::notificationsRequested, this,
                &HomeShell::openNotifications);
        connect(m_desktopHeader, &DesktopShellHeader::refreshRequested, this, &HomeShell::refreshShownPage);
        m_column->insertWidget(0, m_desktopHeader);
        m_desktopNavigation = new DesktopNavigation(m_controller, destinations, onSelect, this);
        m_body->insertWidget(0, m_desktopNavigation);
    } else {
        m_mobileHeader = new MobileShellHeader(this);
        connect(m_mobileHeader, &MobileShellHeader::searchRequested, this, [this] { openCommandPalette(); });
        connect(m_mobileHeader, &MobileShellHeader::notificationsRequested, this,
                &HomeShell::openNotifications);
        connect(m_mobileHeader, &MobileShellHeader::accountRequested, this,
                [this] { openDestination(Destination::more); });
        m_column->insertWidget(0, m_mobileHeader);
        m_bottomNavigation = new MobileBottomNavigation(
            destinations, onSelect, [this] { openCreateSheet(); }, this);
        m_column->addWidget(m_bottomNavigation);
    }
}

ShellScrollController *HomeShell::ensureScrollController(Destination destination)
{
    ShellScrollController *&controller = m_scrollControllers[destination];
    if (!controller)
        controller = new ShellScrollController(this);
    return controller;
}

void HomeShell::selectDestination(int tappedPosition)
{
    const int shown = shownPosition();
    if (tappedPosition == shown) {
        // A second tap takes the page back to its top, without building anything.
        if (ShellScrollController *controller = m_scrollControllers.value(shownDestination()))
            controller->animateToTop();
        return;
    }
    m_selected = tappedPosition;
    rebuild();
}

bool HomeShell::openDestination(Destination destination)
{
    const QList<ShellDestination> list = destinations();
    for (int position = 0; position < list.size(); ++position) {
        if (list.at(position).destination != destination)
            continue;
        // Compared with the selection, not with what is shown.
        if (position != m_selected) {
            m_selected = position;
            rebuild();
        }
        return true;
    }
    return false;
}

void HomeShell::setCommandPaletteRunner(CommandPaletteRunner runner)
{
    m_paletteRunner = runner ? std::move(runner) : CommandPaletteRunner(defaultPalette);
}

QWidget *HomeShell::navigatorRoute() const
{
    for (QWidget *w = const_cast<HomeShell *>(this); w; w = w->parentWidget()) {
        if (qobject_cast<Navigator *>(w->parentWidget()))
            return w;
    }
    return nullptr;
}

QCoro::Task<void> HomeShell::openCommandPalette()
{
    if (m_paletteOpen)
        co_return;
    const QPointer<HomeShell> self(this);
    const QList<ShellDestination> list = destinations();
    const QPointer<QWidget> route(navigatorRoute());
    const QPointer<Navigator> navigator(route ? qobject_cast<Navigator *>(route->parentWidget()) : nullptr);
    const CommandPaletteRunner runner = m_paletteRunner;

    m_paletteOpen = true;
    std::optional<ShellPaletteChoice> choice;
    std::exception_ptr failure;
    try {
        choice = co_await runner(this, list);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        self->m_paletteOpen = false;
    if (failure)
        std::rethrow_exception(failure);
    if (!self || !choice)
        co_return;

    if (choice->destination) {
        // Pages pushed above the shell close, so the chosen destination is what shows. Each
        // is asked the way a person leaves it; one that stays (unsaved input) keeps the
        // shell where it is.
        if (navigator && route) {
            while (navigator->currentPage() != route && navigator->requestPop()) {
            }
            if (navigator->currentPage() != route)
                co_return;
        }
        openDestination(*choice->destination);
    } else if (choice->buildPage) {
        QWidget *page = choice->buildPage();
        co_await push(this, page);
    }
}

bool HomeShell::handleCommandPaletteShortcut(QObject *receiver, const QKeyEvent *event)
{
    if (event->key() != Qt::Key_K || event->isAutoRepeat() || m_paletteOpen)
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (!(modifiers & (Qt::ControlModifier | Qt::MetaModifier)) || (modifiers & Qt::AltModifier))
        return false;
    // Anywhere in the shell's window, also on pages pushed above it.
    QWidget *window = this->window();
    bool inWindow = false;
    if (auto *widget = qobject_cast<QWidget *>(receiver))
        inWindow = widget->window() == window;
    else if (auto *handle = qobject_cast<QWindow *>(receiver))
        inWindow = handle == window->windowHandle();
    if (!inWindow)
        return false;
    // Over a modal dialog the palette would open pages beneath it while the dialog still
    // acts on the page it was opened for; the dialog keeps its keys.
    if (ModalLayer::topmostOf(window) || QApplication::activeModalWidget())
        return false;
    openCommandPalette();
    return true;
}

bool HomeShell::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress &&
        handleCommandPaletteShortcut(watched, static_cast<const QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void HomeShell::didChangeAppLifecycleState(AppLifecycleState state)
{
    m_controller.handleAppLifecycleChange(state);
}

void HomeShell::refreshShownPage()
{
    refreshCoreData();
    // The shown destination reloads what it fetched itself; one that shows only the core
    // data has no refresh of its own.
    if (QWidget *page = m_pagesWaitForPaint ? nullptr : m_stack->pageFor(shownDestination()))
        PageRefresh::reloadShownIn(page);
}

void HomeShell::refreshCoreData()
{
    // The button has no action while a load it heard of runs; the controller queues the rest.
    const CoreLoadOptions options;
    runWithErrorSnack(this, m_controller.loadCoreData(options));
}

void HomeShell::openNotifications()
{
    push(this, createNotificationsPage(m_controller));
}

void HomeShell::openCreateSheet()
{
    showCreateSheet(this, m_controller, m_areas);
}

void HomeShell::buildWaitingPages()
{
    if (!m_pagesWaitForPaint)
        return;
    m_pagesWaitForPaint = false;
    rebuild();
}

void HomeShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back in front after a page above changed data without reloading the core data: the
    // figures, counts and the bell are built on it, so it catches up once.
    if (m_controller.coreDataBehindOwnChanges() && !m_controller.loading())
        catchUpShellCoreData(m_controller);
}

void HomeShell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
    if (m_pagesWaitForPaint && !m_pagesScheduled) {
        m_pagesScheduled = true;
        // The frame is flushed when painting returns; the page follows on the next turn.
        QTimer::singleShot(0, this, [this] { buildWaitingPages(); });
    }
}

} // namespace torvana
