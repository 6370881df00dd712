/*
 * Converts a new document's form to and from the local draft that is stored for it, and prepares
 * form data from customers and copied documents. documentDraftRecord writes the record, and
 * readDocumentDraftRecord decides whether the stored text is applied, kept or removed. Lines
 * travel separately through the payload functions into the form's "lines" array and back. Nothing
 * here reads or writes storage: the caller acts on the outcome.
 */
#include "documents/document_draft_record.h"

#include "core/app_controller.h"
#include "core/json_readers.h"
#include "documents/document_recipient_names.h"
#include "documents/invoice_line_draft.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace torvana {

namespace {

QJsonValue draftRecordIdOrNull(const std::optional<qint64> &value)
{
    // An absent id is written as an explicit null, so the key is present in the record either way.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue draftRecordGender(const QJsonValue &gender)
{
    const std::optional<QString> normalized = normalizeCustomerGender(gender);
    return normalized ? QJsonValue(*normalized) : QJsonValue(QJsonValue::Null);
}

} // namespace

QJsonObject documentDraftRecord(const QJsonObject &form, std::optional<qint64> linkedCustomerId,
                                std::optional<qint64> selectedCompanyId, const QDateTime &savedAt,
                                const QString &draftId)
{
    QJsonObject record;
    if (!draftId.isEmpty())
        record.insert(QStringLiteral("draftId"), draftId);
    record.insert(QStringLiteral("form"), form);
    // An id below 1 is stored as null, the same as no linked customer; the company id below is
    // stored as it is given.
    record.insert(QStringLiteral("selectedCustomerId"), linkedCustomerId && *linkedCustomerId >= 1
                                                            ? QJsonValue(*linkedCustomerId)
                                                            : QJsonValue(QJsonValue::Null));
    record.insert(QStringLiteral("selectedCompanyId"), draftRecordIdOrNull(selectedCompanyId));
    // The format has milliseconds but no offset, for example 2024-03-05T09:07:00.000, so the text
    // alone does not tell the time zone.
    record.insert(QStringLiteral("savedAt"), savedAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    return record;
}

DocumentDraftRestore readDocumentDraftRecord(const std::optional<QString> &text,
                                             std::optional<qint64> selectedCompanyId)
{
    DocumentDraftRestore restore;
    // Blank text counts as no draft and keeps the outcome "nothing", while text that cannot be
    // parsed is marked for removal below.
    if (!text || text->trimmed().isEmpty())
        return restore;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    // Valid JSON whose top level is an array is also turned down, because the record must be an
    // object.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        restore.outcome = DocumentDraftRestore::Outcome::remove;
        return restore;
    }
    const QJsonObject record = document.object();
    const qint64 draftCompanyId = asInt(record.value(QStringLiteral("selectedCompanyId")));
    // Both companies must be known to differ. A draft of company 3 is kept while company 5 is
    // selected, but it goes on to be applied when no company is selected or the draft names none.
    // This test precedes the one for an empty form, so another company's draft is never marked for
    // removal because of its form.
    if (draftCompanyId >= 1 && selectedCompanyId && *selectedCompanyId != draftCompanyId) {
        restore.outcome = DocumentDraftRestore::Outcome::keep;
        return restore;
    }
    // toObject gives an empty object for a missing key or another type, so both end in the removal
    // below.
    restore.form = record.value(QStringLiteral("form")).toObject();
    if (restore.form.isEmpty()) {
        restore.outcome = DocumentDraftRestore::Outcome::remove;
        return restore;
    }
    restore.outcome = DocumentDraftRestore::Outcome::apply;
    // The id is passed on unchecked; findDocumentCustomerForDraft answers none for values below 1.
    restore.customerId = asInt(record.value(QStringLiteral("selectedCustomerId")));
    restore.draftId = asString(record.value(QStringLiteral("draftId")));
    return restore;
}

QJsonObject documentLineDraftPayload(const InvoiceLineDraft &line, int position)
{
    QJsonObject map;
    map.insert(QStringLiteral("id"), draftRecordIdOrNull(line.id));
    // The position comes from the caller's order and not from the line, so a moved line is
    // renumbered when it is stored.
    map.insert(QStringLiteral("position"), position);
    map.insert(QStringLiteral("serviceCode"), line.serviceCodeController);
    map.insert(QStringLiteral("description"), line.descriptionController);
    map.insert(QStringLiteral("serviceDetails"), line.serviceDetailsController);
    map.insert(QStringLiteral("serviceDate"), line.serviceDateController);
    map.insert(QStringLiteral("quantity"), line.quantity());
    map.insert(QStringLiteral("unitType"), line.unitType);
    map.insert(QStringLiteral("customUnitName"), line.customUnitNameController);
    map.insert(QStringLiteral("unitPrice"), line.unitPrice());
    map.insert(QStringLiteral("taxRatePercent"), line.taxRate());
    return map;
}

QJsonArray documentLinesDraftPayload(const QList<InvoiceLineDraft> &lines)
{
    QJsonArray payload;
    for (int i = 0; i < lines.size(); ++i)
        payload.append(documentLineDraftPayload(lines.at(i), i + 1));
    return payload;
}

QList<InvoiceLineDraft> documentLinesFromDraft(const QJsonObject &form)
{
    QList<InvoiceLineDraft> lines;
    // The lines keep the order of the array; the stored position is not used to sort them here.
    for (const QJsonValue &line : form.value(QStringLiteral("lines")).toArray())
        lines.append(InvoiceLineDraft::fromMap(asMap(line)));
    return lines;
}

std::optional<QJsonObject> findDocumentCustomerForDraft(const AppController &controller, qint64 customerId)
{
    if (customerId < 1)
        return std::nullopt;
    for (const QJsonObject &customer : controller.customers()) {
        if (asInt(customer.value(QStringLiteral("id"))) == customerId)
            return customer;
    }
    return std::nullopt;
}

void insertDraftRecipientFromCustomer(QJsonObject &form, const QJsonObject &customer)
{
    const DocumentNameParts parts = documentCustomerNameParts(customer);
    auto text = [&customer](const char *key) { return asString(customer.value(QLatin1String(key))); };
    // These keys are written even when the customer has no value for them, so nothing of an
    // earlier recipient is left standing under them.
    form.insert(QStringLiteral("customerName"), documentCustomerName(customer));
    form.insert(QStringLiteral("customerTitlePrefix"), text("titlePrefix"));
    form.insert(QStringLiteral("customerFirstName"), parts.firstName);
    form.insert(QStringLiteral("customerLastName"), parts.lastName);
    form.insert(QStringLiteral("customerTitleSuffix"), text("titleSuffix"));
    form.insert(QStringLiteral("customerBusinessName"), text("businessName"));
    form.insert(QStringLiteral("customerEmail"), text("email"));
    // A gender that normalizeCustomerGender does not accept is written as null, not as the raw
    // value.
    form.insert(QStringLiteral("customerGender"),
                draftRecordGender(customer.value(QStringLiteral("gender"))));
    form.insert(QStringLiteral("customerUidNumber"), text("uidNumber"));
    form.insert(QStringLiteral("customerCommercialRegisterNumber"), text("commercialRegisterNumber"));
    form.insert(QStringLiteral("customerAddressLine"), text("addressLine"));
    form.insert(QStringLiteral("customerPostalCode"), text("postalCode"));
    form.insert(QStringLiteral("customerCity"), text("city"));
    const QString country = text("country").trimmed();
    // The form needs a country, so a blank one, or one of spaces only, falls back to the default;
    // otherwise the trimmed text is used.
    form.insert(QStringLiteral("customerCountry"),
                country.isEmpty() ? QStringLiteral("Österreich") : country);
}

QList<QJsonObject> documentSourceLinesByPosition(const QJsonObject &source)
{
    QList<QJsonObject> lines;
    for (const QJsonValue &value : source.value(QStringLiteral("lines")).toArray()) {
        const QJsonObject line = value.toObject();
        // toObject turns an entry that is not an object into an empty one, so such entries are
        // dropped here as well.
        if (!line.isEmpty())
            lines.append(line);
    }
    // The sort is stable, so lines that share a position keep their array order: A at 2, B at 1
    // and C at 1 become B, C, A.
    std::stable_sort(lines.begin(), lines.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return asInt(a.value(QStringLiteral("position"))) < asInt(b.value(QStringLiteral("position")));
    });
    return lines;
}

} // namespace torvana
