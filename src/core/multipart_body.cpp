/*
 * Assembles the body in memory in three steps: names, values and the file name are reduced to
 * printable ASCII, a boundary is settled against those finished bytes and the UTF-8 JSON, and then
 * the parts are written. The boundary must come after the conversion, because the check holds only
 * for the exact bytes that are sent. It may differ from the one passed in, so the caller has to
 * announce the returned one.
 */
#include "core/multipart_body.h"

namespace torvana {

namespace {

// Part headers are ASCII: line breaks would end the header, quotes and
// backslashes would end the quoted name.
QByteArray headerSafe(const QString &text, bool quoted)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\r' || u == '\n')
            continue;
        if (quoted && (u == '"' || u == '\\')) {
            out.append('\\');
            out.append(char(u));
        } else if (u < 0x20 || u > 0x7e) {
            // Works per UTF-16 unit: "ä" becomes one underscore, a character stored as a surrogate
            // pair two.
            out.append('_');
        } else {
            out.append(char(u));
        }
    }
    return out;
}

} // namespace

MultipartBody buildMultipartJsonFile(const QString &jsonText, const TextPairs &fields,
                                     const QString &fileName, QByteArray boundary)
{
    QList<std::pair<QByteArray, QByteArray>> parts;
    parts.reserve(fields.size());
    for (const auto &[name, value] : fields)
        parts.append({headerSafe(name, true), headerSafe(value, false)});
    const QByteArray file = headerSafe(fileName, true);
    const QByteArray json = jsonText.toUtf8();

    // A boundary "ab" found in the JSON grows to "ab0", then "ab01" if that is held too.
    const auto held = [&](const QByteArray &candidate) {
        if (file.contains(candidate) || json.contains(candidate))
            return true;
        for (const auto &[name, value] : parts) {
            if (name.contains(candidate) || value.contains(candidate))
                return true;
        }
        return false;
    };
    // Each round makes the boundary longer, so it ends once it outgrows every part.
    for (int round = 0; boundary.isEmpty() || held(boundary); ++round)
        boundary += QByteArray::number(round % 10);

    const QByteArray crlf = "\r\n";
    MultipartBody body;
    body.boundary = boundary;
    QByteArray &out = body.bytes;
    for (const auto &[name, value] : parts) {
        out += "--" + boundary + crlf;
        out += "Content-Disposition: form-data; name=\"" + name + "\"" + crlf;
        out += crlf;
        out += value + crlf;
    }
    out += "--" + boundary + crlf;
    out += "Content-Disposition: form-data; name=\"file\"; filename=\"" + file + "\"" + crlf;
    out += "Content-Type: application/json; charset=utf-8" + crlf;
    out += crlf;
    out += json;
    // The leading line break belongs to the delimiter, not to the JSON; the trailing dashes mark
    // the end of the body.
    out += crlf + "--" + boundary + "--" + crlf;
    return body;
}

} // namespace torvana
