#include "shell/torvana_root.h"

#include "core/app_controller.h"
#include "shell/home_shell.h"
#include "shell/page_factory.h"
#include "shell/splash_screen.h"

namespace torvana {

QString rootModeFor(const AppController &controller)
{
    if (controller.booting())
        return rootmode::splash;
    if (!controller.token())
        return rootmode::auth;
    if (controller.onboardingPending())
        return rootmode::onboarding;
    return rootmode::home;
}

TorvanaRoot::TorvanaRoot(AppController &controller, QWidget *parent)
    : KeyedScreenHost(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("torvana-root"));
    connect(&m_controller, &AppController::changed, this, &TorvanaRoot::refresh);
    refresh();
}

void TorvanaRoot::refresh()
{
    AppController &controller = m_controller;
    const QString mode = rootModeFor(controller);
    showScreen(mode, [&controller, &mode]() -> QWidget * {
        if (mode == rootmode::splash)
            return new SplashScreen;
        if (mode == rootmode::auth)
            return createAuthScreen(controller);
        if (mode == rootmode::onboarding)
            return createOnboardingPage(controller);
        return new HomeShell(controller);
    });
}

} // namespace torvana
