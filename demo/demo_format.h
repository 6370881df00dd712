#pragma once

#include <QString>

namespace torvana::demo {

// How the service writes amounts and dates into the texts and documents it hands out:
// Austrian grouping and decimal comma, the same on every machine.
namespace DemoFormat {

// "1.234,56"; a negative amount with a minus sign (U+2212): "−1.234,56".
QString number(double amount, int decimals);
// "€ 1.234,56", "€ −10.000,00"; other currencies by their code: "CHF 12,00".
QString money(double amount, const QString &currency = QStringLiteral("EUR"));
// "27.12.2026" of an ISO date (or date-time); empty when it is none.
QString date(const QString &iso);

} // namespace DemoFormat

} // namespace torvana::demo
