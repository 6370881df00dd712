#pragma once

#include "shell/keyed_screen_host.h"

namespace torvana {

class AppController;

// The four things the signed-in state of the controller can show, in this order of
// precedence: the splash while it boots, the sign-in without a session, the
// onboarding while the account has no company yet, and the home shell.
namespace rootmode {
inline const QString splash = QStringLiteral("splash");
inline const QString auth = QStringLiteral("auth");
inline const QString onboarding = QStringLiteral("onboarding");
inline const QString home = QStringLiteral("home");
} // namespace rootmode

QString rootModeFor(const AppController &controller);

// The page of "/": the screen of the controller's root mode, keyed by the mode, so a
// change of mode replaces the screen with a fresh one.
class TorvanaRoot : public KeyedScreenHost
{
    Q_OBJECT

public:
    explicit TorvanaRoot(AppController &controller, QWidget *parent = nullptr);

    AppController &controller() const { return m_controller; }
    QString mode() const { return currentKey(); }

private:
    void refresh();

    AppController &m_controller;
};

} // namespace torvana
