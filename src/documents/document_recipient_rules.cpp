/*
 * Validates the typed recipient of a document field by field and as a whole, and derives two small
 * texts from it. The field validators share one convention: no value means the field passes,
 * otherwise the returned German sentence is the message to show. The completeness checks build on
 * them and turn "no message" into true, so a rule changed in a validator also changes when a draft
 * counts as complete. Nothing here keeps state, and lengths are counted after trimming.
 */
#include "documents/document_recipient_rules.h"

#include "kit/austrian_postal_codes.h"

#include <QRegularExpression>

namespace torvana {

namespace {

// The limit is inclusive: with a maximum of 120, a city of 120 characters passes and one of 121
// fails.
bool recipientRulesPresentWithin(const QString &text, int maxLength)
{
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && trimmed.size() <= maxLength;
}

// Unlike the check above, blank text passes, which suits optional fields.
bool recipientRulesWithin(const QString &text, int maxLength)
{
    return text.trimmed().size() <= maxLength;
}

} // namespace

std::optional<QString> validateRecipientEmail(const QString &text)
{
    const QString email = text.trimmed();
    if (email.isEmpty())
        return std::nullopt;
    static const QRegularExpression shape(QStringLiteral("^\\S+@\\S+\\.\\S+$"));
    if (!shape.match(email).hasMatch())
        return QStringLiteral("Bitte gib eine gültige E-Mail-Adresse ein.");
    if (email.size() > 254)
        return QStringLiteral("Die E-Mail-Adresse darf höchstens 254 Zeichen lang sein.");
    return std::nullopt;
}

std::optional<QString> validateRecipientPostalCode(const QString &postalCode, const QString &country)
{
    // The length is tested before the country, so an overlong code gets this message for Austria
    // too.
    if (postalCode.trimmed().size() > 20)
        return QStringLiteral("Die PLZ darf höchstens 20 Zeichen lang sein.");
    if (isAustrianCountry(country))
        return validateAustrianPostalCode(postalCode);
    if (postalCode.trimmed().isEmpty())
        return QStringLiteral("Bitte gib die PLZ ein.");
    return std::nullopt;
}

std::optional<QString> validateRecipientText(const QString &text, bool required, int maxLength,
                                             const QString &emptyMessage, const QString &tooLongMessage)
{
    const QString trimmed = text.trimmed();
    // Blank text in an optional field falls through and passes.
    if (required && trimmed.isEmpty())
        return emptyMessage;
    if (trimmed.size() > maxLength)
        return tooLongMessage;
    return std::nullopt;
}

bool isDocumentRecipientAddressComplete(const DocumentRecipientDraft &draft)
{
    // The validators return a message on failure, so the negation reads as "no complaint". A blank
    // e-mail or country does not stop completeness.
    return !validateRecipientEmail(draft.email) && recipientRulesPresentWithin(draft.addressLine, 200) &&
           !validateRecipientPostalCode(draft.postalCode, draft.country) &&
           recipientRulesPresentWithin(draft.city, 120) && recipientRulesWithin(draft.country, 120);
}

bool isStructuredDocumentRecipientComplete(const DocumentRecipientDraft &draft)
{
    return isDocumentRecipientAddressComplete(draft) && recipientRulesPresentWithin(draft.firstName, 120) &&
           recipientRulesPresentWithin(draft.lastName, 120) &&
           recipientRulesWithin(draft.businessName, 200) && recipientRulesWithin(draft.titlePrefix, 20) &&
           recipientRulesWithin(draft.titleSuffix, 20);
}

QString recipientEmailAfterUnlinking(const QString &shownEmail, const QJsonObject &customer)
{
    const QString own = customer.value(QStringLiteral("email")).toString().trimmed();
    // Case and outer blanks are ignored in the comparison, but an address that stays is returned
    // exactly as shown.
    return shownEmail.trimmed().compare(own, Qt::CaseInsensitive) == 0 ? QString() : shownEmail;
}

QString documentRecipientSectionSummary(const QString &name, const QString &city)
{
    if (name.isEmpty())
        return QStringLiteral("Kunde auswählen oder eingeben");
    const QString place = city.trimmed();
    return place.isEmpty() ? name : name + QStringLiteral(" · ") + place;
}

} // namespace torvana
