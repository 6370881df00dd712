/*
 * Adds the company entries to the registry: one palette action and four rows for the More page.
 * Registering opens nothing; each entry carries a lambda that builds its page when it is run. A
 * row's own lambda runs first, with the controller, and may answer no row at all, as the units and
 * team rows do while no company is selected. The row it answers holds a second lambda for the
 * page, which has to bring along whatever the page needs.
 */
#include "company/company_area.h"

#include "core/app_controller.h"
#include "core/json_readers.h"
#include "kit/area_glyphs.h"
#include "kit/area_registry.h"

namespace torvana {

void registerCompanyArea(AreaRegistry &registry)
{
    const QString companies = QStringLiteral("Unternehmen");

    PaletteActionContribution goTo;
    goTo.title = companies;
    goTo.icon = Icon(IconKind::business);
    goTo.keywords = QStringLiteral("einstellungen bank iban logo vorlage nummernkreis");
    goTo.order = 60;
    // Unlike the rows' page builders below, this one is handed the controller when it runs, so it
    // captures nothing.
    goTo.buildPage = [](AppController &controller) { return createCompaniesPage(controller); };
    registry.addPaletteAction(goTo);

    MoreRowContribution templates;
    templates.group = MoreGroup::work;
    templates.order = 40;
    templates.row = [](AppController &controller) -> std::optional<MoreRow> {
        MoreRow more;
        more.icon = Icon(AreaIcon::list);
        more.title = QStringLiteral("Leistungsvorlagen");
        more.subtitle = QStringLiteral("Wiederverwendbare Positionen");
        more.key = QStringLiteral("more-service-templates");
        // The page builder takes no argument and runs after this lambda has returned, so it keeps
        // a pointer to the controller, which must outlive the row.
        AppController *owner = &controller;
        more.buildPage = [owner] { return createServiceTemplatesPage(*owner); };
        return more;
    };
    registry.addMoreRow(templates);

    MoreRowContribution units;
    units.group = MoreGroup::work;
    units.order = 50;
    units.row = [](AppController &controller) -> std::optional<MoreRow> {
        // Checked whenever the row is asked for, so the answer follows the company selected at
        // that moment.
        if (!controller.selectedCompany())
            return std::nullopt;
        MoreRow more;
        more.icon = Icon(AreaIcon::ruler);
        more.title = QStringLiteral("Eigene Einheiten");
        more.subtitle = QStringLiteral("Für Positionen und Vorlagen");
        more.key = QStringLiteral("more-custom-units");
        AppController *owner = &controller;
        more.buildPage = [owner] { return createCustomUnitsPage(*owner); };
        return more;
    };
    registry.addMoreRow(units);

    MoreRowContribution settings;
    settings.group = MoreGroup::account;
    settings.order = 10;
    // The title is captured by copy because the local string ends with this function.
    settings.row = [companies](AppController &controller) -> std::optional<MoreRow> {
        MoreRow more;
        more.icon = Icon(IconKind::business);
        more.title = companies;
        more.subtitle = QStringLiteral("Firmendaten, Bankdaten und Branding");
        AppController *owner = &controller;
        more.buildPage = [owner] { return createCompaniesPage(*owner); };
        return more;
    };
    registry.addMoreRow(settings);

    MoreRowContribution team;
    team.group = MoreGroup::account;
    team.order = 20;
    team.row = [](AppController &controller) -> std::optional<MoreRow> {
        const std::optional<QJsonObject> company = controller.selectedCompany();
        if (!company)
            return std::nullopt;
        // Id and name are copied into the builder, so the team page opens for the company that was
        // selected when the row was made, even if the selection changes before the page is built.
        const qint64 id = asInt(company->value(QStringLiteral("id")));
        const QString name = asString(company->value(QStringLiteral("name")));
        MoreRow more;
        more.icon = Icon(AreaIcon::group);
        more.title = QStringLiteral("Team & Rollen");
        more.subtitle = QStringLiteral("Benutzer und Zugriffe verwalten");
        AppController *owner = &controller;
        more.buildPage = [owner, id, name] { return createCompanyTeamPage(*owner, id, name); };
        return more;
    };
    registry.addMoreRow(team);
}

} // namespace torvana
