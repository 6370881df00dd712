#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <utility>

namespace torvana::demo {

// One answer of the demo service. Failures carry the service's error body:
// "message", "code", optional "fields" and a "requestId" the service adds.
struct DemoAnswer
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers;

    static DemoAnswer json(const QJsonValue &value, int status = 200);
    static DemoAnswer noContent();
    static DemoAnswer error(int status, const QString &message, const QString &code,
                            const QMap<QString, QString> &fields = {});

    // The usual refusals, with the service's wording.
    static DemoAnswer invalidBody();
    static DemoAnswer validation(const QMap<QString, QString> &fields);
    static DemoAnswer notFound(const QString &message);
    static DemoAnswer forbidden();
    static DemoAnswer unauthenticated();
    // 409: only for a change made on a stale version.
    static DemoAnswer conflict(const QString &message);
    // 422: the request is understood but the action is refused in this state.
    static DemoAnswer refused(const QString &message, const QString &code);
    static DemoAnswer tooManyRequests(int retryAfterSeconds);

    DemoAnswer &withHeader(QByteArray name, QByteArray value);
    bool isSuccess() const { return status >= 200 && status < 300; }
    // The error body's code; empty for other answers.
    QString errorCode() const;
};

} // namespace torvana::demo
