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
    // The list as a main page of the home shell: its destination, icon and order.
    struct HomePage
    {
        Destination destination = Destination::overview;
        Icon icon = ShellIcon::house;
        int order = 0;
    } home;
    // The link kinds of the list, the editor and the detail page.
    struct Routes
    {
        AppRouteKind list = AppRouteKind::invalidLink;
        AppRouteKind editor = AppRouteKind::invalidLink;
        AppRouteKind detail = AppRouteKind::invalidLink;
    } routes;
    std::function<QWidget *(AppController &controller, bool embedded)> listPage;
    std::function<QWidget *(AppController &controller)> editorPage;
    std::function<QWidget *(AppController &controller, qint64 id)> detailPage;
    // "Neue Rechnung" and its place among the palette's create actions.
    QString createTitle;
    int createOrder = 0;
    // The create sheet's tile; its page is the editor.
    CreateEntryContribution tile;
};

// The words every kind builds its entries from: "invoice" keys the tile ("create-invoice"), the
// singular ("Rechnung") titles it and its draft ("Rechnungsentwurf"); "Neue Rechnung" is the
// palette's action, and `order` the place of both among their kind.
DocumentAreaPages documentAreaPages(const QString &keyPrefix, const QString &singular,
                                    const QString &createTitle, int order);

void registerDocumentAreaPages(AreaRegistry &registry, const DocumentAreaPages &pages);

} // namespace torvana
