/*
 * Sends requests straight to a DemoService and checks how its recurring invoice series are listed,
 * changed, archived and turned into invoices. Each test fixes the day in DemoOptions, builds its
 * own service and signs in; the token then goes with later requests through call(), which builds a
 * DemoRequest from path, method, body and key. Answers are read back as JSON with recurringJson().
 * The service holds the state, so the order of steps inside a test matters: an accepted change
 * raises the version that the next change must carry, and run dates come due when the test
 * advances the store's clock.
 */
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

// A body that is empty or not a JSON object gives an empty object here, so a failed request shows
// up as a failed comparison on the fields and not as a parse error.
QJsonObject recurringJson(const DemoAnswer &answer)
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
        // The expected template date below depends on this day: with 15 December 2026 as today,
        // the listed templates carry 2026-12-01. Changing one means changing the other.
        options.today = QDate(2026, 12, 15);
        DemoService service(options);
        const QString token = signIn(service);

        const DemoAnswer list = call(service, "/api/recurring-invoices?companyId=1&page=0&size=100", token);
        QCOMPARE(list.status, 200);
        const QJsonArray series = recurringJson(list).value("content").toArray();
        QCOMPARE(series.size(), 2);
        QCOMPARE(recurringJson(list).value("totalElements").toInt(), 2);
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
        // Pages count from zero, so page=1 is the second page. Two series at one per page make two
        // pages, and this one holds the remaining series.
        const QJsonObject paged =
            recurringJson(call(service, "/api/recurring-invoices?companyId=1&page=1&size=1", token));
        QCOMPARE(paged.value("content").toArray().size(), 1);
        QCOMPARE(paged.value("totalPages").toInt(), 2);

        // The archived series is not listed but still answers by its id.
        qint64 archived = 0;
        // Ids 1 to 3 must exist in the sample data, though the list above shows two of them. A
        // deletedAt of null turns into an empty string, so the test picks out the series that has
        // a real time there.
        for (qint64 id = 1; id <= 3; ++id) {
            const DemoAnswer one = call(service, QStringLiteral("/api/recurring-invoices/%1").arg(id), token);
            QCOMPARE(one.status, 200);
            if (!recurringJson(one).value("deletedAt").toString().isEmpty())
                archived = id;
        }
        QVERIFY(archived > 0);

        // An unknown id, a missing token and a missing companyId are three different refusals. For
        // the last one the exact status is left open; it just has to be an error.
        QCOMPARE(call(service, "/api/recurring-invoices/999", token).status, 404);
        QCOMPARE(call(service, "/api/recurring-invoices?companyId=1", QString()).status, 401);
        QVERIFY(call(service, "/api/recurring-invoices", token).status >= 400);
    }

    // Create, change with its version, pause and archive; a stale version is refused with 409.
    void seriesChangesCarryTheirVersion()
    {
        DemoOptions options;
        options.today = QDate(2026, 3, 10);
        DemoService service(options);
        const QString token = signIn(service);
        const QJsonObject body = newSeries("2026-03-20");

        // The same body succeeds on the next line, so the missing idempotency key is what gets
        // this one refused.
        QCOMPARE(call(service, "/api/recurring-invoices", token, "POST", body).status, 400);
        const DemoAnswer created = call(service, "/api/recurring-invoices", token, "POST", body, "k-1");
        QCOMPARE(created.status, 201);
        QJsonObject series = recurringJson(created);
        const QString path = QStringLiteral("/api/recurring-invoices/%1").arg(series.value("id").toInt());
        // The start date lies ten days after today, so nothing has run yet and the first run is
        // the start date itself.
        QCOMPARE(series.value("nextRunDate").toString(), QStringLiteral("2026-03-20"));
        QCOMPARE(series.value("version").toInt(), 1);
        QVERIFY(series.value("template").toObject().value("invoiceNumber").isNull());
        // The same key answers the first series again.
        const DemoAnswer replay = call(service, "/api/recurring-invoices", token, "POST", body, "k-1");
        QCOMPARE(recurringJson(replay).value("id"), series.value("id"));

        // Versions through this test: created as 1, the PUT makes it 2, the pause makes it 3. A
        // refused request leaves the number alone, which is why version 2 still works for the
        // pause after two 409 answers.
        QJsonObject change = body;
        change.insert("name", "Wartung 2026");
        change.insert("version", 1);
        QCOMPARE(call(service, path, token, "PUT", change).status, 200);
        QCOMPARE(call(service, path, token, "PUT", change).status, 409);
        QCOMPARE(call(service, path + "/active", token, "PUT", QJsonObject{{"active", false}, {"version", 1}})
                     .status,
                 409);
        const DemoAnswer paused =
            call(service, path + "/active", token, "PUT", QJsonObject{{"active", false}, {"version", 2}});
        QCOMPARE(paused.status, 200);
        QCOMPARE(recurringJson(paused).value("active"), QJsonValue(false));
        // A DELETE carries its version in the query and not in a body. Version 2 was used up by
        // the pause, so 3 is the current one.
        QCOMPARE(call(service, path + "?version=2", token, "DELETE").status, 409);
        QCOMPARE(call(service, path + "?version=3", token, "DELETE").status, 204);
        // Archiving keeps the record: its id still answers, now with deletedAt set.
        QVERIFY(!recurringJson(call(service, path, token)).value("deletedAt").toString().isEmpty());
    }

    // The scheduler: once the demo's clock passes a run date, the series writes its invoices
    // (catching up every date that passed while it ran), and a paused series writes nothing.
    void scheduleWritesDueInvoices()
    {
        DemoOptions options;
        options.today = QDate(2026, 3, 10);
        DemoService service(options);
        const QString token = signIn(service);
        const QJsonObject series = recurringJson(
            call(service, "/api/recurring-invoices", token, "POST", newSeries("2026-03-12"), "k-2"));
        const QString path = QStringLiteral("/api/recurring-invoices/%1").arg(series.value("id").toInt());
        QCOMPARE(recurringJson(call(service, path + "/invoices", token)).value("content").toArray().size(),
                 0);

        // Three days on from 10 March is 13 March, one day past the start date of 12 March. One
        // invoice falls due, and a monthly step moves the next run to 12 April.
        service.store().advanceClock(qint64(3) * 86400);
        QJsonObject after = recurringJson(call(service, path, token));
        QCOMPARE(after.value("generatedInvoiceCount").toInt(), 1);
        QCOMPARE(after.value("nextRunDate").toString(), QStringLiteral("2026-04-12"));
        const QJsonArray written =
            recurringJson(call(service, path + "/invoices", token)).value("content").toArray();
        QCOMPARE(written.size(), 1);
        const QJsonObject invoice = written.first().toObject();
        // The invoice is dated by its run date, not by the day the clock reached. The template's
        // 14 days between 10 and 24 March are kept as the payment term, so 12 March gives 26
        // March.
        QCOMPARE(invoice.value("invoiceDate").toString(), QStringLiteral("2026-03-12"));
        QCOMPARE(invoice.value("dueDate").toString(), QStringLiteral("2026-03-26"));
        QCOMPARE(invoice.value("status").toString(), QStringLiteral("DRAFT"));
        QCOMPARE(invoice.value("recurringInvoiceId"), series.value("id"));
        // The placeholders {monat} and {jahr} from newSeries() are filled in German for the month
        // of the run.
        QCOMPARE(invoice.value("lines").toArray().first().toObject().value("description").toString(),
                 QStringLiteral("Wartung März 2026"));
        // One unit at 100 plus 20 percent tax gives 120.
        QCOMPARE(invoice.value("grossAmount").toDouble(), 120.0);

        // The version is taken from the series as just read back, so the test does not depend on
        // whether writing an invoice changed it.
        QCOMPARE(call(service, path + "/active", token, "PUT",
                      QJsonObject{{"active", false}, {"version", after.value("version")}})
                     .status,
                 200);
        // Seventy days after 13 March is 22 May, past the runs of 12 April and 12 May but before
        // 12 June. While paused the count has to stay at 1; resuming then adds the two missed
        // invoices and makes it 3.
        service.store().advanceClock(qint64(70) * 86400);
        after = recurringJson(call(service, path, token));
        QCOMPARE(after.value("generatedInvoiceCount").toInt(), 1);
        QCOMPARE(call(service, path + "/active", token, "PUT",
                      QJsonObject{{"active", true}, {"version", after.value("version")}})
                     .status,
                 200);
        // Resumed on 21 May: April and May are caught up.
        after = recurringJson(call(service, path, token));
        QCOMPARE(after.value("generatedInvoiceCount").toInt(), 3);
        QCOMPARE(after.value("nextRunDate").toString(), QStringLiteral("2026-06-12"));
    }

private:
    // A monthly draft series with a single line and no end date. The template's own dates matter
    // for their distance of 14 days, while the start date passed in decides when the series runs.
    static QJsonObject newSeries(const QString &start)
    {
        const QJsonObject line{{"description", "Wartung {monat} {jahr}"},
                               {"quantity", 1},
                               {"unitType", "FLAT"},
                               {"unitPrice", 100},
                               {"taxRatePercent", 20}};
        return {{"name", "Wartung"},
                {"interval", "MONTHLY"},
                {"intervalCount", 1},
                {"startDate", start},
                {"endDate", QJsonValue::Null},
                {"mode", "DRAFT"},
                {"active", true},
                {"companyId", 1},
                {"template", QJsonObject{{"companyId", 1},
                                         {"customerName", "Muster GmbH"},
                                         {"invoiceDate", "2026-03-10"},
                                         {"dueDate", "2026-03-24"},
                                         {"lines", QJsonArray{line}}}}};
    }

    // An empty body, key or token is left out of the request altogether, so this helper cannot
    // send an empty JSON object. The host merely completes the URL, so that QUrl can split path
    // from query; answer() is called directly.
    static DemoAnswer call(DemoService &service, const QString &pathAndQuery, const QString &token,
                           const char *method = "GET", const QJsonObject &body = {},
                           const QByteArray &key = {})
    {
        DemoRequest request;
        request.method = QString::fromLatin1(method);
        if (!body.isEmpty())
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        if (!key.isEmpty())
            request.headers.append({"Idempotency-Key", key});
        const QUrl url(QStringLiteral("http://127.0.0.1") + pathAndQuery);
        request.path = url.path();
        request.query = QUrlQuery(url);
        if (!token.isEmpty())
            request.headers.append({"Authorization", "Bearer " + token.toLatin1()});
        return service.answer(request);
    }

    // Returns the token from the login answer. A failed login gives an empty string, and call()
    // then sends no Authorization header, so later requests would be refused with 401.
    static QString signIn(DemoService &service)
    {
        DemoRequest request;
        request.method = QStringLiteral("POST");
        request.path = QStringLiteral("/api/auth/email/login");
        request.body =
            QJsonDocument(QJsonObject{{"email", DemoData::kDemoEmail}, {"password", DemoData::kPassword}})
                .toJson(QJsonDocument::Compact);
        return recurringJson(service.answer(request)).value("token").toString();
    }
};

// The test class is declared in this source file, so its generated moc code has to be included
// below it.
QTEST_MAIN(TestDemoRecurring)
#include "tst_demo_recurring.moc"
