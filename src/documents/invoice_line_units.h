#pragma once

#include <QString>
#include <QStringList>

namespace torvana {

// The line unit codes in the order the unit picker offers them.
const QStringList &invoiceLineUnitCodes();

// "Stunde", "Einheit", "Pauschal", "Stück"; for "CUSTOM" the line's own unit name
// (or "Einheit" when blank); an unknown code is shown as itself.
QString invoiceLineUnitLabel(const QString &unitType, const QString &customUnitName = QString());
// Singular for exactly 1, plural otherwise ("1 Pauschale", "2 Pauschalen").
QString invoiceLineUnitLabelForQuantity(const QString &unitType, double quantity,
                                        const QString &customUnitName = QString());

} // namespace torvana
