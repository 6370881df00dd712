#pragma once

#include "core/json_readers.h"

#include <QJsonObject>
#include <QJsonValue>

namespace torvana {

// A stored text for a change's body, trimmed, or the fallback when it is blank.
inline QJsonValue documentTrimmedTextOr(const QJsonObject &map, const char *key, const QJsonValue &fallback)
{
    const QString value = text(map, key).trimmed();
    return value.isEmpty() ? fallback : QJsonValue(value);
}

// The stored text unchanged, or the fallback when it is blank.
inline QJsonValue documentStoredTextOr(const QJsonObject &map, const char *key, const QJsonValue &fallback)
{
    const QString value = text(map, key);
    return value.trimmed().isEmpty() ? fallback : QJsonValue(value);
}

} // namespace torvana
