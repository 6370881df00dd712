#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace torvana {

// Tolerant readers of the service's JSON values: a missing or mistyped value
// gives the fallback instead of failing. Null and undefined both count as absent.

// Maps have value semantics here: the object itself (shared, copy-on-write) or an empty one.
QJsonObject asMap(const QJsonValue &value);
QString asString(const QJsonValue &value, const QString &fallback = QString());
qint64 asInt(const QJsonValue &value, qint64 fallback = 0);
double asDouble(const QJsonValue &value, double fallback = 0);
// The "items" list, else the "content" list, else the answer itself when it is a list;
// only the object elements, in their order.
QList<QJsonObject> pageContent(const QJsonValue &answer);

// True for null and undefined.
// The text under a key: empty when it is absent or not text.
inline QString text(const QJsonObject &map, const char *key) { return asString(map.value(QLatin1String(key))); }

inline bool isAbsent(const QJsonValue &value) { return value.isUndefined() || value.isNull(); }

} // namespace torvana
