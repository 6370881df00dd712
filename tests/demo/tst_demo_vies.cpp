/*
 * Drives DemoService with hand-built requests and checks what its register route answers for fixed
 * sample numbers. A table gives country, number, expected status and expected body values; each
 * row starts a new service, logs in for a token and posts the number with it. Failures of the
 * register itself still come with status 200 and name the reason in userError, while a failed call
 * has an error status and its body is not looked at.
 */
#include "demo/demo_data.h"
#include "demo/demo_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace torvana::demo;

// The demo's register check answers its sample numbers the way the service does.
class TestDemoVies : public QObject
{
    Q_OBJECT

private slots:
    void sampleNumbers_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("valid");
        QTest::addColumn<QString>("userError");
        QTest::newRow("valid with name and address") << "AT"
                                                     << "U12345678" << 200 << "true" << QString();
        QTest::newRow("unknown number") << "AT"
                                        << "U11111111" << 200 << "false"
                                        << "INVALID";
        QTest::newRow("register unavailable") << "AT"
                                              << "U00000000" << 200 << "false"
                                              << "MS_UNAVAILABLE";
        const QStringList failures = {"TIMEOUT",
                                      "SERVER_BUSY",
                                      "IP_BLOCKED",
                                      "MS_MAX_CONCURRENT_REQ",
                                      "MS_MAX_CONCURRENT_REQ_TIME",
                                      "GLOBAL_MAX_CONCURRENT_REQ",
                                      "GLOBAL_MAX_CONCURRENT_REQ_TIME",
                                      "SERVICE_UNAVAILABLE"};
        // The position in the list is part of the expectation: entry i belongs to the number
        // ending in i + 1, so TIMEOUT is U00000001 and SERVICE_UNAVAILABLE is U00000008.
        // Reordering the list changes which number must give which failure, and a tenth entry
        // would make its number one digit longer.
        for (int i = 0; i < failures.size(); ++i)
            QTest::addRow("register answers %s", qPrintable(failures.at(i)))
                << "AT" << QStringLiteral("U0000000%1").arg(i + 1) << 200 << "false" << failures.at(i);
        // The empty valid and userError columns of this row and the next are never compared, since
        // sampleNumbers() returns before reading the body when the status is not 200.
        QTest::newRow("failure") << "AT"
                                 << "U99999999" << 502 << QString() << QString();
        QTest::newRow("no number") << "AT"
                                   << "" << 400 << QString() << QString();
    }

    void sampleNumbers()
    {
        QFETCH(QString, country);
        QFETCH(QString, number);
        QFETCH(int, status);
        QFETCH(QString, valid);
        QFETCH(QString, userError);
        DemoService service;
        const QString token = login(service);
        DemoRequest request;
        request.method = QStringLiteral("POST");
        request.path = QStringLiteral("/api/tools/vies-check");
        request.body = QJsonDocument(QJsonObject{{"countryCode", country}, {"vatNumber", number}}).toJson();
        request.headers.append({"Authorization", "Bearer " + token.toLatin1()});
        const DemoAnswer answer = service.answer(request);
        QCOMPARE(answer.status, status);
        if (status != 200)
            return;
        const QJsonObject body = QJsonDocument::fromJson(answer.body).object();
        // The flag becomes text because the column is a string, which lets the error rows leave it
        // empty. toBool() reads a missing field as false.
        QCOMPARE(body.value("valid").toBool() ? QStringLiteral("true") : QStringLiteral("false"), valid);
        QCOMPARE(body.value("userError").toString(), userError);
        // Every answer of the register carries its date with the zone's offset.
        const QString requestDate = body.value("requestDate").toString();
        // The first ten characters must be a date, and the sign of the offset follows directly
        // with no time between them, as in 2025-03-01+01:00.
        QVERIFY(QDate::fromString(requestDate.left(10), Qt::ISODate).isValid());
        QVERIFY(requestDate.mid(10).startsWith('+') || requestDate.mid(10).startsWith('-'));
        if (userError == "SERVICE_UNAVAILABLE")
            QVERIFY(!body.value("message").toString().isEmpty());
        if (valid == "true") {
            QVERIFY(!body.value("name").toString().isEmpty());
            QVERIFY(body.value("address").toString().contains('\n'));
        }
    }

    void needsASession()
    {
        DemoService service;
        DemoRequest request;
        request.method = QStringLiteral("POST");
        request.path = QStringLiteral("/api/tools/vies-check");
        // The table expects 200 for this same number when a token is sent, so the 401 comes from
        // the missing header.
        request.body = R"({"countryCode":"AT","vatNumber":"U12345678"})";
        QCOMPARE(service.answer(request).status, 401);
    }

private:
    // An answer without a token gives an empty string and no failure here, so a failed login is
    // first noticed by the caller's checks.
    static QString login(DemoService &service)
    {
        DemoRequest request;
        request.method = QStringLiteral("POST");
        request.path = QStringLiteral("/api/auth/email/login");
        request.body =
            QJsonDocument(QJsonObject{{"email", DemoData::kDemoEmail}, {"password", DemoData::kPassword}})
                .toJson();
        return QJsonDocument::fromJson(service.answer(request).body).object().value("token").toString();
    }
};

QTEST_GUILESS_MAIN(TestDemoVies)
#include "tst_demo_vies.moc"
