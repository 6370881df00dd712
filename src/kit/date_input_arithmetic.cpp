/*
 * Reads typed dates through parseFlexibleDate, calculates with QDate and writes results back in
 * one fixed form. Unreadable text gives an empty result instead of an error.
 */
#include "kit/date_input_arithmetic.h"

#include "core/formatting.h"

#include <QDate>
#include <QRegularExpression>

namespace torvana {

// From 28.02.2024 to 01.03.2024 this gives 2, because the leap day counts.
std::optional<int> dateOffsetDays(const QString &from, const QString &to)
{
    const std::optional<QDate> first = parseFlexibleDate(from);
    const std::optional<QDate> second = parseFlexibleDate(to);
    if (!first || !second)
        return std::nullopt;
    // Calendar days: clock changes never shift the count.
    return int(first->daysTo(*second));
}

QString dateInputText(const QDate &date)
{
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

std::optional<QString> addDaysToDateInput(const QString &text, int days)
{
    const std::optional<QDate> date = parseFlexibleDate(text);
    if (!date)
        return std::nullopt;
    const QDate later = date->addDays(days);
    // addDays returns an invalid date when the result leaves the range QDate can hold.
    if (!later.isValid())
        return std::nullopt;
    return dateInputText(later);
}

bool isCompleteDateInput(const QString &text)
{
    static const QRegularExpression complete(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{4}$"));
    const QString trimmed = text.trimmed();
    // The pattern checks only the shape: 1.2.24 fails on its short year, while 31.02.2024 passes
    // and is left to validateDateInput, where an empty result means no objection.
    return complete.match(trimmed).hasMatch() && !validateDateInput(trimmed).has_value();
}

} // namespace torvana
