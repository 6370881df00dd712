/*
 * Drives the invoice template endpoints of an in-process DemoService and judges the answers by
 * status code, JSON body and the company record left in the store. Each test builds its own
 * service, so no template carries over from one to the other. The path is the same in both:
 * login() fetches a token, call() wraps it into a DemoRequest, and object() unpacks the answer.
 * Within a test the calls build on each other, because the ids returned by creation are used in
 * later paths.
 */
#include "demo/demo_data.h"
#include "demo/demo_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QtTest>

using namespace torvana::demo;

// The demo keeps a company's invoice templates and its layout as the service does.
class TestDemoDesigner : public QObject
{
    Q_OBJECT

private slots:
    // Fills the limit through the API itself, so the refusal with 422 depends on three creations
    // that were each answered with 201. The preview calls afterwards take their markup from the
    // request body.
    void keepsAtMostThreeTemplates()
    {
        DemoService service;
        const QString token = login(service);
        // first() needs a non-empty list, so the seed has to hold at least one company.
        const qint64 companyId = service.store().companies.all().first().value("id").toInteger();
        const QString jrxml = QStringLiteral("<jasperReport name=\"t\"></jasperReport>");
        QList<qint64> ids;
        for (int i = 1; i <= 3; ++i) {
            const DemoAnswer created = call(service, token, "POST", "/api/invoice-design-templates",
                                            QJsonObject{{"companyId", companyId},
                                                        {"name", QStringLiteral("Vorlage %1").arg(i)},
                                                        {"description", QJsonValue::Null},
                                                        {"jrxmlContent", jrxml}});
            QCOMPARE(created.status, 201);
            // The ids are kept because the update further down has to address a template that
            // exists.
            ids.append(object(created).value("id").toInteger());
        }
        const DemoAnswer fourth =
            call(service, token, "POST", "/api/invoice-design-templates",
                 QJsonObject{{"companyId", companyId}, {"name", "Vier"}, {"jrxmlContent", jrxml}});
        QCOMPARE(fourth.status, 422);
        // Updating one of the three is not limited.
        const DemoAnswer updated =
            call(service, token, "PUT", QStringLiteral("/api/invoice-design-templates/%1").arg(ids[0]),
                 QJsonObject{{"companyId", companyId}, {"name", "Eins"}, {"jrxmlContent", jrxml}});
        QCOMPARE(updated.status, 200);
        QCOMPARE(object(updated).value("name").toString(), QStringLiteral("Eins"));

        const DemoAnswer refused =
            call(service, token, "POST", "/api/invoice-design-templates/preview",
                 QJsonObject{{"companyId", companyId}, {"jrxmlContent", "<!DOCTYPE x><jasperReport>"}});
        // Markup that opens with a DOCTYPE is refused with 400, while the plain report is
        // rendered.
        QCOMPARE(refused.status, 400);
        const DemoAnswer preview = call(service, token, "POST", "/api/invoice-design-templates/preview",
                                        QJsonObject{{"companyId", companyId}, {"jrxmlContent", jrxml}});
        QCOMPARE(preview.status, 200);
        const QString dataUrl = object(preview).value("pdfDataUrl").toString();
        QVERIFY(dataUrl.startsWith("data:application/pdf;base64,"));
        // The prefix checked above is 28 characters long (5 for "data:", 15 for the media type, 8
        // for ";base64,"), so mid(28) leaves just the encoded PDF. Change both together.
        QVERIFY(QByteArray::fromBase64(dataUrl.mid(28).toLatin1()).startsWith("%PDF"));
    }

    void selectionAndDeletionMoveTheCompanyLayout()
    {
        DemoService service;
        const QString token = login(service);
        const qint64 companyId = service.store().companies.all().first().value("id").toInteger();
        const DemoAnswer created =
            call(service, token, "POST", "/api/invoice-design-templates",
                 QJsonObject{{"companyId", companyId}, {"name", "Blau"}, {"jrxmlContent", "<jasperReport>"}});
        const qint64 id = object(created).value("id").toInteger();

        QCOMPARE(call(service, token, "POST", "/api/invoice-design-templates/selection",
                      QJsonObject{{"companyId", companyId},
                                  {"mode", "CUSTOM"},
                                  {"builtInTemplate", QJsonValue::Null},
                                  {"customTemplateId", id}})
                     .status,
                 204);
        // A 204 answer carries no content, so the effect of the selection is read from the store.
        QCOMPARE(service.store().companies.value(companyId).value("customInvoiceTemplateId").toInteger(), id);
        QUrlQuery query;
        query.addQueryItem("companyId", QString::number(companyId));
        const QJsonArray listed =
            QJsonDocument::fromJson(
                call(service, token, "GET", "/api/invoice-design-templates", {}, query).body)
                .array();
        // The service is new and one template was created, so a second entry would mean that
        // seeded templates are listed too.
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().toObject().value("active").toBool(), true);

        const DemoAnswer source =
            call(service, token, "GET", "/api/invoice-design-templates/built-in/MINIMAL_MODERN/source");
        QCOMPARE(object(source).value("displayName").toString(), QStringLiteral("Minimal Modern"));
        QVERIFY(object(source).value("jrxmlContent").toString().contains("<jasperReport"));

        QCOMPARE(
            call(service, token, "DELETE", QStringLiteral("/api/invoice-design-templates/%1").arg(id)).status,
            204);
        // Testing for the key is stricter than reading its value: a null or 0 left behind after
        // the deletion would fail here.
        QVERIFY(!service.store().companies.value(companyId).contains("customInvoiceTemplateId"));
        QCOMPARE(
            call(service, token, "DELETE", QStringLiteral("/api/invoice-design-templates/%1").arg(id)).status,
            404);
    }

private:
    static QJsonObject object(const DemoAnswer &answer)
    {
        // A body that is no JSON object gives an empty object, from which ids read as 0 and
        // strings as empty.
        return QJsonDocument::fromJson(answer.body).object();
    }

    static DemoAnswer call(DemoService &service, const QString &token, const QString &method,
                           const QString &path, const QJsonObject &body = {}, const QUrlQuery &query = {})
    {
        DemoRequest request;
        request.method = method;
        request.path = path;
        request.query = query;
        // A body passed along with GET or DELETE is dropped; the list call passes {} just to reach
        // the query parameter.
        if (method != QLatin1String("GET") && method != QLatin1String("DELETE"))
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        request.headers.append({"Authorization", "Bearer " + token.toLatin1()});
        return service.answer(request);
    }

    static QString login(DemoService &service)
    {
        DemoRequest request;
        request.method = QStringLiteral("POST");
        request.path = QStringLiteral("/api/auth/email/login");
        request.body =
            QJsonDocument(QJsonObject{{"email", DemoData::kDemoEmail}, {"password", DemoData::kPassword}})
                .toJson();
        // The status is not looked at here; an answer without a token yields an empty string.
        return QJsonDocument::fromJson(service.answer(request).body).object().value("token").toString();
    }
};

// This main sets up a QCoreApplication, so whatever the tests reach, the PDF preview included, has
// to work without a GUI application.
QTEST_GUILESS_MAIN(TestDemoDesigner)
#include "tst_demo_designer.moc"
