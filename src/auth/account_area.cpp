/*
 * Adds the account to the app's navigation: a palette action, rows for the More page and a route,
 * each with a callback that makes its page. No page is made during registration; the callbacks
 * receive the controller when they are called and use no local variable of this function by
 * reference. Profile and security open the same page at different sections, while onboarding has a
 * page of its own.
 */
#include "auth/account_area.h"

#include "core/app_controller.h"
#include "core/json_readers.h"
#include "kit/area_glyphs.h"
#include "kit/area_registry.h"

namespace torvana {

void registerAccountArea(AreaRegistry &registry)
{
    const QString profile = QStringLiteral("Profil");

    PaletteActionContribution goTo;
    goTo.title = profile;
    goTo.icon = Icon(IconKind::person);
    goTo.keywords = QStringLiteral("name konto sicherheit passwort");
    goTo.order = 70;
    goTo.buildPage = [](AppController &controller) {
        return createProfileSecurityPage(controller, ProfileSecuritySection::profile);
    };
    registry.addPaletteAction(goTo);

    MoreRowContribution profileRow;
    profileRow.group = MoreGroup::account;
    profileRow.order = 40;
    // The title is captured by copy, because the callback can run after this function has returned
    // and its local is gone.
    profileRow.row = [profile](AppController &controller) -> std::optional<MoreRow> {
        // Read each time the row is made, and only when there is a user. A name of nothing but
        // spaces trims to empty, so the subtitle becomes "Benutzer".
        const QString displayName =
            controller.user() ? asString(controller.user()->value(QStringLiteral("displayName"))).trimmed()
                              : QString();
        MoreRow more;
        more.icon = Icon(IconKind::person);
        more.title = profile;
        more.subtitle = displayName.isEmpty() ? QStringLiteral("Benutzer") : displayName;
        more.key = QStringLiteral("more-profile");
        // A row's page builder takes no arguments, so it carries a pointer to the controller,
        // which must outlive the row.
        AppController *owner = &controller;
        more.buildPage = [owner] {
            return createProfileSecurityPage(*owner, ProfileSecuritySection::profile);
        };
        return more;
    };
    registry.addMoreRow(profileRow);

    MoreRowContribution securityRow;
    securityRow.group = MoreGroup::account;
    // Shares its group with the profile row, so this number is set against the 40 there.
    securityRow.order = 50;
    securityRow.row = [](AppController &controller) -> std::optional<MoreRow> {
        MoreRow more;
        more.icon = Icon(IconKind::shield);
        more.title = QStringLiteral("Sicherheit");
        more.subtitle = QStringLiteral("Passwort, 2FA und Passkeys");
        more.key = QStringLiteral("more-security");
        AppController *owner = &controller;
        more.buildPage = [owner] {
            return createProfileSecurityPage(*owner, ProfileSecuritySection::security);
        };
        return more;
    };
    registry.addMoreRow(securityRow);

    MoreRowContribution onboardingRow;
    onboardingRow.group = MoreGroup::help;
    onboardingRow.order = 30;
    onboardingRow.row = [](AppController &controller) -> std::optional<MoreRow> {
        MoreRow more;
        more.icon = Icon(AreaIcon::flag);
        more.key = QStringLiteral("more-onboarding");
        more.title = QStringLiteral("Einrichtung");
        more.subtitle = QStringLiteral("Geführter Start für dein Unternehmen");
        AppController *owner = &controller;
        more.buildPage = [owner] { return createOnboardingPage(*owner); };
        return more;
    };
    registry.addMoreRow(onboardingRow);

    RouteContribution route;
    route.kind = AppRouteKind::profileSecurity;
    // The match is ignored: a link of this kind opens the profile section whatever else it
    // carries.
    route.buildPage = [](AppController &controller, const AppRouteMatch &) {
        return createProfileSecurityPage(controller, ProfileSecuritySection::profile);
    };
    registry.addRoute(route);
}

} // namespace torvana
