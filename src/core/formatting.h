#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

#include "core/json_readers.h"

namespace torvana {

// Dates, money and numbers the Austrian way. Dates are local calendar dates
// unless a text names a time zone.

// --- Dates ---
// Service dates ("yyyy-MM-dd", pieces roll over like 2025-02-30 -> 2 March) at local midnight, or an
// ISO date-time: in UTC when the text has Z or an offset, else local time.
std::optional<QDateTime> parseIsoDate(const QString &text);
// The calendar date of parseIsoDate (for a text with Z or an offset, its UTC date), read
// without building a local time.
std::optional<QDate> parseIsoCalendarDate(const QString &text);
QString formatDate(const QString &text); // "dd.MM.yyyy" or "-"
// "dd.MM.yyyy HH:mm"; a text with Z or an offset is shown in UTC, one without as written.
QString formatDateTime(const QString &text);
// Typed dates ("d.M.yyyy" or "yyyy-MM-dd"); an impossible day or month gives nothing.
std::optional<QDate> parseFlexibleDate(const QString &text);
QString formatDateInput(const QString &text);
QString dateInputToIso(const QString &text, const QString &fallback = QString());
std::optional<QString> validateDateInput(const QString &text, bool required = true);
QString todayIso();
QString addDaysIso(const QString &text, int days);
int daysUntil(const QString &text); // calendar days from today; 99999 when the text is no date

// --- Money and numbers ---
QString formatMoney(const QJsonValue &value, const QString &currency = QStringLiteral("EUR"));
QString formatWholeMoney(double amount, const QString &currency = QStringLiteral("EUR"));
QString formatCurrencySums(const QList<QJsonObject> &documents);
double roundMoney(double value);
double roundToCents(double x); // half up, towards positive infinity
double normalizeQuantityForUnit(const QString &unit, double quantity);
std::optional<double> parseDecimalInput(const QString &text);

struct DecimalFormat
{
    bool grouping = true;
    int maxFractionDigits = 2;
    int minFractionDigits = 0;
};
QString formatDecimal(std::optional<double> value, DecimalFormat format = {});
QString formatDecimalInput(std::optional<double> value, int maxFractionDigits = 2, int minFractionDigits = 0);
QString thousands(qint64 n);
QString fileSizeLabel(qint64 bytes);
QString initials(const QString &name, const QString &fallback = QStringLiteral("TO"));

} // namespace torvana
