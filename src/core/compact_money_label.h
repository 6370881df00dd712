#pragma once

#include <QString>

namespace torvana {

// The short label of an amount on a chart axis: "1,2 Mio. €", "12 Tsd. €", "480 €".
QString compactMoneyLabel(const QString &currency, double amount);
// The number part of such a label: one decimal below 10 ("2,5"), none from 10 on ("13"),
// and no trailing ",0".
QString compactNumberLabel(double value);

} // namespace torvana
