#pragma once

#include <QList>
#include <QString>

namespace torvana {

class InvoiceLineDraft;

// One line's amounts in euros, each rounded to cents. The client computes them
// for display and checks only; the service stores its own.
struct InvoiceLineAmounts
{
    double net = 0;
    double tax = 0;
    double gross = 0;

    static InvoiceLineAmounts calculate(bool smallBusiness, const QString &unitType, double quantity,
                                        double taxRate, double unitPrice);
};

// A document's totals. Every partial sum is rounded to cents, and the gross is the
// sum of the lines' gross amounts rather than net plus tax.
struct InvoiceTotals
{
    double net = 0;
    double tax = 0;
    double gross = 0;

    static InvoiceTotals fromAmounts(const QList<InvoiceLineAmounts> &amounts);
    static InvoiceTotals fromLines(const QList<InvoiceLineDraft> &lines, bool smallBusiness);
};

} // namespace torvana
