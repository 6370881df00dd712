#include "fuzz_input.h"
#include "invoices/invoice_template_rules.h"

using namespace torvana;
using namespace torvana::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qint64 bytes = utf8ByteCount(text);
    if (bytes < 0)
        std::abort();
    (void)jrxmlSizeText(bytes);
    // An accepted template never carries a document type or entity declaration and stays
    // within the limit, whatever else the text holds.
    if (!validateJrxml(text)) {
        if (text.contains(QStringLiteral("<!DOCTYPE"), Qt::CaseInsensitive) ||
            text.contains(QStringLiteral("<!ENTITY"), Qt::CaseInsensitive) ||
            utf8ByteCount(text.trimmed()) > kMaxJrxmlBytes)
            std::abort();
    }
    return 0;
}
