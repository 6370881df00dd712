#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <optional>
#include <utility>

namespace torvana::demo {

// One request as the demo service's routes see it: the parsed HTTP request, the
// values of the route's ":name" segments and, on signed-in routes, the caller.
struct DemoRequest
{
    QString method;
    QString path;
    QUrlQuery query;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QHash<QString, QString> params;
    // Set for routes that need a session.
    qint64 userId = 0;
    QString token;

    // Case-insensitive; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasQuery(const QString &name) const { return query.hasQueryItem(name); }
    QString queryValue(const QString &name) const;
    // The body as a JSON object; nothing when it is missing or not an object.
    std::optional<QJsonObject> jsonObject() const;
    // The ":name" segment read as a positive id; 0 when it is not one.
    qint64 idParam(const QString &name = QStringLiteral("id")) const;
};

} // namespace torvana::demo
