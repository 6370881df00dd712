#pragma once

#include "core/app_draft_store.h"
#include "core/status_tone.h"
#include "kit/app_route_match.h"
#include "kit/destination.h"
#include "kit/icons.h"
#include "kit/page_directory.h"
#include "kit/shell_icons.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace torvana {

class AppController;
class AreaRegistry;

// What a destination's page is built with.
struct DestinationContext
{
    AppController *controller = nullptr;
    const AreaRegistry *areas = nullptr;
    OpenDestination openDestination;
};

// One main page of the home shell. The shell shows the destinations of its width in
// ascending order.
struct DestinationContribution
{
    Destination destination = Destination::overview;
    Icon icon = ShellIcon::house; // drawn outlined, and filled while selected
    int order = 0;
    bool desktop = true;
    bool handset = true;
    // Whether the palette offers it under "Gehe zu" while the shell shows it.
    bool inPalette = true;
    std::function<QWidget *(const DestinationContext &context)> buildPage;
};

// The two groups of the palette's fixed actions.
enum class PaletteActionGroup { create, goTo };

// A fixed action of the command palette that pushes a page. Create actions are
// refused while no company is selected.
struct PaletteActionContribution
{
    QString title;
    Icon icon = IconKind::document;
    PaletteActionGroup group = PaletteActionGroup::goTo;
    QString keywords; // lower-case words searched with the title
    int order = 0;
    // Left out while the shell shows this destination: its "Gehe zu" entry switches to it.
    std::optional<Destination> unlessShown;
    std::function<QWidget *(AppController &controller)> buildPage;
};

// One search hit as the palette shows it.
struct PaletteHit
{
    QString key; // unique among all hits, e.g. "invoice-12"
    QString title;
    QString detail;
    QString amount;
    Icon icon = IconKind::document;
    std::optional<QString> statusLabel;
    std::optional<StatusTone> statusTone;
    // Documents lead with the customer and show the number below it.
    bool isDocument = false;
    std::function<QWidget *()> buildPage;
};

// The palette's search over one kind of record of the selected company. The palette
// asks every provider at once and shows each one's hits under its group.
struct PaletteSearchContribution
{
    QString group; // e.g. "Rechnungen"
    int order = 0;
    // The records that match the text; a failure shows no hits of this kind.
    std::function<QCoro::Task<QList<QJsonObject>>(AppController &controller, qint64 companyId, QString text)>
        search;
    std::function<PaletteHit(AppController &controller, const QJsonObject &record)> hit;
};

// A tile of the create sheet, with the unsaved draft its editor restores, if any.
struct CreateEntryContribution
{
    QString key; // the tile's object name
    Icon icon = IconKind::document;
    QString title;
    QString subtitle;
    int order = 0;
    std::function<QWidget *(AppController &controller)> buildPage;
    std::optional<AppDraftKind> draftKind;
    QString draftTitle; // e.g. "Rechnungsentwurf"
};

// The menu groups of the More page.
enum class MoreGroup { work, evaluate, account, help };

// One row of the More page as it stands for the controller's current state.
struct MoreRow
{
    Icon icon = IconKind::document;
    QString title;
    QString subtitle;
    QString key; // the row's object name where callers need to find it
    std::function<QWidget *()> buildPage;
    // Shown at the row's end; made anew for every build of the page.
    std::function<QWidget *()> buildTrailing;
};

struct MoreRowContribution
{
    MoreGroup group = MoreGroup::work;
    int order = 0;
    // The row, or nothing while it does not apply (e.g. without a company).
    std::function<std::optional<MoreRow>(AppController &controller)> row;
};

// The page of one route kind. Gated routes are put behind the sign-in gate by the router.
struct RouteContribution
{
    AppRouteKind kind = AppRouteKind::invalidLink;
    std::function<QWidget *(AppController &controller, const AppRouteMatch &match)> buildPage;
    // A list opened by a link gets the destination's title and a way home around it.
    std::optional<Destination> listOf;
    // Where a person lands who leaves the page a link opened on its own: the shell with this
    // destination in front (the page's list); the list's own destination, else the overview,
    // when none.
    std::optional<Destination> backTo;
};

// What the areas contribute to the shell: each area adds its destinations, palette
// actions and searches, create entries, More rows and routes in one registration
// function; the shell shows what is registered and names no area itself.
class AreaRegistry
{
public:
    void addDestination(DestinationContribution contribution);
    void addPaletteAction(PaletteActionContribution contribution);
    void addSearchProvider(PaletteSearchContribution contribution);
    void addCreateEntry(CreateEntryContribution contribution);
    void addMoreRow(MoreRowContribution contribution);
    // A later registration of the same kind replaces the earlier one.
    void addRoute(RouteContribution contribution);

    // Each list is in ascending order; equal orders keep the order of registration.
    QList<DestinationContribution> destinations(bool desktop) const;
    QList<PaletteActionContribution> paletteActions(PaletteActionGroup group) const;
    QList<PaletteSearchContribution> searchProviders() const;
    QList<CreateEntryContribution> createEntries() const;
    QList<MoreRowContribution> moreRows(MoreGroup group) const;
    const RouteContribution *route(AppRouteKind kind) const;

private:
    QList<DestinationContribution> m_destinations;
    QList<PaletteActionContribution> m_actions;
    QList<PaletteSearchContribution> m_searches;
    QList<CreateEntryContribution> m_createEntries;
    QList<MoreRowContribution> m_moreRows;
    QList<RouteContribution> m_routes;
};

} // namespace torvana
