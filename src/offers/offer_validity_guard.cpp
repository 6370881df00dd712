/*
 * Decides whether an offer's dates allow a status change, an e-mail or an edit, and answers with
 * the German message to show or with nothing. The two step checks share one routine and differ in
 * the text for an empty date, while the editor's check reads typed input.
 */
#include "offers/offer_validity_guard.h"

#include "core/formatting.h"
#include "core/json_readers.h"

namespace torvana {

namespace {

QString offerGuardBeforeOfferDateText()
{
    return QStringLiteral("Das Gültig-bis-Datum muss am oder nach dem Angebotsdatum liegen.");
}

} // namespace

std::optional<QString> offerValidityErrorForStatusChange(const QJsonObject &offer,
                                                         const QString &targetStatus)
{
    // A change to DRAFT skips the date check, so an offer without a valid-until date can take that
    // status.
    if (targetStatus == QLatin1String("DRAFT"))
        return std::nullopt;
    return offerValidityError(
        offer, QStringLiteral("Bitte gib ein Gültig-bis-Datum an, bevor du den Angebotsstatus änderst."));
}

std::optional<QString> offerValidityErrorForEmailSend(const QJsonObject &offer)
{
    return offerValidityError(
        offer, QStringLiteral("Bitte gib ein Gültig-bis-Datum an, bevor du das Angebot versendest."));
}

std::optional<QString> offerValidityError(const QJsonObject &offer, const QString &missingMessage)
{
    const QString validUntil = asString(offer.value(QStringLiteral("validUntil"))).trimmed();
    if (validUntil.isEmpty())
        return missingMessage;
    const std::optional<QDate> until = parseOfferGuardDate(validUntil);
    if (!until)
        return QStringLiteral("Bitte prüfe das Gültig-bis-Datum, bevor du fortfährst.");
    // Without a readable offer date the order check is skipped; the valid-until date alone then
    // decides.
    const std::optional<QDate> offerDate =
        parseOfferGuardDate(asString(offer.value(QStringLiteral("offerDate"))));
    // Equal dates pass: with an offer date of 1 March, 1 March is accepted and 28 February
    // refused.
    if (offerDate && *until < *offerDate)
        return offerGuardBeforeOfferDateText();
    return std::nullopt;
}

std::optional<QDate> parseOfferGuardDate(const QString &text)
{
    // The ISO reading wins for text that both parsers accept.
    if (const std::optional<QDate> date = parseIsoCalendarDate(text))
        return date;
    return parseFlexibleDate(text);
}

std::optional<QString> validateOfferValidUntilInput(const QString &validUntil, const QString &offerDate)
{
    if (std::optional<QString> format = validateDateInput(validUntil, false))
        return format;
    const std::optional<QDate> until = parseFlexibleDate(validUntil);
    const std::optional<QDate> from = parseFlexibleDate(offerDate);
    if (until && from && *until < *from)
        return offerGuardBeforeOfferDateText();
    return std::nullopt;
}

} // namespace torvana
