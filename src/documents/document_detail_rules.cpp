/*
 * Turns a stored document's lock, which may arrive as a JSON boolean or as text, into one bool.
 */
#include "documents/document_detail_rules.h"

#include "core/json_readers.h"

namespace torvana {

bool documentLockedFlag(const QJsonObject &document)
{
    const QJsonValue locked = document.value(QLatin1String("locked"));
    if (locked.isBool())
        return locked.toBool();
    return asString(locked).toLower() == QLatin1String("true");
}

} // namespace torvana
