#include "documents/pdf_files.h"

#include "core/api_error.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "core/state_error.h"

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
    while (text.startsWith(QLatin1Char('.')))
        text.remove(0, 1);
    text = text.trimmed();
    if (text.isEmpty())
        return QStringLiteral("torvana-datei");
    if (text.size() > kMaxNameLength) {
        const int dot = text.lastIndexOf(QLatin1Char('.'));
        const QString extension =
            dot > 0 && text.size() - dot <= kMaxKeptExtension ? text.mid(dot) : QString();
        text = text.left(kMaxNameLength - extension.size()).trimmed() + extension;
    }
    return text;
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
    QString shown = storedAt;
    if (const std::optional<QDateTime> parsed = parseIsoDate(storedAt))
        shown = parsed->toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    QString summary = QStringLiteral("Gespeichert am ") + formatDateTime(shown);
    const QString fileName = asString(document.value(QStringLiteral("pdfFileName"))).trimmed();
    if (!fileName.isEmpty())
        summary += QStringLiteral(" · ") + fileName;
    return summary;
}

} // namespace torvana
