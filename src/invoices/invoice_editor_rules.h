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

} // namespace torvana
