/*
 * Builds amount and date texts from conversions that ignore the locale; money() puts the currency
 * in front of what number() has grouped and signed.
 */
#include "demo/demo_format.h"

#include <QDate>

#include <cmath>

namespace torvana::demo::DemoFormat {

QString number(double amount, int decimals)
{
    const QString plain = QString::number(std::abs(amount), 'f', decimals);
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? plain : plain.left(dot);
    // Works from the right so that the positions still to come stay valid: 1234567 becomes
    // 1234.567, then 1.234.567.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char('.'));
    QString text = dot < 0 ? whole : whole + QLatin1Char(',') + plain.mid(dot + 1);
    // No minus when rounding leaves only zeros: -0.004 with two decimals gives "0,00".
    if (amount < 0 && std::abs(amount) >= 0.5 * std::pow(10.0, -decimals))
        text.prepend(QChar(0x2212));
    return text;
}

QString money(double amount, const QString &currency)
{
    const QString symbol =
        currency.isEmpty() || currency == QLatin1String("EUR") ? QStringLiteral("€") : currency;
    return symbol + QLatin1Char(' ') + number(amount, 2);
}

QString date(const QString &iso)
{
    const QDate day = QDate::fromString(iso.left(10), Qt::ISODate);
    return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace torvana::demo::DemoFormat
