#pragma once

#include <QString>

namespace torvana {

// The main pages of the home shell. The shell, the palette and the links name a
// destination by this value; its label is only what is shown.
enum class Destination {
    overview,
    invoices,
    offers,
    dunning,
    customers,
    transactionAnalysis,
    invoiceDesigner,
    more,
};

// The shown name: the navigation's label, the header's title and the palette's entry.
QString destinationLabel(Destination destination);

} // namespace torvana
