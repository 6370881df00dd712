/*
 * Answers a signed-in POST with a PDF that sums up an uploaded JSON export of bank transactions.
 * The multipart body is split into parts first, then the direction, the year and the file are
 * checked, and only then is the JSON read. One pass over its list filters the items and adds their
 * amounts up per currency, and the totals become the text lines of the PDF. Each stage returns its
 * own error answer, so a later stage can rely on what the earlier ones checked.
 */
#include "demo/demo_pdf.h"
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>
#include <optional>

namespace torvana::demo {

namespace {

// 25 * 1024 * 1024 bytes, held against the file part alone; a file of exactly this size still
// passes.
constexpr qsizetype kDemoAnalysisFileLimit = 26214400;

// One part of a multipart/form-data body: its name, its file name (for a file) and its bytes.
struct DemoFormPart
{
    QByteArray name;
    QByteArray fileName;
    QByteArray body;
};

// Reads one quoted parameter and undoes its backslash escapes: name="a\"b" yields a"b. A missing
// parameter, an unquoted one and one without a closing quote all give an empty value.
QByteArray demoDispositionValue(const QByteArray &disposition, const QByteArray &key)
{
    const QByteArray marker = key + "=\"";
    // The leading "; " keeps a search for name=" from matching inside filename=".
    const qsizetype start = disposition.indexOf("; " + marker);
    if (start < 0)
        return {};
    QByteArray value;
    for (qsizetype at = start + 2 + marker.size(); at < disposition.size(); ++at) {
        const char ch = disposition.at(at);
        if (ch == '\\' && at + 1 < disposition.size()) {
            value += disposition.at(++at);
        } else if (ch == '"') {
            return value;
        } else {
            value += ch;
        }
    }
    return {};
}

// The parts in their order; nothing when the body does not follow the boundary.
std::optional<QList<DemoFormPart>> demoFormParts(const QByteArray &contentType, const QByteArray &body)
{
    const qsizetype at = contentType.indexOf("boundary=");
    if (!contentType.startsWith("multipart/form-data") || at < 0)
        return std::nullopt;
    // 9 is the length of "boundary="; parameters after the next semicolon and surrounding quotes
    // are removed below.
    QByteArray boundary = contentType.mid(at + 9);
    if (const qsizetype end = boundary.indexOf(';'); end >= 0)
        boundary.truncate(end);
    boundary = boundary.trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    // An empty boundary would turn every "--" into a delimiter. The body has to open with the
    // delimiter, so text ahead of the first part is refused.
    if (boundary.isEmpty() || !body.startsWith(delimiter))
        return std::nullopt;

    QList<DemoFormPart> parts;
    qsizetype from = delimiter.size();
    // At the top of each round, from stands right behind a delimiter: "--" there ends the body, CR
    // LF opens another part. A body cut off at this point matches neither and is refused.
    while (true) {
        if (body.mid(from, 2) == "--")
            return parts;
        if (body.mid(from, 2) != "\r\n")
            return std::nullopt;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", from + 2);
        const qsizetype next = body.indexOf("\r\n" + delimiter, from + 2);
        // The blank line that ends the headers must come before the next delimiter; otherwise the
        // one found belongs to a later part.
        if (headersEnd < 0 || next < 0 || headersEnd > next)
            return std::nullopt;
        DemoFormPart part;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes.
        for (const QByteArray &line : body.mid(from + 2, headersEnd - from - 2).split('\n')) {
            const QByteArray header = line.trimmed();
            if (header.toLower().startsWith("content-disposition:")) {
                part.name = demoDispositionValue(header, "name");
                part.fileName = demoDispositionValue(header, "filename");
            }
        }
        part.body = body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.append(part);
        // Steps over the CR LF and the delimiter, which restores the position the loop starts
        // from.
        from = next + 2 + delimiter.size();
    }
}

// Writes two decimals with a decimal comma, so 12.5 and EUR become "12,50 EUR".
QString demoAnalysisAmount(double amount, const QString &currency)
{
    // The demo's PDF font knows Latin-1 only, so the code stands in for the euro sign.
    return QLocale(QLocale::German, QLocale::Austria).toString(amount, 'f', 2) + QLatin1Char(' ') + currency;
}

// The service reads the export the way the client does: the list, each element's amount in
// minor units with its precision, the booking date's year and whether it names a partner.
DemoAnswer transactionAnalysisPdf(const DemoRequest &request)
{
    const std::optional<QList<DemoFormPart>> parts =
        demoFormParts(request.header("Content-Type"), request.body);
    if (!parts)
        return DemoAnswer::error(400, QStringLiteral("Die Anfrage ist kein gültiges Formular."),
                                 QStringLiteral("INVALID_REQUEST"));
    QString direction;
    QString year;
    std::optional<DemoFormPart> file;
    // Unknown parts are ignored, and when a name is repeated the last part wins.
    for (const DemoFormPart &part : *parts) {
        if (part.name == "direction")
            direction = QString::fromUtf8(part.body);
        else if (part.name == "year")
            year = QString::fromUtf8(part.body);
        else if (part.name == "file")
            file = part;
    }
    // Problems are gathered first, so one answer can report all the fields at fault.
    QMap<QString, QString> invalid;
    if (direction != QLatin1String("incoming") && direction != QLatin1String("outgoing"))
        invalid.insert(QStringLiteral("direction"), QStringLiteral("Richtung ist ungültig."));
    bool yearOk = true;
    // An empty year means all years and skips the conversion, leaving yearOk true; 1899 converts
    // but fails the range check.
    const int yearNumber = year.isEmpty() ? 0 : year.toInt(&yearOk);
    if (!yearOk || (!year.isEmpty() && (yearNumber < 1900 || yearNumber > 2100)))
        invalid.insert(QStringLiteral("year"), QStringLiteral("Jahr ist ungültig."));
    if (!file)
        invalid.insert(QStringLiteral("file"), QStringLiteral("Datei fehlt."));
    // Has to return before file is dereferenced below, as a missing file is one of the entries.
    if (!invalid.isEmpty())
        return DemoAnswer::validation(invalid);
    if (file->body.size() > kDemoAnalysisFileLimit)
        return DemoAnswer::error(413, QStringLiteral("Die Datei ist zu groß."),
                                 QStringLiteral("FILE_TOO_LARGE"));

    // Bytes that are not JSON give a null document, whose object is empty, so they end in the
    // INVALID_FILE answer below.
    const QJsonDocument document = QJsonDocument::fromJson(file->body);
    const QJsonObject top = document.object();
    // The list may be the document itself or sit under one of two keys; georgeTransactionList
    // takes precedence whenever it is present, even if its value is not an array.
    const QJsonValue listValue = document.isArray() ? QJsonValue(document.array())
                                 : top.contains(QStringLiteral("georgeTransactionList"))
                                     ? top.value(QStringLiteral("georgeTransactionList"))
                                     : top.value(QStringLiteral("transactions"));
    if (!listValue.isArray())
        return DemoAnswer::error(400, QStringLiteral("In der Datei wurden keine George-Umsätze gefunden."),
                                 QStringLiteral("INVALID_FILE"));
    const QJsonArray list = listValue.toArray();

    const bool incoming = direction == QLatin1String("incoming");
    int count = 0;
    QMap<QString, double> sums;
    for (const QJsonValue &element : list) {
        const QJsonObject item = element.toObject();
        const QJsonValue partner = item.value(QStringLiteral("partnerName"));
        // A text must hold more than blanks; a number or a boolean also counts as a partner, while
        // null, a missing key, an object or an array skips the item.
        if (partner.isString() ? partner.toString().trimmed().isEmpty()
                               : !(partner.isDouble() || partner.isBool()))
            continue;
        const QJsonObject amount = item.value(QStringLiteral("amount")).toObject();
        const QJsonValue precisionValue = amount.value(QStringLiteral("precision"));
        // A missing precision means 2, and others are held within 0 to 8. Going through QVariant
        // lets a number written as text, such as "2", count too.
        const int precision =
            std::clamp(precisionValue.isUndefined() ? 2 : int(precisionValue.toVariant().toDouble()), 0, 8);
        // Fractions of a minor unit are cut off before scaling: 1999.7 with precision 2 becomes
        // 1999 and then 19.99.
        const double value = std::trunc(amount.value(QStringLiteral("value")).toVariant().toDouble()) /
                             std::pow(10.0, precision);
        // The negated comparisons drop zero along with the opposite sign.
        if (incoming ? !(value > 0) : !(value < 0))
            continue;
        const QString booking = item.value(QStringLiteral("booking")).toString().trimmed();
        // "31.12.2023" has a dot at index 2 and gives its last four characters; "2023-12-31" gives
        // its first four. An item without a booking date has an empty year and counts only when no
        // year is asked for.
        const QString bookingYear =
            booking.size() == 10 && booking.at(2) == QLatin1Char('.') ? booking.right(4) : booking.left(4);
        if (!year.isEmpty() && bookingYear != year)
            continue;
        QString currency = amount.value(QStringLiteral("currency")).toString().trimmed();
        if (currency.isEmpty())
            currency = QStringLiteral("EUR");
        ++count;
        // A currency seen for the first time starts at 0. Outgoing amounts stay negative, so their
        // totals do as well.
        sums[currency] += value;
    }

    QStringList lines{QStringLiteral("Torvana Demo"),
                      QStringLiteral("Transaktionsanalyse ") +
                          (incoming ? QStringLiteral("Einnahmen") : QStringLiteral("Ausgaben")),
                      QStringLiteral("Zeitraum: ") + (year.isEmpty() ? QStringLiteral("alle Jahre") : year),
                      QStringLiteral("Datei: ") + QString::fromUtf8(file->fileName),
                      QStringLiteral("Buchungen: ") + QString::number(count)};
    // QMap iterates in key order, so the totals are sorted by currency code, not by first
    // appearance.
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        lines.append(QStringLiteral("Summe: ") + demoAnalysisAmount(it.value(), it.key()));
    DemoAnswer answer;
    answer.body = demoPdf(lines);
    answer.contentType = "application/pdf";
    return answer;
}

} // namespace

void registerTransactionAnalysisRoutes(DemoService &service)
{
    service.route(QStringLiteral("POST"), QStringLiteral("/api/transaction-analyzer/george-tx-analysis/pdf"),
                  DemoService::Access::signedIn,
                  [](const DemoRequest &request) { return transactionAnalysisPdf(request); });
}

} // namespace torvana::demo
