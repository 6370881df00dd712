/*
 * Reads a bank's JSON export into transactions and sums them up for an analysis by direction and
 * year. Parsing is strict about the document, which must hold a list, but lenient about each
 * entry: unusable fields fall back to defaults or stay empty. Dates are kept as year-first text,
 * and the year filter, the period and the list of years all rely on that form. The label, detail
 * and file name functions then turn the results into German texts.
 */
#include "tools/bank_export_rules.h"

#include "core/formatting.h"
#include "documents/pdf_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace torvana {

namespace {

[[noreturn]] void throwBankExportFormatError(const QString &message)
{
    throw BankExportFormatError(message);
}

// An optional sign, digits with at most one ".", an optional exponent: the literals the
// export writes as text.
bool isBankExportNumberLiteral(QStringView text)
{
    qsizetype at = 0;
    const qsizetype size = text.size();
    if (at < size && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    qsizetype digits = 0;
    bool point = false;
    for (; at < size; ++at) {
        const QChar ch = text[at];
        if (ch >= u'0' && ch <= u'9') {
            ++digits;
        } else if (ch == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // At least one digit is required before any exponent, so "5." and ".5" pass while "." and "-"
    // do not.
    if (digits == 0)
        return false;
    if (at < size && (text[at] == u'e' || text[at] == u'E')) {
        ++at;
        if (at < size && (text[at] == u'+' || text[at] == u'-'))
            ++at;
        qsizetype exponentDigits = 0;
        for (; at < size && text[at] >= u'0' && text[at] <= u'9'; ++at)
            ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    // Anything left over, such as the comma in "12,50", makes the whole text invalid.
    return at == size;
}

// Cuts towards zero, so 12.9 becomes 12 and -12.9 becomes -12; NaN and the infinities give the
// fallback.
qint64 truncateBankExportNumber(double value, qint64 fallback)
{
    if (!std::isfinite(value))
        return fallback;
    const double truncated = std::trunc(value);
    // Beyond the 64-bit range the nearest end stands in.
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    // The two comparisons differ on purpose: 2^63 is one more than the largest qint64 and must not
    // be cast, while -2^63 is exactly the smallest and may be.
    if (truncated >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (truncated < -kLimit)
        return std::numeric_limits<qint64>::min();
    return qint64(truncated);
}

QString bankExportValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers below 1e15 are written without point or exponent, so 978 becomes "978";
        // the others get 17 significant digits, enough to read the same double back.
        if (std::trunc(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

// Accepts ASCII digits only. An empty text passes too, so callers check the length first.
bool bankExportDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
}

// The date when year 1900..2100, month 1..12 and day 1..31, written from the texts as given.
std::optional<QString> bankExportDate(QStringView year, QStringView month, QStringView day)
{
    bool yearOk = false;
    bool monthOk = false;
    bool dayOk = false;
    const int y = year.toInt(&yearOk);
    const int m = month.toInt(&monthOk);
    const int d = day.toInt(&dayOk);
    if (!yearOk || !monthOk || !dayOk || y < 1900 || y > 2100 || m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    QString date;
    date.reserve(year.size() + month.size() + day.size() + 2);
    date.append(year).append(u'-').append(month).append(u'-').append(day);
    return date;
}

// Indexed by the precision, which georgeTransaction clamps to 0..8; a higher limit there needs
// more entries here.
const double kBankExportPowersOfTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

// Entries without a partner are left out of the transactions but still count in itemCount, and
// their years are still offered.
GeorgeExport readGeorgeList(const QJsonArray &list)
{
    GeorgeExport data;
    data.itemCount = list.size();
    QSet<int> years;
    for (const QJsonValue &element : list) {
        GeorgeTransaction transaction = georgeTransaction(element);
        if (transaction.bookingDate)
            years.insert(transaction.bookingDate->left(4).toInt());
        if (transaction.hasPartner)
            data.transactions.append(std::move(transaction));
    }
    data.years = QList<int>(years.cbegin(), years.cend());
    // Newest first; transactionYearSpan takes the first and last entries as the latest and
    // earliest year.
    std::sort(data.years.begin(), data.years.end(), std::greater<int>());
    return data;
}

} // namespace

QString transactionDirectionLabel(const QString &direction, bool plural)
{
    if (direction == kTransactionIncoming)
        return plural ? QStringLiteral("Einnahmen") : QStringLiteral("Einnahme");
    if (direction == kTransactionOutgoing)
        return plural ? QStringLiteral("Ausgaben") : QStringLiteral("Ausgabe");
    return {};
}

GeorgeExport parseGeorgeExport(const QByteArray &utf8)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError) {
        // The document holds only a list or a map; a lone number, text, true, false or null
        // is JSON all the same, just not an export.
        QJsonParseError wrappedError;
        // In brackets a lone value becomes a list of one: 5 turns into [5]. Empty input gives an
        // empty list and "1,2" gives two elements, so both are reported as not being JSON.
        const QJsonDocument wrapped = QJsonDocument::fromJson("[" + utf8 + "]", &wrappedError);
        if (wrappedError.error == QJsonParseError::NoError && wrapped.array().size() == 1)
            throwBankExportFormatError(kBankExportNoListText);
        throwBankExportFormatError(kBankExportNotJsonText);
    }
    if (document.isArray())
        return readGeorgeList(document.array());
    const QJsonObject top = document.object();
    // The key's presence decides, not its content: if "georgeTransactionList" is there but is no
    // list, "transactions" is not tried and the export is refused. With neither key the value is
    // undefined and is refused as well.
    const auto georgeList = top.constFind(QLatin1String("georgeTransactionList"));
    const QJsonValue list =
        georgeList != top.constEnd() ? georgeList.value() : top.value(QLatin1String("transactions"));
    if (!list.isArray())
        throwBankExportFormatError(kBankExportNoListText);
    return readGeorgeList(list.toArray());
}

GeorgeExport parseGeorgeExport(const QString &text)
{
    return parseGeorgeExport(text.toUtf8());
}

// An element that is not a map reads as an empty one, so it yields no date and no partner, and
// readGeorgeList counts it without keeping it.
GeorgeTransaction georgeTransaction(const QJsonValue &element)
{
    const QJsonObject item = element.toObject();
    GeorgeTransaction transaction;
    transaction.bookingDate = georgeBookingDate(item.value(QLatin1String("booking")));

    const QJsonValue partner = item.value(QLatin1String("partnerName"));
    // A number or a boolean counts as a partner name, whereas blank text, null, a list, a map or a
    // missing field does not.
    switch (partner.type()) {
    case QJsonValue::String:
        transaction.hasPartner = !partner.toString().trimmed().isEmpty();
        break;
    case QJsonValue::Double:
    case QJsonValue::Bool:
        transaction.hasPartner = true;
        break;
    default:
        transaction.hasPartner = false;
    }

    const QJsonObject amount = item.value(QLatin1String("amount")).toObject();
    if (amount.isEmpty())
        return transaction;
    // The number of decimal places in the integer value, 2 when absent or unreadable. The clamp
    // keeps it a valid index into the powers of ten.
    const qint64 precision = std::clamp<qint64>(georgeInt(amount.value(QLatin1String("precision")), 2), 0, 8);
    const QJsonValue currencyValue = amount.value(QLatin1String("currency"));
    if (currencyValue.isString()) {
        QString currency = currencyValue.toString().trimmed();
        // The usual code shares one text instead of holding a copy per transaction.
        if (currency == QLatin1String("EUR"))
            currency = transaction.currency;
        if (!currency.isEmpty())
            transaction.currency = currency;
    } else {
        // A currency given as a number is kept as its text; null or a missing field gives an empty
        // text, which leaves the default in place.
        const QString currency = bankExportValueText(currencyValue).trimmed();
        if (!currency.isEmpty())
            transaction.currency = currency;
    }
    const qint64 value = georgeInt(amount.value(QLatin1String("value")), 0);
    // A value of 12345 with precision 2 gives 123.45. Any fraction in the value itself was already
    // cut off by georgeInt.
    transaction.amount = double(value) / kBankExportPowersOfTen[precision];
    return transaction;
}

// Recognises three layouts by length and separators and returns them all as year-month-day. Once a
// layout matches, its range check is final: "2024-13-01" gives nothing. A time or zone after the
// first layout is ignored, so "2024-03-15T23:30:00Z" stays on the 15th.
std::optional<QString> georgeBookingDate(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString whole = value.toString();
    // The view points into the text above, which must therefore stay alive until the date is
    // built. The length checks below come first in each condition, because slicing past the end is
    // not allowed.
    const QStringView view = QStringView(whole).trimmed();
    // "2024-03-15", whatever follows (a time, a zone).
    if (view.size() >= 10 && bankExportDigits(view.first(4)) && view[4] == u'-' &&
        bankExportDigits(view.sliced(5, 2)) && view[7] == u'-' && bankExportDigits(view.sliced(8, 2)))
        return bankExportDate(view.first(4), view.sliced(5, 2), view.sliced(8, 2));
    // "15.03.2024", nothing more.
    if (view.size() == 10 && bankExportDigits(view.first(2)) && view[2] == u'.' &&
        bankExportDigits(view.sliced(3, 2)) && view[5] == u'.' && bankExportDigits(view.sliced(6, 4)))
        return bankExportDate(view.sliced(6, 4), view.sliced(3, 2), view.first(2));
    // "20240315".
    if (view.size() == 8 && bankExportDigits(view))
        return bankExportDate(view.first(4), view.sliced(4, 2), view.sliced(6, 2));
    return std::nullopt;
}

// The parts are joined without padding, so month and day need two digits for the result to sort
// correctly as text.
std::optional<QString> isoBookingDate(const QString &year, const QString &month, const QString &day)
{
    return bankExportDate(year, month, day);
}

// Takes numbers and numeric texts alike: 1500, "1500" and "1.5e3" all give 1500. Other types and
// malformed texts give the fallback.
qint64 georgeInt(const QJsonValue &value, qint64 fallback)
{
    if (value.isDouble())
        return truncateBankExportNumber(value.toDouble(), fallback);
    if (!value.isString())
        return fallback;
    const QString text = value.toString().trimmed();
    if (!isBankExportNumberLiteral(text))
        return fallback;
    bool ok = false;
    const double number = text.toDouble(&ok);
    // toDouble refuses a literal beyond the double range; that is infinite, so the fallback.
    return ok ? truncateBankExportNumber(number, fallback) : fallback;
}

// Any direction other than incoming is treated as outgoing. Outgoing amounts keep their minus sign
// in the sums, and an amount of zero belongs to neither side.
TransactionAnalysisSummary summarizeGeorgeExport(const GeorgeExport &data, const QString &direction,
                                                 const QString &year)
{
    const bool incoming = direction == kTransactionIncoming;
    TransactionAnalysisSummary summary;
    QSet<QString> currencies;
    QStringList dates;
    for (const GeorgeTransaction &transaction : data.transactions) {
        if (incoming ? !(transaction.amount > 0) : !(transaction.amount < 0))
            continue;
        // An empty year means all years. With a year chosen, undated transactions drop out;
        // without one they are counted and summed but do not affect the period.
        if (!year.isEmpty() && (!transaction.bookingDate || transaction.bookingDate->left(4) != year))
            continue;
        currencies.insert(transaction.currency);
        if (transaction.bookingDate)
            dates.append(*transaction.bookingDate);
        ++summary.count;
        // This total adds up amounts regardless of currency, so it means something only when there
        // is a single one; currencySums keeps them apart.
        summary.sum += transaction.amount;
        summary.currencySums[transaction.currency] += transaction.amount;
    }
    if (!dates.isEmpty()) {
        // Comparing the dates as text gives their order in time, because they are written year
        // first with fixed widths.
        const auto [first, last] = std::minmax_element(dates.cbegin(), dates.cend());
        summary.period = *first == *last ? formatDate(*first)
                                         : formatDate(*first) + QStringLiteral(" – ") + formatDate(*last);
    }
    // Set only when every counted transaction shares one currency; with none or several the
    // summary keeps its default.
    if (currencies.size() == 1)
        summary.currency = *currencies.cbegin();
    return summary;
}

QString transactionSummaryAmount(const TransactionAnalysisSummary &summary)
{
    QList<QJsonObject> sums;
    for (auto it = summary.currencySums.cbegin(); it != summary.currencySums.cend(); ++it)
        sums.append(
            QJsonObject{{QStringLiteral("currency"), it.key()}, {QStringLiteral("grossAmount"), it.value()}});
    // No sums means that no transaction matched, so the plain total is shown instead of an empty
    // text.
    if (sums.isEmpty())
        return formatMoney(summary.sum, summary.currency);
    return formatCurrencySums(sums);
}

// Joins the number of entries, the years and the file size, leaving out the years when no entry is
// dated and the size when it is not positive. The count covers entries without a partner too.
QString georgeExportDetails(const GeorgeExport &data, qint64 fileSize)
{
    QStringList parts;
    parts.append(thousands(data.itemCount) + QLatin1Char(' ') +
                 (data.itemCount == 1 ? QStringLiteral("Buchung") : QStringLiteral("Buchungen")));
    const QString span = transactionYearSpan(data.years);
    if (!span.isEmpty())
        parts.append(span);
    if (fileSize > 0)
        parts.append(fileSizeLabel(fileSize));
    return parts.join(QStringLiteral(" · "));
}

// Expects the years sorted newest first, as readGeorgeList leaves them. 2024, 2023, 2021 gives
// "2021–2024", so gaps do not show, and a single year stands alone.
QString transactionYearSpan(const QList<int> &years)
{
    if (years.isEmpty())
        return {};
    if (years.first() == years.last())
        return QString::number(years.first());
    return QString::number(years.last()) + QStringLiteral("–") + QString::number(years.first());
}

// Without a chosen year the span of all years takes its place, as in "Transaktionsanalyse Einnahme
// 2021–2024". An unknown direction or missing years leave their part out.
QString transactionAnalysisPdfFileName(const QString &direction, const QString &year, const QList<int> &years)
{
    const QString shownYear = year.isEmpty() ? transactionYearSpan(years) : year;
    QStringList parts{QStringLiteral("Transaktionsanalyse")};
    const QString label = transactionDirectionLabel(direction);
    if (!label.isEmpty())
        parts.append(label);
    if (!shownYear.isEmpty())
        parts.append(shownYear);
    // The extension is added after the name has been through safeFileName, so that step cannot
    // alter it.
    return safeFileName(parts.join(QLatin1Char(' '))) + QStringLiteral(".pdf");
}

} // namespace torvana
