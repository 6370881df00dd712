#pragma once

#include "documents/document_recipient_draft.h"
#include "documents/invoice_line_amounts.h"
#include "documents/invoice_line_draft.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace torvana {

// The invoice editor's form as the service is told about it. Texts are as typed; the
// body trims them.
struct InvoiceRequestForm
{
    qint64 companyId = 0;
    // The saved invoice; none for a new one.
    std::optional<QJsonObject> invoice;
    QString invoiceNumber;
    QString automaticInvoiceNumber;
    bool structuredRecipient = true;
    // Names (structured recipient) and the contact fields both recipient kinds share.
    DocumentRecipientDraft recipient;
    // The free-text recipient's two name fields.
    QString customerName;
    QString customerPersonName;
    std::optional<QJsonObject> linkedCustomer;
    bool recipientEditedByHand = false;
    QString invoiceDate; // "dd.MM.yyyy"
    QString dueDate;
    QString currency = QStringLiteral("EUR");
    InvoiceTotals totals;
    QString notesMarkup;
    QList<InvoiceLineDraft> lines;
    bool smallBusiness = false;
};

// The customer id the invoice keeps: the linked customer's, else the saved invoice's as
// long as the recipient was not retyped; none otherwise.
std::optional<qint64> invoiceRequestCustomerId(const InvoiceRequestForm &form);

// The JSON body of a create or a save. `invoiceCustomer` is the customer the recipient was
// just stored as; without it the linked customer fills what the form leaves blank.
QJsonObject invoiceRequestBody(const InvoiceRequestForm &form,
                               const std::optional<QJsonObject> &invoiceCustomer = std::nullopt);

// The template of a recurring series made from the body: no number, a fresh draft, no version.
QJsonObject recurringInvoiceTemplate(QJsonObject body);

} // namespace torvana
