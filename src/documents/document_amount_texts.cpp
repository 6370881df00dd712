/*
 * Formats the quantities, prices and tax rates of a document's lines and builds the net and tax
 * rows of its totals. The tax row first tests for a tax-free small business and only otherwise
 * takes the label derived from the line rates. The functions keep no state, and the net and tax
 * amounts are taken as given, not recalculated from the lines.
 */
#include "documents/document_amount_texts.h"

#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/invoice_line_units.h"

#include <algorithm>
#include <cmath>

namespace torvana {

QString documentLineSummary(const QString &currency, bool smallBusiness, const QJsonValue &taxRate,
                            const QString &unitLabel, const QJsonValue &unitPrice, const QString &unitType,
                            double quantity)
{
    // Hours show at least two decimals even when whole, as in "2,00"; other units do so only for a
    // broken quantity, so 3 stays "3" while 2.5 becomes "2,50".
    const bool showFraction = unitType == QLatin1String("HOUR") || quantity != std::trunc(quantity);
    QString text = formatDecimal(quantity, DecimalFormat{true, 4, showFraction ? 2 : 0}) + QLatin1Char(' ') +
                   unitLabel + QStringLiteral(" × ") + formatMoney(unitPrice, currency);
    if (!smallBusiness)
        text += QStringLiteral(" · USt. ") + formatDecimal(asDouble(taxRate), DecimalFormat{true, 2, 0}) +
                QStringLiteral(" %");
    return text;
}

QString documentLineQuantityLabel(const QString &currency, const QString &customUnitName,
                                  const QString &unitType, double quantity, const QJsonValue &unitPrice)
{
    return formatDecimal(quantity, DecimalFormat{true, 4, 0}) + QLatin1Char(' ') +
           invoiceLineUnitLabelForQuantity(unitType, quantity, customUnitName) + QStringLiteral(" × ") +
           formatMoney(unitPrice, currency);
}

QString formatDocumentTaxRate(double rate)
{
    return formatDecimal(rate, DecimalFormat{false, 2, 0});
}

QString documentTaxLabel(const QList<double> &lineTaxRates)
{
    QList<double> distinct;
    for (double rate : lineTaxRates) {
        // Rates are compared exactly. 20, 20, 10 leaves two distinct rates, so the label names
        // none; an empty list leaves no rate and also ends in the plain "USt.".
        if (!distinct.contains(rate))
            distinct.append(rate);
    }
    if (distinct.size() == 1)
        return QStringLiteral("USt. ") + formatDocumentTaxRate(distinct.first()) + QStringLiteral(" %");
    return QStringLiteral("USt.");
}

bool isSmallBusinessTaxFree(const QList<double> &lineTaxRates, bool smallBusiness, double tax)
{
    // A document without lines passes the rate test, since all_of is true for an empty list; the
    // flag and the zero tax then decide. A single line with a rate above 0 is enough to fail it,
    // even when the tax total is 0.
    return smallBusiness && tax == 0 &&
           std::all_of(lineTaxRates.cbegin(), lineTaxRates.cend(), [](double rate) { return rate == 0; });
}

QList<DocumentAmountRow> documentTaxAmountRows(const QString &currency, const QList<double> &lineTaxRates,
                                               bool smallBusiness, double net, double tax)
{
    QList<DocumentAmountRow> rows;
    rows.append({QStringLiteral("Nettobetrag"), formatMoney(net, currency), false});
    // The remark takes the place of the amount and is marked muted, which makes the row view grey
    // it and let it wrap.
    if (isSmallBusinessTaxFree(lineTaxRates, smallBusiness, tax))
        rows.append({QStringLiteral("Umsatzsteuer"), QStringLiteral("entfällt (Kleinunternehmer)"), true});
    else
        rows.append({documentTaxLabel(lineTaxRates), formatMoney(tax, currency), false});
    return rows;
}

} // namespace torvana
