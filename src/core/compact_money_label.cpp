/*
 * Scales an amount to millions, thousands or whole units and appends the currency, with
 * compactNumberLabel rounding the scaled figure.
 */
#include "core/compact_money_label.h"

#include <cmath>

namespace torvana {

QString compactNumberLabel(double value)
{
    // Decided before rounding: 9.96 becomes "10.0" and then "10".
    const bool oneDecimal = std::abs(value) < 10;
    QString text = QString::number(value, 'f', oneDecimal ? 1 : 0);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    // -0.04 is printed as "-0.0" and cut to "-0" above.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString compactMoneyLabel(const QString &currency, double amount)
{
    QString code = currency.trimmed().toUpper();
    if (code.isEmpty())
        code = QStringLiteral("EUR");
    const QString symbol = code == QLatin1String("EUR") ? QStringLiteral("€") : code;
    if (std::abs(amount) >= 1'000'000)
        return compactNumberLabel(amount / 1'000'000) + QStringLiteral(" Mio. ") + symbol;
    if (std::abs(amount) >= 1000)
        return compactNumberLabel(amount / 1000) + QStringLiteral(" Tsd. ") + symbol;
    const double whole = std::round(amount);
    // A negative zero equals 0 too, so -0.3 shows as "0".
    return QString::number(whole == 0 ? 0.0 : whole, 'f', 0) + QLatin1Char(' ') + symbol;
}

} // namespace torvana
