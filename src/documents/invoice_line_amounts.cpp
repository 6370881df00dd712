/*
 * Turns quantity, price and tax rate into cent-rounded amounts for a line and adds such amounts up
 * to document totals; drafts are first reduced to line amounts, so both ways to a total share one
 * summation.
 */
#include "documents/invoice_line_amounts.h"

#include "core/formatting.h"
#include "documents/invoice_line_draft.h"

namespace torvana {

InvoiceLineAmounts InvoiceLineAmounts::calculate(bool smallBusiness, const QString &unitType, double quantity,
                                                 double taxRate, double unitPrice)
{
    const double q = normalizeQuantityForUnit(unitType, quantity);
    // Net is rounded before tax is derived from it. With q 3, price 19.99 and rate 20, net is
    // 59.97, tax 11.994 becomes 11.99 and gross is 71.96.
    const double net = roundMoney(q * unitPrice);
    const double rate = smallBusiness ? 0 : taxRate;
    // The rounded net times the rate, then /100: the order decides some cents.
    const double tax = roundMoney((net * rate) / 100);
    return {net, tax, roundMoney(net + tax)};
}

InvoiceTotals InvoiceTotals::fromAmounts(const QList<InvoiceLineAmounts> &amounts)
{
    InvoiceTotals totals;
    for (const InvoiceLineAmounts &line : amounts) {
        totals.net = roundMoney(totals.net + line.net);
        totals.tax = roundMoney(totals.tax + line.tax);
        totals.gross = roundMoney(totals.gross + line.gross);
    }
    return totals;
}

InvoiceTotals InvoiceTotals::fromLines(const QList<InvoiceLineDraft> &lines, bool smallBusiness)
{
    QList<InvoiceLineAmounts> amounts;
    amounts.reserve(lines.size());
    for (const InvoiceLineDraft &line : lines)
        amounts.append(line.amounts(smallBusiness));
    return fromAmounts(amounts);
}

} // namespace torvana
