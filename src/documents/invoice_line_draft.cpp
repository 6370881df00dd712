/*
 * Keeps an invoice line as form texts and converts between those texts, the service's JSON and
 * computed amounts. fromMap() writes stored values as texts, and the getters parse them again on
 * each call, so amounts() follows whatever was typed last. toRequest() sends the parsed numbers
 * without checking them, so isValid(), which runs the field validators, belongs before it. Copies
 * and templates go through the same texts.
 */
#include "documents/invoice_line_draft.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/invoice_line_units.h"
#include "documents/invoice_line_validation.h"

#include <cmath>

namespace torvana {

namespace {

double parsedOrZero(const QString &text)
{
    return parseDecimalInput(text).value_or(0);
}

// A stored number, or the fallback when it is missing or no finite number.
double storedNumber(const QJsonValue &value, double fallback)
{
    // The result is tested again, so NaN or infinity is replaced by the fallback and cannot end up
    // in a form text.
    const double number = asDouble(value, fallback);
    return std::isfinite(number) ? number : fallback;
}

QString unitTypeOf(const QJsonValue &value)
{
    // A missing or blank unit becomes HOUR, the unit a new draft starts with.
    const QString unit = asString(value).trimmed();
    return unit.isEmpty() ? QStringLiteral("HOUR") : unit;
}

QString quantityText(double value)
{
    return formatDecimalInput(value, 4, 0);
}

QString unitPriceText(double value)
{
    // At least two decimals, so 0 reads 0,00 like a new draft's price, and up to four for finer
    // prices.
    return formatDecimalInput(value, 4, 2);
}

QJsonValue textOrNull(const QString &text)
{
    // Empty optional texts go out as JSON null instead of an empty string.
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace

double defaultLineTaxRate(const QJsonObject &selectedCompany)
{
    // Only a JSON true counts: a missing value, a string or the number 1 leads to 20.
    const QJsonValue smallBusiness = selectedCompany.value(QLatin1String("smallBusiness"));
    return smallBusiness.isBool() && smallBusiness.toBool() ? 0 : 20;
}

InvoiceLineDraft::InvoiceLineDraft(int position, double taxRate)
    : positionController(QString::number(position)), taxRateController(formatDecimalInput(taxRate))
{
}

InvoiceLineAmounts storedLineAmounts(const QJsonObject &line, bool smallBusiness)
{
    // All three amounts are computed first, then each stored one replaces its computed value. A
    // line with only netAmount stored keeps that and gets tax and gross from the calculation.
    InvoiceLineAmounts amounts = InvoiceLineDraft::fromMap(line).amounts(smallBusiness);
    const auto stored = [&line](const char *key, double &amount) {
        // NaN as the fallback marks a missing amount, so a stored 0 is still taken over as a real
        // value.
        const double number = asDouble(line.value(QLatin1String(key)), qQNaN());
        if (std::isfinite(number))
            amount = number;
    };
    stored("netAmount", amounts.net);
    stored("taxAmount", amounts.tax);
    stored("grossAmount", amounts.gross);
    return amounts;
}

InvoiceLineDraft InvoiceLineDraft::fromMap(const QJsonObject &line)
{
    InvoiceLineDraft draft;
    const qint64 id = asInt(line.value(QLatin1String("id")));
    // An id that reads as 0 leaves the draft without one, so toRequest() treats the line as new.
    if (id != 0)
        draft.id = id;
    draft.positionController = asString(line.value(QLatin1String("position")));
    draft.serviceCodeController = asString(line.value(QLatin1String("serviceCode")));
    draft.descriptionController = asString(line.value(QLatin1String("description")));
    draft.serviceDetailsController = asString(line.value(QLatin1String("serviceDetails")));
    draft.serviceDateController = formatDateInput(asString(line.value(QLatin1String("serviceDate"))));
    // A missing quantity counts as 1, a missing price as 0 and a missing tax rate as 20, the same
    // values an untouched draft has.
    draft.quantityController = quantityText(storedNumber(line.value(QLatin1String("quantity")), 1));
    draft.unitPriceController = unitPriceText(storedNumber(line.value(QLatin1String("unitPrice")), 0));
    draft.taxRateController =
        formatDecimalInput(storedNumber(line.value(QLatin1String("taxRatePercent")), 20), 2, 0);
    draft.unitType = unitTypeOf(line.value(QLatin1String("unitType")));
    draft.customUnitNameController = asString(line.value(QLatin1String("customUnitName")));
    return draft;
}

double InvoiceLineDraft::quantity() const
{
    return parsedOrZero(quantityController);
}

double InvoiceLineDraft::taxRate() const
{
    return parsedOrZero(taxRateController);
}

double InvoiceLineDraft::unitPrice() const
{
    return parsedOrZero(unitPriceController);
}

double InvoiceLineDraft::normalizedQuantity() const
{
    return normalizeQuantityForUnit(unitType, quantity());
}

QString InvoiceLineDraft::unitLabel() const
{
    return invoiceLineUnitLabel(unitType, customUnitNameController);
}

double InvoiceLineDraft::effectiveTaxRate(bool smallBusiness) const
{
    return smallBusiness ? 0 : taxRate();
}

InvoiceLineAmounts InvoiceLineDraft::amounts(bool smallBusiness) const
{
    return InvoiceLineAmounts::calculate(smallBusiness, unitType, quantity(), taxRate(), unitPrice());
}

QJsonObject InvoiceLineDraft::toRequest(int position, bool smallBusiness) const
{
    QJsonObject body;
    // Without an id the key is left out entirely rather than sent as null.
    if (id && *id != 0)
        body.insert(QLatin1String("id"), *id);
    // The argument is sent, not positionController, so the order of the list decides and the text
    // may lag behind after a move.
    body.insert(QLatin1String("position"), position);
    body.insert(QLatin1String("serviceCode"), textOrNull(serviceCodeController.trimmed()));
    body.insert(QLatin1String("description"), descriptionController.trimmed());
    body.insert(QLatin1String("serviceDetails"), textOrNull(serviceDetailsController.trimmed()));
    body.insert(QLatin1String("serviceDate"), textOrNull(dateInputToIso(serviceDateController)));
    body.insert(QLatin1String("quantity"), normalizedQuantity());
    body.insert(QLatin1String("unitType"), unitType);
    // A custom name left over from an earlier unit choice stays in the draft but is not sent with
    // another unit.
    body.insert(QLatin1String("customUnitName"), unitType == QLatin1String("CUSTOM")
                                                     ? textOrNull(customUnitNameController.trimmed())
                                                     : QJsonValue(QJsonValue::Null));
    body.insert(QLatin1String("unitPrice"), unitPrice());
    // A small business sends 0 while the draft keeps its own rate text, which applies again once
    // the setting is off.
    body.insert(QLatin1String("taxRatePercent"), effectiveTaxRate(smallBusiness));
    return body;
}

bool InvoiceLineDraft::isValid(bool smallBusiness) const
{
    // A validator's result that tests true means an error, so the first failing field ends the
    // check.
    if (validateLineDescription(descriptionController) || validateLineServiceCode(serviceCodeController) ||
        validateLineServiceDetails(serviceDetailsController) ||
        validateDateInput(serviceDateController, false) || validateLineQuantity(quantityController) ||
        validateLineUnitPrice(unitPriceController))
        return false;
    // The rate text is not used for a small business, so a bad one must not block the line.
    if (!smallBusiness && validateLineTaxRate(taxRateController))
        return false;
    if (unitType == QLatin1String("CUSTOM") && validateLineCustomUnitName(customUnitNameController))
        return false;
    return true;
}

void InvoiceLineDraft::applyServiceTemplate(const QJsonObject &serviceTemplate)
{
    // The names shift here: the template's name becomes the line's description, and the template's
    // description becomes its details.
    serviceCodeController = asString(serviceTemplate.value(QLatin1String("serviceCode")));
    descriptionController = asString(serviceTemplate.value(QLatin1String("name")));
    serviceDetailsController = asString(serviceTemplate.value(QLatin1String("description")));
    unitType = unitTypeOf(serviceTemplate.value(QLatin1String("unitType")));
    // Cleared for other units, so the previous line's custom name does not linger.
    customUnitNameController = unitType == QLatin1String("CUSTOM")
                                   ? asString(serviceTemplate.value(QLatin1String("customUnitName")))
                                   : QString();
    unitPriceController = unitPriceText(storedNumber(serviceTemplate.value(QLatin1String("unitPrice")), 0));
}

InvoiceLineDraft InvoiceLineDraft::duplicate(int position) const
{
    InvoiceLineDraft copy(position, taxRate());
    // Overwrites the constructor's rate text with the original one; position stays as given and id
    // stays empty.
    copy.copyValuesFrom(*this);
    return copy;
}

void InvoiceLineDraft::copyValuesFrom(const InvoiceLineDraft &other)
{
    serviceCodeController = other.serviceCodeController;
    descriptionController = other.descriptionController;
    serviceDetailsController = other.serviceDetailsController;
    serviceDateController = other.serviceDateController;
    quantityController = other.quantityController;
    unitPriceController = other.unitPriceController;
    taxRateController = other.taxRateController;
    unitType = other.unitType;
    customUnitNameController = other.customUnitNameController;
}

void InvoiceLineDraft::setQuantity(double value)
{
    quantityController = quantityText(value);
}

bool InvoiceLineDraft::hasContent(double defaultTaxRate, const QString &newLineUnitType) const
{
    // Blanks alone do not count as content, and neither does the position text.
    for (const QString *text : {&serviceCodeController, &descriptionController, &serviceDetailsController,
                                &serviceDateController, &customUnitNameController}) {
        if (!text->trimmed().isEmpty())
            return true;
    }
    // Numbers are compared with a tolerance instead of as texts, so 1 and 1,00 are the same
    // quantity. An unreadable quantity reads as 0 and therefore counts as a change from 1.
    const auto differs = [](double a, double b) { return std::abs(a - b) > 0.001; };
    return unitType != newLineUnitType || differs(quantity(), 1) || differs(unitPrice(), 0) ||
           differs(taxRate(), defaultTaxRate);
}

} // namespace torvana
