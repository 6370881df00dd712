#pragma once

#include <QString>

namespace torvana {

// The short label of an amount on a chart axis: "1,2 Mio. €", "12 Tsd. €", "480 €".
QString compactMoneyLabel(const QString &currency, double amount);

} // namespace torvana
