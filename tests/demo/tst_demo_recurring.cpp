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

// The demo's recurring series: the company's running series in pages, each with its
// invoice template; an archived one is found by its id only.
class TestDemoRecurring : public QObject
{
    Q_OBJECT

private slots:
    void seriesAndTheirTemplates()
    {
        DemoOptions options;
        options.today = QDate(2026, 12, 15);
        DemoService service(options);
        const QString token = signIn(service);

        const DemoAnswer list = call(service, "/api/recurring-invoices?companyId=1&page=0&size=100", token);
        QCOMPARE(list.status, 200);
        const QJsonArray series = json(list).value("content").toArray();
        QCOMPARE(series.size(), 2);
        QCOMPARE(json(list).value("totalElements").toInt(), 2);
        for (const QJsonValue &value : series) {
            const QJsonObject one = value.toObject();
            QCOMPARE(one.value("companyId").toInt(), 1);
            QVERIFY(one.value("deletedAt").isNull());
            QVERIFY(one.value("active").toBool());
            const QJsonObject invoiceTemplate = one.value("template").toObject();
            QVERIFY(invoiceTemplate.value("customerId").toInt() > 0);
            QVERIFY(!invoiceTemplate.value("customerName").toString().isEmpty());
            QVERIFY(!invoiceTemplate.value("lines").toArray().isEmpty());
            QCOMPARE(invoiceTemplate.value("invoiceDate").toString(), QStringLiteral("2026-12-01"));
        }
        const QJsonObject paged =
            json(call(service, "/api/recurring-invoices?companyId=1&page=1&size=1", token));
        QCOMPARE(paged.value("content").toArray().size(), 1);
        QCOMPARE(paged.value("totalPages").toInt(), 2);

        // The archived series is not listed but still answers by its id.
        qint64 archived = 0;
        for (qint64 id = 1; id <= 3; ++id) {
            const DemoAnswer one = call(service, QStringLiteral("/api/recurring-invoices/%1").arg(id), token);
            QCOMPARE(one.status, 200);
            if (!json(one).value("deletedAt").toString().isEmpty())
                archived = id;
        }
        QVERIFY(archived > 0);

        QCOMPARE(call(service, "/api/recurring-invoices/999", token).status, 404);
        QCOMPARE(call(service, "/api/recurring-invoices?companyId=1", QString()).status, 401);
        QVERIFY(call(service, "/api/recurring-invoices", token).status >= 400);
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

QTEST_MAIN(TestDemoRecurring)
#include "tst_demo_recurring.moc"
