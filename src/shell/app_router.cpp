#include "shell/app_router.h"

#include "platform/navigator.h"
#include "shell/authenticated_link_gate.h"
#include "shell/deep_link_list_scaffold.h"
#include "shell/home_shell.h"
#include "shell/page_factory.h"
#include "shell/safe_incoming_link_page.h"
#include "shell/torvana_root.h"

namespace torvana {

namespace {

QWidget *gated(AppController &controller, AuthenticatedLinkGate::PageBuilder page)
{
    return new AuthenticatedLinkGate(controller, std::move(page));
}

QWidget *invalidLinkPage(const AppRouteMatch &match)
{
    return new SafeIncomingLinkPage(match.invalidTitle, match.invalidText);
}

} // namespace

AppRouter::AppRouter(AppController &controller, Navigator *navigator)
    : QObject(navigator), m_controller(controller), m_navigator(navigator)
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
    m_location = location;
    m_navigator->resetTo(buildPage(location));
    emit navigated(location);
}

QWidget *AppRouter::buildPage(const QString &location) const
{
    return buildPage(matchAppRoute(location), RouteState::fromLocation(location));
}

QWidget *AppRouter::buildPage(const AppRouteMatch &match, const RouteState &state) const
{
    AppController &controller = m_controller;
    const qint64 id = match.id;
    switch (match.kind) {
    case AppRouteKind::invalidLink:
        return invalidLinkPage(match);
    case AppRouteKind::root:
        return new TorvanaRoot(controller);
    case AppRouteKind::passwordReset:
        return passwordResetTarget(controller, state);
    case AppRouteKind::qrLogin:
        return qrLoginTarget(controller, state);
    case AppRouteKind::publicOfferDecision:
        return createPublicOfferDecisionPage(controller, match.token);
    case AppRouteKind::dashboard:
        return gated(controller, [&controller] { return new HomeShell(controller); });
    case AppRouteKind::invoiceList:
        return gated(controller, [&controller] {
            return new DeepLinkListScaffold(QStringLiteral("Rechnungen"),
                                            createInvoiceListPage(controller, false));
        });
    case AppRouteKind::invoiceEditor:
        return gated(controller, [&controller] { return createInvoiceEditorPage(controller); });
    case AppRouteKind::recurringInvoiceList:
        return gated(controller, [&controller] { return createRecurringInvoiceListPage(controller); });
    case AppRouteKind::recurringInvoiceDetail:
        return gated(controller,
                     [&controller, id] { return createRecurringInvoiceDetailPage(controller, id); });
    case AppRouteKind::dunning:
        return gated(controller, [&controller] { return createDunningPage(controller, false); });
    case AppRouteKind::invoiceDetail:
        return gated(controller,
                     [&controller, id] { return createInvoiceDetailPage(controller, id, false, false); });
    case AppRouteKind::offerList:
        return gated(controller, [&controller] {
            return new DeepLinkListScaffold(QStringLiteral("Angebote"),
                                            createOfferListPage(controller, false));
        });
    case AppRouteKind::offerEditor:
        return gated(controller, [&controller] { return createOfferEditorPage(controller); });
    case AppRouteKind::offerDetail:
        return gated(controller, [&controller, id] { return createOfferDetailPage(controller, id); });
    case AppRouteKind::customerList:
        return gated(controller, [&controller] {
            return new DeepLinkListScaffold(QStringLiteral("Kunden"),
                                            createCustomerListPage(controller, false));
        });
    case AppRouteKind::customerEditor:
        return gated(controller, [&controller] { return createCustomerEditorPage(controller); });
    case AppRouteKind::customerDetail:
        return gated(controller, [&controller, id] { return createCustomerDetailPage(controller, id); });
    case AppRouteKind::profileSecurity:
        return gated(controller, [&controller] {
            return createProfileSecurityPage(controller, ProfileSecuritySection::profile);
        });
    }
    return invalidLinkPage(match);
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
