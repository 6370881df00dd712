#include "demo/demo_data.h"
#include "demo/demo_options.h"
#include "demo/demo_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

using namespace torvana::demo;

namespace {

QJsonObject json(const DemoAnswer &answer)
{
    return QJsonDocument::fromJson(answer.body).object();
}

} // namespace

// The demo's dunning notices: a customer sees its own, newest first, and each has a letter.
class TestDemoDunning : public QObject
{
    Q_OBJECT

private slots:
    void customerNoticesAndTheirLetters()
    {
        DemoOptions options;
        options.today = QDate(2025, 6, 16);
        DemoService service(options);
        const QString token = signIn(service);

        // The sample data has dunned some customers; find one through the company's list.
        const QJsonObject all = json(call(service, "/api/dunning/notices?companyId=1&size=100", token));
        const QJsonArray notices = all.value("content").toArray();
        QVERIFY(!notices.isEmpty());
        const qint64 customerId = notices.first().toObject().value("customerId").toInteger();

        const DemoAnswer answer =
            call(service,
                 QStringLiteral("/api/dunning/notices?customerId=%1&page=0&size=100").arg(customerId), token);
        QCOMPARE(answer.status, 200);
        QString previous = QStringLiteral("9999");
        for (const QJsonValue &value : json(answer).value("content").toArray()) {
            const QJsonObject notice = value.toObject();
            QCOMPARE(notice.value("customerId").toInteger(), customerId);
            QVERIFY(notice.value("noticeDate").toString() <= previous);
            previous = notice.value("noticeDate").toString();
            QVERIFY(notice.value("invoiceId").toInteger() > 0);
        }

        const qint64 noticeId = notices.first().toObject().value("id").toInteger();
        const DemoAnswer pdf =
            call(service, QStringLiteral("/api/dunning/notices/%1/pdf").arg(noticeId), token);
        QCOMPARE(pdf.status, 200);
        QCOMPARE(pdf.contentType, QByteArray("application/pdf"));
        QVERIFY(pdf.body.startsWith("%PDF"));

        QCOMPARE(call(service, "/api/dunning/notices?customerId=999999", token).status, 404);
        QCOMPARE(call(service, "/api/dunning/notices?customerId=1", QString()).status, 401);
    }

private:
    static DemoAnswer call(DemoService &service, const QString &pathAndQuery, const QString &token)
    {
        DemoRequest request;
        request.method = QStringLiteral("GET");
        const QUrl url(QStringLiteral("http://127.0.0.1") + pathAndQuery);
        request.path = url.path();
        request.query = QUrlQuery(url);
        if (!token.isEmpty())
            request.headers.append({"Authorization", "Bearer " + token.toLatin1()});
        return service.answer(request);
    }

    static QString signIn(DemoService &service)
    {
        DemoRequest request;
        request.method = QStringLiteral("POST");
        request.path = QStringLiteral("/api/auth/email/login");
        request.body =
            QJsonDocument(QJsonObject{{"email", DemoData::kDemoEmail}, {"password", DemoData::kPassword}})
                .toJson(QJsonDocument::Compact);
        return json(service.answer(request)).value("token").toString();
    }
};

QTEST_MAIN(TestDemoDunning)
#include "tst_demo_dunning.moc"
