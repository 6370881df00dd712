#include "documents/rich_notes_markup.h"
#include "fuzz_input.h"

#include <QRegularExpression>

using namespace torvana;
using namespace torvana::fuzz;

namespace {

bool holdsTag(const QString &text)
{
    for (const char *tag : {"<b>", "</b>", "<i>", "</i>", "<u>", "</u>"}) {
        if (text.contains(QLatin1String(tag), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString markup = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const RichNotesContent content = parseRichNotesMarks(markup);
    check(content.marks.size() == content.text.size(), "one mark set per character");
    // The reader takes Windows line ends as "\n", even when a tag parts them; the plain text
    // leaves them as they are.
    QString plain = richNotesToPlainText(markup);
    static const QRegularExpression windowsLineEnd(QStringLiteral("\r+\n"));
    plain.replace(windowsLineEnd, QStringLiteral("\n"));
    check(plain == content.text, "the plain text is the read text");

    // The writer tidies blank ends of lines and of the whole, so one writing settles the
    // notes: reading and writing again changes nothing. The format escapes nothing, so
    // this holds for every text that does not itself spell a tag (in either case).
    const QString written = richNotesMarkup(content.text, content.marks);
    if (!holdsTag(content.text)) {
        const RichNotesContent again = parseRichNotesMarks(written);
        check(again.marks.size() == again.text.size(), "one mark set per character, again");
        check(richNotesMarkup(again.text, again.marks) == written, "writing settles the notes");
    }
    return 0;
}
