#include "shell/app_router.h"

#include "platform/page_close_guard.h"

#include "core/app_controller.h"
#include "kit/area_registry.h"
#include "platform/navigator.h"
#include "shell/areas.h"
#include "shell/authenticated_link_gate.h"
#include "shell/deep_link_list_scaffold.h"
#include "shell/home_shell.h"
#include "shell/password_reset_confirm_page.h"
#include "shell/qr_login_page.h"
#include "shell/safe_incoming_link_page.h"
#include "shell/torvana_root.h"

namespace torvana {

namespace {

QWidget *gatedPage(AppController &controller, AuthenticatedLinkGate::PageBuilder page)
{
    return new AuthenticatedLinkGate(controller, std::move(page));
}

// A sign-in link that meets an open session asks before it signs anybody in (its page does),
// so it goes over the pages the user was on instead of replacing them. While the client boots
// a stored session may still come back: the page goes over the splash and waits for it.
bool routerSignInOverPages(const AppController &controller, const Navigator *navigator, const QWidget *page)
{
    return isSignInLinkPage(page) && (controller.token() || controller.booting()) && navigator->currentPage();
}

QWidget *invalidLinkPage(const AppRouteMatch &match)
{
    return new SafeIncomingLinkPage(match.invalidTitle, match.invalidText);
}

// A link page is the navigator's only page, so it reaches "/" through the router.
QWidget *createQrLoginPage(AppController &controller, const QString &token)
{
    auto *page = new QrLoginPage(controller, token);
    page->setNavigate([page](const QString &path) { goToLocation(page, path); });
    return page;
}

QWidget *createPasswordResetConfirmPage(AppController &controller, const QString &token)
{
    auto *page = new PasswordResetConfirmPage(controller, token);
    page->setNavigate([page](const QString &path) { goToLocation(page, path); });
    return page;
}

} // namespace

AppRouter::AppRouter(AppController &controller, Navigator *navigator)
    : AppRouter(controller, navigator, appAreas())
{
}

AppRouter::AppRouter(AppController &controller, Navigator *navigator, const AreaRegistry &areas)
    : QObject(navigator), m_controller(controller), m_areas(areas), m_navigator(navigator)
{
    setObjectName(QStringLiteral("app-router"));
}

AppRouter::~AppRouter() = default;

AppRouter *AppRouter::of(const QWidget *context)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        return nullptr;
    return navigator->findChild<AppRouter *>(QString(), Qt::FindDirectChildrenOnly);
}

void AppRouter::go(const QString &location)
{
    if (!m_navigator)
        return;
    const QString previous = std::exchange(m_location, location);
    const AppRouteMatch match = matchAppRoute(location);
    // A page opened on its own, gated or not (the offer decision, QR sign-in, password reset),
    // leads back into the client: the shell with its area in front, or the sign-in without a
    // session. The start, the overview and the safe pages are the client already.
    std::function<QWidget *()> wayBack;
    const bool ownPage = match.kind != AppRouteKind::root && match.kind != AppRouteKind::dashboard &&
                         match.kind != AppRouteKind::invalidLink;
    if (ownPage) {
        const RouteContribution *route = m_areas.route(match.kind);
        const Destination back = route && route->backTo   ? *route->backTo
                                 : route && route->listOf ? *route->listOf
                                                          : Destination::overview;
        const QPointer<AppRouter> self(this);
        wayBack = [self, back]() -> QWidget * {
            if (!self)
                return nullptr;
            // Inside the window from the start, so the shell takes the window's width at once.
            auto *root = new TorvanaRoot(self->m_controller, self->m_areas, self->m_navigator);
            root->setShellDestination(back);
            self->m_location = QStringLiteral("/");
            emit self->navigated(self->m_location);
            return root;
        };
    }
    QWidget *page = buildPage(match, RouteState::fromLocation(location));
    if (routerSignInOverPages(m_controller, m_navigator, page)) {
        showSignInOverPages(page, location, previous);
        return;
    }
    m_navigator->resetTo(page, std::move(wayBack));
    emit navigated(location);
}

void AppRouter::showSignInOverPages(QWidget *page, const QString &location, const QString &previous)
{
    // The pages stay beneath: a "no" to the link's question leads back to them as they were,
    // and to their location. A second sign-in link takes the first one's place.
    if (!isSignInLinkPage(m_navigator->currentPage()))
        m_locationBelowSignIn = previous;
    const QPointer<AppRouter> self(this);
    connect(page, &QObject::destroyed, this, [self, location] {
        if (!self || self->m_location != location)
            return;
        self->m_location = self->m_locationBelowSignIn;
        emit self->navigated(self->m_location);
    });
    if (isSignInLinkPage(m_navigator->currentPage())) {
        Q_UNUSED(m_navigator->replaceTop(page));
    } else {
        Q_UNUSED(m_navigator->push(page));
    }
    emit navigated(location);
}

QCoro::Task<bool> AppRouter::followLink(QString location)
{
    QPointer<AppRouter> self(this);
    if (!m_navigator)
        co_return false;
    // Guards anywhere under the stack, pages inside the shell's own stacks included.
    QList<QPointer<PageCloseGuard>> guards;
    for (PageCloseGuard *guard : m_navigator->findChildren<PageCloseGuard *>())
        guards.append(guard);
    for (const QPointer<PageCloseGuard> &guard : std::as_const(guards)) {
        if (!guard)
            continue;
        const bool leave = co_await guard->confirmLeave();
        if (!self || !leave)
            co_return false;
    }
    if (!self->m_navigator)
        co_return false;
    self->go(location);
    co_return true;
}

QWidget *AppRouter::buildPage(const QString &location) const
{
    return buildPage(matchAppRoute(location), RouteState::fromLocation(location));
}

QWidget *AppRouter::buildPage(const AppRouteMatch &match, const RouteState &state) const
{
    AppController &controller = m_controller;
    const AreaRegistry &areas = m_areas;
    switch (match.kind) {
    case AppRouteKind::invalidLink:
        return invalidLinkPage(match);
    case AppRouteKind::root:
        return new TorvanaRoot(controller, areas);
    case AppRouteKind::passwordReset:
        return passwordResetTarget(controller, state);
    case AppRouteKind::qrLogin:
        return qrLoginTarget(controller, state);
    case AppRouteKind::dashboard:
        return gatedPage(controller, [&controller, &areas] { return new HomeShell(controller, areas); });
    default:
        break;
    }

    // Every other kind shows the page its area registered.
    const RouteContribution *route = areas.route(match.kind);
    if (!route || !route->buildPage)
        return invalidLinkPage(match);
    AuthenticatedLinkGate::PageBuilder page = [&controller, build = route->buildPage, listOf = route->listOf,
                                               match]() -> QWidget * {
        QWidget *built = build(controller, match);
        if (listOf)
            return new DeepLinkListScaffold(destinationLabel(*listOf), built);
        return built;
    };
    if (match.gated)
        return gatedPage(controller, std::move(page));
    return page();
}

bool isSignInLinkPage(const QWidget *page)
{
    return qobject_cast<const QrLoginPage *>(page) || qobject_cast<const PasswordResetConfirmPage *>(page);
}

void goToLocation(const QWidget *context, const QString &location)
{
    if (AppRouter *router = AppRouter::of(context))
        router->go(location);
}

QWidget *qrLoginTarget(AppController &controller, const RouteState &state)
{
    if (const auto token = qrLoginToken(state))
        return createQrLoginPage(controller, *token);
    return invalidLinkPage(matchAppRoute(QStringLiteral("/login/qr")));
}

QWidget *passwordResetTarget(AppController &controller, const RouteState &state)
{
    if (const auto token = passwordResetToken(state))
        return createPasswordResetConfirmPage(controller, *token);
    return invalidLinkPage(matchAppRoute(QStringLiteral("/password-reset")));
}

} // namespace torvana
