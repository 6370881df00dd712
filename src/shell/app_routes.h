#pragma once

#include "kit/app_route_match.h"

#include <QHash>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace torvana {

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
