/*
 * Runs the email preview readers over one input, as a JSON record and as bare text. The first byte
 * picks the record's shape and the other bytes fill it; no result is checked, so a run fails only
 * when a reader does.
 */
#include "fuzz_input.h"
#include "documents/email_preview_text.h"

#include <QJsonObject>

using namespace torvana;
using namespace torvana::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const int shape = input.takeByte() % 4;
    const QByteArray rest = input.rest();
    const QString text = QString::fromUtf8(rest);

    QJsonObject record;
    switch (shape) {
    case 0:
        // Anything that is not a JSON object becomes an empty record here.
        record = jsonOf(rest).toObject();
        break;
    case 1:
        record.insert(QStringLiteral("text"), text);
        break;
    case 2:
        record.insert(QStringLiteral("body"), text);
        break;
    default:
        record.insert(QStringLiteral("html"), text);
        break;
    }
    (void)emailPreviewText(record);
    (void)plainEmailBody(text);
    (void)decodeEmailEntities(text);
    (void)normalizeEmailText(text);
    return 0;
}
