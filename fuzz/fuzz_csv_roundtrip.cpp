#include "core/csv_export.h"
#include "fuzz_input.h"

#include <QList>
#include <QStringList>

using namespace torvana;
using namespace torvana::fuzz;

namespace {

// A reader of the writer's dialect: ";" between cells, CR LF after every line, quotes
// around a cell that holds a quote, a ";" or a line break, quotes inside doubled.
QList<QStringList> readCsv(const QString &csv)
{
    QList<QStringList> lines;
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < csv.size() && csv.at(i + 1) == QLatin1Char('"')) {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"') && cell.isEmpty()) {
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            cells.append(cell);
            cell.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < csv.size() && csv.at(i + 1) == QLatin1Char('\n')) {
            cells.append(cell);
            cell.clear();
            lines.append(cells);
            cells.clear();
            ++i;
        } else {
            cell += c;
        }
    }
    check(!quoted && cell.isEmpty() && cells.isEmpty(), "the text ends with a whole line");
    return lines;
}

// What a text cell must read back as: a leading formula character is neutralised.
QString expectedCell(const QString &text)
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const int width = input.takeInt(1, 6);
    // Cells in turn: every width-th one starts a new row; the first row is the header.
    QStringList header;
    QList<QVariantList> rows;
    QList<QStringList> expected;
    QStringList expectedHeader;
    for (int i = 0; i < width; ++i) {
        const QString title = input.takeText();
        header.append(title);
        expectedHeader.append(expectedCell(title));
    }
    expected.append(expectedHeader);
    while (!input.atEnd() && rows.size() < 64) {
        QVariantList row;
        QStringList shown;
        for (int i = 0; i < width; ++i) {
            const int kind = input.takeByte() % 3;
            if (kind == 0) {
                const double number = double(input.takeInt(-50000, 50000)) / 100;
                row.append(number);
                shown.append(formatCsvNumber(number));
            } else if (kind == 1) {
                row.append(QVariant());
                shown.append(QString());
            } else {
                const QString text = input.takeText();
                row.append(text);
                shown.append(expectedCell(text));
            }
        }
        rows.append(row);
        expected.append(shown);
    }

    const QString csv = buildCsv(header, rows);
    check(readCsv(csv) == expected, "every cell reads back");

    const QByteArray bytes = csvBytes(csv);
    check(bytes.startsWith("\xEF\xBB\xBF"), "the bytes start with the byte-order mark");
    // Encoding piece by piece gives the bytes of the whole text; a text that starts with
    // the mark itself gets no second one. Compared as bytes: decoding would drop a mark.
    const bool marked = csv.startsWith(QChar(0xFEFF));
    check(bytes == (marked ? QByteArray() : QByteArray("\xEF\xBB\xBF")) + csv.toUtf8(),
          "the bytes are the text");
    check(buildCsvBytes(header, rows) == bytes, "writing the bytes line by line gives the same bytes");
    return 0;
}
