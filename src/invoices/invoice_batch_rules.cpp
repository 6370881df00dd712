/*
 * Decides from an invoice's JSON what a batch can do with it, and words the German texts for what
 * it cannot. Two predicates, one for sending and one for the PDF, carry all the rules;
 * selectability and the summary are derived from them. The functions keep no state, so the same
 * JSON gives the same answer on the list and in the selection bar.
 */
#include "invoices/invoice_batch_rules.h"

#include "core/json_readers.h"
#include "documents/document_contract.h"

#include <algorithm>

namespace torvana {

namespace {

QString lifecycle(const QJsonObject &invoice)
{
    return documentContract(invoice).lifecycleStatus;
}

bool isCreditNote(const QJsonObject &invoice)
{
    return asString(invoice.value(QStringLiteral("documentType"))) == QLatin1String("CREDIT_NOTE");
}

// The emptiness test matters because std::all_of is true for an empty range; without it an empty
// selection would be described as consisting of drafts or of cancelled invoices.
bool allHaveLifecycle(const QList<QJsonObject> &invoices, const QString &status)
{
    return !invoices.isEmpty() &&
           std::all_of(invoices.begin(), invoices.end(),
                       [&status](const QJsonObject &i) { return lifecycle(i) == status; });
}

} // namespace

bool canBatchSendInvoice(const QJsonObject &invoice)
{
    const DocumentContract contract = documentContract(invoice);
    const QString status = contract.lifecycleStatus;
    // Tested ahead of the allowed actions, so a listed SEND cannot bring a cancelled invoice or a
    // credit note into a batch.
    if (status == QLatin1String("CANCELLED") || isCreditNote(invoice))
        return false;
    const bool sendable = status == QLatin1String("FINALIZED") || status == QLatin1String("SENT");
    if (contract.allows(QStringLiteral("SEND"), sendable))
        return true;
    const bool draft = status == QLatin1String("DRAFT");
    // A draft has to be finalised before it can be mailed, so both actions are required; a draft
    // with FINALIZE but no EMAIL_PREPARE stays out.
    return contract.allows(QStringLiteral("FINALIZE"), draft) &&
           contract.allows(QStringLiteral("EMAIL_PREPARE"), draft);
}

bool canDownloadInvoicePdf(const QJsonObject &invoice)
{
    const DocumentContract contract = documentContract(invoice);
    if (!contract.allows(QStringLiteral("VIEW_PDF"), true))
        return false;
    // With listed actions the snapshot alone decides and the status is not consulted. Without them
    // the status decides: FINALIZED passes, DRAFT does not, and an unknown status passes too.
    if (contract.hasAllowedActions)
        return isDocumentSnapshotReady(invoice);
    return contract.lifecycleStatus != QLatin1String("DRAFT") &&
           contract.lifecycleStatus != QLatin1String("CANCELLED");
}

// One of the two abilities is enough. A finalised credit note, for instance, is never sendable but
// can still be selected for its PDF.
bool isInvoiceSelectable(const QJsonObject &invoice)
{
    return canBatchSendInvoice(invoice) || canDownloadInvoicePdf(invoice);
}

// Expects an invoice for which isInvoiceSelectable is false; it does not check that itself and
// would give the last, general reason for a selectable one as well.
QString invoiceUnselectableReason(const QJsonObject &invoice)
{
    const QString status = lifecycle(invoice);
    if (status == QLatin1String("CANCELLED"))
        return QStringLiteral("Nicht auswählbar: Stornierte Rechnungen haben weder Versand noch PDF.");
    if (status == QLatin1String("DRAFT"))
        return QStringLiteral("Nicht auswählbar: Entwürfe haben noch kein PDF.");
    return QStringLiteral("Nicht auswählbar: Für diese Rechnung gibt es weder Versand noch PDF.");
}

// An invoice can land in both lists, in one or in neither. A blocked reason is set only when its
// whole list is empty; a partial gap is left to the hint.
InvoiceSelectionSummary summarizeInvoiceSelection(const QList<QJsonObject> &selected)
{
    InvoiceSelectionSummary summary;
    summary.selected = int(selected.size());
    for (const QJsonObject &invoice : selected) {
        if (canDownloadInvoicePdf(invoice))
            summary.downloadable.append(invoice);
        if (canBatchSendInvoice(invoice))
            summary.sendable.append(invoice);
    }
    if (summary.downloadable.isEmpty())
        summary.downloadBlockedReason = allHaveLifecycle(selected, QStringLiteral("DRAFT"))
                                            ? QStringLiteral("Entwürfe haben noch kein PDF.")
                                            : QStringLiteral("Für die Auswahl ist kein PDF verfügbar.");
    if (summary.sendable.isEmpty())
        summary.sendBlockedReason =
            allHaveLifecycle(selected, QStringLiteral("CANCELLED"))
                ? QStringLiteral("Stornierte Rechnungen werden nicht gesendet.")
                : QStringLiteral("Die Auswahl kann nicht per E-Mail gesendet werden.");
    summary.hint = invoiceSelectionHint(selected, summary.downloadable, summary.sendable);
    return summary;
}

// For a draft that may be sent, a credit note with a PDF and a finalised invoice that allows both,
// the result is "1 Entwurf hat noch kein PDF. 1 Rechnung kann nicht gesendet werden."
std::optional<QString> invoiceSelectionHint(const QList<QJsonObject> &selected,
                                            const QList<QJsonObject> &downloadable,
                                            const QList<QJsonObject> &sendable)
{
    QStringList parts;
    QList<QJsonObject> withoutPdf;
    // Collects the invoices instead of only counting them, because the wording below depends on
    // whether all of them are drafts. They are compared by their whole JSON content.
    for (const QJsonObject &invoice : selected)
        if (!downloadable.contains(invoice))
            withoutPdf.append(invoice);
    const int missing = int(withoutPdf.size());
    if (missing > 0) {
        if (allHaveLifecycle(withoutPdf, QStringLiteral("DRAFT")))
            parts.append(missing == 1 ? QStringLiteral("1 Entwurf hat noch kein PDF.")
                                      : QStringLiteral("%1 Entwürfe haben noch kein PDF.").arg(missing));
        else
            parts.append(missing == 1 ? QStringLiteral("1 Rechnung hat kein PDF.")
                                      : QStringLiteral("%1 Rechnungen haben kein PDF.").arg(missing));
    }
    // Correct only while sendable is a subset of selected, as summarizeInvoiceSelection builds it.
    const int unsendable = int(selected.size() - sendable.size());
    if (unsendable > 0)
        parts.append(unsendable == 1
                         ? QStringLiteral("1 Rechnung kann nicht gesendet werden.")
                         : QStringLiteral("%1 Rechnungen können nicht gesendet werden.").arg(unsendable));
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QLatin1Char(' '));
}

} // namespace torvana
