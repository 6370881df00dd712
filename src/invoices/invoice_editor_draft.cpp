/*
 * Decides whether the form of an unsaved invoice differs from a fresh one, builds the form of a
 * copied invoice and tells why a recurring series cannot be used. The functions keep no state of
 * their own: today's date, the due days and the tax rate are passed in. The content test goes
 * through link, number, recipient, dates and currency to notes and lines, and ends at the first
 * difference. The copy starts with the recipient, from a customer record or the source's own
 * texts, and then adds dates, currency, notes and lines. Both use the same form keys, so a key
 * renamed in one must be renamed in the other.
 */
#include "invoices/invoice_editor_draft.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/custom_units.h"
#include "documents/document_draft_record.h"
#include "documents/document_editor_draft_content.h"
#include "documents/document_recipient_names.h"
#include "documents/rich_notes_markup.h"
#include "invoices/invoice_detail_actions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>

namespace torvana {

namespace {

const QString kDefaultCountry = QStringLiteral("Österreich");

bool blank(const QJsonObject &map, const char *key)
{
    return asString(map.value(QLatin1String(key))).trimmed().isEmpty();
}

// A typed date counts when it is unreadable but not blank, or reads as another day.
bool dateInputDiffers(const QString &text, const QDate &expected)
{
    if (text.trimmed().isEmpty())
        return false;
    const std::optional<QDate> date = parseFlexibleDate(text);
    return !date || *date != expected;
}

QString trimmedText(const QJsonObject &map, const char *key)
{
    return asString(map.value(QLatin1String(key))).trimmed();
}

// A gender that normalizeCustomerGender does not accept is stored as an explicit null, so the key
// is present in the form either way.
QJsonValue genderValue(const QJsonValue &gender)
{
    const std::optional<QString> normalized = normalizeCustomerGender(gender);
    return normalized ? QJsonValue(*normalized) : QJsonValue(QJsonValue::Null);
}

// Fills the recipient when no customer record is at hand. The form gets the whole name and its
// split parts, both taken from the same trimmed text. Address line, postal code and city go over
// untrimmed, unlike the other texts.
void insertRecipientFromSource(QJsonObject &form, const QJsonObject &source)
{
    const QString name = trimmedText(source, "customerName");
    const DocumentNameParts parts = splitDocumentCustomerName(name);
    form.insert(QStringLiteral("customerName"), name);
    form.insert(QStringLiteral("customerFirstName"), parts.firstName);
    form.insert(QStringLiteral("customerLastName"), parts.lastName);
    form.insert(QStringLiteral("customerEmail"), trimmedText(source, "customerEmail"));
    form.insert(QStringLiteral("customerGender"),
                genderValue(source.value(QStringLiteral("customerGender"))));
    form.insert(QStringLiteral("customerUidNumber"), trimmedText(source, "customerUidNumber"));
    form.insert(QStringLiteral("customerCommercialRegisterNumber"),
                trimmedText(source, "customerCommercialRegisterNumber"));
    form.insert(QStringLiteral("customerAddressLine"),
                asString(source.value(QStringLiteral("customerAddressLine"))));
    form.insert(QStringLiteral("customerPostalCode"),
                asString(source.value(QStringLiteral("customerPostalCode"))));
    form.insert(QStringLiteral("customerCity"), asString(source.value(QStringLiteral("customerCity"))));
    const QString country = trimmedText(source, "customerCountry");
    // Only the country has a fallback: a source with a blank one gets Österreich.
    form.insert(QStringLiteral("customerCountry"), country.isEmpty() ? kDefaultCountry : country);
}

// Numbers the lines anew from 1 in the order of the source, so positions 2, 5 and 9 become 1, 2
// and 3. Each copy is built key by key, which keeps line ids and other stored fields of the source
// out of the new invoice.
QJsonArray duplicateLines(const QJsonObject &source, bool smallBusiness, double defaultTaxRate)
{
    const QList<QJsonObject> lines = documentSourceLinesByPosition(source);
    QJsonArray copies;
    int position = 1;
    for (const QJsonObject &line : lines) {
        QJsonObject copy;
        copy.insert(QStringLiteral("position"), position++);
        for (const char *key : {"serviceCode", "description", "serviceDetails"})
            copy.insert(QLatin1String(key), asString(line.value(QLatin1String(key))));
        // A copy is new work: it never keeps the service dates of the source.
        copy.insert(QStringLiteral("serviceDate"), QString());
        copy.insert(QStringLiteral("quantity"), asDouble(line.value(QStringLiteral("quantity")), 1));
        const QString unit = trimmedText(line, "unitType");
        // The fallback is the same unit that invoiceDraftLineHasContent passes on.
        const QString unitType = unit.isEmpty() ? QStringLiteral("HOUR") : unit;
        copy.insert(QStringLiteral("unitType"), unitType);
        // The custom name belongs to the CUSTOM unit alone; one left over on a line with another
        // unit is dropped.
        copy.insert(QStringLiteral("customUnitName"),
                    unitType == QLatin1String("CUSTOM")
                        ? asString(line.value(QStringLiteral("customUnitName")))
                        : QString());
        copy.insert(QStringLiteral("unitPrice"), asDouble(line.value(QStringLiteral("unitPrice")), 0));
        // A small business gets 0 whatever the source says. Otherwise the rate of the line wins
        // over the default: 10 stays 10 when the default is 20.
        copy.insert(QStringLiteral("taxRatePercent"),
                    smallBusiness ? 0.0
                                  : asDouble(line.value(QStringLiteral("taxRatePercent")), defaultTaxRate));
        copies.append(copy);
    }
    return copies;
}

} // namespace

bool invoiceDraftLineHasContent(const QJsonObject &line, double defaultTaxRate)
{
    return documentDraftLineHasContent(line, defaultTaxRate, QStringLiteral("HOUR"), QStringLiteral("HOUR"));
}

bool invoiceDraftHasContent(const QJsonObject &form, std::optional<qint64> linkedCustomerId,
                            const InvoiceDraftDefaults &defaults)
{
    // An id below 1 counts as no link.
    if (linkedCustomerId && *linkedCustomerId >= 1)
        return true;
    // The form carries the number only when the user chose one.
    if (!blank(form, "invoiceNumber"))
        return true;
    if (documentDraftRecipientHasContent(
            form, {"customerName", "customerPersonName", "customerTitlePrefix", "customerFirstName",
                   "customerLastName", "customerTitleSuffix", "customerBusinessName", "customerEmail",
                   "customerUidNumber", "customerCommercialRegisterNumber", "customerAddressLine",
                   "customerPostalCode", "customerCity"}))
        return true;

    const QString invoiceDate = asString(form.value(QStringLiteral("invoiceDate")));
    if (dateInputDiffers(invoiceDate, defaults.today))
        return true;
    // Past the check above, the invoice date is blank or reads as today, so the base is today.
    // With today on 1 March and 14 days, a due date of 15 March is nothing new and 31 March is
    // content.
    const QDate dueBase = parseFlexibleDate(invoiceDate).value_or(defaults.today);
    if (dateInputDiffers(asString(form.value(QStringLiteral("dueDate"))),
                         dueBase.addDays(defaults.defaultDueDays)))
        return true;

    if (asString(form.value(QStringLiteral("currency")), QStringLiteral("EUR")) != QLatin1String("EUR"))
        return true;
    return documentDraftNotesOrLinesHaveContent(form, [&defaults](const QJsonObject &line) {
        return invoiceDraftLineHasContent(line, defaults.defaultTaxRate);
    });
}

QJsonObject invoiceDuplicateDraftForm(const QJsonObject &source, const std::optional<QJsonObject> &customer,
                                      int defaultDueDays, bool smallBusiness, double defaultTaxRate,
                                      const QDate &today)
{
    QJsonObject form;
    // The two sources are not mixed: with a customer given, the recipient texts of the old invoice
    // are not read.
    if (customer)
        insertDraftRecipientFromCustomer(form, *customer);
    else
        insertRecipientFromSource(form, source);
    form.insert(QStringLiteral("invoiceNumber"), QString());
    form.insert(QStringLiteral("invoiceDate"), today.toString(Qt::ISODate));
    // The payment term of the source is not carried over. A copy made on 20 January with 14 days
    // is due on 3 February, whatever the old invoice had.
    form.insert(QStringLiteral("dueDate"), today.addDays(defaultDueDays).toString(Qt::ISODate));
    form.insert(QStringLiteral("currency"),
                asString(source.value(QStringLiteral("currency")), QStringLiteral("EUR")));
    form.insert(QStringLiteral("notes"), visibleInvoiceNotes(source));
    form.insert(QStringLiteral("lines"), duplicateLines(source, smallBusiness, defaultTaxRate));
    return form;
}

std::optional<QString> recurringTemplateProblem(const QJsonObject &series, qint64 selectedCompanyId)
{
    // The company is checked first, so an archived series of another company is refused for its
    // company.
    if (asInt(series.value(QStringLiteral("companyId"))) != selectedCompanyId)
        return QStringLiteral("Diese Rechnungsvorlage gehört zu einem anderen Unternehmen.");
    // Any text in deletedAt means archived; it is not read as a date.
    if (!trimmedText(series, "deletedAt").isEmpty())
        return QStringLiteral("Diese Rechnungsvorlage ist archiviert.");
    return std::nullopt;
}

} // namespace torvana
