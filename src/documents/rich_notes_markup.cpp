/*
 * Converts between tagged markup and text with one mark set per character. Writing cuts each line
 * into runs of equal marks and gives each run its own tags, so no tag pair spans a line break.
 * Reading goes from tag to tag and gives the text between them the set of marks open at that
 * point. Writing also trims, so markup that is read and written back can come out shorter.
 */
#include "documents/rich_notes_markup.h"

#include <QFont>
#include <QRegularExpression>
#include <QStringList>

namespace torvana {

namespace {

const QRegularExpression &tagPattern()
{
    // Group 1 is the slash or empty, group 2 the letter. "<B>" matches; "<b >" and "<br>" do not
    // and stay text.
    static const QRegularExpression pattern(QStringLiteral("<(/?)([biu])>"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QChar tagLetter(RichNotesMark mark)
{
    switch (mark) {
    case RichNotesMark::bold:
        return QLatin1Char('b');
    case RichNotesMark::italic:
        return QLatin1Char('i');
    case RichNotesMark::underline:
        return QLatin1Char('u');
    }
    return QLatin1Char('b');
}

QString wrapRun(const QString &text, RichNotesMarkSet marks)
{
    QString opening;
    QString closing;
    // Opening tags are appended and closing tags prepended, so they nest: bold and underline
    // around "x" give "<b><u>x</u></b>".
    for (RichNotesMark mark : kRichNotesMarks) {
        if (!marks.contains(mark))
            continue;
        opening += QLatin1Char('<') + tagLetter(mark) + QLatin1Char('>');
        closing.prepend(QStringLiteral("</") + tagLetter(mark) + QLatin1Char('>'));
    }
    return opening + text + closing;
}

void appendUnmarkedCopies(RichNotesContent &content, QStringView piece, RichNotesMarkSet current)
{
    content.text += piece;
    // One set per code unit keeps text and marks equally long; the set need not be empty.
    for (qsizetype i = 0; i < piece.size(); ++i)
        content.marks.append(current);
}

} // namespace

QString richNotesMarkup(const QString &text, const RichNotesMarks &marks)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList written;
    written.reserve(lines.size());
    // Index of the line's first character in the marks. The 1 added per line stands for the "\n":
    // in "ab\ncd" the second line starts at 3.
    qsizetype offset = 0;
    for (const QString &line : lines) {
        // Unmarked blanks at the end of a line go. So does a CR there, marked or not:
        // read back before the line break it would pass as half of a Windows line end.
        qsizetype lineEnd = line.size();
        while (lineEnd > 0) {
            const QChar last = line.at(lineEnd - 1);
            if (last != QLatin1Char('\r')
                && !(last.isSpace() && marks.value(offset + lineEnd - 1).isEmpty()))
                break;
            --lineEnd;
        }
        QString out;
        qsizetype runStart = 0;
        // Running up to lineEnd itself closes the last run. "abc" with a bold "b" becomes
        // "a<b>b</b>c"; an empty line skips the loop and stays empty.
        for (qsizetype i = 1; i <= lineEnd; ++i) {
            const RichNotesMarkSet runMarks = marks.value(offset + runStart);
            if (i == lineEnd || marks.value(offset + i) != runMarks) {
                out += wrapRun(line.mid(runStart, i - runStart), runMarks);
                runStart = i;
            }
        }
        written.append(out);
        offset += line.size() + 1;
    }
    QString result = written.join(QLatin1Char('\n'));
    // Empty lines at both ends go, those in between stay: "\n\na\n\nb\n" becomes "a\n\nb".
    qsizetype start = 0;
    while (start < result.size() && result.at(start) == QLatin1Char('\n'))
        ++start;
    qsizetype end = result.size();
    while (end > start && result.at(end - 1) == QLatin1Char('\n'))
        --end;
    return result.mid(start, end - start);
}

RichNotesContent parseRichNotesMarks(const QString &markup)
{
    // Notes written on Windows arrive with "\r\n"; reading them as "\n" up front keeps
    // every mark on its character.
    QString source = markup;
    source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    RichNotesContent content;
    RichNotesMarkSet current;
    qsizetype position = 0;
    auto matches = tagPattern().globalMatch(source);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        appendUnmarkedCopies(content, QStringView(source).mid(position, match.capturedStart() - position),
                             current);
        const QChar letter = match.captured(2).at(0).toLower();
        // The pattern lets only b, i and u through, so the last case is u.
        const RichNotesMark mark = letter == QLatin1Char('b')   ? RichNotesMark::bold
                                   : letter == QLatin1Char('i') ? RichNotesMark::italic
                                                                : RichNotesMark::underline;
        // A set, not a stack: in "<b>x<i>y</b>z</i>" the "z" is italic only. A closing tag without
        // an opening one changes nothing.
        current = match.captured(1).isEmpty() ? current.with(mark) : current.without(mark);
        position = match.capturedEnd();
    }
    appendUnmarkedCopies(content, QStringView(source).mid(position), current);

    // A "\r" and "\n" parted by a tag only meet in the text: drop the "\r" with its mark.
    for (qsizetype i = content.text.size() - 2; i >= 0; --i) {
        if (content.text.at(i) == QLatin1Char('\r') && content.text.at(i + 1) == QLatin1Char('\n')) {
            content.text.remove(i, 1);
            content.marks.remove(i);
        }
    }
    return content;
}

QString richNotesToPlainText(const QString &markup)
{
    QString text = markup;
    text.remove(tagPattern());
    return text;
}

QTextCharFormat richNotesMarkStyle(RichNotesMarkSet marks)
{
    // Only properties of marks in the set are written, so the rest comes from the font around the
    // text.
    QTextCharFormat format;
    if (marks.contains(RichNotesMark::bold))
        format.setFontWeight(QFont::Bold);
    if (marks.contains(RichNotesMark::italic))
        format.setFontItalic(true);
    if (marks.contains(RichNotesMark::underline))
        format.setFontUnderline(true);
    return format;
}

} // namespace torvana
