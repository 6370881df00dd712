/*
 * Builds replies as plain values: a status, a body, a content type and extra headers. The failure
 * helpers go through error(), which assembles the message and code, and json(), which serialises
 * them; tooManyRequests() calls json() itself because it adds a field and a header. errorCode()
 * works the other way round and parses the code back out of a finished body.
 */
#include "demo/demo_answer.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace torvana::demo {

DemoAnswer DemoAnswer::json(const QJsonValue &value, int status)
{
    DemoAnswer answer;
    answer.status = status;
    // A QJsonDocument takes only an object or an array at its top level. A bare scalar is
    // therefore wrapped in an array and the brackets are cut off again: 5 becomes [5], then 5.
    if (value.isObject())
        answer.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        answer.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        answer.body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return answer;
}

DemoAnswer DemoAnswer::noContent()
{
    DemoAnswer answer;
    answer.status = 204;
    // Without a body there is nothing to describe, so the JSON default is cleared.
    answer.contentType.clear();
    return answer;
}

DemoAnswer DemoAnswer::error(int status, const QString &message, const QString &code,
                             const QMap<QString, QString> &fields)
{
    QJsonObject payload{{QStringLiteral("message"), message}, {QStringLiteral("code"), code}};
    // An empty map leaves the key out instead of sending an empty object.
    if (!fields.isEmpty()) {
        QJsonObject fieldObject;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            fieldObject.insert(it.key(), it.value());
        payload.insert(QStringLiteral("fields"), fieldObject);
    }
    return json(payload, status);
}

DemoAnswer DemoAnswer::invalidBody()
{
    return error(400, QStringLiteral("Die Anfrage enthält kein gültiges JSON-Objekt."),
                 QStringLiteral("INVALID_BODY"));
}

DemoAnswer DemoAnswer::validation(const QMap<QString, QString> &fields)
{
    return error(400, QStringLiteral("Bitte prüfe die markierten Felder."),
                 QStringLiteral("VALIDATION_FAILED"), fields);
}

DemoAnswer DemoAnswer::notFound(const QString &message)
{
    return error(404, message, QStringLiteral("NOT_FOUND"));
}

DemoAnswer DemoAnswer::forbidden()
{
    return error(403, QStringLiteral("Du hast keinen Zugriff auf dieses Unternehmen."),
                 QStringLiteral("FORBIDDEN"));
}

DemoAnswer DemoAnswer::unauthenticated()
{
    return error(401, QStringLiteral("Bitte melde dich erneut an."), QStringLiteral("UNAUTHENTICATED"));
}

DemoAnswer DemoAnswer::conflict(const QString &message)
{
    return error(409, message, QStringLiteral("CONFLICT"));
}

DemoAnswer DemoAnswer::refused(const QString &message, const QString &code)
{
    return error(422, message, code);
}

DemoAnswer DemoAnswer::tooManyRequests(int retryAfterSeconds)
{
    QJsonObject payload{{QStringLiteral("message"), QStringLiteral("Zu viele Versuche. Bitte warte kurz.")},
                        {QStringLiteral("code"), QStringLiteral("TOO_MANY_REQUESTS")},
                        {QStringLiteral("retryAfterSeconds"), retryAfterSeconds}};
    // withHeader() returns a reference to the temporary, which lives until the end of this
    // statement, so the result is copied from it in time.
    return json(payload, 429).withHeader("Retry-After", QByteArray::number(retryAfterSeconds));
}

DemoAnswer &DemoAnswer::withHeader(QByteArray name, QByteArray value)
{
    headers.append({std::move(name), std::move(value)});
    return *this;
}

QString DemoAnswer::errorCode() const
{
    // For a failure whose body is not a JSON object the lookup also ends in an empty string.
    if (isSuccess())
        return {};
    return QJsonDocument::fromJson(body).object().value(QStringLiteral("code")).toString();
}

} // namespace torvana::demo
