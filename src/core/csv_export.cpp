#include "core/csv_export.h"

#include <QDate>
#include <QDateTime>
#include <QJsonValue>

#include <algorithm>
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

bool isAbsentCell(const QVariant &value)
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

bool needsQuotes(const QString &cell)
{
    return std::any_of(cell.cbegin(), cell.cend(), [](QChar c) {
        return c == QLatin1Char('"') || c == QLatin1Char(';') || c == QLatin1Char('\r') ||
               c == QLatin1Char('\n');
    });
}

void appendQuoted(QString &out, const QString &cell)
{
    if (!needsQuotes(cell)) {
        out.append(cell);
        return;
    }
    out.append(QLatin1Char('"'));
    for (QChar c : cell) {
        out.append(c);
        if (c == QLatin1Char('"'))
            out.append(c);
    }
    out.append(QLatin1Char('"'));
}

// The cell's text before quoting.
QString cellText(const QVariant &value)
{
    const QVariant cell = unwrapJson(value);
    if (isAbsentCell(cell))
        return QString();
    if (isNumber(cell))
        return formatCsvNumber(cell.toDouble());
    if (isDateTime(cell))
        return formatCsvDate(cell);
    return neutralizeCsvFormula(cell.toString());
}

void appendTwoDigits(QString &out, int value)
{
    out.append(QLatin1Char(char('0' + value / 10)));
    out.append(QLatin1Char(char('0' + value % 10)));
}

QString csvDayMonthYear(QDate date)
{
    if (!date.isValid())
        return QString();
    // One calendar reckoning instead of one per day(), month() and year().
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    QString text;
    text.reserve(16);
    appendTwoDigits(text, day);
    text.append(QLatin1Char('.'));
    appendTwoDigits(text, month);
    text.append(QLatin1Char('.'));
    text.append(QString::number(year));
    return text;
}

void appendLine(QString &csv, const QVariantList &cells)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            csv.append(QLatin1Char(';'));
        appendQuoted(csv, cellText(cells.at(i)));
    }
    csv.append(kLineEnd);
}

// Bytes of the UTF-8 form; only sizes the buffer, so an odd lone surrogate may be off.
qsizetype utf8Size(QStringView text)
{
    qsizetype size = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80) {
            size += 1;
        } else if (c < 0x800) {
            size += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            size += 4;
            ++i;
        } else {
            size += 3;
        }
    }
    return size;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "yyyy-MM-dd" at the start of the text, digits only.
bool startsWithIsoDate(const QString &text)
{
    if (text.size() < 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!isAsciiDigit(text.at(i)))
            return false;
    }
    return true;
}

} // namespace

QString buildCsv(const QVariantList &header, const QList<QVariantList> &rows)
{
    QString csv;
    appendLine(csv, header);
    // The text grows by doubling: no single row tells how long the others are.
    for (const QVariantList &row : rows)
        appendLine(csv, row);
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

QByteArray buildCsvBytes(const QStringList &header, const QList<QVariantList> &rows)
{
    QVariantList cells;
    cells.reserve(header.size());
    for (const QString &title : header)
        cells.append(title);
    // One line's text at a time; lines never split a character, since each ends in CR LF.
    QString line;
    appendLine(line, cells);
    QByteArray bytes;
    // As csvBytes: a text that starts with the mark itself gets no second one.
    if (!line.startsWith(QChar(0xFEFF)))
        bytes.append("\xEF\xBB\xBF");
    bytes.append(QStringView(line).toUtf8());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        line.resize(0); // keeps its room for the next line
        appendLine(line, rows.at(i));
        // The bytes grow by doubling: no single row tells how long the others are.
        bytes.append(QStringView(line).toUtf8());
    }
    return bytes;
}

QString formatCsvCell(const QVariant &value)
{
    QString cell;
    appendQuoted(cell, cellText(value));
    return cell;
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
    if (isAbsentCell(cell))
        return QString();
    if (cell.typeId() == QMetaType::QDateTime)
        return csvDayMonthYear(cell.toDateTime().date());
    if (cell.typeId() == QMetaType::QDate)
        return csvDayMonthYear(cell.toDate());
    const QString text = cell.toString().trimmed();
    if (!startsWithIsoDate(text))
        return text;
    QString shown;
    shown.reserve(10);
    shown.append(QStringView(text).mid(8, 2));
    shown.append(QLatin1Char('.'));
    shown.append(QStringView(text).mid(5, 2));
    shown.append(QLatin1Char('.'));
    shown.append(QStringView(text).left(4));
    return shown;
}

QByteArray csvBytes(const QString &text)
{
    const bool marked = text.startsWith(QChar(0xFEFF));
    QByteArray bytes;
    bytes.reserve((marked ? 0 : 3) + utf8Size(text));
    if (!marked)
        bytes.append("\xEF\xBB\xBF");
    // Piece by piece: encoding the whole text at once holds three bytes per character
    // until the encoder is done, on top of the text.
    constexpr qsizetype kPiece = 16 * 1024;
    const QStringView all(text);
    for (qsizetype at = 0; at < all.size();) {
        qsizetype end = std::min(all.size(), at + kPiece);
        if (end < all.size() && all.at(end - 1).isHighSurrogate() && all.at(end).isLowSurrogate())
            ++end; // never split a character in two
        bytes.append(all.sliced(at, end - at).toUtf8());
        at = end;
    }
    return bytes;
}

} // namespace torvana
