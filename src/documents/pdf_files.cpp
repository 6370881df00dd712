#include "documents/pdf_files.h"

#include "core/api_error.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/state_error.h"
#include "core/vienna_time.h"

#include <QDateTime>

namespace torvana {

namespace {

const QString kPrefix = QStringLiteral("data:application/pdf;base64,");
constexpr int kMaxNameLength = 120;
constexpr int kMaxKeptExtension = 10;

[[noreturn]] void failNoPdf()
{
    throw ApiError(QStringLiteral("Backend hat keine gültige PDF-Vorschau geliefert."), 0);
}

bool isReserved(QChar c)
{
    static const QString reserved = QStringLiteral("<>:\"/\\|?*");
    return c.unicode() < 0x20 || c.unicode() == 0x7F || reserved.contains(c);
}

// Windows opens a device instead of a file for these names, with any extension.
bool isWindowsDeviceName(const QString &name)
{
    const QString base = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList plain{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                   QStringLiteral("NUL")};
    if (plain.contains(base))
        return true;
    return base.size() == 4 &&
           (base.startsWith(QStringLiteral("COM")) || base.startsWith(QStringLiteral("LPT"))) &&
           base.at(3) >= QLatin1Char('1') && base.at(3) <= QLatin1Char('9');
}

// Windows drops a trailing dot or blank, so "RE 1." would become "RE 1".
void chopTrailingDotsAndBlanks(QString &text)
{
    while (!text.isEmpty() && (text.back() == QLatin1Char('.') || text.back().isSpace()))
        text.chop(1);
}

// At most limit characters; a short extension is kept.
QString cappedFileName(QString text, int limit)
{
    if (text.size() <= limit)
        return text;
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 && text.size() - dot <= kMaxKeptExtension ? text.mid(dot) : QString();
    // The cut part must not end in a dot either: "a." + ".gz" would make "..".
    QString head = text.left(limit - extension.size());
    chopTrailingDotsAndBlanks(head);
    text = head + extension;
    chopTrailingDotsAndBlanks(text);
    return text;
}

} // namespace

QByteArray pdfBytesFromDataUrl(const QString &dataUrl)
{
    if (!dataUrl.startsWith(kPrefix))
        failNoPdf();
    const auto decoded = QByteArray::fromBase64Encoding(dataUrl.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw StateError(QStringLiteral("Die PDF-Daten sind beschädigt."));
    return *decoded;
}

bool isPdfBytes(const QByteArray &bytes)
{
    return bytes.startsWith("%PDF");
}

QString safeFileName(const QString &name)
{
    QString text = name.trimmed();
    for (QChar &c : text) {
        if (isReserved(c))
            c = QLatin1Char('_');
    }
    // ".." could climb out of the folder on some file systems; a leading dot hides the file.
    while (text.contains(QStringLiteral("..")))
        text.replace(QStringLiteral(".."), QStringLiteral("."));
    while (!text.isEmpty() && (text.front() == QLatin1Char('.') || text.front().isSpace()))
        text.remove(0, 1);
    chopTrailingDotsAndBlanks(text);
    if (text.isEmpty())
        return QStringLiteral("torvana-datei");
    text = cappedFileName(text, kMaxNameLength);
    if (isWindowsDeviceName(text))
        text = QLatin1Char('_') + cappedFileName(text, kMaxNameLength - 1);
    return text;
}

QString uniqueBulkPdfName(const QString &label, QSet<QString> &taken)
{
    // The number goes before the length cap, so "-2" is never cut off and every
    // number gives a name of its own: the loop ends for any label.
    const QString base = safeFileName(label);
    for (int number = 1;; ++number) {
        const QString suffix = number == 1
                                   ? QStringLiteral(".pdf")
                                   : QLatin1Char('-') + QString::number(number) + QStringLiteral(".pdf");
        const QString name = safeFileName(base.left(kMaxNameLength - suffix.size()) + suffix);
        // Windows unpacks "A.pdf" and "a.pdf" into one file: letter case does not count.
        const QString folded = name.toCaseFolded();
        if (!taken.contains(folded)) {
            taken.insert(folded);
            return name;
        }
    }
}

QString pdfFileName(const QString &title)
{
    const QString name = safeFileName(title);
    if (name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return name;
    if (name.size() + 4 > kMaxNameLength)
        return name.left(kMaxNameLength - 4) + QStringLiteral(".pdf");
    return name + QStringLiteral(".pdf");
}

QString documentStoredPdfSummary(const QJsonObject &document)
{
    const QString storedAt = asString(document.value(QStringLiteral("pdfStoredAt"))).trimmed();
    if (storedAt.isEmpty())
        return QString();
    QString summary = QStringLiteral("Gespeichert am ") + formatServiceDateTime(storedAt);
    const QString fileName = asString(document.value(QStringLiteral("pdfFileName"))).trimmed();
    if (!fileName.isEmpty())
        summary += QStringLiteral(" · ") + fileName;
    return summary;
}

} // namespace torvana
