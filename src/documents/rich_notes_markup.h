#pragma once

#include "documents/rich_notes_mark.h"

#include <QString>
#include <QTextCharFormat>

namespace torvana {

// Notes are stored as one text: lines separated by "\n", with <b>, <i>, <u> and their
// closing tags around marked text. Nothing is escaped: "<", ">" and "&" stand for
// themselves, and anything that is not one of the six tags is literal text.

// A text with one mark set per UTF-16 code unit.
struct RichNotesContent
{
    QString text;
    RichNotesMarks marks;
};

// Writes the text with its marks as markup; characters beyond the marks are unmarked.
QString richNotesMarkup(const QString &text, const RichNotesMarks &marks);
// Reads any text as markup; tags need not nest, and a mark left open lasts to the end.
RichNotesContent parseRichNotesMarks(const QString &markup);
// The markup with its tags removed and nothing else changed.
QString richNotesToPlainText(const QString &markup);
// How text with the marks looks; an empty set changes nothing.
QTextCharFormat richNotesMarkStyle(RichNotesMarkSet marks);

} // namespace torvana
