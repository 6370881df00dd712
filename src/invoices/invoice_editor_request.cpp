/*
 * Builds the JSON body that creates or saves an invoice from the editor's form. One of two writers
 * fills the same customer keys: the structured one merges typed fields with a customer record, the
 * free-text one takes the form alone. Blank optional text becomes JSON null, so its key stays in
 * the body. Whether form.invoice is set decides how the number, the initial statuses and the
 * version are handled. A recurring template starts from a finished body and resets exactly those
 * keys.
 */
#include "invoices/invoice_editor_request.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_contract.h"
#include "documents/document_recipient_names.h"
#include "documents/invoice_status_rules.h"

#include <QJsonArray>

#include <cmath>

namespace torvana {

namespace {

const QString kRequestAustria = QStringLiteral("Österreich");

// A default-constructed QJsonValue is null, so "  " is sent as null and " Wien " as "Wien".
QJsonValue textOrNull(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QJsonValue() : QJsonValue(trimmed);
}

QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? textOrNull(*text) : QJsonValue();
}

// Rounds to two decimals, halves away from zero: 0.125 becomes 12.5, then 13, then 0.13, and
// -0.125 becomes -0.13.
double cents(double amount)
{
    return std::round(amount * 100) / 100;
}

// 0 stands for a missing record; callers accept ids from 1 upwards.
qint64 idOf(const std::optional<QJsonObject> &record)
{
    return record ? asInt(record->value(QStringLiteral("id"))) : 0;
}

// The typed field, else the customer's own value, else nothing; blank counts as absent.
QJsonValue fieldOrCustomer(const QString &field, const std::optional<QJsonObject> &customer, const char *key)
{
    const QJsonValue typed = textOrNull(field);
    // Without a customer the null goes back as it is, which also guards the dereference below.
    if (!typed.isNull() || !customer)
        return typed;
    return textOrNull(asString(customer->value(QLatin1String(key))));
}

QJsonValue customerIdValue(const InvoiceRequestForm &form)
{
    const std::optional<qint64> id = invoiceRequestCustomerId(form);
    return id ? QJsonValue(*id) : QJsonValue();
}

void insertStructuredRecipient(QJsonObject &body, const InvoiceRequestForm &form,
                               const std::optional<QJsonObject> &invoiceCustomer)
{
    // One record is used as a whole: a just-stored customer replaces the linked one, and the two
    // are not merged field by field.
    const std::optional<QJsonObject> customer = invoiceCustomer ? invoiceCustomer : form.linkedCustomer;
    const DocumentRecipientDraft &typed = form.recipient;
    const qint64 customerId = idOf(customer);
    // A record without a usable id falls back to the form's rule, which tries the linked customer
    // and then the saved invoice.
    body.insert(QStringLiteral("customerId"),
                customerId >= 1 ? QJsonValue(customerId) : customerIdValue(form));
    // The name comes from the record first, the reverse of the contact fields, where typed text
    // wins. It is written as a string even when empty, not as null.
    body.insert(QStringLiteral("customerName"),
                customer ? documentCustomerName(*customer) : typed.customerName().trimmed());
    body.insert(QStringLiteral("customerPersonName"), optionalText(typed.personNameFor(customer)));
    body.insert(QStringLiteral("customerEmail"), fieldOrCustomer(typed.email, customer, "email"));
    // Gender also prefers the record; the typed value counts when there is no customer or its
    // value does not normalize to a known one.
    std::optional<QString> gender;
    if (customer)
        gender = normalizeCustomerGender(customer->value(QStringLiteral("gender")));
    if (!gender)
        gender = typed.gender;
    body.insert(QStringLiteral("customerGender"), optionalText(gender));
    body.insert(QStringLiteral("customerUidNumber"), fieldOrCustomer(typed.uidNumber, customer, "uidNumber"));
    body.insert(QStringLiteral("customerCommercialRegisterNumber"),
                fieldOrCustomer(typed.commercialRegisterNumber, customer, "commercialRegisterNumber"));
    body.insert(QStringLiteral("customerAddressLine"),
                fieldOrCustomer(typed.addressLine, customer, "addressLine"));
    body.insert(QStringLiteral("customerPostalCode"),
                fieldOrCustomer(typed.postalCode, customer, "postalCode"));
    body.insert(QStringLiteral("customerCity"), fieldOrCustomer(typed.city, customer, "city"));
    // Three steps: typed country, customer's country, then the Austrian default, so this key does
    // not end up null.
    const QJsonValue country = fieldOrCustomer(typed.country, customer, "country");
    body.insert(QStringLiteral("customerCountry"), country.isNull() ? QJsonValue(kRequestAustria) : country);
}

// Blank fields stay null here even when a customer is linked; the link contributes its id and
// nothing else.
void insertFreeTextRecipient(QJsonObject &body, const InvoiceRequestForm &form)
{
    const DocumentRecipientDraft &typed = form.recipient;
    body.insert(QStringLiteral("customerId"), customerIdValue(form));
    const QString name = form.customerName.trimmed();
    body.insert(QStringLiteral("customerName"), name);
    // A contact person that only repeats the customer's name is no contact person.
    const QString person = form.customerPersonName.trimmed();
    // The normalized forms serve the comparison alone; the body gets the trimmed text as typed.
    const bool samePerson = normalizeDocumentCheckValue(person) == normalizeDocumentCheckValue(name);
    body.insert(QStringLiteral("customerPersonName"),
                person.isEmpty() || samePerson ? QJsonValue() : QJsonValue(person));
    body.insert(QStringLiteral("customerEmail"), textOrNull(typed.email));
    body.insert(QStringLiteral("customerGender"), optionalText(typed.gender));
    body.insert(QStringLiteral("customerUidNumber"), textOrNull(typed.uidNumber));
    body.insert(QStringLiteral("customerCommercialRegisterNumber"),
                textOrNull(typed.commercialRegisterNumber));
    body.insert(QStringLiteral("customerAddressLine"), textOrNull(typed.addressLine));
    body.insert(QStringLiteral("customerPostalCode"), textOrNull(typed.postalCode));
    body.insert(QStringLiteral("customerCity"), textOrNull(typed.city));
    const QString country = typed.country.trimmed();
    body.insert(QStringLiteral("customerCountry"), country.isEmpty() ? kRequestAustria : country);
}

} // namespace

std::optional<qint64> invoiceRequestCustomerId(const InvoiceRequestForm &form)
{
    // A linked customer wins even if the recipient was edited by hand; that flag blocks just the
    // stored id.
    const qint64 linked = idOf(form.linkedCustomer);
    if (linked >= 1)
        return linked;
    const qint64 stored = form.invoice ? asInt(form.invoice->value(QStringLiteral("customerId"))) : 0;
    // A retyped recipient may be somebody else, so keeping the old id would tie the invoice to the
    // previous customer. With stored id 42 and no link, the result is 42 before a hand edit and
    // none after it.
    if (stored >= 1 && !form.recipientEditedByHand)
        return stored;
    return std::nullopt;
}

QJsonObject invoiceRequestBody(const InvoiceRequestForm &form,
                               const std::optional<QJsonObject> &invoiceCustomer)
{
    const bool saved = form.invoice.has_value();
    QJsonObject body;
    body.insert(QStringLiteral("companyId"), form.companyId);
    // A new invoice leaves the number to the service unless the user chose one.
    const QString number = form.invoiceNumber.trimmed();
    // A saved invoice sends its number even when it equals the automatic one; for a new invoice
    // that case is sent as null.
    if (saved || isCustomInvoiceNumber(number, form.automaticInvoiceNumber))
        body.insert(QStringLiteral("invoiceNumber"), textOrNull(number));
    else
        body.insert(QStringLiteral("invoiceNumber"), QJsonValue());
    if (form.structuredRecipient)
        insertStructuredRecipient(body, form, invoiceCustomer);
    else
        insertFreeTextRecipient(body, form);
    body.insert(QStringLiteral("invoiceDate"), dateInputToIso(form.invoiceDate, todayIso()));
    // Unlike the invoice date, the due date gets no fallback to today; an empty conversion result
    // is sent as null.
    body.insert(QStringLiteral("dueDate"), textOrNull(dateInputToIso(form.dueDate)));
    // A save leaves both status keys out, so editing an invoice does not send it back to an open
    // draft.
    if (!saved) {
        body.insert(QStringLiteral("status"), QStringLiteral("DRAFT"));
        body.insert(QStringLiteral("paymentStatus"), QStringLiteral("OPEN"));
    }
    body.insert(QStringLiteral("currency"), form.currency);
    body.insert(QStringLiteral("netAmount"), cents(form.totals.net));
    body.insert(QStringLiteral("taxAmount"), cents(form.totals.tax));
    body.insert(QStringLiteral("notes"), textOrNull(form.notesMarkup));
    QJsonArray lines;
    // Line positions count from 1, in the order of the form's list.
    for (int i = 0; i < form.lines.size(); ++i)
        lines.append(form.lines.at(i).toRequest(i + 1, form.smallBusiness));
    body.insert(QStringLiteral("lines"), lines);
    if (saved) {
        // The version comes from the stored invoice, not from the form's inputs; the key is left
        // out when the contract has none.
        const std::optional<qint64> version = documentContract(*form.invoice).version;
        if (version)
            body.insert(QStringLiteral("version"), *version);
    }
    return body;
}

// Works on its own copy, so the caller's body stays as it was. Inserting replaces an existing key
// or adds a missing one, which matters for a body built from a saved invoice: it has no status
// keys but may carry a number and a version.
QJsonObject recurringInvoiceTemplate(QJsonObject body)
{
    body.insert(QStringLiteral("invoiceNumber"), QJsonValue());
    body.insert(QStringLiteral("status"), QStringLiteral("DRAFT"));
    body.insert(QStringLiteral("paymentStatus"), QStringLiteral("OPEN"));
    body.remove(QStringLiteral("version"));
    return body;
}

} // namespace torvana
