#include "core/multipart_body.h"
#include "fuzz_input.h"

using namespace torvana;
using namespace torvana::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const int fieldCount = input.takeInt(0, 4);
    TextPairs fields;
    for (int i = 0; i < fieldCount; ++i) {
        QString name = input.takeText();
        QString value = input.takeText();
        fields.append({name, value});
    }
    const QString fileName = input.takeText();
    // The caller's candidate is made of boundary characters; the builder may lengthen it.
    QByteArray boundary;
    for (const char c : input.takeBytes().left(40))
        boundary += "abcdefghijklmnopqrstuvwxyz0123456789-"[static_cast<unsigned char>(c) % 37];
    const QString json = QString::fromUtf8(input.rest());

    const MultipartBody body = buildMultipartJsonFile(json, fields, fileName, boundary);
    check(!body.boundary.isEmpty(), "a boundary is chosen");

    // Split at the delimiters the way a receiver does: every part, and nothing else, sits
    // between two of them.
    const QByteArray delimiter = "--" + body.boundary;
    check(body.bytes.startsWith(delimiter + "\r\n"), "the body opens with the delimiter");
    check(body.bytes.endsWith("\r\n" + delimiter + "--\r\n"), "the body closes with the delimiter");
    const QList<QByteArray> pieces = body.bytes.split('\n');
    int delimiters = 0;
    for (const QByteArray &line : pieces) {
        if (line.startsWith(delimiter))
            ++delimiters;
    }
    // A text can still hold a line that starts with the delimiter only if it holds the boundary.
    check(delimiters == fieldCount + 2, "one delimiter per part and the closing one");

    const qsizetype filePart =
        body.bytes.lastIndexOf(delimiter + "\r\nContent-Disposition: form-data; name=\"file\"");
    check(filePart >= 0, "the file part is there");
    const qsizetype fileStart = body.bytes.indexOf("\r\n\r\n", filePart) + 4;
    const qsizetype fileEnd = body.bytes.size() - (delimiter.size() + 6);
    check(body.bytes.mid(fileStart, fileEnd - fileStart) == json.toUtf8(), "the file arrives as sent");
    return 0;
}
