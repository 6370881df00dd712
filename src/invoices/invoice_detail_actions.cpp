/*
 * Turns an invoice's JSON into what the detail view needs: permissions, the ordered action list,
 * display texts and the body of a preview request. The functions keep no state and leave the
 * invoice untouched, so they can be called in any order and must be called again once the invoice
 * changes. Permission questions go through documentAllows, mostly with a fallback worked out from
 * the lock flag. invoiceDetailActions combines these answers into a list, from which
 * invoiceHandsetPrimaryAction then picks a single entry. The preview body and the tax check both
 * read the lines through sortedInvoiceLines.
 */
#include "invoices/invoice_detail_actions.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/vienna_time.h"
#include "documents/document_amount_texts.h"
#include "documents/document_contract.h"
#include "documents/document_detail_rules.h"
#include "documents/document_recipient_names.h"
#include "documents/invoice_status_rules.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>

namespace torvana {

namespace {

// Trimmed text, or null when nothing is left.
QJsonValue textOrNull(const QJsonObject &map, const char *key)
{
    // Trimming comes first, so a value of blanks only also becomes null, and "  A1 " is passed on
    // as "A1".
    const QString value = text(map, key).trimmed();
    return value.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}

// Only full payment counts. A "PARTIALLY_PAID" invoice is still unpaid here and is offered "Als
// bezahlt markieren".
bool isPaid(const QJsonObject &invoice)
{
    return text(invoice, "paymentStatus") == QLatin1String("PAID");
}

// Asks for the effective status instead of reading the raw "status" field.
bool isCancelled(const QJsonObject &invoice)
{
    return documentEffectiveStatus(invoice) == QLatin1String("CANCELLED");
}

} // namespace

bool isInvoiceLocked(const QJsonObject &invoice)
{
    return documentLockedFlag(invoice);
}

bool isCreditNoteInvoice(const QJsonObject &invoice)
{
    return text(invoice, "documentType") == QLatin1String("CREDIT_NOTE");
}

// An invoice without a company id takes the selected id as its default and so counts as belonging
// to it. With company 7 selected, companyId 9 gives false and a missing companyId gives true.
// Without a selection the answer is false.
bool invoiceBelongsToCompany(const QJsonObject &invoice, std::optional<qint64> selectedCompanyId)
{
    if (!selectedCompanyId)
        return false;
    return asInt(invoice.value(QLatin1String("companyId")), *selectedCompanyId) == *selectedCompanyId;
}

// Tells an invoice reopened for changes from a plain draft: both may be editable, but only the
// former has left the DRAFT stage. The fallback is false, so the lock flag alone does not make an
// invoice count as unlocked.
bool isInvoiceUnlocked(const QJsonObject &invoice)
{
    return documentContract(invoice).lifecycleStatus != QLatin1String("DRAFT") &&
           documentAllows(invoice, QStringLiteral("EDIT"), false);
}

bool canEditInvoiceHeader(const QJsonObject &invoice)
{
    return documentAllows(invoice, QStringLiteral("EDIT"), !isInvoiceLocked(invoice));
}

// The fallback ties payment to a locked invoice that is not cancelled; a draft has no payment
// status to change yet.
bool canChangeInvoicePayment(const QJsonObject &invoice)
{
    return documentAllows(invoice, QStringLiteral("UPDATE_PAYMENT_STATUS"),
                          isInvoiceLocked(invoice) && !isCancelled(invoice));
}

// Apart from credit notes, which give false, this is the plain opposite of
// canChangeInvoicePayment. A change to that rule changes this answer too.
bool invoicePaymentStatusNeedsFinalize(const QJsonObject &invoice)
{
    return !isCreditNoteInvoice(invoice) && !canChangeInvoicePayment(invoice);
}

// Permission to view comes first, then the question whether a stored PDF exists. If the invoice
// carries a list of allowed actions, the snapshot state decides; otherwise the lock flag stands in
// for it.
bool invoiceUsesStoredPdf(const QJsonObject &invoice)
{
    if (!documentAllows(invoice, QStringLiteral("VIEW_PDF"), true))
        return false;
    return documentContract(invoice).hasAllowedActions ? isDocumentSnapshotReady(invoice)
                                                       : isInvoiceLocked(invoice);
}

// Uses the same action name and fallback as mayFinalize in invoiceDetailActions. Keep both alike,
// or preview and detail view will disagree about finalizing.
bool invoicePreviewOffersFinalize(const QJsonObject &invoice)
{
    return documentAllows(invoice, QStringLiteral("FINALIZE"), !isInvoiceLocked(invoice));
}

// Builds the list in display order: payment, delivery, reuse, change. Going by the fallbacks, an
// unsent draft of the selected company gets finalize, send (primary), preview, xml, duplicate,
// recurring and delete. Once it is locked, sent and unpaid, the payment toggle becomes primary and
// finalize and delete drop out.
QList<InvoiceDetailAction> invoiceDetailActions(const QJsonObject &invoice,
                                                std::optional<qint64> selectedCompanyId)
{
    const bool locked = isInvoiceLocked(invoice);
    const bool creditNote = isCreditNoteInvoice(invoice);
    const bool cancelled = isCancelled(invoice);
    const bool paid = isPaid(invoice);
    const bool sent = invoiceHasBeenSent(invoice);
    const bool ownCompany = invoiceBelongsToCompany(invoice, selectedCompanyId);
    const auto allows = [&invoice](const char *name, bool fallback) {
        return documentAllows(invoice, QLatin1String(name), fallback);
    };
    const bool mayFinalize = allows("FINALIZE", !locked);
    const bool maySend = allows("SEND", !locked);
    // Sending is also offered when only finalizing is allowed, so mayFinalize always implies
    // sendShown. The primary flag of "finalize" builds on that.
    const bool sendShown = allows("EMAIL_PREPARE", !locked) || maySend || mayFinalize;
    // A credit note can't be credited again, whatever its allowed actions say.
    const bool mayCredit = !creditNote && allows("CREATE_CREDIT_NOTE", locked && !cancelled);

    QList<InvoiceDetailAction> actions;
    // The id is the key by which other code recognises an action, while labels may vary with the
    // state. invoiceHandsetPrimaryAction looks for "dunning" and "payment-toggle", so renaming
    // those ids would silently change its choice. An action without a sheet label of its own keeps
    // an empty one.
    const auto add = [&actions](const char *id, InvoiceActionGroup group, const QString &label,
                                const QString &description, bool primary = false,
                                const QString &sheetLabel = QString()) {
        InvoiceDetailAction action;
        action.id = QLatin1String(id);
        action.group = group;
        action.label = label;
        action.sheetLabel = sheetLabel;
        action.description = description;
        action.primary = primary;
        actions.append(action);
    };
    if (canChangeInvoicePayment(invoice)) {
        // One id covers both directions; only the texts follow the current state. Highlighted just
        // for an invoice that has gone out and is still unpaid.
        add("payment-toggle", InvoiceActionGroup::payment,
            paid ? QStringLiteral("Als unbezahlt markieren") : QStringLiteral("Als bezahlt markieren"),
            paid ? QStringLiteral("Zählt danach wieder als offen.")
                 : QStringLiteral("Zählt danach nicht mehr als offen."),
            !creditNote && sent && !paid);
        add("payment-choose", InvoiceActionGroup::payment, QStringLiteral("Zahlung wählen"),
            QStringLiteral("Zum Beispiel „Teilweise bezahlt“."), false,
            QStringLiteral("Zahlungsstatus wählen"));
    }
    if (invoiceCanBeDunned(invoice) && ownCompany)
        add("dunning", InvoiceActionGroup::payment, QStringLiteral("Mahnen"),
            QStringLiteral("Zahlungserinnerung oder Mahnung erstellen."));
    // As sendShown is true whenever this line is reached, finalize is primary exactly when the
    // invoice was sent before, for example after it was unlocked for changes. For an unsent
    // invoice the highlight goes to "send" instead.
    if (mayFinalize)
        add("finalize", InvoiceActionGroup::delivery, QStringLiteral("Finalisieren"),
            QStringLiteral("Speichert den Stand unveränderlich als PDF."), !(sendShown && !sent));
    if (sendShown)
        add("send", InvoiceActionGroup::delivery,
            sent ? QStringLiteral("Erneut senden") : QStringLiteral("E-Mail senden"), QString(), !sent);
    if (allows("VIEW_PDF", true))
        add("preview", InvoiceActionGroup::delivery, QStringLiteral("PDF-Vorschau"),
            QStringLiteral("Ansehen, teilen oder drucken."));
    if (invoiceUsesStoredPdf(invoice))
        add("pdf", InvoiceActionGroup::delivery, QStringLiteral("PDF öffnen"),
            QStringLiteral("Öffnet das PDF in einer anderen App."));
    // Added without any condition, so the returned list is never empty.
    add("xml", InvoiceActionGroup::delivery, QStringLiteral("XML öffnen"),
        QStringLiteral("E-Rechnung im österreichischen Format."), false,
        QStringLiteral("eBInterface-XML öffnen"));
    if (!creditNote)
        add("duplicate", InvoiceActionGroup::reuse, QStringLiteral("Duplizieren"),
            QStringLiteral("Neue Rechnung mit denselben Positionen."));
    if (!creditNote && ownCompany)
        add("recurring", InvoiceActionGroup::reuse, QStringLiteral("Wiederkehrenden Auftrag erstellen"),
            QStringLiteral("Nimmt diese Rechnung als Vorlage."));
    if (allows("UNLOCK", locked && !creditNote))
        add("unlock", InvoiceActionGroup::change, QStringLiteral("Rechnung entsperren"),
            QStringLiteral("Zum Ändern; danach neu finalisieren."));
    if (mayCredit)
        add("credit-note", InvoiceActionGroup::change, QStringLiteral("Gutschrift erstellen"),
            QStringLiteral("Storniert und gleicht die Rechnung aus."));
    if (allows("DELETE", !locked)) {
        add("delete", InvoiceActionGroup::change, QStringLiteral("Rechnung löschen"),
            QStringLiteral("Löscht die Rechnung samt Verlauf endgültig."));
        // Marks the entry appended just above; another add in between would put the flag on the
        // wrong action.
        actions.last().destructive = true;
    }
    return actions;
}

// Picks the one action to stand out on a handset. Dunning takes the place of the payment toggle,
// or fills the gap when nothing is primary, but it does not displace "send" or "finalize". With
// toggle (primary) and dunning in the list the result is dunning; with send (primary) and dunning
// it is send. If several actions are primary, the first in list order wins.
std::optional<InvoiceDetailAction> invoiceHandsetPrimaryAction(const QList<InvoiceDetailAction> &actions)
{
    const auto primary = std::find_if(actions.cbegin(), actions.cend(),
                                      [](const InvoiceDetailAction &a) { return a.primary; });
    const auto dunning = std::find_if(actions.cbegin(), actions.cend(), [](const InvoiceDetailAction &a) {
        return a.id == QLatin1String("dunning");
    });
    if (dunning != actions.cend() &&
        (primary == actions.cend() || primary->id == QLatin1String("payment-toggle")))
        return *dunning;
    if (primary != actions.cend())
        return *primary;
    return std::nullopt;
}

// Orders by position, then by id where positions are equal. Position/id pairs 2/5, 1/9, 1/4 come
// out as 1/4, 1/9, 2/5. Lines equal in both keep their incoming order, so repeated calls give the
// same sequence.
QList<QJsonObject> sortedInvoiceLines(const QJsonObject &invoice)
{
    QList<QJsonObject> lines;
    for (const QJsonValue &line : invoice.value(QLatin1String("lines")).toArray())
        lines.append(asMap(line));
    std::stable_sort(lines.begin(), lines.end(), [](const QJsonObject &a, const QJsonObject &b) {
        const qint64 left = asInt(a.value(QLatin1String("position")));
        const qint64 right = asInt(b.value(QLatin1String("position")));
        if (left != right)
            return left < right;
        return asInt(a.value(QLatin1String("id"))) < asInt(b.value(QLatin1String("id")));
    });
    return lines;
}

// Hides the generated sentence about the source offer. With offer "A-12", the notes "Erstellt aus
// Angebot A-12. Danke." become "Danke.". The closing dot belongs to the search text, so offer
// "A-1" does not cut into a sentence about "A-12". The last trim removes the blank left behind.
QString visibleInvoiceNotes(const QJsonObject &invoice)
{
    QString notes = text(invoice, "notes").trimmed();
    const QString source = text(invoice, "sourceOfferNumber").trimmed();
    if (source.isEmpty())
        return notes;
    // Plain text, never a pattern: the offer number comes from data.
    notes.remove(QStringLiteral("Erstellt aus Angebot ") + source + QLatin1Char('.'));
    return notes.trimmed();
}

// Copies the invoice field by field into a new body, so fields not named here are not sent.
// Optional texts become null when blank, while customer name, invoice date and line descriptions
// stay strings even when empty.
QJsonObject invoicePreviewRequest(const QJsonObject &invoice, qint64 fallbackCompanyId)
{
    QJsonObject body;
    // Without a known version the key is left out altogether, unlike the optional fields below,
    // which are sent as null.
    if (const std::optional<qint64> version = documentContract(invoice).version)
        body.insert(QStringLiteral("version"), *version);
    body.insert(QStringLiteral("companyId"),
                asInt(invoice.value(QLatin1String("companyId")), fallbackCompanyId));
    body.insert(QStringLiteral("invoiceNumber"), textOrNull(invoice, "invoiceNumber"));
    const qint64 customerId = asInt(invoice.value(QLatin1String("customerId")));
    // Ids start at 1; zero or a negative number means no linked customer and is sent as null. Line
    // ids follow the same rule.
    body.insert(QStringLiteral("customerId"), customerId >= 1 ? QJsonValue(customerId) : QJsonValue());
    body.insert(QStringLiteral("customerName"), text(invoice, "customerName"));
    body.insert(QStringLiteral("customerPersonName"), textOrNull(invoice, "customerPersonName"));
    body.insert(QStringLiteral("customerEmail"), textOrNull(invoice, "customerEmail"));
    const std::optional<QString> gender =
        normalizeCustomerGender(invoice.value(QLatin1String("customerGender")));
    body.insert(QStringLiteral("customerGender"), gender ? QJsonValue(*gender) : QJsonValue());
    for (const char *key : {"customerUidNumber", "customerCommercialRegisterNumber", "customerAddressLine",
                            "customerPostalCode", "customerCity"})
        body.insert(QLatin1String(key), textOrNull(invoice, key));
    const QString country = text(invoice, "customerCountry").trimmed();
    body.insert(QStringLiteral("customerCountry"),
                country.isEmpty() ? QStringLiteral("Österreich") : country);
    body.insert(QStringLiteral("invoiceDate"), text(invoice, "invoiceDate"));
    body.insert(QStringLiteral("dueDate"), textOrNull(invoice, "dueDate"));
    body.insert(QStringLiteral("status"),
                asString(invoice.value(QLatin1String("status")), QStringLiteral("DRAFT")));
    body.insert(QStringLiteral("paymentStatus"),
                asString(invoice.value(QLatin1String("paymentStatus")), QStringLiteral("OPEN")));
    body.insert(QStringLiteral("currency"),
                asString(invoice.value(QLatin1String("currency")), QStringLiteral("EUR")));
    body.insert(QStringLiteral("netAmount"), asDouble(invoice.value(QLatin1String("netAmount"))));
    body.insert(QStringLiteral("taxAmount"), asDouble(invoice.value(QLatin1String("taxAmount"))));
    body.insert(QStringLiteral("notes"), textOrNull(invoice, "notes"));
    QJsonArray lines;
    // The lines go out in sorted order, but each keeps its stored position and is not renumbered.
    for (const QJsonObject &line : sortedInvoiceLines(invoice)) {
        QJsonObject entry;
        const qint64 id = asInt(line.value(QLatin1String("id")));
        entry.insert(QStringLiteral("id"), id >= 1 ? QJsonValue(id) : QJsonValue());
        entry.insert(QStringLiteral("position"), asInt(line.value(QLatin1String("position"))));
        entry.insert(QStringLiteral("serviceCode"), textOrNull(line, "serviceCode"));
        entry.insert(QStringLiteral("description"), text(line, "description"));
        for (const char *key : {"serviceDetails", "serviceDate", "unitType", "customUnitName"})
            entry.insert(QLatin1String(key), textOrNull(line, key));
        for (const char *key : {"quantity", "unitPrice", "taxRatePercent"})
            entry.insert(QLatin1String(key), asDouble(line.value(QLatin1String(key))));
        lines.append(entry);
    }
    body.insert(QStringLiteral("lines"), lines);
    return body;
}

// The linked customer's address comes first, then the invoice's own, then that of the latest
// delivery. A customer without an address falls through to the invoice.
QString preferredInvoiceRecipientEmail(const QJsonObject &invoice,
                                       const std::optional<QJsonObject> &linkedCustomer)
{
    if (linkedCustomer) {
        const QString email = text(*linkedCustomer, "email").trimmed();
        if (!email.isEmpty())
            return email;
    }
    const QJsonValue own = invoice.value(QLatin1String("customerEmail"));
    // Presence decides here, not content: an own address that is present but blank returns an
    // empty text and the latest delivery is not consulted.
    if (!isAbsent(own))
        return asString(own).trimmed();
    return text(asMap(invoice.value(QLatin1String("latestEmailDelivery"))), "recipientEmail").trimmed();
}

// Without a send time the result is empty, even if a recipient is known. The recipient part is
// added only when there is one.
QString invoiceDeliveryText(const QJsonObject &delivery)
{
    const QString sentAt = text(delivery, "sentAt").trimmed();
    if (delivery.isEmpty() || sentAt.isEmpty())
        return QString();
    QString line = QStringLiteral("Versendet am ") + formatServiceDateTime(sentAt);
    const QString recipient = text(delivery, "recipientEmail").trimmed();
    if (!recipient.isEmpty())
        line += QStringLiteral(" an ") + recipient;
    return line;
}

bool invoiceDeliveryTrouble(const QJsonObject &delivery)
{
    // Upper-casing first makes the comparison independent of case, so "bounced" counts as well.
    const QString status = text(delivery, "status").toUpper();
    return status == QLatin1String("BOUNCED") || status == QLatin1String("COMPLAINT") ||
           status == QLatin1String("FAILED");
}

QString invoicePaymentLabel(const QJsonObject &invoice)
{
    const QJsonValue value = invoice.value(QLatin1String("paymentStatus"));
    if (isAbsent(value))
        return QStringLiteral("-");
    static const QHash<QString, QString> words{
        {QStringLiteral("OPEN"), QStringLiteral("Offen")},
        {QStringLiteral("PARTIALLY_PAID"), QStringLiteral("Teilweise bezahlt")},
        {QStringLiteral("PAID"), QStringLiteral("Bezahlt")},
        {QStringLiteral("OVERDUE"), QStringLiteral("Fällig")},
    };
    const QString status = asString(value);
    // A status missing from the table is shown as it came, so a new value stays visible instead of
    // turning blank.
    return words.value(status, status);
}

QString lockedInvoiceText(const QJsonObject &invoice)
{
    const QString storedAt = text(invoice, "pdfStoredAt").trimmed();
    const QString head = storedAt.isEmpty()
                             ? QStringLiteral("Das gespeicherte PDF ist der verbindliche Stand.")
                             : QStringLiteral("Gespeichertes PDF vom ") + formatServiceDateTime(storedAt) +
                                   QStringLiteral(" ist der verbindliche Stand.");
    return head + QStringLiteral(" Kopfdaten, Positionen und Löschen sind bis zur Entsperrung deaktiviert.");
}

// One rate per line, in line order and with repeats kept: two lines at 20 and one at 10 give 20,
// 20, 10.
QList<double> invoiceLineTaxRates(const QJsonObject &invoice)
{
    QList<double> rates;
    for (const QJsonObject &line : sortedInvoiceLines(invoice))
        rates.append(asDouble(line.value(QLatin1String("taxRatePercent"))));
    return rates;
}

// Passes three facts to the shared rule: the rates of the lines, the company's small-business flag
// and the tax amount stored on the invoice.
bool invoiceIsTaxFree(const QJsonObject &invoice, bool companySmallBusiness)
{
    return isSmallBusinessTaxFree(invoiceLineTaxRates(invoice), companySmallBusiness,
                                  asDouble(invoice.value(QLatin1String("taxAmount"))));
}

bool invoiceShowsRecurringLink(const QJsonObject &invoice)
{
    return asInt(invoice.value(QLatin1String("recurringInvoiceId"))) >= 1;
}

QString invoiceRecurringLinkLabel(const QJsonObject &invoice)
{
    const QJsonValue name = invoice.value(QLatin1String("recurringInvoiceName"));
    // The substitute text is used only for an absent name; one that is present but empty leaves
    // the prefix standing alone.
    return QStringLiteral("Wiederkehrend: ") +
           (isAbsent(name) ? QStringLiteral("Vorlage öffnen") : asString(name));
}

// The note is appended directly after the full stop, so it must bring its own leading blank; an
// empty note adds nothing.
QString invoiceSentMessage(bool creditNote, const QString &recipient, const QString &note)
{
    return (creditNote ? QStringLiteral("Gutschrift") : QStringLiteral("Rechnung")) +
           QStringLiteral(" wurde per E-Mail an ") + recipient + QStringLiteral(" versendet.") + note;
}

} // namespace torvana
