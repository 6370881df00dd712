/*
 * Makes readable plain text out of a stored e-mail. A record's plain text is only tidied, while
 * its body or HTML first passes through a chain of replacements that drops unseen parts, turns
 * block tags into line breaks, strips the remaining tags and decodes entities. Both paths end in
 * the same normalisation. The order of the replacements matters throughout, because each one
 * relies on what the earlier ones removed or left behind.
 */
#include "documents/email_preview_text.h"

#include "core/json_readers.h"

#include <QHash>
#include <QRegularExpression>

namespace torvana {

namespace {

using Re = QRegularExpression;

constexpr auto caseless = Re::CaseInsensitiveOption;
constexpr auto acrossLines = Re::DotMatchesEverythingOption;

void replaceAll(QString &text, const Re &pattern, const QString &with)
{
    text.replace(pattern, with);
}

QString recordText(const QJsonObject &record, const QString &key)
{
    // A missing value or one that is not a string reads as empty, so the caller moves on to its
    // next source.
    return record.value(key).toString().trimmed();
}

// Line breaks inside blocks styled to keep them are marked with U+0000, which survives
// the white-space collapse and becomes a line break again after it.
QString markPreformattedBreaks(const QString &text)
{
    // Group 1 is the opening tag, group 4 the content and group 5 the closing tag, whose name must
    // equal the opening one. Only the content is changed.
    static const Re block(
        QStringLiteral("(<(p|div|td|span)[^>]*white-space\\s*:\\s*pre(-line|-wrap)?[^>]*>)(.*?)(</\\2>)"),
        caseless | acrossLines);
    // The two-character break is matched as a whole, so it leaves one mark and not two.
    static const Re lineBreak(QStringLiteral("\\r\\n?|\\n"));
    QString out;
    qsizetype last = 0;
    auto matches = block.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        QString content = match.captured(4);
        content.replace(lineBreak, QString(QChar(0)));
        out += match.captured(1) + content + match.captured(5);
        last = match.capturedEnd();
    }
    // The rest after the last match is copied too; without a match this is the whole text.
    out += QStringView(text).mid(last);
    return out;
}

const QHash<QString, QString> &namedEntities()
{
    // Lookup is case-sensitive, which keeps "auml" and "Auml" apart. The joiners decode to an
    // empty string, which is a valid result and differs from an unknown name.
    static const QHash<QString, QString> table{
        {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("euro"), QStringLiteral("€")},
        {QStringLiteral("middot"), QStringLiteral("·")},
        {QStringLiteral("ndash"), QStringLiteral("–")},
        {QStringLiteral("mdash"), QStringLiteral("—")},
        {QStringLiteral("bdquo"), QStringLiteral("„")},
        {QStringLiteral("ldquo"), QStringLiteral("“")},
        {QStringLiteral("rdquo"), QStringLiteral("”")},
        {QStringLiteral("zwnj"), QString()},
        {QStringLiteral("zwj"), QString()},
        {QStringLiteral("auml"), QStringLiteral("ä")},
        {QStringLiteral("ouml"), QStringLiteral("ö")},
        {QStringLiteral("uuml"), QStringLiteral("ü")},
        {QStringLiteral("Auml"), QStringLiteral("Ä")},
        {QStringLiteral("Ouml"), QStringLiteral("Ö")},
        {QStringLiteral("Uuml"), QStringLiteral("Ü")},
        {QStringLiteral("szlig"), QStringLiteral("ß")},
    };
    return table;
}

std::optional<QString> decodeReference(const QString &name)
{
    if (!name.startsWith(QLatin1Char('#'))) {
        const auto found = namedEntities().constFind(name);
        if (found == namedEntities().constEnd())
            return std::nullopt;
        return *found;
    }
    const bool hex = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
    bool ok = false;
    // "#8364" is read as decimal and "#x20AC" as hexadecimal; both give the euro sign.
    const qulonglong code = hex ? name.mid(2).toULongLong(&ok, 16) : name.mid(1).toULongLong(&ok, 10);
    // Numbers too large to parse and those beyond the last Unicode code point count as unknown.
    if (!ok || code > 0x10FFFF)
        return std::nullopt;
    const char32_t point = char32_t(code);
    return QString::fromUcs4(&point, 1);
}

} // namespace

QString emailPreviewText(const QJsonObject &record)
{
    // The first source that is not blank wins: text, then body, then html.
    const QString text = recordText(record, QStringLiteral("text"));
    if (!text.isEmpty())
        return normalizeEmailText(text);
    const QString body = recordText(record, QStringLiteral("body"));
    if (!body.isEmpty())
        return plainEmailBody(body);
    const QString html = recordText(record, QStringLiteral("html"));
    if (!html.isEmpty())
        return plainEmailBody(html);
    return noEmailPreviewText;
}

QString plainEmailBody(const QString &html)
{
    static const Re comments(QStringLiteral("<!--.*?-->"), acrossLines);
    static const Re head(QStringLiteral("<head[^>]*>.*?</head>"), caseless | acrossLines);
    static const Re scripts(QStringLiteral("<script[^>]*>.*?</script>"), caseless | acrossLines);
    static const Re styles(QStringLiteral("<style[^>]*>.*?</style>"), caseless | acrossLines);
    static const Re hidden(QStringLiteral("<(div|span)[^>]*display\\s*:\\s*none[^>]*>.*?</\\1>"),
                           caseless | acrossLines);
    // With Unicode properties the pattern also covers no-break spaces.
    static const Re whiteSpace(QStringLiteral("\\s+"), Re::UseUnicodePropertiesOption);
    static const Re br(QStringLiteral("<br\\s*/?>"), caseless);
    static const Re paragraphEnd(QStringLiteral("</(p|h[1-6])\\s*>"), caseless);
    static const Re blockEnd(QStringLiteral("</(div|tr|table|ul|ol)\\s*>"), caseless);
    static const Re rule(QStringLiteral("<hr[^>]*>"), caseless);
    static const Re itemStart(QStringLiteral("<li[^>]*>"), caseless);
    static const Re itemEnd(QStringLiteral("</li\\s*>"), caseless);
    static const Re cellEnd(QStringLiteral("</t[dh]\\s*>"), caseless);
    static const Re anyTag(QStringLiteral("<[^>]+>"));

    QString text = html;
    // These parts go with their content and must go first: the tag removal at the end takes only
    // the tags and would leave scripts and styles as visible text.
    replaceAll(text, comments, QString());
    replaceAll(text, head, QString());
    replaceAll(text, scripts, QString());
    replaceAll(text, styles, QString());
    replaceAll(text, hidden, QString());
    text = markPreformattedBreaks(text);
    // Line breaks in the source mean nothing in HTML, so they collapse here. The breaks made from
    // tags have to come after this step or they would be lost.
    replaceAll(text, whiteSpace, QStringLiteral(" "));
    text.replace(QChar(0), QLatin1Char('\n'));
    replaceAll(text, br, QStringLiteral("\n"));
    replaceAll(text, paragraphEnd, QStringLiteral("\n\n"));
    replaceAll(text, blockEnd, QStringLiteral("\n"));
    replaceAll(text, rule, QStringLiteral("\n"));
    // "<li>A</li><li>B</li>" becomes "- A" and "- B" with an empty line between them.
    replaceAll(text, itemStart, QStringLiteral("\n- "));
    replaceAll(text, itemEnd, QStringLiteral("\n"));
    // The blanks keep neighbouring cells apart: "Netto" and "10" end up as "Netto 10" after
    // normalisation.
    replaceAll(text, cellEnd, QStringLiteral("  "));
    replaceAll(text, anyTag, QString());
    // Decoding waits until the tags are gone, so an escaped "&lt;b&gt;" shows as "<b>" and is not
    // stripped as a tag.
    return normalizeEmailText(decodeEmailEntities(text));
}

QString decodeEmailEntities(const QString &text)
{
    static const Re reference(QStringLiteral("&(#[xX][0-9a-fA-F]+|#\\d+|[a-zA-Z]+);"));
    QString out;
    qsizetype last = 0;
    // The text is scanned once and results are not decoded again: "&amp;lt;" becomes "&lt;", not
    // "<".
    auto matches = reference.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        const std::optional<QString> decoded = decodeReference(match.captured(1));
        // An unknown reference stays as it was written.
        out += decoded ? *decoded : match.captured(0);
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString normalizeEmailText(const QString &text)
{
    static const Re carriageReturns(QStringLiteral("\\r\\n?"));
    static const Re zeroWidth(QStringLiteral("[\\x{200B}\\x{200C}\\x{200D}\\x{FEFF}]"));
    static const Re blanks(QStringLiteral("[ \\t\\x{00A0}]+"));
    static const Re blanksAtBreaks(QStringLiteral(" *\\n *"));
    static const Re emptyLines(QStringLiteral("\\n{3,}"));
    QString out = text;
    replaceAll(out, carriageReturns, QStringLiteral("\n"));
    // Invisible characters go before the blanks are merged, since one of them between two blanks
    // would keep both.
    replaceAll(out, zeroWidth, QString());
    replaceAll(out, blanks, QStringLiteral(" "));
    // Clearing blanks around breaks turns lines of blanks into empty ones, so the next step can
    // count them: three or more breaks in a row shrink to two, which is one empty line.
    replaceAll(out, blanksAtBreaks, QStringLiteral("\n"));
    replaceAll(out, emptyLines, QStringLiteral("\n\n"));
    return out.trimmed();
}

} // namespace torvana
