/*
 * Formats a document's gross amount for display; a currency that is blank after trimming counts as
 * EUR.
 */
#include "kit/palette_search.h"

#include "core/formatting.h"
#include "core/json_readers.h"

namespace torvana {

QString paletteDocumentAmount(const QJsonObject &document)
{
    QString currency = asString(document.value(QStringLiteral("currency"))).trimmed();
    if (currency.isEmpty())
        currency = QStringLiteral("EUR");
    return formatMoney(document.value(QStringLiteral("grossAmount")), currency);
}

} // namespace torvana
