#pragma once

#include "kit/destination.h"
#include "shell/keyed_screen_host.h"

#include <optional>

namespace torvana {

class AppController;
class AreaRegistry;

// The four things the signed-in state of the controller can show, in this order of
// precedence: the splash while it boots, the sign-in without a session, the
// onboarding while the account has no company yet, and the home shell.
enum class RootMode { splash, auth, onboarding, home };

// The mode's key: the object name of the screen's holder ("splash", "auth", ...).
QString rootModeKey(RootMode mode);

RootMode rootModeFor(const AppController &controller);

// The session a screen of this mode belongs to: the signed-in screens (onboarding, home) are
// built anew when a sign-in replaces the session; the splash and the sign-in belong to none.
int rootScreenSession(const AppController &controller, RootMode mode);

// The page of "/": the screen of the controller's root mode, keyed by the mode, so a
// change of mode replaces the screen with a fresh one.
class TorvanaRoot : public KeyedScreenHost
{
    Q_OBJECT

public:
    // The root of every area of the client.
    explicit TorvanaRoot(AppController &controller, QWidget *parent = nullptr);
    TorvanaRoot(AppController &controller, const AreaRegistry &areas, QWidget *parent = nullptr);

    AppController &controller() const { return m_controller; }
    RootMode mode() const { return m_mode; }
    // The destination the home shell shows, now and when it is built anew (the area of the
    // page a person came back from).
    void setShellDestination(Destination destination);

private:
    void refresh();

    AppController &m_controller;
    const AreaRegistry &m_areas;
    RootMode m_mode = RootMode::splash;
    std::optional<Destination> m_shellDestination;
};

} // namespace torvana
