/*
 * Creates, edits, finalises and previews invoices. Creating, editing and finalising share one
 * pattern: load or build a record, run the checks, change a copy, then write it to the store
 * together with its history entries. Amounts are worked out from the submitted lines, and edits to
 * an existing invoice go through one helper that raises its version, on which the check for
 * outdated callers rests. The previews use the same lookup and access checks but only render a PDF
 * and do not save the invoice.
 */
#include "demo/demo_document_pdf.h"
#include "demo/demo_documents.h"
#include "demo/demo_history.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"
#include "demo/document_save.h"

#include <QJsonArray>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace torvana::demo {

namespace {

using Access = DemoService::Access;

const QString kNotFound = QStringLiteral("Die Rechnung wurde nicht gefunden.");

using DocumentSave::cents;
using DocumentSave::smallBusinessCompany;
using DocumentSave::staleVersion;

// Goes through trimmedText, so a field holding only blanks counts as empty in the checks below and
// numbers are compared without surrounding spaces.
QString text(const QJsonObject &record, const char *key)
{
    return DocumentSave::trimmedText(record, key);
}

QString nextNumber(DemoStore &store, qint64 companyId, const QDate &date)
{
    return DocumentSave::nextNumber(store.invoices, companyId, QStringLiteral("invoiceNumber"),
                                    QStringLiteral("RE"), date);
}

// Looks through the invoices of one company only, so two companies may use the same number.
// exceptId leaves out the invoice being edited, which would otherwise collide with itself.
bool numberTaken(DemoStore &store, qint64 companyId, const QString &number, qint64 exceptId)
{
    for (const QJsonObject &invoice : store.invoices.ofCompany(companyId)) {
        if (invoice.value(QStringLiteral("id")).toInteger() != exceptId &&
            text(invoice, "invoiceNumber") == number)
            return true;
    }
    return false;
}

DemoAnswer staleAnswer()
{
    return DemoAnswer::conflict(
        QStringLiteral("Die Rechnung wurde inzwischen geändert. Bitte lade sie neu."));
}

DemoAnswer notAllowed(const QString &message)
{
    return DemoAnswer::refused(message, QStringLiteral("ACTION_NOT_ALLOWED"));
}

// What a create or a save may write: recipient, dates, notes and lines. The service keeps
// status, numbers it assigns, ids and versions itself, and computes the amounts from the
// lines rather than taking the client's.
std::optional<DemoAnswer> takeContent(const QJsonObject &body, QJsonObject &invoice, bool smallBusiness)
{
    // The checks all come before the first insert, so a refusal leaves the invoice object as it
    // was passed in.
    const QDate invoiceDate = QDate::fromString(text(body, "invoiceDate"), Qt::ISODate);
    if (!invoiceDate.isValid())
        return DemoAnswer::validation(
            {{QStringLiteral("invoiceDate"), QStringLiteral("Bitte gib ein gültiges Rechnungsdatum an.")}});
    if (text(body, "customerName").isEmpty())
        return DemoAnswer::validation(
            {{QStringLiteral("customerName"), QStringLiteral("Bitte gib einen Kunden an.")}});
    // A missing field or one that is not an array turns into an empty array and is refused like an
    // empty list.
    const QJsonArray lines = body.value(QStringLiteral("lines")).toArray();
    if (lines.isEmpty())
        return DemoAnswer::validation(
            {{QStringLiteral("lines"), QStringLiteral("Eine Rechnung braucht mindestens eine Position.")}});
    // The list is a whitelist: keys outside it, such as status or paidAmount, are not copied from
    // the body here. The fields are replaced rather than merged, because inserting an undefined
    // value removes the key from a QJsonObject. A save that leaves out "notes" therefore deletes
    // the notes.
    for (const char *key : {"customerId", "customerName", "customerPersonName", "customerEmail",
                            "customerGender", "customerUidNumber", "customerCommercialRegisterNumber",
                            "customerAddressLine", "customerPostalCode", "customerCity", "customerCountry",
                            "invoiceDate", "dueDate", "currency", "notes"})
        invoice.insert(QLatin1String(key), body.value(QLatin1String(key)));
    DocumentSave::takeLines(lines, invoice, smallBusiness);
    return std::nullopt;
}

// Builds the draft completely in memory and inserts it only after the content and the number have
// passed, so a refused request leaves no half-made invoice behind.
DemoAnswer createInvoice(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> bodyRefusal;
    const std::optional<QJsonObject> body = DocumentSave::createBody(store, request, bodyRefusal);
    if (!body)
        return *bodyRefusal;
    const qint64 companyId = body->value(QStringLiteral("companyId")).toInteger();
    QJsonObject invoice = DocumentSave::newDraft(companyId);
    // These starting values are set by the service; takeContent does not copy these keys from the
    // body, so a client cannot create an invoice that is already paid.
    invoice.insert(QStringLiteral("documentType"), QStringLiteral("INVOICE"));
    invoice.insert(QStringLiteral("paymentStatus"), QStringLiteral("OPEN"));
    invoice.insert(QStringLiteral("paidAmount"), 0);
    if (const std::optional<DemoAnswer> refusal =
            takeContent(*body, invoice, smallBusinessCompany(store, companyId)))
        return *refusal;
    QString number = text(*body, "invoiceNumber");
    // A blank number asks for the next one in the series, while a number typed by the user must be
    // unused. The date parsed here is known to be valid, since takeContent has already refused a
    // bad one. The 0 stands for no exception, as the new invoice has no id yet.
    if (number.isEmpty())
        number = nextNumber(store, companyId, QDate::fromString(text(*body, "invoiceDate"), Qt::ISODate));
    else if (numberTaken(store, companyId, number, 0))
        return DemoAnswer::validation({{QStringLiteral("invoiceNumber"),
                                        QStringLiteral("Diese Rechnungsnummer ist bereits vergeben.")}});
    invoice.insert(QStringLiteral("invoiceNumber"), number);
    // The name is copied into the invoice when it is created. Editing starts from the stored
    // record and does not refresh this copy.
    invoice.insert(QStringLiteral("companyName"),
                   store.companies.value(companyId).value(QStringLiteral("name")));
    // Has to follow takeContent, because the open amount depends on the amounts of the lines taken
    // there.
    DemoDocuments::settleOpenAmount(invoice);
    DocumentSave::stampCreated(store, invoice);
    const qint64 id = store.invoices.insert(invoice);
    // Read back from the store, so that the history entry and the answer are made from the record
    // as stored and not from the local draft.
    const QJsonObject created = store.invoices.value(id);
    DemoHistory::add(store, DemoHistory::Subject::invoice, created, request.userId, QStringLiteral("CREATED"),
                     QStringLiteral("Rechnung erstellt · ") + text(created, "companyName"),
                     QStringLiteral("Unternehmen: ") + text(created, "companyName") +
                         QStringLiteral("\nKunde: ") + text(created, "customerName"));
    return DemoAnswer::json(DemoDocuments::invoiceView(created, store.today()), 201);
}

// The invoice of the path when the caller may see it.
std::optional<QJsonObject> pathInvoice(DemoStore &store, const DemoRequest &request,
                                       std::optional<DemoAnswer> &refusal)
{
    return DocumentSave::pathDocument(store, store.invoices, request, kNotFound, refusal);
}

// The common last step for editing and finalising: raises the version by one, stamps the change,
// replaces the record and returns the view for the client. The invoice is passed by value, so the
// caller's own object keeps the old version and time. Call it only after the checks have passed,
// as it makes none itself.
QJsonObject stored(DemoStore &store, qint64 id, QJsonObject invoice)
{
    invoice.insert(QStringLiteral("version"), invoice.value(QStringLiteral("version")).toInteger() + 1);
    invoice.insert(QStringLiteral("updatedAt"), DemoStore::timestamp(store.now()));
    store.invoices.replace(id, invoice);
    return DemoDocuments::invoiceView(invoice, store.today());
}

// The checks run from the outside in: the invoice and the access to it, the body, the version, the
// permitted action, the content and finally the number. The history and the store are written only
// after the last of them.
DemoAnswer updateInvoice(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> invoice = pathInvoice(store, request, refusal);
    if (!invoice)
        return *refusal;
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    // Checked before the permitted actions, so a caller with an outdated copy is told to reload
    // instead of being told that editing is forbidden.
    if (staleVersion(*body, *invoice))
        return staleAnswer();
    // A draft, or a finalised invoice that was unlocked for changes.
    if (!DemoDocuments::invoiceView(*invoice, store.today())
             .value(QStringLiteral("allowedActions"))
             .toArray()
             .contains(QStringLiteral("EDIT")))
        return notAllowed(QStringLiteral("Diese Rechnung kann nicht bearbeitet werden."));
    const qint64 companyId = invoice->value(QStringLiteral("companyId")).toInteger();
    // Starting from the stored record keeps what takeContent does not write, such as the payment
    // status and the company.
    QJsonObject updated = *invoice;
    if (const std::optional<DemoAnswer> contentRefusal =
            takeContent(*body, updated, smallBusinessCompany(store, companyId)))
        return *contentRefusal;
    // Unlike creation, a blank number here keeps the existing one and does not draw a new one from
    // the series.
    const QString number = text(*body, "invoiceNumber");
    if (!number.isEmpty()) {
        // The invoice's own id is left out of the search, so saving it with its number unchanged
        // is accepted.
        if (numberTaken(store, companyId, number, request.idParam()))
            return DemoAnswer::validation({{QStringLiteral("invoiceNumber"),
                                            QStringLiteral("Diese Rechnungsnummer ist bereits vergeben.")}});
        updated.insert(QStringLiteral("invoiceNumber"), number);
    }
    // Needed again on each save, because changed lines can change the total while the paid amount
    // stays.
    DemoDocuments::settleOpenAmount(updated);
    // The entry is filed with the invoice as it was before the edit, but its text names the
    // customer from the new content.
    DemoHistory::add(store, DemoHistory::Subject::invoice, *invoice, request.userId,
                     QStringLiteral("UPDATED"), QStringLiteral("Rechnung bearbeitet"),
                     QStringLiteral("Positionen und Angaben für ") + text(updated, "customerName") +
                         QStringLiteral(" gespeichert"));
    return DemoAnswer::json(stored(store, request.idParam(), updated));
}

// Gives the invoice a number if it has none, moves a draft to finalised, freezes its content, and
// then stores record and PDF. The steps build on each other: the number goes into the file name,
// and the file name goes into the snapshot and the history.
DemoAnswer finalizeInvoice(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> invoice = pathInvoice(store, request, refusal);
    if (!invoice)
        return *refusal;
    // The body is optional here: without readable JSON the version check is skipped and the
    // invoice is finalised as it is stored.
    const std::optional<QJsonObject> body = request.jsonObject();
    if (body && staleVersion(*body, *invoice))
        return staleAnswer();
    // A draft, or a finalised invoice that was unlocked for changes and is finalised again.
    if (!DemoDocuments::invoiceView(*invoice, store.today())
             .value(QStringLiteral("allowedActions"))
             .toArray()
             .contains(QStringLiteral("FINALIZE")))
        return notAllowed(QStringLiteral("Diese Rechnung kann nicht finalisiert werden."));
    QJsonObject finalized = *invoice;
    const qint64 companyId = invoice->value(QStringLiteral("companyId")).toInteger();
    // Only a missing number is filled in, so an invoice that is finalised a second time keeps the
    // one it had.
    if (text(finalized, "invoiceNumber").isEmpty())
        finalized.insert(
            QStringLiteral("invoiceNumber"),
            nextNumber(store, companyId, QDate::fromString(text(finalized, "invoiceDate"), Qt::ISODate)));
    // One timestamp serves both the snapshot and the PDF time, so the two cannot differ by a
    // moment.
    const QString now = DemoStore::timestamp(store.now());
    // An unlocked invoice that was sent stays sent; it is locked again with its new content.
    if (text(finalized, "status") == QLatin1String("DRAFT")) {
        finalized.insert(QStringLiteral("status"), QStringLiteral("FINALIZED"));
        QJsonObject &event = DemoHistory::add(
            store, DemoHistory::Subject::invoice, *invoice, request.userId, QStringLiteral("STATUS_CHANGED"),
            QStringLiteral("Status geändert"), QStringLiteral("Status von Entwurf auf Finalisiert gesetzt"));
        // Filled in before further entries are added below, so the reference is not held across
        // another change to the history.
        event.insert(QStringLiteral("previousValue"), QStringLiteral("Entwurf"));
        event.insert(QStringLiteral("newValue"), QStringLiteral("Finalisiert"));
    }
    // Must come after the number is assigned. RE-2026-0007, for example, gives
    // "Rechnung-RE-2026-0007.pdf".
    const QString file =
        QStringLiteral("Rechnung-") + text(finalized, "invoiceNumber") + QStringLiteral(".pdf");
    DocumentSave::finalizeSnapshot(finalized, file, now);
    finalized.insert(QStringLiteral("pdfGeneratedAt"), now);
    DemoHistory::add(
        store, DemoHistory::Subject::invoice, *invoice, request.userId, QStringLiteral("LOCKED"),
        QStringLiteral("Rechnung gesperrt"),
        QStringLiteral("Nach dem Finalisieren sind Änderungen nur mehr über eine Gutschrift möglich."));
    DemoHistory::add(store, DemoHistory::Subject::invoice, *invoice, request.userId,
                     QStringLiteral("PDF_STORED"), QStringLiteral("PDF gespeichert"), file);
    // The view is taken as the record is written, before the PDF is stored, and is what the client
    // receives.
    const QJsonObject view = stored(store, request.idParam(), finalized);
    storeDocumentPdf(store, finalized, DemoPdfKind::invoice);
    return DemoAnswer::json(view);
}

// The service renders what it is given, saved or not; the gross follows the given net and tax.
DemoAnswer previewPdf(const DemoStore &store, QJsonObject invoice)
{
    // The parameter is a copy, so removing the gross affects neither the request's body nor the
    // saved invoice.
    invoice.remove(QStringLiteral("grossAmount"));
    const QByteArray pdf = documentPdf(store, invoice, DemoPdfKind::invoice);
    return DemoAnswer::json(
        QJsonObject{{QStringLiteral("pdfDataUrl"),
                     QStringLiteral("data:application/pdf;base64,") + QString::fromLatin1(pdf.toBase64())}});
}

DemoAnswer previewNewInvoice(DemoStore &store, const DemoRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    if (!body)
        return DemoAnswer::invalidBody();
    // A missing company id reads as 0 and goes through the same access check as a real one.
    const qint64 companyId = body->value(QStringLiteral("companyId")).toInteger();
    if (!store.hasCompanyAccess(request.userId, companyId))
        return DemoAnswer::forbidden();
    return previewPdf(store, *body);
}

DemoAnswer previewSavedInvoice(DemoStore &store, const DemoRequest &request)
{
    std::optional<DemoAnswer> refusal;
    const std::optional<QJsonObject> invoice = pathInvoice(store, request, refusal);
    if (!invoice)
        return *refusal;
    // Unsaved edits are rendered as they stand; what the body leaves out comes from the invoice.
    QJsonObject shown = *invoice;
    // Without a readable body the saved invoice is previewed unchanged.
    const std::optional<QJsonObject> body = request.jsonObject();
    if (body) {
        // A null invoice number does not overwrite the saved one, whereas null in another field
        // does: {"invoiceNumber": null, "notes": null} keeps the number and blanks the notes. The
        // merge covers the top level only, so a "lines" array in the body replaces the saved lines
        // as a whole.
        for (auto it = body->begin(); it != body->end(); ++it) {
            if (!it.value().isNull() || it.key() != QLatin1String("invoiceNumber"))
                shown.insert(it.key(), it.value());
        }
    }
    return previewPdf(store, shown);
}

} // namespace

void registerInvoiceSaveRoutes(DemoService &service)
{
    DemoStore &store = service.store();
    service.route(
        QStringLiteral("POST"), QStringLiteral("/api/invoices"), Access::signedIn,
        [&store](const DemoRequest &request) { return createInvoice(store, request); },
        DemoService::idempotencyKey);
    service.route(
        QStringLiteral("PUT"), QStringLiteral("/api/invoices/:id"), Access::signedIn,
        [&store](const DemoRequest &request) { return updateInvoice(store, request); }, DemoService::version);
    service.route(
        QStringLiteral("PATCH"), QStringLiteral("/api/invoices/:id/finalize"), Access::signedIn,
        [&store](const DemoRequest &request) { return finalizeInvoice(store, request); },
        DemoService::version | DemoService::idempotencyKey);
    service.route(QStringLiteral("POST"), QStringLiteral("/api/invoices/preview/pdf"), Access::signedIn,
                  [&store](const DemoRequest &request) { return previewNewInvoice(store, request); });
    service.route(QStringLiteral("POST"), QStringLiteral("/api/invoices/:id/preview/pdf"), Access::signedIn,
                  [&store](const DemoRequest &request) { return previewSavedInvoice(store, request); });
}

} // namespace torvana::demo
