/*
 * Feeds one text to the route table, the token and id readers and the incoming link parser.
 * Rejecting the text is fine; the checks apply only to what a parser accepts, which must then
 * satisfy the matching rule.
 */
#include "fuzz_input.h"
#include "shell/app_routes.h"

using namespace torvana;
using namespace torvana::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The whole input is the text, and invalid UTF-8 turns into replacement characters rather than
    // ending the run.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const AppRouteMatch match = matchAppRoute(text);
    if (match.kind == AppRouteKind::invoiceDetail || match.kind == AppRouteKind::offerDetail ||
        match.kind == AppRouteKind::customerDetail)
        check(match.id >= 1, "a detail route carries a positive id");
    if (match.kind == AppRouteKind::invalidLink)
        check(!match.invalidTitle.isEmpty(), "an invalid link has a title");

    const RouteState state = RouteState::fromLocation(text);
    // The extractor's result is held against the separate validity test, so the two cannot drift
    // apart unnoticed.
    if (const std::optional<QString> token = qrLoginToken(state))
        check(isValidQrLoginToken(*token), "a QR token is valid");
    if (const std::optional<QString> token = passwordResetToken(state))
        check(isValidResetToken(*token), "a reset token is valid");
    if (const std::optional<qint64> id = positiveId(text))
        check(*id >= 1, "an id is positive");
    (void)isValidUuid(text);

    if (const std::optional<QString> location = incomingLinkLocation(text)) {
        // Whatever a link names is a location the route table can judge.
        (void)matchAppRoute(*location);
    }
    return 0;
}
