#include "shell/torvana_app.h"

#include "core/app_controller.h"
#include "platform/desktop_window.h"
#include "platform/keychain_secure_storage.h"
#include "platform/navigator.h"
#include "platform/settings_preferences.h"
#include "platform/single_instance.h"
#include "platform/start_memory.h"
#include "shell/app_router.h"
#include "shell/app_routes.h"
#include "shell/splash_screen.h"
#include "shell/torvana_root.h"

#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace torvana {

std::unique_ptr<AppController> TorvanaApp::createDefaultController()
{
    return std::make_unique<AppController>(std::make_shared<KeychainSecureStorage>(),
                                           std::make_shared<SettingsPreferences>());
}

namespace {

std::jthread startFontLoader()
{
    // Before the window's first allocations, so that they land in the prepared heap.
    prepareStartMemory();
    // The font database is thread-safe; nothing on the window's thread uses the bundled
    // fonts before finishStart, which waits for the loader.
    return std::jthread([] {
#ifdef Q_OS_LINUX
        // Below the window's own thread, so that on a single core the first frame comes first.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
#endif
        prepareThreadStartMemory();
        loadTorvanaFonts();
    });
}

} // namespace

TorvanaApp::TorvanaApp(ControllerFactory createController, QWidget *parent)
    : QWidget(parent), m_fontLoader(startFontLoader()), m_controller(createController()),
      m_navigator(new Navigator(this))
{
    setObjectName(QStringLiteral("torvana-app"));
    setWindowTitle(QStringLiteral("Torvana"));
    setLocale(QLocale(QLocale::German, QLocale::Austria));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_navigator);

    // The same splash the root shows while the boot runs, so the hand-over does not show;
    // its texts come with the root's splash, after the fonts have loaded.
    m_startSplash = new SplashScreen(SplashScreen::Texts::roomOnly);
    m_startSplash->setObjectName(QStringLiteral("start-splash"));
    column->addWidget(m_startSplash);
    m_navigator->hide();
    m_startSplash->installEventFilter(this);
    // A window that is never shown (or shown later) does not wait for a frame.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            finishStart();
    });
}

bool TorvanaApp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_startSplash && event->type() == QEvent::Paint && !m_started) {
        // The frame is flushed when painting returns; the rest follows on the next turn.
        QTimer::singleShot(0, this, &TorvanaApp::finishStart);
    }
    return QWidget::eventFilter(watched, event);
}

void TorvanaApp::finishStart()
{
    if (m_started)
        return;
    m_started = true;
    // The boot goes first, so that the service answers while the fonts finish loading and
    // the theme is made. What it changes before the event loop runs again (without a stored
    // session it may end at once) leaves the brand alone, since no companies are loaded yet;
    // the root mode is read below, after it.
    m_brandListener =
        connect(m_controller.get(), &AppController::changed, this, &TorvanaApp::handleBrandChanged);
    // Started without waiting: the splash shows until it ends.
    m_controller->boot();
    // Making the theme needs no fonts, so it is done while the loader may still run.
    m_theme = buildTorvanaTheme();
    ++m_themeBuilds;
    if (m_fontLoader.joinable())
        m_fontLoader.join();
    applyTorvanaTheme(m_theme);
    applyBrandTheme();
    m_router = new AppRouter(*m_controller, m_navigator);
    m_router->go(QStringLiteral("/"));
    m_rootMode = rootModeFor(*m_controller);
    m_modeListener =
        connect(m_controller.get(), &AppController::changed, this, &TorvanaApp::handleRootModeChanged);
    m_navigator->show();
    m_startSplash->removeEventFilter(this);
    m_startSplash->hide();
    m_startSplash->deleteLater();
    m_startSplash = nullptr;
}

TorvanaApp::~TorvanaApp()
{
    if (m_fontLoader.joinable())
        m_fontLoader.join();
    disconnect(m_brandListener);
    disconnect(m_modeListener);
    delete m_router;
    m_router = nullptr;
    // The pages use the controller, so they go before it.
    delete m_navigator;
    m_navigator = nullptr;
    m_controller->dispose();
    // Closing the client aborts the requests in flight; their coroutines resume
    // through the event loop and still touch the controller, so it goes after them.
    m_controller.release()->deleteLater();
}

bool TorvanaApp::applyBrandTheme()
{
    std::optional<TorvanaBrandTheme> brand = whiteLabelBrandFor(*m_controller);
    if (brand == m_brand)
        return false;
    m_brand = std::move(brand);
    m_theme = buildTorvanaTheme(m_brand);
    ++m_themeBuilds;
    return true;
}

void TorvanaApp::handleBrandChanged()
{
    // Applying the theme restyles every widget, so it happens only for a new brand.
    if (applyBrandTheme()) {
        applyTorvanaTheme(m_theme);
        update();
    }
}

void TorvanaApp::handleRootModeChanged()
{
    const RootMode mode = rootModeFor(*m_controller);
    if (mode == m_rootMode)
        return;
    const RootMode previous = std::exchange(m_rootMode, mode);
    // After the screens have followed the change, pages pushed during the old mode
    // (above the shell, say) close, so signing out leaves nothing behind. Only those:
    // a page the new mode opened meanwhile (the onboarding's company editor) stays. A sign-in
    // link handed over while the client started waited for the stored session over the splash:
    // the boot's end is what it waited for, so it stays and asks (or signs in) now.
    const QPointer<Navigator> navigator(m_navigator);
    QList<QPointer<QWidget>> oldPages;
    for (int index = 1; navigator && index < navigator->depth(); ++index) {
        QWidget *page = navigator->pageAt(index);
        if (previous == RootMode::splash && isSignInLinkPage(page))
            continue;
        oldPages.append(page);
    }
    if (oldPages.isEmpty())
        return;
    QTimer::singleShot(0, this, [navigator, oldPages] {
        for (auto page = oldPages.crbegin(); navigator && page != oldPages.crend(); ++page) {
            if (*page)
                navigator->remove(*page);
        }
    });
}

void TorvanaApp::openLink(const QString &link)
{
    const std::optional<QString> location = incomingLinkLocation(link);
    if (!location) {
        // The link may hold a token, so it is not written anywhere.
        qWarning("Torvana: a link of an unknown kind was ignored");
        return;
    }
    // Pages with unsaved input are asked first; the link waits for their answers.
    finishStart();
    m_router->followLink(*location);
}

void TorvanaApp::receiveLinksFrom(SingleInstance &instance)
{
    connect(&instance, &SingleInstance::linkReceived, this, [this](const QString &link) {
        if (!link.trimmed().isEmpty())
            openLink(link);
        bringWindowToFront(this);
    });
}

} // namespace torvana
