/*
 * Turns a location string, or a link handed in from outside, into a route match that names a page
 * kind with its parameters, or into the texts of a safe page. A link first passes through
 * incomingLinkLocation, which reduces it to a location and keeps its percent encoding.
 * matchAppRoute then cuts the location into path, query and fragment, walks the route table in
 * order, and runs the check of the first pattern that fits. The token and id checks are pure
 * functions of the text, so the router can run qrLoginToken and passwordResetToken again on the
 * same location and get the same answer.
 */
#include "shell/app_routes.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <array>

namespace torvana {

namespace {

// Names where a route's value comes from as well as its rule: resetToken reads the query, qrToken
// the fragment, offerToken the ":token" segment and positiveId the ":id" segment. A pattern using
// one of the last two must contain that named segment, since a missing parameter reads as empty
// text and fails the check.
enum class RouteCheck { none, resetToken, qrToken, offerToken, positiveId };

// Plain char pointers let the route table be constexpr. The texts contain umlauts, so they have to
// be read with QString::fromUtf8.
struct InvalidLink
{
    const char *title;
    const char *text;
};

struct RouteEntry
{
    const char *pattern;
    AppRouteKind kind;
    RouteCheck check;
    // Reaches the match only when the check passes; a failed check returns a fresh match that does
    // not carry this flag.
    bool gated;
    InvalidLink invalid;
};

// For routes with RouteCheck::none, which cannot fail, so these empty texts are never shown. A
// route given a real check needs real texts here.
constexpr InvalidLink kNoInvalidPage{"", ""};
constexpr InvalidLink kInvalidReset{
    "Passwortlink ungültig",
    "Dieser Link ist unvollständig oder abgelaufen. Fordere bei der Anmeldung einen neuen Link an."};
constexpr InvalidLink kInvalidQr{
    "QR-Code ungültig", "Dieser QR-Code ist ungültig oder abgelaufen. Erzeuge am Computer einen neuen Code."};
constexpr InvalidLink kInvalidOfferToken{"Angebotslink ungültig",
                                         "Dieser Angebotslink ist unvollständig oder wurde falsch geöffnet."};
constexpr InvalidLink kInvalidRecurringId{"Link ungültig",
                                          "Die Nummer der wiederkehrenden Rechnung ist nicht gültig."};
constexpr InvalidLink kInvalidInvoiceId{"Rechnungslink ungültig",
                                        "Die Rechnungsnummer im Link ist nicht gültig."};
constexpr InvalidLink kInvalidOfferId{"Angebotslink ungültig",
                                      "Die Angebotsnummer im Link ist nicht gültig."};
constexpr InvalidLink kInvalidCustomerId{"Kundenlink ungültig", "Die Kundennummer im Link ist nicht gültig."};

// Matched in this order, so "neu" and "wiederkehrend" are never read as ids.
constexpr std::array kRoutes{
    RouteEntry{"/", AppRouteKind::root, RouteCheck::none, false, kNoInvalidPage},
    RouteEntry{"/login/passwort-vergessen", AppRouteKind::passwordReset, RouteCheck::resetToken, false,
               kInvalidReset},
    RouteEntry{"/password-reset", AppRouteKind::passwordReset, RouteCheck::resetToken, false, kInvalidReset},
    RouteEntry{"/login/qr", AppRouteKind::qrLogin, RouteCheck::qrToken, false, kInvalidQr},
    RouteEntry{"/angebotsstatus/:token", AppRouteKind::publicOfferDecision, RouteCheck::offerToken, false,
               kInvalidOfferToken},
    RouteEntry{"/dashboard", AppRouteKind::dashboard, RouteCheck::none, true, kNoInvalidPage},
    RouteEntry{"/dashboard/rechnungen", AppRouteKind::invoiceList, RouteCheck::none, true, kNoInvalidPage},
    RouteEntry{"/dashboard/rechnungen/neu", AppRouteKind::invoiceEditor, RouteCheck::none, true,
               kNoInvalidPage},
    RouteEntry{"/dashboard/rechnungen/wiederkehrend", AppRouteKind::recurringInvoiceList, RouteCheck::none,
               true, kNoInvalidPage},
    RouteEntry{"/dashboard/rechnungen/wiederkehrend/:id", AppRouteKind::recurringInvoiceDetail,
               RouteCheck::positiveId, true, kInvalidRecurringId},
    RouteEntry{"/dashboard/mahnungen", AppRouteKind::dunning, RouteCheck::none, true, kNoInvalidPage},
    RouteEntry{"/dashboard/rechnungen/:id", AppRouteKind::invoiceDetail, RouteCheck::positiveId, true,
               kInvalidInvoiceId},
    RouteEntry{"/dashboard/angebote", AppRouteKind::offerList, RouteCheck::none, true, kNoInvalidPage},
    RouteEntry{"/dashboard/angebote/neu", AppRouteKind::offerEditor, RouteCheck::none, true, kNoInvalidPage},
    RouteEntry{"/dashboard/angebote/:id", AppRouteKind::offerDetail, RouteCheck::positiveId, true,
               kInvalidOfferId},
    RouteEntry{"/dashboard/kunden", AppRouteKind::customerList, RouteCheck::none, true, kNoInvalidPage},
    RouteEntry{"/dashboard/kunden/neu", AppRouteKind::customerEditor, RouteCheck::none, true, kNoInvalidPage},
    RouteEntry{"/dashboard/kunden/:id", AppRouteKind::customerDetail, RouteCheck::positiveId, true,
               kInvalidCustomerId},
    RouteEntry{"/dashboard/profil", AppRouteKind::profileSecurity, RouteCheck::none, true, kNoInvalidPage},
    RouteEntry{"/profile", AppRouteKind::profileSecurity, RouteCheck::none, true, kNoInvalidPage},
};

QString routeDecoded(const QString &encoded)
{
    // A "+" stays a "+", as percent decoding does not treat it as a space. Decode a text once
    // only: "%2523" becomes "%23", and a second pass would turn that into "#".
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}

// The path of a location as written, without query and fragment; one trailing
// slash is not part of it, and an empty path is the root.
QString rawPathOf(const QString &location)
{
    QString path = location;
    // The fragment goes first because a "?" behind "#" belongs to the fragment. The slash is
    // looked at last, so "/login/qr/?x=1#a" yields "/login/qr".
    const qsizetype fragmentAt = path.indexOf(QLatin1Char('#'));
    if (fragmentAt >= 0)
        path.truncate(fragmentAt);
    const qsizetype queryAt = path.indexOf(QLatin1Char('?'));
    if (queryAt >= 0)
        path.truncate(queryAt);
    // The size test keeps "/" itself. Only one slash goes: "/dashboard//" becomes "/dashboard/",
    // whose empty last segment matches no route.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty())
        path = QStringLiteral("/");
    return path;
}

// The decoded segments of a path; the root has none. Nothing for a path that does
// not start with "/", which no route matches.
std::optional<QStringList> segmentsOf(const QString &rawPath)
{
    if (!rawPath.startsWith(QLatin1Char('/')))
        return std::nullopt;
    if (rawPath.size() == 1)
        return QStringList();
    // Splitting comes before decoding, so an encoded slash stays inside its segment:
    // "/dashboard/kunden/5%2F6" has three segments, the last being "5/6", which then fails as an
    // id instead of changing the route's depth.
    QStringList segments = rawPath.mid(1).split(QLatin1Char('/'));
    for (QString &segment : segments)
        segment = routeDecoded(segment);
    return segments;
}

// The named parameters when the pattern matches every segment, else nothing.
std::optional<QHash<QString, QString>> matchPattern(const QString &pattern, const QStringList &segments)
{
    // Patterns must start with "/". One without it would fall back to an empty list here and match
    // the root.
    const QStringList parts = segmentsOf(pattern).value_or(QStringList());
    if (parts.size() != segments.size())
        return std::nullopt;
    QHash<QString, QString> parameters;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (part.startsWith(QLatin1Char(':'))) {
            // Without this, "/dashboard/kunden//" would match ":id" with empty text; it now ends
            // as an unknown link.
            if (segments.at(i).isEmpty())
                return std::nullopt;
            parameters.insert(part.mid(1), segments.at(i));
        } else if (part != segments.at(i)) {
            return std::nullopt;
        }
    }
    return parameters;
}

bool matchesWhole(const QRegularExpression &expression, const QString &text)
{
    // hasMatch alone is content with a match anywhere in the text, so callers must pass an
    // expression built with anchoredPattern.
    return expression.match(text).hasMatch();
}

} // namespace

RouteState RouteState::fromLocation(const QString &location)
{
    // pathParameters stays empty here, because it depends on the pattern; matchAppRoute fills it
    // in after a match.
    RouteState state;
    QString rest = location;
    const qsizetype fragmentAt = rest.indexOf(QLatin1Char('#'));
    if (fragmentAt >= 0) {
        state.fragment = routeDecoded(rest.mid(fragmentAt + 1));
        rest.truncate(fragmentAt);
    }
    const qsizetype queryAt = rest.indexOf(QLatin1Char('?'));
    // The query is kept encoded, so an encoded "&" or "=" in a value does not split it;
    // passwordResetToken decodes the single value it reads.
    if (queryAt >= 0)
        state.query = QUrlQuery(rest.mid(queryAt + 1));
    state.path = routeDecoded(rawPathOf(location));
    return state;
}

std::optional<qint64> positiveId(const QString &text)
{
    // The pattern limits the form, the conversion below limits the value: "+5" gives 5 and "007"
    // gives 7, while "0" and "-3" fit the pattern but fall below 1. 9223372036854775808 is one too
    // large for qint64 and clears ok.
    static const QRegularExpression digits(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    if (!matchesWhole(digits, text))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok || value < 1)
        return std::nullopt;
    return value;
}

bool isValidUuid(const QString &text)
{
    static const QRegularExpression uuid(QRegularExpression::anchoredPattern(QStringLiteral(
        "[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[1-5][0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}")));
    return matchesWhole(uuid, text);
}

bool isValidQrLoginToken(const QString &text)
{
    // A padded Base64 text fails, as "=" is not in the set.
    static const QRegularExpression token(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{32,128}")));
    return matchesWhole(token, text);
}

bool isValidResetToken(const QString &text)
{
    static const QRegularExpression token(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{32,256}")));
    return matchesWhole(token, text);
}

std::optional<QString> qrLoginToken(const RouteState &state)
{
    // The fragment is already decoded, so an encoded space at either end is trimmed too.
    const QString token = state.fragment.trimmed();
    if (!isValidQrLoginToken(token))
        return std::nullopt;
    return token;
}

std::optional<QString> passwordResetToken(const RouteState &state)
{
    // The name is chosen by presence, not by content: "?resetToken=&token=abc" reads the empty
    // resetToken and fails without trying token.
    const QString name = state.query.hasQueryItem(QStringLiteral("resetToken")) ? QStringLiteral("resetToken")
                                                                                : QStringLiteral("token");
    const QString token = state.query.queryItemValue(name, QUrl::FullyDecoded).trimmed();
    if (!isValidResetToken(token))
        return std::nullopt;
    return token;
}

AppRouteMatch matchAppRoute(const QString &location)
{
    RouteState state = RouteState::fromLocation(location);
    // Matching works on the raw path, not on state.path, where decoded slashes can no longer be
    // told from separators.
    const std::optional<QStringList> segments = segmentsOf(rawPathOf(location));

    for (const RouteEntry &entry : kRoutes) {
        // A path without a leading "/" has no segments and goes straight to the unknown-link
        // texts.
        if (!segments)
            break;
        const auto parameters = matchPattern(QString::fromUtf8(entry.pattern), *segments);
        if (!parameters)
            continue;
        // Must be set before the switch, as the offerToken and positiveId checks read their value
        // from it.
        state.pathParameters = *parameters;

        AppRouteMatch match;
        match.kind = entry.kind;
        match.gated = entry.gated;
        bool passed = true;
        switch (entry.check) {
        case RouteCheck::none:
            break;
        case RouteCheck::resetToken: {
            const auto token = passwordResetToken(state);
            passed = token.has_value();
            match.token = token.value_or(QString());
            break;
        }
        case RouteCheck::qrToken: {
            const auto token = qrLoginToken(state);
            passed = token.has_value();
            match.token = token.value_or(QString());
            break;
        }
        case RouteCheck::offerToken: {
            // The offer token is checked as it stands, without trimming.
            const QString token = state.pathParameters.value(QStringLiteral("token"));
            passed = isValidUuid(token);
            match.token = passed ? token : QString();
            break;
        }
        case RouteCheck::positiveId: {
            const auto id = positiveId(state.pathParameters.value(QStringLiteral("id")));
            passed = id.has_value();
            match.id = id.value_or(0);
            break;
        }
        }
        // The first fitting pattern settles the result either way; later entries are not tried
        // after a failed check. "/dashboard/kunden/abc" therefore shows the customer link's texts,
        // not the unknown-link ones.
        if (passed)
            return match;

        // A failed check shows its safe page before any gate, and builds no target page.
        AppRouteMatch invalid;
        invalid.invalidTitle = QString::fromUtf8(entry.invalid.title);
        invalid.invalidText = QString::fromUtf8(entry.invalid.text);
        return invalid;
    }

    AppRouteMatch unknown;
    unknown.invalidTitle = QStringLiteral("Link nicht erkannt");
    // Shows the decoded path without query and fragment, so a token carried in either of them does
    // not appear in the message.
    unknown.invalidText =
        QStringLiteral("Das Ziel „%1“ ist in dieser App-Version nicht verfügbar.").arg(state.path);
    return unknown;
}

std::optional<QString> incomingLinkLocation(const QString &link)
{
    const QString text = link.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Has to come before the QUrl step: a plain path has no scheme and would be turned down below.
    if (text.startsWith(QLatin1Char('/')))
        return text;

    const QUrl url(text);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    QString path;
    if (scheme == QLatin1String("torvana")) {
        // "torvana://dashboard/kunden/5": the host is the first segment of the path.
        path = url.host(QUrl::FullyEncoded) + url.path(QUrl::FullyEncoded);
        if (!path.startsWith(QLatin1Char('/')))
            path.prepend(QLatin1Char('/'));
    } else if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) {
        path = url.path(QUrl::FullyEncoded);
        if (path.isEmpty())
            path = QStringLiteral("/");
    } else {
        return std::nullopt;
    }
    // Query before fragment is the order RouteState::fromLocation expects; the other way round,
    // the query would be read as part of the fragment.
    if (url.hasQuery())
        path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    if (url.hasFragment())
        path += QLatin1Char('#') + url.fragment(QUrl::FullyEncoded);
    return path;
}

} // namespace torvana
