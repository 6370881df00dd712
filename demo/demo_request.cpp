/*
 * Reads headers, query values, the JSON body and path ids out of a request, and turns bad or
 * absent input into an empty value instead of an error.
 */
#include "demo/demo_request.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace torvana::demo {

QByteArray DemoRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString DemoRequest::queryValue(const QString &name) const
{
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

std::optional<QJsonObject> DemoRequest::jsonObject() const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

qint64 DemoRequest::idParam(const QString &name) const
{
    bool ok = false;
    // "12" gives 12; "abc", "-3" and a missing segment all end as 0, so callers test one value.
    const qint64 id = params.value(name).toLongLong(&ok);
    return ok && id > 0 ? id : 0;
}

} // namespace torvana::demo
