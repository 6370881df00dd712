#pragma once

#include "demo/demo_data.h"
#include "demo/demo_service.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfDocument>
#include <QUrl>
#include <QUrlQuery>

// What the demo's own tests do with it: sign in as the sample company's owner, send a request as
// the client would, and read the answer's JSON or the text of a PDF it handed out.
namespace torvana::demo::tests {

inline QJsonObject demoJson(const DemoAnswer &answer)
{
    return QJsonDocument::fromJson(answer.body).object();
}

// A request with the token, a JSON body for anything but GET, and an "Idempotency-Key" when given.
inline DemoAnswer demoCall(DemoService &service, const QString &token, const QString &method,
                           const QString &pathAndQuery, const QJsonObject &body = {},
                           const QByteArray &key = {})
{
    DemoRequest request;
    request.method = method;
    const QUrl url(QStringLiteral("http://127.0.0.1") + pathAndQuery);
    request.path = url.path();
    request.query = QUrlQuery(url);
    if (method != QLatin1String("GET"))
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.headers.append({"Authorization", "Bearer " + token.toLatin1()});
    if (!key.isEmpty())
        request.headers.append({"Idempotency-Key", key});
    return service.answer(request);
}

inline QString demoOwnerToken(DemoService &service)
{
    DemoRequest request;
    request.method = QStringLiteral("POST");
    request.path = QStringLiteral("/api/auth/email/login");
    request.body =
        QJsonDocument(QJsonObject{{"email", DemoData::kDemoEmail}, {"password", DemoData::kPassword}})
            .toJson(QJsonDocument::Compact);
    return demoJson(service.answer(request)).value("token").toString();
}

// The text of every page, as a reader extracts it.
inline QString demoPdfText(const QByteArray &pdf, int *pages = nullptr)
{
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (pages)
        *pages = document.pageCount();
    QString text;
    for (int page = 0; page < document.pageCount(); ++page)
        text += document.getAllText(page).text() + QLatin1Char('\n');
    return text;
}

} // namespace torvana::demo::tests
