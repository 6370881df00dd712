#pragma once

#include <QHash>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace torvana {

// The pages the router can show, one per route of the table.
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

// The parts of a location the routes read: the path (decoded, without query and
// fragment), its named parameters, the query and the fragment (decoded).
struct RouteState
{
    QString path;
    QHash<QString, QString> pathParameters;
    QUrlQuery query;
    QString fragment;

    static RouteState fromLocation(const QString &location);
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

// Matches a location (a path with optional query and fragment, e.g.
// "/login/qr#token") against the route table: the first pattern that matches the
// whole path wins, then that route's check runs. Pure; never fails.
AppRouteMatch matchAppRoute(const QString &location);

// The "id" path parameter as a positive integer: decimal digits, optionally signed,
// at least 1; nothing otherwise.
std::optional<qint64> positiveId(const QString &text);
// Five groups of 8-4-4-4-12 hexadecimal digits, version 1 to 5, variant 8, 9, a or b.
bool isValidUuid(const QString &text);
// 32 to 128 Latin letters, digits, "_" or "-".
bool isValidQrLoginToken(const QString &text);
// 32 to 256 Latin letters, digits, "_" or "-".
bool isValidResetToken(const QString &text);

// The trimmed fragment of a QR sign-in link when it is a valid token.
std::optional<QString> qrLoginToken(const RouteState &state);
// The trimmed "resetToken" query parameter when present (even empty), else "token",
// when it is a valid reset token.
std::optional<QString> passwordResetToken(const RouteState &state);

// The location inside the client that a link from outside names: "torvana://" links
// (the host is the first path segment), web links (their path) and plain paths
// starting with "/". Nothing for empty text or any other kind of link.
std::optional<QString> incomingLinkLocation(const QString &link);

} // namespace torvana
