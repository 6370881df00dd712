#pragma once

#include <QString>

namespace torvana {

// The pages the router can show, one per route of the table. Areas register the page
// of their kinds; the shell keeps the table that turns a path into a kind.
enum class AppRouteKind {
    root,
    passwordReset,
    qrLogin,
    publicOfferDecision,
    dashboard,
    invoiceList,
    invoiceEditor,
    recurringInvoiceList,
    recurringInvoiceDetail,
    dunning,
    invoiceDetail,
    offerList,
    offerEditor,
    offerDetail,
    customerList,
    customerEditor,
    customerDetail,
    profileSecurity,
    // A malformed parameter or a path without a route.
    invalidLink,
};

// Where a location leads. Detail routes carry their id, the sign-in and offer routes
// their checked token, and an invalid link the title and text of its safe page.
struct AppRouteMatch
{
    AppRouteKind kind = AppRouteKind::invalidLink;
    // Pages under "/dashboard" and the profile paths sit behind the sign-in gate.
    bool gated = false;
    qint64 id = 0;
    QString token;
    QString invalidTitle;
    QString invalidText;
};

} // namespace torvana
