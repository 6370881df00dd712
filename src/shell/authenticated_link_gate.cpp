#include "shell/authenticated_link_gate.h"

#include "core/app_controller.h"
#include "shell/page_factory.h"
#include "shell/splash_screen.h"
#include "shell/torvana_root.h"

namespace torvana {

AuthenticatedLinkGate::AuthenticatedLinkGate(AppController &controller, PageBuilder page, QWidget *parent)
    : KeyedScreenHost(parent), m_controller(controller), m_page(std::move(page))
{
    setObjectName(QStringLiteral("authenticated-link-gate"));
    connect(&m_controller, &AppController::changed, this, &AuthenticatedLinkGate::refresh);
    refresh();
}

void AuthenticatedLinkGate::refresh()
{
    AppController &controller = m_controller;
    const QString mode = rootModeFor(controller);
    const QString key = mode == rootmode::home ? kPageKey : mode;
    showScreen(key, [this, &controller, &mode]() -> QWidget * {
        if (mode == rootmode::splash)
            return new SplashScreen;
        if (mode == rootmode::auth)
            return createAuthScreen(controller);
        if (mode == rootmode::onboarding)
            return createOnboardingPage(controller);
        return m_page ? m_page() : nullptr;
    });
}

} // namespace torvana
