/*
 * Maps each destination to its German display name. The switch has no default, so a compiler with
 * that warning enabled can point out a new destination without a label.
 */
#include "kit/destination.h"

namespace torvana {

QString destinationLabel(Destination destination)
{
    switch (destination) {
    case Destination::overview:
        return QStringLiteral("Übersicht");
    case Destination::invoices:
        return QStringLiteral("Rechnungen");
    case Destination::offers:
        return QStringLiteral("Angebote");
    case Destination::dunning:
        return QStringLiteral("Mahnungen");
    case Destination::customers:
        return QStringLiteral("Kunden");
    case Destination::transactionAnalysis:
        return QStringLiteral("Transaktionsanalyse");
    case Destination::invoiceDesigner:
        return QStringLiteral("Rechnungsdesigner");
    case Destination::more:
        return QStringLiteral("Mehr");
    }
    // Reached only by a value outside the enumerators, which gives an empty label.
    return {};
}

} // namespace torvana
