#pragma once

#include <QString>

namespace torvana {

// The small JRXML report a new invoice template starts from: an A4 title band with the
// company, "Rechnung", the invoice number, the customer, the date and the gross total.
QString starterInvoiceTemplate();

} // namespace torvana
