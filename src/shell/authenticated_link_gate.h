#pragma once

#include "shell/keyed_screen_host.h"

#include <functional>

namespace torvana {

class AppController;

// Stands in front of a page that a link opens and follows the controller: the splash
// while it boots, the sign-in without a session, the onboarding while it is pending,
// and otherwise the page. So a link followed before signing in shows the sign-in in
// its place, and the page appears by itself once the user has signed in. The page is
// built only when it is shown, never for a signed-out user.
class AuthenticatedLinkGate : public KeyedScreenHost
{
    Q_OBJECT

public:
    using PageBuilder = std::function<QWidget *()>;

    // The key of the protected page; the other screens take the root modes' keys.
    static inline const QString kPageKey = QStringLiteral("page");

    AuthenticatedLinkGate(AppController &controller, PageBuilder page, QWidget *parent = nullptr);

private:
    void refresh();

    AppController &m_controller;
    PageBuilder m_page;
};

} // namespace torvana
