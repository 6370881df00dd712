/*
 * Decides how the invoice editor reacts to its number and date fields and supplies the German
 * texts it shows. The functions work on the texts passed in and share no state. An empty optional
 * from a validator means there is no objection; from the due date shift it means the due date
 * stays untouched.
 */
#include "invoices/invoice_editor_rules.h"

#include "core/formatting.h"
#include "documents/invoice_status_rules.h"
#include "kit/date_input_arithmetic.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

namespace torvana {

std::optional<QString> shiftedInvoiceDueDate(int days, const QString &dueDate, const QString &invoiceDate,
                                             const QString &previousInvoiceDate)
{
    // A half-typed invoice date must not drag the due date along.
    if (dateInputToIso(invoiceDate).isEmpty() || !isCompleteDateInput(invoiceDate))
        return std::nullopt;
    const std::optional<QString> moved = addDaysToDateInput(invoiceDate, days);
    if (dueDate.trimmed().isEmpty())
        return moved;
    // Without a readable previous date there is no telling a default from a chosen due date, so it
    // is left alone.
    const QString previousIso = dateInputToIso(previousInvoiceDate);
    if (previousIso.isEmpty())
        return std::nullopt;
    const QString defaultDue =
        QDate::fromString(previousIso, Qt::ISODate).addDays(days).toString(Qt::ISODate);
    // Both sides are ISO text, so the way the date was typed does not affect the match.
    if (dateInputToIso(dueDate) == defaultDue)
        return moved;
    return std::nullopt;
}

// A blank number is accepted until the invoice is saved. The length is taken after trimming: 80
// passes, 81 is refused.
std::optional<QString> validateInvoiceNumber(const QString &text, bool persisted)
{
    const QString number = text.trimmed();
    if (persisted && number.isEmpty())
        return QStringLiteral("Bitte gib eine Rechnungsnummer an.");
    if (number.size() > 80)
        return QStringLiteral("Die Rechnungsnummer darf höchstens 80 Zeichen lang sein.");
    return std::nullopt;
}

std::optional<QString> validateInvoiceDueDate(const QString &dueDate, const QString &invoiceDate)
{
    if (const std::optional<QString> format = validateDateInput(dueDate, false))
        return format;
    const std::optional<QDate> invoiceDay = parseFlexibleDate(invoiceDate);
    const std::optional<QDate> dueDay = parseFlexibleDate(dueDate);
    // The same day is allowed, and the order is checked just when both dates can be parsed.
    if (invoiceDay && dueDay && *dueDay < *invoiceDay)
        return QStringLiteral("Das Fälligkeitsdatum muss am oder nach dem Rechnungsdatum liegen.");
    return std::nullopt;
}

// A custom number takes precedence over the loading and failure texts, and loading over failure.
QString invoiceNumberHelpText(const QString &number, const QString &automaticNumber, bool loading,
                              bool failed)
{
    const bool custom = isCustomInvoiceNumber(number, automaticNumber);
    const QString automatic = automaticNumber.trimmed();
    if (custom && !automatic.isEmpty())
        return QStringLiteral("Automatisch wäre ") + automatic + QLatin1Char('.');
    if (custom)
        return QStringLiteral("Eigene Nummer verwenden.");
    if (loading)
        return QStringLiteral("Wird geladen …");
    if (failed)
        return QStringLiteral("Automatische Nummer konnte nicht geladen werden.");
    return QStringLiteral("Automatische nächste Nummer.");
}

QString invoiceEditorStatusLabel(const QString &status)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("DRAFT"), QStringLiteral("Entwurf")},
        {QStringLiteral("FINALIZED"), QStringLiteral("Finalisiert")},
        {QStringLiteral("SENT"), QStringLiteral("Versendet")},
        {QStringLiteral("PAID"), QStringLiteral("Bezahlt")},
        {QStringLiteral("OVERDUE"), QStringLiteral("Fällig")},
        {QStringLiteral("CANCELLED"), QStringLiteral("Storniert")},
    };
    // An unknown status is shown as its raw code.
    return labels.value(status, status);
}

// The note follows the full stop directly, so it has to bring its own leading space.
QString invoiceEditorSentText(bool creditNote, const QString &recipient, const QString &note)
{
    return (creditNote ? QStringLiteral("Gutschrift") : QStringLiteral("Rechnung")) +
           QStringLiteral(" wurde an ") + recipient + QStringLiteral(" gesendet.") + note;
}

} // namespace torvana
