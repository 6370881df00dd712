/*
 * Handles work on a single invoice: unlocking, cancelling by credit note, deleting and exporting
 * as XML, plus a lookup of the latest email delivery for an invoice or offer. The invoice handlers
 * begin with pathInvoice, which yields a copy of the record or a refusal. Unlock and credit note
 * then compare versions, and the changes ask allows whether the invoice's state permits them.
 * Handlers edit copies, so a change takes effect only once it is put back into the store with
 * replace or insert; touched raises the version on the way.
 */
#include "demo/demo_document_pdf.h"
#include "demo/demo_documents.h"
#include "demo/demo_history.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

#include <QJsonArray>

namespace torvana::demo {

namespace {

using Access = DemoService::Access;

// A missing key or a value that isn't a string gives empty text.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// The invoice of the path when the caller may see it, else the refusal.
std::optional<QJsonObject> pathInvoice(DemoStore &store, const DemoRequest &request,
                                       std::optional<DemoAnswer> &refusal)
{
    // On each refusal path refusal is set before nothing is returned; the callers rely on this
    // when they dereference it without a check.
    const qint64 id = request.idParam();
    if (!store.invoices.contains(id)) {
        refusal = DemoAnswer::notFound(QStringLiteral("Die Rechnung wurde nicht gefunden."));
        return std::nullopt;
    }
    const QJsonObject invoice = store.invoices.value(id);
    if (!store.hasCompanyAccess(request.userId, invoice.value(QStringLiteral("companyId")).toInteger())) {
        refusal = DemoAnswer::forbidden();
        return std::nullopt;
    }
    return invoice;
}

// A change names the version it was made on; a stale one is refused.
std::optional<DemoAnswer> staleVersion(const DemoRequest &request, const QJsonObject &invoice)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    // A missing or null version skips the comparison, though a JSON body is still required. With
    // the invoice at version 4, a request naming 3 is a conflict. A value that isn't a number
    // reads as -1 and so doesn't match a normal version either.
    const QJsonValue version = body->value(QStringLiteral("version"));
    if (!version.isUndefined() && !version.isNull() &&
        version.toInteger(-1) != invoice.value(QStringLiteral("version")).toInteger())
        return DemoAnswer::conflict(
            QStringLiteral("Die Rechnung wurde inzwischen geändert. Bitte lade sie neu."));
    return std::nullopt;
}

bool allows(DemoStore &store, const QJsonObject &invoice, const QString &action)
{
    // Takes the answer from the allowedActions of the same view that unlock and creditNote send
    // back, so the check and what the client is shown follow one rule. The view depends on today's
    // date as well as on the invoice.
    return DemoDocuments::invoiceView(invoice, store.today())
        .value(QStringLiteral("allowedActions"))
        .toArray()
        .contains(action);
}

DemoAnswer notAllowed(const QString &message)
{
    return DemoAnswer::refused(message, QStringLiteral("ACTION_NOT_ALLOWED"));
}

QJsonObject touched(QJsonObject invoice, DemoStore &store)
{
    // Works on its own copy and returns it; the caller has to store the result. A missing version
    // counts as 0 and becomes 1. Raising it is what lets staleVersion notice requests made on the
    // older state.
    invoice.insert(QStringLiteral("version"), invoice.value(QStringLiteral("version")).toInteger() + 1);
    invoice.insert(QStringLiteral("updatedAt"), DemoStore::timestamp(store.now()));
    return invoice;
}

DemoAnswer unlock(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> invoice = pathInvoice(store, request, refusal);
    if (!invoice)
        return *refusal;
    // The version is compared before the action is checked, so a client with an old copy is told
    // to reload, not that the action is forbidden.
    if (const std::optional<DemoAnswer> stale = staleVersion(request, *invoice))
        return *stale;
    if (!allows(store, *invoice, QStringLiteral("UNLOCK")))
        return notAllowed(QStringLiteral("Diese Rechnung kann nicht entsperrt werden."));
    QJsonObject updated = *invoice;
    updated.insert(QStringLiteral("locked"), false);
    updated = touched(updated, store);
    // The history entry is made from the invoice as it was before unlocking.
    DemoHistory::add(store, DemoHistory::Subject::invoice, *invoice, request.userId,
                     QStringLiteral("UNLOCKED"), QStringLiteral("Rechnung entsperrt"),
                     QStringLiteral("Für Änderungen wieder geöffnet; danach wird sie neu finalisiert"));
    dropDocumentPdf(store, updated, DemoPdfKind::invoice);
    store.invoices.replace(request.idParam(), updated);
    return DemoAnswer::json(DemoDocuments::invoiceView(updated, store.today()));
}

// Finds the next free number in a company's series for one year. With GS-2025-0007 as the highest,
// the result is GS-2025-0008; without a match it is GS-2025-0001. Gaps are not refilled.
QString nextNumber(DemoStore &store, qint64 companyId, const QString &series, int year)
{
    const QString prefix = QStringLiteral("%1-%2-").arg(series).arg(year);
    int highest = 0;
    for (const QJsonObject &invoice : store.invoices.ofCompany(companyId)) {
        const QString number = text(invoice, "invoiceNumber");
        // The rest after the prefix is compared as a number, not as text, so 10000 ranks above
        // 9999. A rest that isn't a number counts as 0.
        if (number.startsWith(prefix))
            highest = std::max(highest, number.mid(prefix.size()).toInt());
    }
    // Four digits is the minimum width: shorter numbers are padded with zeros, while 10000 keeps
    // its five digits.
    return prefix + QStringLiteral("%1").arg(highest + 1, 4, 10, QLatin1Char('0'));
}

// Cancels the invoice with a credit note over the opposite amounts.
DemoAnswer creditNote(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> invoice = pathInvoice(store, request, refusal);
    if (!invoice)
        return *refusal;
    if (const std::optional<DemoAnswer> stale = staleVersion(request, *invoice))
        return *stale;
    if (!allows(store, *invoice, QStringLiteral("CREATE_CREDIT_NOTE")))
        return notAllowed(QStringLiteral("Für diese Rechnung kann keine Gutschrift erstellt werden."));
    const QDate today = store.today();
    const qint64 companyId = invoice->value(QStringLiteral("companyId")).toInteger();
    const QString now = DemoStore::timestamp(store.now());
    // The credit note starts as a copy of the invoice, so customer, company and currency carry
    // over without being listed. A new invoice field is therefore inherited too, unless it is
    // removed or overwritten below.
    QJsonObject credit = *invoice;
    credit.remove(QStringLiteral("id"));
    // These fields tell where the invoice came from and what happened to it, which isn't true of
    // the new document.
    for (const char *key : {"sourceOfferId", "sourceOfferNumber", "latestEmailDelivery", "paidAt",
                            "recurringInvoiceId", "recurringInvoiceName", "finalizedAt", "pdfGeneratedAt"})
        credit.remove(QLatin1String(key));
    credit.insert(QStringLiteral("documentType"), QStringLiteral("CREDIT_NOTE"));
    // The number comes from the GS series of the current year, not of the invoice's year:
    // crediting a 2024 invoice in 2025 gives a GS-2025 number.
    credit.insert(QStringLiteral("invoiceNumber"),
                  nextNumber(store, companyId, QStringLiteral("GS"), today.year()));
    credit.insert(QStringLiteral("status"), QStringLiteral("FINALIZED"));
    // A credit note starts out settled: marked as paid, with both the paid and the open amount at
    // 0.
    credit.insert(QStringLiteral("paymentStatus"), QStringLiteral("PAID"));
    credit.insert(QStringLiteral("deliveryStatus"), QStringLiteral("NOT_SENT"));
    credit.insert(QStringLiteral("invoiceDate"), today.toString(Qt::ISODate));
    credit.insert(QStringLiteral("dueDate"), today.toString(Qt::ISODate));
    credit.insert(QStringLiteral("paidAmount"), 0);
    credit.insert(QStringLiteral("openAmount"), 0);
    credit.insert(QStringLiteral("locked"), true);
    credit.insert(QStringLiteral("snapshotState"), QStringLiteral("CREATED"));
    credit.insert(QStringLiteral("pdfState"), QStringLiteral("AVAILABLE"));
    credit.insert(QStringLiteral("pdfStoredAt"), now);
    credit.insert(QStringLiteral("creditedInvoiceId"), request.idParam());
    credit.insert(QStringLiteral("creditedInvoiceNumber"), invoice->value(QStringLiteral("invoiceNumber")));
    // Amounts are read from the invoice and negated, so 120.00 gross becomes -120.00. The lines
    // are turned by creditNoteLines, and both must agree for the document to add up.
    for (const char *key : {"netAmount", "taxAmount", "grossAmount"})
        credit.insert(QLatin1String(key), -invoice->value(QLatin1String(key)).toDouble());
    credit.insert(QStringLiteral("lines"),
                  DemoDocuments::creditNoteLines(invoice->value(QStringLiteral("lines")).toArray()));
    // The copy brought the invoice's version along; the new document begins its own count.
    credit.insert(QStringLiteral("version"), 1);
    credit.insert(QStringLiteral("createdAt"), now);
    credit.insert(QStringLiteral("updatedAt"), now);
    // Its own document, under its own name: nothing of the invoice's file carries over.
    credit.insert(QStringLiteral("pdfFileName"),
                  QStringLiteral("Gutschrift-") + text(credit, "invoiceNumber") + QStringLiteral(".pdf"));
    // The number was worked out from the stored invoices, so nothing may insert another GS invoice
    // for this company between nextNumber and this line.
    const qint64 creditId = store.invoices.insert(credit);
    // Reads the stored record back, so the history, the PDF and the answer use what the store
    // holds under the new id.
    credit = store.invoices.value(creditId);
    const QString creditNumber = text(credit, "invoiceNumber");
    const QString invoiceNumber = text(*invoice, "invoiceNumber");
    QJsonObject &made = DemoHistory::add(
        store, DemoHistory::Subject::invoice, credit, request.userId, QStringLiteral("CREATED"),
        QStringLiteral("Gutschrift erstellt · ") + text(credit, "companyName"),
        QStringLiteral("Storniert ") + invoiceNumber + QStringLiteral(" für ") +
            text(credit, "customerName"));
    // The link to the invoice is added to the entry through the returned reference. Each such
    // reference is finished with before add is called again; keep this order, since a growing list
    // may move its entries.
    made.insert(QStringLiteral("relatedInvoiceId"), request.idParam());
    made.insert(QStringLiteral("relatedInvoiceNumber"), invoiceNumber);
    DemoHistory::add(store, DemoHistory::Subject::invoice, credit, request.userId, QStringLiteral("LOCKED"),
                     QStringLiteral("Gutschrift gesperrt"),
                     QStringLiteral("Eine finalisierte Gutschrift wird nicht mehr geändert."));
    storeDocumentPdf(store, credit, DemoPdfKind::invoice);

    // From here the events belong to the invoice. Its entry points to the credit note, as the
    // credit note's entry points back to it.
    QJsonObject &noted = DemoHistory::add(
        store, DemoHistory::Subject::invoice, *invoice, request.userId, QStringLiteral("CREDIT_NOTE_CREATED"),
        QStringLiteral("Gutschrift erstellt"),
        QStringLiteral("Die Rechnung wurde mit ") + creditNumber + QStringLiteral(" storniert."));
    noted.insert(QStringLiteral("relatedInvoiceId"), creditId);
    noted.insert(QStringLiteral("relatedInvoiceNumber"), creditNumber);
    const QString statusBefore = text(*invoice, "status");
    // A status other than PAID or SENT is labelled "Finalisiert". A sent invoice gives "Status von
    // Versendet auf Storniert gesetzt". The old status can still be read here because the invoice
    // copy is never edited.
    const QString labelBefore = statusBefore == QLatin1String("PAID")   ? QStringLiteral("Bezahlt")
                                : statusBefore == QLatin1String("SENT") ? QStringLiteral("Versendet")
                                                                        : QStringLiteral("Finalisiert");
    QJsonObject &cancelledEvent = DemoHistory::add(
        store, DemoHistory::Subject::invoice, *invoice, request.userId, QStringLiteral("STATUS_CHANGED"),
        QStringLiteral("Status geändert"),
        QStringLiteral("Status von ") + labelBefore + QStringLiteral(" auf Storniert gesetzt"));
    cancelledEvent.insert(QStringLiteral("previousValue"), labelBefore);
    cancelledEvent.insert(QStringLiteral("newValue"), QStringLiteral("Storniert"));

    // The invoice is stored last, with its new status and a link to the credit note. Together with
    // creditedInvoiceId on the other side, each document leads to its counterpart. The version
    // goes up by one, so clients holding the earlier version must reload before a change.
    QJsonObject cancelled = *invoice;
    cancelled.insert(QStringLiteral("status"), QStringLiteral("CANCELLED"));
    cancelled.insert(QStringLiteral("creditNoteId"), creditId);
    cancelled.insert(QStringLiteral("creditNoteNumber"), credit.value(QStringLiteral("invoiceNumber")));
    store.invoices.replace(request.idParam(), touched(cancelled, store));
    // The answer shows the new credit note, not the cancelled invoice.
    return DemoAnswer::json(DemoDocuments::invoiceView(credit, today), 201);
}

DemoAnswer remove(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> invoice = pathInvoice(store, request, refusal);
    if (!invoice)
        return *refusal;
    if (!allows(store, *invoice, QStringLiteral("DELETE")))
        return notAllowed(
            QStringLiteral("Diese Rechnung ist gesperrt. Entsperre sie, bevor du sie löschst."));
    store.invoices.remove(request.idParam());
    // The history is held apart from the invoice, so it has to be dropped separately.
    DemoHistory::forget(store, DemoHistory::Subject::invoice, request.idParam());
    return DemoAnswer::noContent();
}

QString escaped(const QString &value)
{
    // The entities this produces for <, >, & and double quotes are predefined in XML too, so the
    // result fits both element text and the double-quoted attributes below. Single quotes stay
    // unescaped.
    return value.toHtmlEscaped();
}

// A small e-invoice in the shape of the Austrian format: enough for a viewer to show it.
DemoAnswer xml(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> invoice = pathInvoice(store, request, refusal);
    if (!invoice)
        return *refusal;
    // Only drafts are refused; cancelled invoices and credit notes can be exported.
    if (text(*invoice, "status") == QLatin1String("DRAFT"))
        return notAllowed(QStringLiteral("Für Entwürfe gibt es noch keine E-Rechnung."));
    QString body;
    body += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    body +=
        QStringLiteral("<Invoice xmlns=\"http://www.ebinterface.at/schema/6p1/\" GeneratingSystem=\"Torvana "
                       "Demo\" DocumentType=\"%1\" InvoiceCurrency=\"%2\" Language=\"ger\">\n")
            .arg(text(*invoice, "documentType") == QLatin1String("CREDIT_NOTE") ? QStringLiteral("CreditMemo")
                                                                                : QStringLiteral("Invoice"),
                 escaped(text(*invoice, "currency").isEmpty() ? QStringLiteral("EUR")
                                                              : text(*invoice, "currency")));
    body +=
        QStringLiteral("  <InvoiceNumber>%1</InvoiceNumber>\n").arg(escaped(text(*invoice, "invoiceNumber")));
    body += QStringLiteral("  <InvoiceDate>%1</InvoiceDate>\n").arg(escaped(text(*invoice, "invoiceDate")));
    body += QStringLiteral("  <InvoiceRecipient><Address><Name>%1</Name></Address></InvoiceRecipient>\n")
                .arg(escaped(text(*invoice, "customerName")));
    // Two decimals with a point, whatever the locale: 1234.5 becomes 1234.50. Credit notes made
    // above store a negative gross amount, so theirs is written with a minus sign.
    body += QStringLiteral("  <TotalGrossAmount>%1</TotalGrossAmount>\n")
                .arg(invoice->value(QStringLiteral("grossAmount")).toDouble(), 0, 'f', 2);
    body += QStringLiteral("</Invoice>\n");
    DemoAnswer answer;
    answer.body = body.toUtf8();
    answer.contentType = "application/xml";
    return answer;
}

// The newest delivery the demo recorded for the document; an empty object when none.
DemoAnswer latestDelivery(DemoStore &store, const DemoRequest &request)
{
    // Upper-casing lets "invoice" pass as well as "INVOICE".
    const QString type = request.queryValue(QStringLiteral("documentType")).trimmed().toUpper();
    bool ok = false;
    const qint64 id = request.queryValue(QStringLiteral("documentId")).toLongLong(&ok);
    if (!ok || (type != QLatin1String("INVOICE") && type != QLatin1String("OFFER")))
        return DemoAnswer::validation(
            {{QStringLiteral("documentId"), QStringLiteral("Bitte gib Dokumenttyp und -nummer an.")}});
    // The type was checked above, so anything but INVOICE means OFFER here. The reference picks
    // the collection without copying it.
    DemoCollection &collection = type == QLatin1String("INVOICE") ? store.invoices : store.offers;
    if (!collection.contains(id))
        return DemoAnswer::notFound(QStringLiteral("Das Dokument wurde nicht gefunden."));
    const QJsonObject document = collection.value(id);
    if (!store.hasCompanyAccess(request.userId, document.value(QStringLiteral("companyId")).toInteger()))
        return DemoAnswer::forbidden();
    // toObject turns a missing or null value into an empty object, so a document that was never
    // sent still gets a normal answer.
    return DemoAnswer::json(document.value(QStringLiteral("latestEmailDelivery")).toObject());
}

} // namespace

void registerInvoiceDetailRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    // The two routes whose handlers call staleVersion pass DemoService::version. The credit note
    // route also passes idempotencyKey, as each successful call creates a new document.
    service.route(
        QStringLiteral("PATCH"), QStringLiteral("/api/invoices/:id/unlock"), Access::signedIn,
        [&store](const DemoRequest &request) { return unlock(store, request); }, DemoService::version);
    service.route(
        QStringLiteral("POST"), QStringLiteral("/api/invoices/:id/credit-note"), Access::signedIn,
        [&store](const DemoRequest &request) { return creditNote(store, request); },
        DemoService::version | DemoService::idempotencyKey);
    service.route(QStringLiteral("DELETE"), QStringLiteral("/api/invoices/:id"), Access::signedIn,
                  [&store](const DemoRequest &request) { return remove(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/invoices/:id/xml"), Access::signedIn,
                  [&store](const DemoRequest &request) { return xml(store, request); });
    service.route(QStringLiteral("GET"), QStringLiteral("/api/email/deliveries/latest"), Access::signedIn,
                  [&store](const DemoRequest &request) { return latestDelivery(store, request); });
}

} // namespace torvana::demo
