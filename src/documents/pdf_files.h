#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

namespace torvana {

// The bytes of a "data:application/pdf;base64," URL. Any other text fails with the
// ApiError the preview callers show; broken base64 fails with a StateError.
QByteArray pdfBytesFromDataUrl(const QString &dataUrl);

// Whether the bytes start with "%PDF".
bool isPdfBytes(const QByteArray &bytes);

// A name that is safe as a single file name: trimmed ("torvana-datei" when blank),
// reserved characters and control characters replaced by "_", no ".." and no leading
// dot, no trailing dot or blank, no Windows device name ("CON", "nul.pdf" get a leading "_"),
// and at most 120 characters (an extension is kept). Its result passes through unchanged.
QString safeFileName(const QString &name);

// The safe PDF name of the label that is not yet among the taken ones ("N.pdf", "N-2.pdf" …),
// without regard to letter case; its case-folded form is added to them.
QString uniqueBulkPdfName(const QString &label, QSet<QString> &taken);

// safeFileName of the title, ending in ".pdf" (an existing ".pdf" in any case is kept).
QString pdfFileName(const QString &title);

// "Gespeichert am …" with the file name of a document's stored PDF; empty without one.
QString documentStoredPdfSummary(const QJsonObject &document);

} // namespace torvana
