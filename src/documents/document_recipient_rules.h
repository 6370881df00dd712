#pragma once

#include "documents/document_recipient_draft.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace torvana {

// The recipient's e-mail: empty passes, else a plausible address of at most 254 characters.
std::optional<QString> validateRecipientEmail(const QString &text);
// The recipient's postal code; Austrian codes (an empty country counts as Austria) need
// four digits.
std::optional<QString> validateRecipientPostalCode(const QString &postalCode, const QString &country);
// A text field's length rule: `required` fields answer blank text with `emptyMessage`,
// text longer than `maxLength` after trimming with `tooLongMessage`.
std::optional<QString> validateRecipientText(const QString &text, bool required, int maxLength,
                                             const QString &emptyMessage, const QString &tooLongMessage);

// E-mail blank or valid, address line (at most 200) and city (at most 120) present, and the
// postal code valid for the country (at most 120).
bool isDocumentRecipientAddressComplete(const DocumentRecipientDraft &draft);
// A recipient typed into the structured form of a new document: the address as above, first
// and last name present (at most 120 each), company at most 200, titles at most 20.
bool isStructuredDocumentRecipientComplete(const DocumentRecipientDraft &draft);
// The e-mail that stays when a typed identity change unlinks the recipient from `customer`:
// the customer's own address goes with the customer, one the user typed stays.
QString recipientEmailAfterUnlinking(const QString &shownEmail, const QJsonObject &customer);
// "Kunde auswählen oder eingeben" without a name; else the name, with " · " and the city
// when there is one.
QString documentRecipientSectionSummary(const QString &name, const QString &city);

} // namespace torvana
