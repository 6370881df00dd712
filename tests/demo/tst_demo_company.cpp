/*
 * Checks how the demo creates and saves a company, sending requests straight to a DemoService.
 * Each test starts its own service and signs in, one with the onboarding account and one with the
 * demo owner's, then passes the token to its calls. The first follows creation up to the refusal
 * of a second company; the second follows the version number through a save, a stale repeat and an
 * unknown id.
 */
#include "demo/demo_data.h"
#include "demo/demo_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace torvana::demo;

namespace {

// The body is sent only when it has members, whatever the method. The path is taken as it is, so a
// query string in it would not be split off.
DemoAnswer demoCompanyCall(DemoService &service, const QString &method, const QString &path,
                           const QString &token, const QJsonObject &body = {})
{
    DemoRequest request;
    request.method = method;
    request.path = path;
    if (!body.isEmpty())
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.headers.append({"Authorization", "Bearer " + token.toLatin1()});
    return service.answer(request);
}

// Both accounts used here share one password, so the e-mail alone picks who signs in. A refused
// login gives an empty token.
QString demoCompanySignIn(DemoService &service, const QString &email)
{
    DemoRequest request;
    request.method = QStringLiteral("POST");
    request.path = QStringLiteral("/api/auth/email/login");
    request.body = QJsonDocument(QJsonObject{{"email", email}, {"password", DemoData::kPassword}})
                       .toJson(QJsonDocument::Compact);
    return QJsonDocument::fromJson(service.answer(request).body).object().value("token").toString();
}

QJsonObject demoCompanyAnswer(const DemoAnswer &answer)
{
    return QJsonDocument::fromJson(answer.body).object();
}

} // namespace

// The demo keeps one company per account and refuses only a stale version with 409.
class TestDemoCompany : public QObject
{
    Q_OBJECT

private slots:
    void anAccountCreatesExactlyOneCompany()
    {
        DemoService service;
        const QString token = demoCompanySignIn(service, DemoData::kOnboardingEmail);
        // The null iban is sent as an explicit JSON null, which creation has to accept like a
        // value left blank.
        const QJsonObject body{
            {"name", "Bäckerei Sonnleitner"}, {"defaultDueDays", 30}, {"iban", QJsonValue()}};
        // Comes before the valid request to show that a refused attempt doesn't use up the
        // account's one company: the creation after it still has to answer 201.
        QCOMPARE(demoCompanyCall(service, "POST", "/api/companies", token, QJsonObject{{"name", " "}}).status,
                 400);
        const DemoAnswer created = demoCompanyCall(service, "POST", "/api/companies", token, body);
        QCOMPARE(created.status, 201);
        const QJsonObject company = demoCompanyAnswer(created);
        QCOMPARE(company.value("version").toInt(), 1);
        QCOMPARE(company.value("role").toString(), QStringLiteral("OWNER"));
        const QJsonObject listed =
            demoCompanyAnswer(demoCompanyCall(service, "GET", "/api/companies", token));
        QCOMPARE(listed.value("content").toArray().size(), 1);
        QCOMPARE(listed.value("content").toArray().first().toObject().value("name").toString(),
                 QStringLiteral("Bäckerei Sonnleitner"));

        // Repeats the body that just succeeded, so only the existing company can be the reason for
        // the refusal.
        const DemoAnswer second = demoCompanyCall(service, "POST", "/api/companies", token, body);
        QCOMPARE(second.status, 400);
        QCOMPARE(demoCompanyAnswer(second).value("message").toString(),
                 QStringLiteral("Du kannst aktuell maximal ein Unternehmen anlegen."));
    }

    void aSaveCarriesTheVersionItRead()
    {
        DemoService service;
        const QString token = demoCompanySignIn(service, DemoData::kDemoEmail);
        const QString path = QStringLiteral("/api/companies/1");
        // The whole company is read, changed in one field and sent back, so the version travels
        // with it.
        QJsonObject company = demoCompanyAnswer(demoCompanyCall(service, "GET", path, token));
        const int version = company.value("version").toInt();
        company.insert("bankName", "Bank Austria");
        const DemoAnswer saved = demoCompanyCall(service, "PUT", path, token, company);
        QCOMPARE(saved.status, 200);
        // The local object keeps the version it was read with. If that was 1, the save answers 2,
        // and sending 1 again is refused.
        QCOMPARE(demoCompanyAnswer(saved).value("version").toInt(), version + 1);
        QCOMPARE(demoCompanyAnswer(saved).value("bankName").toString(), QStringLiteral("Bank Austria"));
        // The same version again is stale now.
        QCOMPARE(demoCompanyCall(service, "PUT", path, token, company).status, 409);
        // The object is still stale here, so 404 shows that an unknown id is reported ahead of a
        // version conflict.
        QCOMPARE(demoCompanyCall(service, "PUT", "/api/companies/999", token, company).status, 404);
    }
};

QTEST_MAIN(TestDemoCompany)
#include "tst_demo_company.moc"
