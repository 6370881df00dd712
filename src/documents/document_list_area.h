#pragma once

#include "kit/area_registry.h"

#include <QString>

#include <functional>

class QWidget;

namespace torvana {

class AppController;

// What every kind of document registers: its list as a main page of the home shell and as a page
// of its own, the editor of a new document and the detail page as routes, "Neu …" in the palette
// and the create sheet's tile. The kind hands in its pages and words.
struct DocumentAreaPages
{
    Destination destination = Destination::overview;
    Icon destinationIcon = ShellIcon::house;
    int destinationOrder = 0;
    AppRouteKind listRoute = AppRouteKind::invalidLink;
    AppRouteKind editorRoute = AppRouteKind::invalidLink;
    AppRouteKind detailRoute = AppRouteKind::invalidLink;
    std::function<QWidget *(AppController &controller, bool embedded)> listPage;
    std::function<QWidget *(AppController &controller)> editorPage;
    std::function<QWidget *(AppController &controller, qint64 id)> detailPage;
    // "Neue Rechnung" and its place among the palette's create actions.
    QString createTitle;
    int createOrder = 0;
    // The create sheet's tile; its page is the editor.
    CreateEntryContribution tile;
};

void registerDocumentAreaPages(AreaRegistry &registry, const DocumentAreaPages &pages);

} // namespace torvana
