/*
 * Builds the JSON body that saves an edited invoice header, together with the field checks and
 * currency rules of the form. The body holds the whole invoice, so values the form does not edit,
 * such as amounts, payment status and lines, are copied from the stored invoice while the edited
 * ones come from the header object. Optional texts are trimmed and sent as null when blank.
 */
#include "invoices/invoice_header_edit_dialog.h"

#include "core/json_readers.h"
#include "documents/document_contract.h"
#include "documents/document_recipient_names.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace torvana {

namespace {

// Text made of blanks alone becomes JSON null, so the service sees one form of an empty optional
// value.
QJsonValue trimmedOrNull(const QJsonValue &value)
{
    const QString text = asString(value).trimmed();
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// The blank test trims, but a kept value is returned exactly as stored.
QString storedOr(const QJsonValue &value, const QString &fallback)
{
    const QString text = asString(value);
    return text.trimmed().isEmpty() ? fallback : text;
}

} // namespace

QString invoiceHeaderCurrency(const QJsonValue &value)
{
    // Just a missing or null currency means EUR here; a stored blank text comes out empty.
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("EUR");
    return asString(value).trimmed().toUpper();
}

QStringList invoiceHeaderCurrencyChoices(const QString &current)
{
    QStringList choices{QStringLiteral("EUR"), QStringLiteral("CHF"), QStringLiteral("USD"),
                        QStringLiteral("GBP")};
    // An invoice in SEK, say, gets SEK, EUR, CHF, USD, GBP, so the form can show its currency
    // without changing it.
    if (!choices.contains(current))
        choices.prepend(current);
    return choices;
}

std::optional<QString> validateInvoiceHeaderEmail(const QString &text)
{
    const QString email = text.trimmed();
    // The field is optional, so empty text passes.
    if (email.isEmpty())
        return std::nullopt;
    // Checks the shape alone: text without blanks, an at sign, and after it a dot with text on
    // both sides. Static, so the pattern is built once.
    static const QRegularExpression pattern(QStringLiteral("^\\S+@\\S+\\.\\S+$"));
    if (!pattern.match(email).hasMatch())
        return QStringLiteral("Ungültige E-Mail-Adresse.");
    return std::nullopt;
}

std::optional<QString> validateInvoiceHeaderRequired(const QString &text, const QString &message)
{
    if (text.trimmed().isEmpty())
        return message;
    return std::nullopt;
}

QJsonObject invoiceHeaderLineRequest(const QJsonObject &line)
{
    QJsonObject body;
    const qint64 id = asInt(line.value(QLatin1String("id")));
    // An id below 1, such as 0, counts as no id and goes out as null.
    body.insert(QLatin1String("id"), id >= 1 ? QJsonValue(id) : QJsonValue(QJsonValue::Null));
    body.insert(QLatin1String("position"), asInt(line.value(QLatin1String("position"))));
    body.insert(QLatin1String("serviceCode"), trimmedOrNull(line.value(QLatin1String("serviceCode"))));
    body.insert(QLatin1String("description"), asString(line.value(QLatin1String("description"))).trimmed());
    body.insert(QLatin1String("serviceDetails"), trimmedOrNull(line.value(QLatin1String("serviceDetails"))));
    body.insert(QLatin1String("serviceDate"), trimmedOrNull(line.value(QLatin1String("serviceDate"))));
    body.insert(QLatin1String("quantity"), asDouble(line.value(QLatin1String("quantity"))));
    // Kept in a variable because the custom unit name below depends on it.
    const QJsonValue unitType = trimmedOrNull(line.value(QLatin1String("unitType")));
    body.insert(QLatin1String("unitType"), unitType);
    // A leftover own unit name of a line that now uses a standard unit is not sent.
    body.insert(QLatin1String("customUnitName"),
                unitType.toString() == QLatin1String("CUSTOM")
                    ? trimmedOrNull(line.value(QLatin1String("customUnitName")))
                    : QJsonValue(QJsonValue::Null));
    body.insert(QLatin1String("unitPrice"), asDouble(line.value(QLatin1String("unitPrice"))));
    body.insert(QLatin1String("taxRatePercent"), asDouble(line.value(QLatin1String("taxRatePercent"))));
    return body;
}

QJsonObject invoiceHeaderRequest(const QJsonObject &invoice, const QJsonObject &header)
{
    QJsonObject body;
    // Without a known version the key is left out altogether, not sent as null.
    if (const std::optional<qint64> version = DocumentContract::fromJson(invoice).version)
        body.insert(QLatin1String("version"), *version);
    body.insert(QLatin1String("companyId"), asInt(invoice.value(QLatin1String("companyId"))));
    const qint64 customerId = asInt(invoice.value(QLatin1String("customerId")));
    body.insert(QLatin1String("customerId"),
                customerId >= 1 ? QJsonValue(customerId) : QJsonValue(QJsonValue::Null));
    body.insert(QLatin1String("invoiceNumber"), trimmedOrNull(header.value(QLatin1String("invoiceNumber"))));
    body.insert(QLatin1String("customerName"),
                asString(header.value(QLatin1String("customerName"))).trimmed());
    // The form has no field for this name, so the stored one is passed on and survives the save.
    body.insert(QLatin1String("customerPersonName"),
                trimmedOrNull(invoice.value(QLatin1String("customerPersonName"))));
    body.insert(QLatin1String("customerEmail"), trimmedOrNull(header.value(QLatin1String("customerEmail"))));
    const std::optional<QString> gender =
        normalizeCustomerGender(header.value(QLatin1String("customerGender")));
    body.insert(QLatin1String("customerGender"), gender ? QJsonValue(*gender) : QJsonValue(QJsonValue::Null));
    for (const char *key : {"customerUidNumber", "customerCommercialRegisterNumber", "customerAddressLine",
                            "customerPostalCode", "customerCity"})
        body.insert(QLatin1String(key), trimmedOrNull(header.value(QLatin1String(key))));
    // A cleared country is saved as Österreich, the same value the form shows for an invoice that
    // has none.
    const QString country = asString(header.value(QLatin1String("customerCountry"))).trimmed();
    body.insert(QLatin1String("customerCountry"), country.isEmpty() ? QStringLiteral("Österreich") : country);
    body.insert(QLatin1String("invoiceDate"), asString(header.value(QLatin1String("invoiceDate"))));
    body.insert(QLatin1String("dueDate"), trimmedOrNull(header.value(QLatin1String("dueDate"))));
    body.insert(QLatin1String("status"),
                storedOr(invoice.value(QLatin1String("status")), QStringLiteral("DRAFT")));
    body.insert(QLatin1String("paymentStatus"),
                storedOr(invoice.value(QLatin1String("paymentStatus")), QStringLiteral("OPEN")));
    // The fallback also covers the empty text that invoiceHeaderCurrency can return.
    const QString currency = asString(header.value(QLatin1String("currency"))).trimmed().toUpper();
    body.insert(QLatin1String("currency"), currency.isEmpty() ? QStringLiteral("EUR") : currency);
    body.insert(QLatin1String("netAmount"), asDouble(invoice.value(QLatin1String("netAmount"))));
    body.insert(QLatin1String("taxAmount"), asDouble(invoice.value(QLatin1String("taxAmount"))));
    body.insert(QLatin1String("notes"), trimmedOrNull(header.value(QLatin1String("notes"))));
    QJsonArray lines;
    // Array order is kept, and an invoice without lines sends an empty array.
    for (const QJsonValue &line : invoice.value(QLatin1String("lines")).toArray())
        lines.append(invoiceHeaderLineRequest(asMap(line)));
    body.insert(QLatin1String("lines"), lines);
    return body;
}

} // namespace torvana
