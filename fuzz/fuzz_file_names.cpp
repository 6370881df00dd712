#include "documents/pdf_files.h"
#include "fuzz_input.h"

#include <QSet>

using namespace torvana;
using namespace torvana::fuzz;

// Names made from invoice numbers and titles: each is one safe name that a second pass
// leaves alone, and the bulk download's names are distinct and found in a bounded
// number of steps, whatever the numbers look like.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const int repeats = input.takeByte() % 4 + 1;
    QStringList labels;
    while (!input.atEnd() && labels.size() < 16)
        labels.append(input.takeText());

    QSet<QString> taken;
    for (const QString &label : labels) {
        const QString safe = safeFileName(label);
        check(!safe.isEmpty() && safe.size() <= 120, "a safe name is one to 120 characters");
        check(safeFileName(safe) == safe, "a safe name passes again unchanged");
        check(!safe.contains(QLatin1Char('/')) && !safe.contains(QLatin1Char('\\')), "no path separator");
        check(!safe.contains(QStringLiteral("..")), "no climbing up");
        check(!safe.startsWith(QLatin1Char('.')) && !safe.endsWith(QLatin1Char('.')), "no dot at either end");
        check(!safe.back().isSpace() && !safe.front().isSpace(), "no blank at either end");
        const QString pdf = pdfFileName(label);
        check(pdf.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) && pdf.size() <= 120,
              "a PDF name ends in .pdf");

        for (int i = 0; i < repeats; ++i) {
            const qsizetype before = taken.size();
            const QString name = uniqueBulkPdfName(label, taken);
            check(taken.size() == before + 1, "every bulk name is new");
            check(name.endsWith(QStringLiteral(".pdf")) && name.size() <= 120, "a bulk name is a PDF name");
            check(safeFileName(name) == name, "an archive keeps the bulk name");
        }
    }
    return 0;
}
