/*
 * Chooses which of four screens the client shows and swaps them as the controller changes. Each
 * change signal leads to a refresh, which derives the mode afresh from the controller and hands
 * the screen host a key, a session number and a builder for the screen. A destination set from
 * outside is remembered here, so that it outlives any single home shell.
 */
#include "shell/torvana_root.h"

#include "core/app_controller.h"
#include "kit/page_directory.h"
#include "shell/areas.h"
#include "shell/home_shell.h"
#include "shell/splash_screen.h"

namespace torvana {

QString rootModeKey(RootMode mode)
{
    switch (mode) {
    case RootMode::splash:
        return QStringLiteral("splash");
    case RootMode::auth:
        return QStringLiteral("auth");
    case RootMode::onboarding:
        return QStringLiteral("onboarding");
    case RootMode::home:
        return QStringLiteral("home");
    }
    return {};
}

// The order matters: a booting controller may not have its stored session yet, so asking for the
// token first could show the sign-in too early.
RootMode rootModeFor(const AppController &controller)
{
    if (controller.booting())
        return RootMode::splash;
    if (!controller.token())
        return RootMode::auth;
    if (controller.onboardingPending())
        return RootMode::onboarding;
    return RootMode::home;
}

int rootScreenSession(const AppController &controller, RootMode mode)
{
    const bool signedIn = mode == RootMode::onboarding || mode == RootMode::home;
    return signedIn ? controller.sessionArrivals() : 0;
}

TorvanaRoot::TorvanaRoot(AppController &controller, QWidget *parent)
    : TorvanaRoot(controller, appAreas(), parent)
{
}

// Both references are kept, so the controller and the areas must outlive this widget.
TorvanaRoot::TorvanaRoot(AppController &controller, const AreaRegistry &areas, QWidget *parent)
    : KeyedScreenHost(parent), m_controller(controller), m_areas(areas)
{
    setObjectName(QStringLiteral("torvana-root"));
    connect(&m_controller, &AppController::changed, this, &TorvanaRoot::refresh);
    refresh();
}

void TorvanaRoot::refresh()
{
    AppController &controller = m_controller;
    const AreaRegistry &areas = m_areas;
    const RootMode mode = rootModeFor(controller);
    m_mode = mode;
    // Copied into the builder together with the mode, so the builder needs nothing from this
    // object.
    const std::optional<Destination> destination = m_shellDestination;
    const QString key = rootModeKey(mode);
    const int session = rootScreenSession(controller, mode);
    showScreen(key, session, [&controller, &areas, mode, destination](QWidget *holder) -> QWidget * {
        switch (mode) {
        case RootMode::splash:
            return new SplashScreen;
        case RootMode::auth:
            return createAuthScreen(controller);
        case RootMode::onboarding:
            return createOnboardingPage(controller);
        // Leaves the switch for the shell built below, the one screen that takes the holder as its
        // parent here.
        case RootMode::home:
            break;
        }
        // Built inside the window, the shell arranges itself for the window's width at once.
        auto *shell = new HomeShell(controller, areas, HomeShell::FirstPage::afterFirstPaint, holder);
        if (destination)
            shell->openDestination(*destination);
        return shell;
    });
}

// Remembered first, so it also counts when no shell is on show: the cast then gives null and the
// next refresh that builds a shell opens the destination.
void TorvanaRoot::setShellDestination(Destination destination)
{
    m_shellDestination = destination;
    if (auto *shell = qobject_cast<HomeShell *>(currentScreen()))
        shell->openDestination(destination);
}

} // namespace torvana
