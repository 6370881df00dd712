#include "core/formatting.h"

#include "core/clock.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace torvana {

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kIsoDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm");

// A local wall time that falls into the gap of a change to summer time does not
// exist; it is read with the offset in force before the change (02:30 becomes 03:30).
QDateTime localDateTime(const QDateTime &parsed)
{
    if (parsed.isValid() || parsed.timeSpec() != Qt::LocalTime || !parsed.date().isValid() ||
        !parsed.time().isValid())
        return parsed;
    const int offsetBefore =
        QDateTime(parsed.date().addDays(-1), parsed.time(), Qt::LocalTime).offsetFromUtc();
    return QDateTime(parsed.date(), parsed.time(), Qt::OffsetFromUTC, offsetBefore).toLocalTime();
}

QDateTime localMidnight(QDate date)
{
    return localDateTime(QDateTime(date, QTime(0, 0), Qt::LocalTime));
}

// Writes value as width digits, zero-padded, at out and returns the place after them.
QChar *writeDigits(QChar *out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QLatin1Char(char('0' + value % 10));
        value /= 10;
    }
    return out + width;
}

// "dd.MM.yyyy" written by hand: lists format thousands of dates, and the general
// formatter reads its pattern anew on every call. Each of QDate's day(), month() and
// year() works the calendar out again, so it is asked once.
QString dayMonthYear(QDate date)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1 || year > 9999)
        return date.toString(kDateFormat);
    QString text(10, Qt::Uninitialized);
    QChar *out = writeDigits(text.data(), day, 2);
    *out++ = QLatin1Char('.');
    out = writeDigits(out, month, 2);
    *out++ = QLatin1Char('.');
    writeDigits(out, year, 4);
    return text;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Years are counted astronomically (year 0 exists); QDate has no year 0.
std::optional<QDate> firstOfMonth(qint64 year, int month)
{
    const qint64 qtYear = year <= 0 ? year - 1 : year;
    if (qtYear < std::numeric_limits<int>::min() || qtYear > std::numeric_limits<int>::max())
        return std::nullopt;
    const QDate date(static_cast<int>(qtYear), month, 1);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// Service dates roll over (month 13 is January of the next year, 30 February early
// March); typed dates must name a day that exists.
std::optional<QDate> composeDate(qint64 year, qint64 month, qint64 day, bool strict)
{
    if (strict) {
        // A typed year before 1 is a slip: QDate would make it a year BC, which shows and
        // is sent as another year than the one typed.
        if (year < 1 || month < 1 || month > 12)
            return std::nullopt;
        const std::optional<QDate> first = firstOfMonth(year, static_cast<int>(month));
        if (!first || day < 1 || day > first->daysInMonth())
            return std::nullopt;
        return first->addDays(day - 1);
    }
    const qint64 months = year * 12 + (month - 1);
    const qint64 normalizedYear = floorDiv(months, 12);
    const int normalizedMonth = static_cast<int>(months - normalizedYear * 12) + 1;
    const std::optional<QDate> first = firstOfMonth(normalizedYear, normalizedMonth);
    if (!first)
        return std::nullopt;
    const QDate date = first->addDays(day - 1);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// An ISO 8601 date and time; with Z or an offset the moment in UTC, else local time.
std::optional<QDateTime> parseIsoDateTime(const QString &trimmed)
{
    QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (parsed.timeSpec() == Qt::LocalTime)
        parsed = localDateTime(parsed);
    if (!parsed.isValid())
        return std::nullopt;
    if (parsed.timeSpec() != Qt::LocalTime)
        parsed = parsed.toUTC();
    return parsed;
}

// A local date-time reaches some 292 million years either way, so every date up to here
// has a local midnight; only beyond it is the (costly) look at the time zone needed.
constexpr int kPlainLocalYears = 100'000'000;

bool hasLocalMidnight(QDate date)
{
    if (std::abs(date.year()) <= kPlainLocalYears)
        return true;
    return localMidnight(date).isValid();
}

// A service date read as a calendar date. Plain "yyyy-MM-dd" texts never go through a
// local time: looking up the time zone costs far more than the reading itself.
struct ServiceDate
{
    bool dateOnly = false; // numbers joined by "-"; otherwise the text may be a date-time
    std::optional<QDate> date;
};

// "yyyy-MM-dd" as the service writes it, read without splitting: lists read one per record.
std::optional<std::array<int, 3>> plainServiceDateNumbers(QStringView text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const auto digits = [text](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + int(c - u'0');
        }
        return value;
    };
    const int year = digits(0, 4);
    const int month = digits(5, 2);
    const int day = digits(8, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    return std::array<int, 3>{year, month, day};
}

ServiceDate readServiceDate(QStringView trimmed, bool strict)
{
    ServiceDate result;
    if (const std::optional<std::array<int, 3>> plain = plainServiceDateNumbers(trimmed)) {
        result.dateOnly = true;
        const std::optional<QDate> date = composeDate((*plain)[0], (*plain)[1], (*plain)[2], strict);
        if (date && hasLocalMidnight(*date))
            result.date = date;
        return result;
    }
    const QList<QStringView> pieces = trimmed.split(u'-');
    if (pieces.size() < 3)
        return result;
    int numbers[3] = {0, 0, 0};
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        bool ok = false;
        const int number = pieces.at(i).toInt(&ok, 10);
        if (!ok)
            return result;
        if (i < 3)
            numbers[i] = number;
    }
    result.dateOnly = true;
    const std::optional<QDate> date = composeDate(numbers[0], numbers[1], numbers[2], strict);
    if (date && hasLocalMidnight(*date))
        result.date = date;
    return result;
}

std::optional<QDate> readIsoCalendarDate(const QString &text, bool strict)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const ServiceDate read = readServiceDate(trimmed, strict);
    if (read.dateOnly)
        return read.date;
    const std::optional<QDateTime> moment = parseIsoDateTime(trimmed);
    return moment ? std::optional<QDate>(moment->date()) : std::nullopt;
}

std::optional<QDateTime> readIsoDate(const QString &text, bool strict)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const ServiceDate read = readServiceDate(trimmed, strict);
    if (!read.dateOnly)
        return parseIsoDateTime(trimmed);
    if (!read.date)
        return std::nullopt;
    const QDateTime midnight = localMidnight(*read.date);
    return midnight.isValid() ? std::optional<QDateTime>(midnight) : std::nullopt;
}

QString groupThousands(const QString &digits)
{
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped.append(QLatin1Char('.'));
        grouped.append(digits.at(i));
    }
    return grouped;
}

bool hasNonZeroDigit(const QString &digits)
{
    return std::any_of(digits.cbegin(), digits.cend(),
                       [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
}

// Writes |value| with the given fraction digits, "." grouping and "," decimals. The
// minus is left to the caller, which drops it when the shown value is zero. Lists write
// thousands of amounts, so the digits are made in one stack buffer; std::to_chars rounds
// the exact binary value as QString::number does, apart from exact ties.
QString absoluteNumberText(double value, int fractionDigits, bool grouping)
{
    const double magnitude = std::fabs(value);
    // std::to_chars breaks an exact tie to even, QString::number rounds it up (0.125 gives
    // "0.13"): an exact tie takes the slow path. 2 * 10^digits is exact up to 22 digits.
    const bool fast = std::isfinite(magnitude) && fractionDigits >= 0 && fractionDigits <= 22 && [&] {
        const double scale = 2 * std::pow(10.0, fractionDigits);
        const double twice = magnitude * scale;
        return !(std::fma(magnitude, scale, -twice) == 0 && std::fmod(twice, 2.0) == 1.0);
    }();
    char digits[400];
    const std::to_chars_result written = fast
        ? std::to_chars(digits, digits + sizeof digits, magnitude, std::chars_format::fixed, fractionDigits)
        : std::to_chars_result{nullptr, std::errc::value_too_large};
    if (written.ec != std::errc()) {
        const QString fixed = QString::number(std::fabs(value), 'f', fractionDigits);
        const qsizetype point = fixed.indexOf(QLatin1Char('.'));
        const QString integerPart = point < 0 ? fixed : fixed.left(point);
        const QString fractionPart = point < 0 ? QString() : fixed.mid(point + 1);
        QString text = grouping ? groupThousands(integerPart) : integerPart;
        if (!fractionPart.isEmpty())
            text += QLatin1Char(',') + fractionPart;
        return text;
    }
    const char *end = written.ptr;
    const char *point = std::find(static_cast<const char *>(digits), end, '.');
    const qsizetype integerDigits = point - digits;
    char out[560];
    qsizetype length = 0;
    for (qsizetype i = 0; i < integerDigits; ++i) {
        if (grouping && i > 0 && (integerDigits - i) % 3 == 0)
            out[length++] = '.';
        out[length++] = digits[i];
    }
    if (point != end && point + 1 != end) {
        out[length++] = ',';
        for (const char *c = point + 1; c != end; ++c)
            out[length++] = *c;
    }
    return QString::fromLatin1(out, length);
}

QString currencyCode(const QString &currency)
{
    const QString code = currency.trimmed().toUpper();
    return code.isEmpty() ? QStringLiteral("EUR") : code;
}

QString moneyText(double amount, const QString &currency, int fractionDigits)
{
    const QString code = currencyCode(currency);
    const QString symbol = code == QLatin1String("EUR") ? QStringLiteral("€") : code;
    if (std::isnan(amount))
        return QStringLiteral("NaN");
    if (std::isinf(amount))
        return (amount < 0 ? QStringLiteral("-") : QString()) + symbol + QStringLiteral(" ∞");
    const QString number = absoluteNumberText(amount, fractionDigits, true);
    const bool negative = amount < 0 && hasNonZeroDigit(number);
    return (negative ? QStringLiteral("-") : QString()) + symbol + QLatin1Char(' ') + number;
}

} // namespace

// --- Dates ---

std::optional<QDateTime> parseIsoDate(const QString &text)
{
    return readIsoDate(text, false);
}

std::optional<QDate> parseIsoCalendarDate(const QString &text)
{
    return readIsoCalendarDate(text, false);
}

QString formatDate(const QString &text)
{
    const std::optional<QDate> date = parseIsoCalendarDate(text);
    return date ? dayMonthYear(*date) : QStringLiteral("-");
}

QString formatDateTime(const QString &text)
{
    const std::optional<QDateTime> parsed = parseIsoDateTime(text.trimmed());
    return parsed ? parsed->toString(kDateTimeFormat) : formatDate(text);
}

std::optional<QDate> parseFlexibleDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    static const QRegularExpression typed(QStringLiteral("^([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]+)$"));
    const QRegularExpressionMatch match = typed.match(trimmed);
    if (match.hasMatch()) {
        bool yearOk = false;
        const int year = match.captured(3).toInt(&yearOk);
        if (yearOk) {
            // Only a day that the client can also read back from the service is sent.
            const std::optional<QDate> date =
                composeDate(year, match.captured(2).toInt(), match.captured(1).toInt(), true);
            return date && hasLocalMidnight(*date) ? date : std::nullopt;
        }
    }
    return readIsoCalendarDate(trimmed, true);
}

QString formatDateInput(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    const std::optional<QDate> date = parseFlexibleDate(trimmed);
    return date ? dayMonthYear(*date) : trimmed;
}

QString dateInputToIso(const QString &text, const QString &fallback)
{
    const std::optional<QDate> date = parseFlexibleDate(text);
    return date ? date->toString(kIsoDateFormat) : fallback;
}

std::optional<QString> validateDateInput(const QString &text, bool required)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && !parseFlexibleDate(trimmed))
        return QStringLiteral("Bitte verwende das Format TT.MM.JJJJ.");
    if (trimmed.isEmpty() && required)
        return QStringLiteral("Bitte gib ein Datum im Format TT.MM.JJJJ ein.");
    return std::nullopt;
}

QString todayIso()
{
    return Clock::today().toString(kIsoDateFormat);
}

QString addDaysIso(const QString &text, int days)
{
    const std::optional<QDate> parsed = parseIsoCalendarDate(text);
    const QDate base = parsed ? *parsed : Clock::today();
    return base.addDays(days).toString(kIsoDateFormat);
}

int daysUntil(const QString &text)
{
    const std::optional<QDate> parsed = parseIsoCalendarDate(text);
    if (!parsed)
        return 99999;
    const qint64 days = Clock::today().daysTo(*parsed);
    return static_cast<int>(
        std::clamp<qint64>(days, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// --- Money and numbers ---

QString formatMoney(const QJsonValue &value, const QString &currency)
{
    return moneyText(roundToCents(asDouble(value)), currency, 2);
}

QString formatWholeMoney(double amount, const QString &currency)
{
    return moneyText(amount, currency, 0);
}

QString formatCurrencySums(const QList<QJsonObject> &documents)
{
    if (documents.isEmpty())
        return formatMoney(0, QStringLiteral("EUR"));
    QMap<QString, double> sums; // ordered by code
    for (const QJsonObject &document : documents)
        sums[currencyCode(asString(document.value(QLatin1String("currency"))))] +=
            asDouble(document.value(QLatin1String("grossAmount")));
    QStringList parts;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        parts.append(formatMoney(it.value(), it.key()));
    return parts.join(QStringLiteral(" · "));
}

double roundMoney(double value)
{
    return roundToCents(value);
}

double roundToCents(double x)
{
    if (!std::isfinite(x))
        return x;
    // The nudge makes binary near-misses such as 1.005 (really 1.00499...) round up.
    const double product = (x + std::pow(2.0, -52)) * 100;
    if (!std::isfinite(product))
        return x;
    double f = std::floor(product);
    if (product - f >= 0.5)
        f += 1;
    return f / 100;
}

double normalizeQuantityForUnit(const QString &unit, double quantity)
{
    return unit == QLatin1String("HOUR") ? roundToCents(quantity) : quantity;
}

std::optional<double> parseDecimalInput(const QString &text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar c : text) {
        if (c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F) || c == QLatin1Char('\''))
            continue;
        cleaned.append(c);
    }
    if (cleaned.isEmpty())
        return std::nullopt;

    const qsizetype lastComma = cleaned.lastIndexOf(QLatin1Char(','));
    const qsizetype lastPoint = cleaned.lastIndexOf(QLatin1Char('.'));
    if (lastComma >= 0 && lastPoint >= 0) {
        // The mark written last separates the decimals; the other one groups.
        if (lastComma > lastPoint) {
            cleaned.remove(QLatin1Char('.'));
            cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
        } else {
            cleaned.remove(QLatin1Char(','));
        }
    } else if (lastComma >= 0) {
        if (cleaned.count(QLatin1Char(',')) == 1)
            cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
        else
            cleaned.remove(QLatin1Char(','));
    } else if (lastPoint >= 0 && cleaned.count(QLatin1Char('.')) > 1) {
        cleaned.remove(QLatin1Char('.'));
    }

    static const QRegularExpression plainNumber(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!plainNumber.match(cleaned).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(cleaned, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString formatDecimal(std::optional<double> value, DecimalFormat format)
{
    const double number = value.value_or(0);
    if (std::isnan(number))
        return QStringLiteral("NaN");
    if (std::isinf(number))
        return number < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    const int minDigits = std::max(format.minFractionDigits, 0);
    const int maxDigits = std::max(format.maxFractionDigits, minDigits);
    QString text = absoluteNumberText(number, maxDigits, format.grouping);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        qsizetype end = text.size();
        while (end - comma - 1 > minDigits && text.at(end - 1) == QLatin1Char('0'))
            --end;
        if (end == comma + 1)
            end = comma;
        text.truncate(end);
    }
    const bool negative = number < 0 && hasNonZeroDigit(text);
    return negative ? QLatin1Char('-') + text : text;
}

QString formatDecimalInput(std::optional<double> value, int maxFractionDigits, int minFractionDigits)
{
    return formatDecimal(value, DecimalFormat{false, maxFractionDigits, minFractionDigits});
}

QString thousands(qint64 n)
{
    const QString digits = QString::number(n);
    if (n < 0)
        return QLatin1Char('-') + groupThousands(digits.mid(1));
    return groupThousands(digits);
}

QString fileSizeLabel(qint64 bytes)
{
    constexpr qint64 kMegabyte = 1048576;
    const bool megabytes = bytes >= kMegabyte;
    const double amount = static_cast<double>(bytes) / (megabytes ? kMegabyte : 1024);
    QString text = QString::number(amount, 'f', 1);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text + (megabytes ? QStringLiteral(" MB") : QStringLiteral(" KB"));
}

QString initials(const QString &name, const QString &fallback)
{
    QStringList kept;
    QString word;
    const QString trimmed = name.trimmed() + QLatin1Char(' ');
    for (const QChar c : trimmed) {
        if (!c.isSpace()) {
            word.append(c);
            continue;
        }
        if (!word.isEmpty()) {
            const char32_t first = word.toUcs4().constFirst();
            if (QChar::isLetterOrNumber(first))
                kept.append(word);
            word.clear();
        }
    }
    QStringList preferred;
    for (const QString &w : kept) {
        if (!w.endsWith(QLatin1Char('.')))
            preferred.append(w);
    }
    const QStringList &words = preferred.isEmpty() ? kept : preferred;
    QString result;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i) {
        const QString &w = words.at(i);
        const qsizetype length = w.at(0).isHighSurrogate() && w.size() > 1 ? 2 : 1;
        result += w.left(length).toUpper();
    }
    return result.isEmpty() ? fallback : result;
}

} // namespace torvana
