/*
 * Turns invoices into the rows of a spreadsheet export and names the file. invoicesCsvFile walks
 * the list in order, reads the JSON fields and hands header and rows to buildCsvBytes. Its two
 * status columns come from helpers that treat credit notes apart from invoices. No state is kept
 * between calls.
 */
#include "invoices/invoice_list_csv.h"

#include "core/csv_export.h"
#include "core/invoice_overdue.h"
#include "core/json_readers.h"
#include "documents/document_contract.h"
#include "documents/invoice_status_rules.h"
#include "invoices/invoice_list_rules.h"

namespace torvana {

namespace {

bool isCsvCreditNote(const QJsonObject &invoice)
{
    return asString(invoice.value(QStringLiteral("documentType"))) == QLatin1String("CREDIT_NOTE");
}

QString statusCell(const QJsonObject &invoice)
{
    if (!isCsvCreditNote(invoice))
        return invoiceStatusLabel(invoice);
    // A credit note shows the word for its lifecycle status. A status without a word goes out as
    // its raw value, so the cell still says something.
    const QString lifecycle = documentContract(invoice).lifecycleStatus;
    const QString word = invoiceStatusWord(lifecycle);
    return word.isEmpty() ? lifecycle : word;
}

} // namespace

QString invoicePaymentStatusText(const QJsonObject &invoice)
{
    const QString lifecycle = documentContract(invoice).lifecycleStatus;
    // These cases come before the overdue test, so a cancelled invoice with a past due date gets
    // an empty cell and not "Überfällig".
    if (isCsvCreditNote(invoice) || lifecycle == QLatin1String("DRAFT") ||
        lifecycle == QLatin1String("CANCELLED"))
        return QString();
    // Overdue replaces the stored payment status: an unpaid or partly paid invoice that counts as
    // overdue reads "Überfällig" here.
    if (isOverdueInvoice(invoice))
        return QStringLiteral("Überfällig");
    return invoicePaymentWord(asString(invoice.value(QStringLiteral("paymentStatus"))));
}

QByteArray invoicesCsvFile(const QList<QJsonObject> &invoices)
{
    const QStringList header{QStringLiteral("Rechnungsnummer"),
                             QStringLiteral("Typ"),
                             QStringLiteral("Rechnungsdatum"),
                             QStringLiteral("Fällig am"),
                             QStringLiteral("Kunde"),
                             QStringLiteral("Netto"),
                             QStringLiteral("USt."),
                             QStringLiteral("Brutto"),
                             QStringLiteral("Währung"),
                             QStringLiteral("Status"),
                             QStringLiteral("Zahlungsstatus")};
    QList<QVariantList> rows;
    for (const QJsonObject &invoice : invoices) {
        const bool credit = isCsvCreditNote(invoice);
        QString currency = asString(invoice.value(QStringLiteral("currency")));
        if (currency.isEmpty())
            currency = QStringLiteral("EUR");
        // The cells must stay in the order of the header's eleven columns. Amounts go in as
        // numbers, not as formatted text, and a credit note leaves its due date empty.
        rows.append(QVariantList{
            asString(invoice.value(QStringLiteral("invoiceNumber"))),
            credit ? QStringLiteral("Gutschrift") : QStringLiteral("Rechnung"),
            formatCsvDate(asString(invoice.value(QStringLiteral("invoiceDate")))),
            credit ? QString() : formatCsvDate(asString(invoice.value(QStringLiteral("dueDate")))),
            asString(invoice.value(QStringLiteral("customerName"))),
            asDouble(invoice.value(QStringLiteral("netAmount"))),
            asDouble(invoice.value(QStringLiteral("taxAmount"))),
            asDouble(invoice.value(QStringLiteral("grossAmount"))),
            currency,
            statusCell(invoice),
            invoicePaymentStatusText(invoice),
        });
    }
    return buildCsvBytes(header, rows);
}

QString invoicesCsvFileName(const QString &year)
{
    return QStringLiteral("rechnungen-") + (year == QLatin1String("ALL") ? QStringLiteral("alle") : year) +
           QStringLiteral(".csv");
}

} // namespace torvana
