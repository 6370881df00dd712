#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// What the invoice detail page offers and how it reads an invoice. Everything here is
// derived from the invoice map at every use, so an action appears or goes as soon as a
// reload changes the invoice.

// The groups of the handset sheet, in the order it lists them.
enum class InvoiceActionGroup { payment, delivery, reuse, change };

// One action the page offers for an invoice; the page adds the handler.
struct InvoiceDetailAction
{
    // "payment-toggle", "payment-choose", "dunning", "finalize", "send", "preview", "pdf",
    // "xml", "duplicate", "recurring", "unlock", "credit-note" or "delete".
    QString id;
    InvoiceActionGroup group = InvoiceActionGroup::change;
    QString label;
    // A longer caption for the handset sheet; empty when the label serves.
    QString sheetLabel;
    QString description;
    // The suggested next step.
    bool primary = false;
    bool destructive = false;

    bool operator==(const InvoiceDetailAction &) const = default;
};

// "locked" is the JSON value true or a text reading "true" in any case.
bool isInvoiceLocked(const QJsonObject &invoice);
bool isCreditNoteInvoice(const QJsonObject &invoice);
// The invoice's company (the selected one when it names none) is the selected company.
bool invoiceBelongsToCompany(const QJsonObject &invoice, std::optional<qint64> selectedCompanyId);
// Finalised again after an unlock may be edited: not a draft and the service allows "EDIT".
bool isInvoiceUnlocked(const QJsonObject &invoice);

bool canEditInvoiceHeader(const QJsonObject &invoice);
bool canChangeInvoicePayment(const QJsonObject &invoice);
// The payment status could change only once the invoice is finalised.
bool invoicePaymentStatusNeedsFinalize(const QJsonObject &invoice);
// Whether the finalised PDF the service stored is shown, rather than a preview rendered
// from the current data.
bool invoiceUsesStoredPdf(const QJsonObject &invoice);
bool invoicePreviewOffersFinalize(const QJsonObject &invoice);

// The actions in the order the page shows them, each only where it applies.
QList<InvoiceDetailAction> invoiceDetailActions(const QJsonObject &invoice,
                                                std::optional<qint64> selectedCompanyId);
// The handset's main button: the first primary action, except that a primary payment
// toggle gives way to dunning.
std::optional<InvoiceDetailAction> invoiceHandsetPrimaryAction(const QList<InvoiceDetailAction> &actions);

// The lines by position, equal positions by id.
QList<QJsonObject> sortedInvoiceLines(const QJsonObject &invoice);
// The notes without the sentence naming the offer the invoice was created from.
QString visibleInvoiceNotes(const QJsonObject &invoice);
// The body from which the service renders a preview of the unsaved state.
QJsonObject invoicePreviewRequest(const QJsonObject &invoice, qint64 fallbackCompanyId);
// The address the e-mail dialog proposes: the linked customer's, else the invoice's own,
// else (only when the invoice has none at all) the last delivery's.
QString preferredInvoiceRecipientEmail(const QJsonObject &invoice,
                                       const std::optional<QJsonObject> &linkedCustomer);

// "Versendet am 03.06.2025 14:05 an office@example.at"; empty without a send time.
QString invoiceDeliveryText(const QJsonObject &delivery);
// The last delivery bounced, was complained about or failed.
bool invoiceDeliveryTrouble(const QJsonObject &delivery);
// "Offen", "Teilweise bezahlt", "Bezahlt", "Fällig", another value as sent, "-" without one.
QString invoicePaymentLabel(const QJsonObject &invoice);
// Why a locked invoice cannot be changed.
QString lockedInvoiceText(const QJsonObject &invoice);
// The lines' tax rates, for the tax label and the small-business rule.
QList<double> invoiceLineTaxRates(const QJsonObject &invoice);
// A small business's invoice without any tax.
bool invoiceIsTaxFree(const QJsonObject &invoice, bool companySmallBusiness);
// The invoice was written by a recurring series.
bool invoiceShowsRecurringLink(const QJsonObject &invoice);
// "Wiederkehrend: " and the series' name.
QString invoiceRecurringLinkLabel(const QJsonObject &invoice);
// "Rechnung wurde per E-Mail an … versendet." with the note about the customer's address.
QString invoiceSentMessage(bool creditNote, const QString &recipient, const QString &note);

} // namespace torvana
