#include "core/csv_export.h"

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>

namespace torvana {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

QVariant unwrapJson(const QVariant &value)
{
    if (value.typeId() == QMetaType::QJsonValue)
        return value.value<QJsonValue>().toVariant();
    return value;
}

bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool isDateTime(const QVariant &value)
{
    return value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate;
}

// Spreadsheet programs run a cell that starts like a formula; the apostrophe makes it text.
QString neutralizeCsvFormula(const QString &text)
{
    if (text.isEmpty())
        return text;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return QLatin1Char('\'') + text;
    default:
        return text;
    }
}

QString quoteIfNeeded(const QString &cell)
{
    const bool needsQuotes = cell.contains(QLatin1Char('"')) || cell.contains(QLatin1Char(';')) ||
                             cell.contains(QLatin1Char('\r')) || cell.contains(QLatin1Char('\n'));
    if (!needsQuotes)
        return cell;
    QString quoted = cell;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString dayMonthYear(QDate date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

QString buildLine(const QVariantList &cells)
{
    QStringList formatted;
    formatted.reserve(cells.size());
    for (const QVariant &cell : cells)
        formatted.append(formatCsvCell(cell));
    return formatted.join(QLatin1Char(';'));
}

} // namespace

QString buildCsv(const QVariantList &header, const QList<QVariantList> &rows)
{
    QString csv = buildLine(header) + kLineEnd;
    for (const QVariantList &row : rows)
        csv += buildLine(row) + kLineEnd;
    return csv;
}

QString buildCsv(const QStringList &header, const QList<QVariantList> &rows)
{
    QVariantList cells;
    cells.reserve(header.size());
    for (const QString &title : header)
        cells.append(title);
    return buildCsv(cells, rows);
}

QString formatCsvCell(const QVariant &value)
{
    const QVariant cell = unwrapJson(value);
    QString text;
    if (isAbsent(cell))
        text = QString();
    else if (isNumber(cell))
        text = formatCsvNumber(cell.toDouble());
    else if (isDateTime(cell))
        text = formatCsvDate(cell);
    else
        text = neutralizeCsvFormula(cell.toString());
    return quoteIfNeeded(text);
}

QString formatCsvNumber(double number)
{
    if (!std::isfinite(number))
        return QString();
    QString text = QString::number(number, 'f', 2);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    if (text.startsWith(QLatin1Char('-')) && std::all_of(text.cbegin() + 1, text.cend(), [](QChar c) {
            return c == QLatin1Char('0') || c == QLatin1Char(',');
        }))
        text.remove(0, 1);
    return text;
}

QString formatCsvDate(const QVariant &value)
{
    const QVariant cell = unwrapJson(value);
    if (isAbsent(cell))
        return QString();
    if (cell.typeId() == QMetaType::QDateTime)
        return dayMonthYear(cell.toDateTime().date());
    if (cell.typeId() == QMetaType::QDate)
        return dayMonthYear(cell.toDate());
    const QString text = cell.toString().trimmed();
    static const QRegularExpression isoDate(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})"));
    const QRegularExpressionMatch match = isoDate.match(text);
    if (!match.hasMatch())
        return text;
    return match.captured(3) + QLatin1Char('.') + match.captured(2) + QLatin1Char('.') + match.captured(1);
}

QByteArray csvBytes(const QString &text)
{
    if (text.startsWith(QChar(0xFEFF)))
        return text.toUtf8();
    return (QChar(0xFEFF) + text).toUtf8();
}

} // namespace torvana
