#pragma once

#include <QString>

#include <optional>

namespace torvana {

// The due date after the invoice date changed from `previousInvoiceDate` to `invoiceDate`,
// as "dd.MM.yyyy"; nothing when the due date stays. An empty due date, or one that lay the
// default distance after the previous date, moves along; one set apart by hand stays.
std::optional<QString> shiftedInvoiceDueDate(int days, const QString &dueDate, const QString &invoiceDate,
                                             const QString &previousInvoiceDate);

// A saved invoice needs a number; a new one may leave it to the service.
std::optional<QString> validateInvoiceNumber(const QString &text, bool persisted);
// An optional date that may not lie before the invoice date.
std::optional<QString> validateInvoiceDueDate(const QString &dueDate, const QString &invoiceDate);

// The help under the number field of a new invoice.
QString invoiceNumberHelpText(const QString &number, const QString &automaticNumber, bool loading,
                              bool failed);

// "Rechnung wurde an … gesendet." with the note about the customer's address after it; the
// note brings its own leading blank.
QString invoiceEditorSentText(bool creditNote, const QString &recipient, const QString &note);

// "Entwurf", "Finalisiert" … for the editor's header and summary; unknown statuses unchanged.
QString invoiceEditorStatusLabel(const QString &status);

// Three letters A to Z, upper-cased; anything else is "EUR".
QString normalizedInvoiceCurrency(const QString &value);

// The recipient's e-mail: empty passes, else a plausible address of at most 254 characters.
std::optional<QString> validateRecipientEmail(const QString &text);
// The recipient's postal code; Austrian codes (an empty country counts as Austria) need
// four digits.
std::optional<QString> validateRecipientPostalCode(const QString &postalCode, const QString &country);
// A text field's length rule: `required` fields answer blank text with `emptyMessage`,
// text longer than `maxLength` after trimming with `tooLongMessage`.
std::optional<QString> validateRecipientText(const QString &text, bool required, int maxLength,
                                             const QString &emptyMessage, const QString &tooLongMessage);

} // namespace torvana
