/*
 * Colours JRXML text one line at a time with a small state machine. Each line starts in the state
 * the previous one ended in, moves between plain text, tags, quoted values, comments and CDATA as
 * their delimiters turn up, and stores its final state for the next line. Report references get a
 * second pass, which runs only over CDATA content.
 */
#include "invoices/invoice_template_highlighter.h"

#include "kit/theme_tokens.h"

namespace torvana {

namespace {

bool startsAt(const QString &line, qsizetype at, QLatin1StringView word)
{
    return QStringView(line).mid(at).startsWith(word);
}

// Quotes and "<" are not in this set, so a name runs through them until one of these characters or
// the line end.
bool endsName(QChar c)
{
    return c.isSpace() || c == QLatin1Char('>') || c == QLatin1Char('/') || c == QLatin1Char('=');
}

} // namespace

InvoiceTemplateHighlighter::InvoiceTemplateHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    m_tag.setForeground(colors::darkTone);
    m_tag.setFontWeight(QFont::Bold);
    m_attribute.setForeground(colors::primary);
    m_value.setForeground(colors::green);
    m_comment.setForeground(colors::hint);
    m_comment.setFontItalic(true);
    m_markup.setForeground(colors::muted);
    m_cdata.setForeground(colors::ink);
    m_reference.setForeground(colors::amber);
    m_reference.setFontWeight(QFont::Bold);
}

void InvoiceTemplateHighlighter::highlightBlock(const QString &line)
{
    // Qt reports -1 where no state was stored, as on the first line, and such a line starts as
    // plain text.
    int state = previousBlockState() < 0 ? text : previousBlockState();
    const qsizetype size = line.size();
    qsizetype at = 0;
    // Every branch must move `at` forward, or this loop would not end. An empty line skips it and
    // passes its state on unchanged.
    while (at < size) {
        switch (state) {
        case comment: {
            const qsizetype end = line.indexOf(QLatin1String("-->"), at);
            const qsizetype stop = end < 0 ? size : end + 3;
            setFormat(int(at), int(stop - at), m_comment);
            at = stop;
            if (end >= 0)
                state = text;
            break;
        }
        case cdata: {
            const qsizetype end = line.indexOf(QLatin1String("]]>"), at);
            const qsizetype stop = end < 0 ? size : end;
            setFormat(int(at), int(stop - at), m_cdata);
            // Runs after the CDATA format is set, because a later setFormat replaces an earlier
            // one on the same characters.
            highlightReferences(line, at, stop);
            at = stop;
            if (end >= 0) {
                setFormat(int(end), 3, m_markup);
                at = end + 3;
                state = text;
            }
            break;
        }
        case doubleQuoted:
        case singleQuoted: {
            // Only the quote that opened the value closes it, so an apostrophe inside a
            // double-quoted value stays part of the value.
            const QChar quote = state == doubleQuoted ? QLatin1Char('"') : QLatin1Char('\'');
            const qsizetype end = line.indexOf(quote, at);
            const qsizetype stop = end < 0 ? size : end + 1;
            setFormat(int(at), int(stop - at), m_value);
            at = stop;
            if (end >= 0)
                state = tag;
            break;
        }
        case tag: {
            const QChar c = line.at(at);
            if (c.isSpace() || c == QLatin1Char('=')) {
                ++at;
            } else if (c == QLatin1Char('>')) {
                setFormat(int(at), 1, m_tag);
                ++at;
                state = text;
            } else if (c == QLatin1Char('/') || c == QLatin1Char('?')) {
                setFormat(int(at), 1, m_tag);
                ++at;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                setFormat(int(at), 1, m_value);
                ++at;
                state = c == QLatin1Char('"') ? doubleQuoted : singleQuoted;
            } else {
                // The branches above have taken each character endsName accepts, so this consumes
                // at least one.
                const qsizetype start = at;
                while (at < size && !endsName(line.at(at)))
                    ++at;
                setFormat(int(start), int(at - start), m_attribute);
            }
            break;
        }
        default: {
            const qsizetype open = line.indexOf(QLatin1Char('<'), at);
            if (open < 0) {
                at = size;
                break;
            }
            // Comments and CDATA are tested before the general case, which accepts "<!" as well
            // and would treat them as tags.
            if (startsAt(line, open, QLatin1StringView("<!--"))) {
                setFormat(int(open), 4, m_comment);
                at = open + 4;
                state = comment;
            } else if (startsAt(line, open, QLatin1StringView("<![CDATA["))) {
                setFormat(int(open), 9, m_markup);
                at = open + 9;
                state = cdata;
            } else {
                // An element, a closing tag, the declaration or a markup declaration.
                qsizetype end = open + 1;
                // Steps over the mark first, since a "/" would end the name at once. For "</band>"
                // this colours "</band", and the tag state then colours ">".
                if (end < size && (line.at(end) == QLatin1Char('/') || line.at(end) == QLatin1Char('?') ||
                                   line.at(end) == QLatin1Char('!')))
                    ++end;
                while (end < size && !endsName(line.at(end)))
                    ++end;
                setFormat(int(open), int(end - open), m_tag);
                at = end;
                state = tag;
            }
            break;
        }
        }
    }
    // When this value differs from the one stored before, Qt highlights the following line too.
    setCurrentBlockState(state);
}

// Marks references between `from` and `to`, with `to` excluded. In "$P{total}" starting at 0, the
// closing brace is at 8, so 9 characters are coloured and the search resumes at 9.
void InvoiceTemplateHighlighter::highlightReferences(const QString &line, qsizetype from, qsizetype to)
{
    qsizetype at = from;
    while (at + 2 < to) {
        const qsizetype dollar = line.indexOf(QLatin1Char('$'), at);
        if (dollar < 0 || dollar + 2 >= to)
            return;
        const QChar kind = line.at(dollar + 1);
        if ((kind == QLatin1Char('P') || kind == QLatin1Char('F') || kind == QLatin1Char('V')) &&
            line.at(dollar + 2) == QLatin1Char('{')) {
            const qsizetype close = line.indexOf(QLatin1Char('}'), dollar + 3);
            // indexOf searches the whole line, so a brace beyond the CDATA end has to be ruled out
            // here.
            if (close >= 0 && close < to) {
                setFormat(int(dollar), int(close + 1 - dollar), m_reference);
                at = close + 1;
                continue;
            }
        }
        // Moves on by one character only, so in "$$P{x}" the second dollar still starts a
        // reference.
        at = dollar + 1;
    }
}

} // namespace torvana
