/*
 * Carries an invoice's lines through editing: the stored lines become drafts, and the drafts
 * become either the request that saves the whole invoice or a copy of the invoice for display.
 * Both results number the lines by their place in the draft list and take the totals from
 * InvoiceTotals, so they agree only when given the same drafts and the same small-business flag.
 * The functions keep no state; the caller holds the drafts between calls. The context for the text
 * service is put together from the same drafts.
 */
#include "invoices/invoice_detail_line_rules.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_body_fields.h"
#include "documents/document_contract.h"
#include "documents/document_editor_texts.h"
#include "documents/invoice_line_amounts.h"
#include "documents/rich_notes_markup.h"
#include "invoices/invoice_detail_actions.h"
#include "invoices/invoice_editor_rules.h"

#include <QJsonArray>

namespace torvana {

namespace {

bool isSmallBusiness(const QJsonObject &company)
{
    return company.value(QLatin1String("smallBusiness")) == QJsonValue(true);
}

// A blank date stays empty instead of being formatted, which lets invoiceLineAiContext drop the
// whole labelled line.
QString dateText(const QJsonObject &invoice, const char *key)
{
    const QString value = text(invoice, key).trimmed();
    return value.isEmpty() ? QString() : formatDate(value);
}

} // namespace

bool invoiceLinesEditable(const QJsonObject &invoice)
{
    return documentAllows(invoice, QStringLiteral("EDIT"), !isInvoiceLocked(invoice));
}

bool companySmallBusiness(const QJsonObject &invoice, const QList<QJsonObject> &companies,
                          const std::optional<QJsonObject> &selectedCompany)
{
    const qint64 companyId = asInt(invoice.value(QLatin1String("companyId")));
    if (companyId > 0) {
        for (const QJsonObject &company : companies) {
            if (asInt(company.value(QLatin1String("id"))) == companyId)
                return isSmallBusiness(company);
        }
    }
    // Reached also when the invoice names a company that is not in the list, not only when it
    // names none. Without a selected company the answer is false.
    return selectedCompany && isSmallBusiness(*selectedCompany);
}

QList<InvoiceLineDraft> invoiceLineDraftsFromInvoice(const QJsonObject &invoice)
{
    QList<InvoiceLineDraft> drafts;
    // invoiceLinesSection lays out its tiles from the same sorted list, so the draft at index i
    // belongs to the tile at index i.
    for (const QJsonObject &line : sortedInvoiceLines(invoice))
        drafts.append(InvoiceLineDraft::fromMap(line));
    return drafts;
}

QJsonObject invoiceRequestFromLineDrafts(const QJsonObject &invoice, const QList<InvoiceLineDraft> &drafts,
                                         bool smallBusiness, const QDate &today)
{
    const QJsonValue null(QJsonValue::Null);
    const InvoiceTotals totals = InvoiceTotals::fromLines(drafts, smallBusiness);
    QJsonObject body;
    // The invoice's own company and customer name: a placeholder would overwrite what is stored.
    const qint64 companyId = asInt(invoice.value(QLatin1String("companyId")));
    // An id below 1 counts as none and goes out as null, so a 0 read from the invoice is not sent
    // as an id.
    body.insert(QStringLiteral("companyId"), companyId >= 1 ? QJsonValue(companyId) : null);
    const qint64 customerId = asInt(invoice.value(QLatin1String("customerId")));
    body.insert(QStringLiteral("customerId"), customerId >= 1 ? QJsonValue(customerId) : null);
    body.insert(QStringLiteral("invoiceNumber"), documentTrimmedTextOr(invoice, "invoiceNumber", null));
    body.insert(QStringLiteral("customerName"), documentTrimmedTextOr(invoice, "customerName", null));
    body.insert(QStringLiteral("customerPersonName"), documentTrimmedTextOr(invoice, "customerPersonName", null));
    body.insert(QStringLiteral("customerEmail"), documentTrimmedTextOr(invoice, "customerEmail", null));
    body.insert(QStringLiteral("customerGender"), documentStoredTextOr(invoice, "customerGender", null));
    for (const char *key : {"customerUidNumber", "customerCommercialRegisterNumber", "customerAddressLine",
                            "customerPostalCode", "customerCity"})
        body.insert(QLatin1String(key), documentTrimmedTextOr(invoice, key, null));
    // Country, invoice date, payment status and currency have a real fallback, where the other
    // header fields fall back to null. A save therefore writes these values into an invoice that
    // lacked them.
    body.insert(QStringLiteral("customerCountry"),
                documentTrimmedTextOr(invoice, "customerCountry", QStringLiteral("Österreich")));
    body.insert(QStringLiteral("invoiceDate"),
                documentStoredTextOr(invoice, "invoiceDate", today.toString(QStringLiteral("yyyy-MM-dd"))));
    body.insert(QStringLiteral("dueDate"), documentStoredTextOr(invoice, "dueDate", null));
    // Without a stored status the service keeps its own; a guessed one could change it.
    const QJsonValue status = documentStoredTextOr(invoice, "status", null);
    if (!status.isNull())
        body.insert(QStringLiteral("status"), status);
    body.insert(QStringLiteral("paymentStatus"), documentStoredTextOr(invoice, "paymentStatus", QStringLiteral("OPEN")));
    body.insert(QStringLiteral("currency"), documentTrimmedTextOr(invoice, "currency", QStringLiteral("EUR")));
    // Net and tax come from the drafts, not from the stored invoice, whose totals are out of date
    // once a line has changed. The gross total is not part of the request.
    body.insert(QStringLiteral("netAmount"), totals.net);
    body.insert(QStringLiteral("taxAmount"), totals.tax);
    body.insert(QStringLiteral("notes"), documentTrimmedTextOr(invoice, "notes", null));
    QJsonArray lines;
    // Positions follow the draft order and stored numbers are dropped: lines stored as 2, 5 and 9
    // go out as 1, 2 and 3. Moving a draft within the list is therefore enough to reorder the
    // lines.
    for (int i = 0; i < drafts.size(); ++i)
        lines.append(drafts.at(i).toRequest(i + 1, smallBusiness));
    body.insert(QStringLiteral("lines"), lines);
    // The key is left out, not sent as null, when the stored invoice carries no version.
    if (const std::optional<qint64> version = documentContract(invoice).version)
        body.insert(QStringLiteral("version"), *version);
    return body;
}

QJsonObject invoiceWithLineDrafts(const QJsonObject &invoice, const QList<InvoiceLineDraft> &drafts,
                                  bool smallBusiness)
{
    // Works on a copy, so the caller's invoice keeps its stored lines and totals. Keys not
    // replaced below, such as the currency and the lock, carry over unchanged.
    QJsonObject shown = invoice;
    QJsonArray lines;
    for (int i = 0; i < drafts.size(); ++i) {
        const InvoiceLineDraft &draft = drafts.at(i);
        QJsonObject line = draft.toRequest(i + 1, smallBusiness);
        // The request form of the line is reused for display with the gross amount set on top; the
        // save sends the line without this step.
        line.insert(QStringLiteral("grossAmount"), draft.amounts(smallBusiness).gross);
        lines.append(line);
    }
    shown.insert(QStringLiteral("lines"), lines);
    const InvoiceTotals totals = InvoiceTotals::fromLines(drafts, smallBusiness);
    shown.insert(QStringLiteral("netAmount"), totals.net);
    shown.insert(QStringLiteral("taxAmount"), totals.tax);
    shown.insert(QStringLiteral("grossAmount"), totals.gross);
    return shown;
}

QString invoiceLineAiContext(const QJsonObject &invoice, const std::optional<QJsonObject> &selectedCompany,
                             const QList<InvoiceLineDraft> &drafts, int index)
{
    // Without a selected company an empty object stands in, so both the provider line and the tax
    // note drop out.
    const QJsonObject company = selectedCompany.value_or(QJsonObject());
    QStringList lines{QStringLiteral("Dokument: Rechnung")};
    // A label is written only together with a value, so missing data leaves no bare label in the
    // text.
    const auto add = [&lines](const QString &label, const QString &value) {
        if (!value.isEmpty())
            lines.append(label + value);
    };
    add(QStringLiteral("Anbieter: "), text(company, "name").trimmed());
    add(QStringLiteral("Kunde: "), documentAiRequestText(text(invoice, "customerName"), 180, true));
    add(QStringLiteral("Rechnungsdatum: "), dateText(invoice, "invoiceDate"));
    add(QStringLiteral("Fällig bis: "), dateText(invoice, "dueDate"));
    if (isSmallBusiness(company))
        lines.append(QStringLiteral("Steuerhinweis: Kleinunternehmer, keine Umsatzsteuer."));
    // An index outside the list is allowed. It gives no date line, and the loop below then leaves
    // no draft out as the current one.
    if (index >= 0 && index < drafts.size())
        add(QStringLiteral("Leistungsdatum der Zeile: "), drafts.at(index).serviceDateController.trimmed());
    add(QStringLiteral("Notizen: "),
        documentAiRequestText(richNotesToPlainText(text(invoice, "notes")), 420, true));
    QStringList others;
    // The limit counts collected descriptions, not drafts looked at. With eight described drafts
    // and index 1, it takes 0, 2, 3, 4 and 5 and stops; a blank description would let it go on to
    // 6.
    for (int i = 0; i < drafts.size() && others.size() < 5; ++i) {
        if (i == index || drafts.at(i).descriptionController.trimmed().isEmpty())
            continue;
        others.append(documentAiRequestText(drafts.at(i).descriptionController, 90, true));
    }
    add(QStringLiteral("Weitere Rechnungspositionen: "), others.join(QStringLiteral("; ")));
    return documentAiRequestText(lines.join(QLatin1Char('\n')), 2000, false);
}

} // namespace torvana
