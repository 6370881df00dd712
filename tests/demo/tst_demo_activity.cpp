#include "demo/demo_data.h"
#include "demo/demo_options.h"
#include "demo/demo_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

using namespace torvana::demo;

namespace {

QJsonDocument document(const DemoAnswer &answer)
{
    return QJsonDocument::fromJson(answer.body);
}

} // namespace

// The demo tells each document's history: an invoice's timeline and the activity pages.
class TestDemoActivity : public QObject
{
    Q_OBJECT

private slots:
    void invoiceTimelinesCoverEveryKindOfEvent()
    {
        DemoOptions options;
        options.today = QDate(2025, 6, 16);
        DemoService service(options);
        const QString token = signIn(service);

        const QJsonArray invoices = document(call(service, "/api/invoices?companyId=1&size=100", token))
                                        .object()
                                        .value("content")
                                        .toArray();
        QVERIFY(!invoices.isEmpty());
        QSet<QString> kinds;
        for (const QJsonValue &invoice : invoices) {
            const qint64 id = invoice.toObject().value("id").toInteger();
            const DemoAnswer answer =
                call(service, QStringLiteral("/api/invoices/%1/timeline").arg(id), token);
            QCOMPARE(answer.status, 200);
            QString previous = QStringLiteral("9999");
            for (const QJsonValue &value : document(answer).object().value("items").toArray()) {
                const QJsonObject event = value.toObject();
                kinds.insert(event.value("eventType").toString());
                // Newest first.
                QVERIFY(event.value("createdAt").toString() <= previous);
                previous = event.value("createdAt").toString();
            }
        }
        for (const char *kind : {"CREATED", "UPDATED", "STATUS_CHANGED", "LOCKED", "UNLOCKED", "EMAIL_SENT",
                                 "EMAIL_DELIVERY_UPDATED", "PAYMENT_STATUS_CHANGED", "DUNNING_SENT",
                                 "CREDIT_NOTE_CREATED", "PDF_STORED"})
            QVERIFY2(kinds.contains(QLatin1String(kind)), kind);

        QCOMPARE(call(service, "/api/invoices/999999/timeline", token).status, 404);
        QCOMPARE(call(service, "/api/invoices/1/timeline", QString()).status, 401);
    }

    void activitiesArePagedNewestFirst()
    {
        DemoOptions options;
        options.today = QDate(2025, 6, 16);
        DemoService service(options);
        const QString token = signIn(service);
        const QJsonArray customers = document(call(service, "/api/customers?companyId=1&size=100", token))
                                         .object()
                                         .value("content")
                                         .toArray();
        QVERIFY(!customers.isEmpty());
        // The customer with the most documents has more than one page of five.
        qint64 busiest = 0;
        int most = 0;
        for (const QJsonValue &customer : customers) {
            const qint64 id = customer.toObject().value("id").toInteger();
            const QJsonObject page =
                document(call(service, QStringLiteral("/api/customers/%1/activities?page=0&size=5").arg(id),
                              token))
                    .object();
            if (page.value("totalElements").toInt() > most) {
                most = page.value("totalElements").toInt();
                busiest = id;
            }
        }
        QVERIFY(most > 5);
        const QJsonObject second =
            document(call(service,
                          QStringLiteral("/api/customers/%1/activities?page=1&size=5&sort=createdAt,desc")
                              .arg(busiest),
                          token))
                .object();
        const QJsonArray entries = second.value("content").toArray();
        QVERIFY(!entries.isEmpty());
        for (qsizetype i = 1; i < entries.size(); ++i)
            QVERIFY(entries[i - 1].toObject().value("createdAt").toString() >=
                    entries[i].toObject().value("createdAt").toString());
        QVERIFY(entries.first().toObject().value("eventType").toString().contains(QLatin1Char('_')));

        const qint64 offerId = document(call(service, "/api/offers?companyId=1&size=1", token))
                                   .object()
                                   .value("content")
                                   .toArray()
                                   .first()
                                   .toObject()
                                   .value("id")
                                   .toInteger();
        QCOMPARE(call(service, QStringLiteral("/api/offers/%1/activities").arg(offerId), token).status, 200);
        QCOMPARE(call(service, "/api/offers/999999/activities", token).status, 404);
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
        return document(service.answer(request)).object().value("token").toString();
    }
};

QTEST_MAIN(TestDemoActivity)
#include "tst_demo_activity.moc"
