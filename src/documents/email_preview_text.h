#pragma once

#include <QJsonObject>
#include <QString>

namespace torvana {

// The text shown when a preview record holds nothing to show.
inline const QString noEmailPreviewText = QStringLiteral("Keine Vorschau verfügbar.");

// The plain text of a preview record without usable "html": its "text" tidied, else its
// "body" or "html" reduced from HTML, else noEmailPreviewText.
QString emailPreviewText(const QJsonObject &record);
// The service's HTML reduced to plain text: hidden parts dropped, blocks and list items
// on lines of their own, tags removed, character references decoded, white space tidied.
// It never renders the HTML.
QString plainEmailBody(const QString &html);
// Numeric references and a small table of named ones; anything else stays as written.
QString decodeEmailEntities(const QString &text);
// Unified line breaks, no zero-width characters, single blanks, at most one empty line.
QString normalizeEmailText(const QString &text);

} // namespace torvana
