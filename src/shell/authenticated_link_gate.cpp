/*
 * Turns the controller's state into one visible screen: each change signal leads to refresh, which
 * works out the root mode and gives showScreen a key, a session and a builder for it.
 */
#include "shell/authenticated_link_gate.h"

#include "core/app_controller.h"
#include "kit/page_directory.h"
#include "shell/splash_screen.h"
#include "shell/torvana_root.h"

namespace torvana {

AuthenticatedLinkGate::AuthenticatedLinkGate(AppController &controller, PageBuilder page, QWidget *parent)
    : KeyedScreenHost(parent), m_controller(controller), m_page(std::move(page))
{
    setObjectName(QStringLiteral("authenticated-link-gate"));
    connect(&m_controller, &AppController::changed, this, &AuthenticatedLinkGate::refresh);
    // The signal reports later changes, so the first screen has to be requested here.
    refresh();
}

void AuthenticatedLinkGate::refresh()
{
    AppController &controller = m_controller;
    const RootMode mode = rootModeFor(controller);
    const QString key = mode == RootMode::home ? kPageKey : rootModeKey(mode);
    showScreen(key, rootScreenSession(controller, mode), [this, &controller, mode](QWidget *) -> QWidget * {
        switch (mode) {
        case RootMode::splash:
            return new SplashScreen;
        case RootMode::auth:
            return createAuthScreen(controller);
        case RootMode::onboarding:
            return createOnboardingPage(controller);
        case RootMode::home:
            break;
        }
        // The home case leaves the switch and arrives here; an empty builder yields no widget.
        return m_page ? m_page() : nullptr;
    });
}

} // namespace torvana
