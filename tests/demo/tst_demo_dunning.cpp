/*
 * Signs in to an in-process DemoService, asks it for dunning notices, mail previews and PDF
 * letters, and checks the JSON, the status codes and the text inside the PDFs. Each test builds
 * its own service with a fixed date, so the tests share no state and can run in any order.
 * Requests go straight to the service's answer function without a socket: the private GET helper
 * covers reading, demoCall the posts. Where a test needs a particular amount or address, it
 * changes a record in the service's store first and then asks through the API again.
 */
#include "demo/demo_data.h"
#include "demo/demo_options.h"
#include "demo/demo_service.h"
#include "demo_test_calls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

using namespace torvana::demo;
using namespace torvana::demo::tests;

namespace {

// Reads an answer whose body is a JSON object. A body that is an array or no JSON gives an empty
// object, so a later lookup yields 0 or an empty string instead of failing here; that is why the
// candidates, which come as a bare array, are parsed separately below.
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
    // Takes customer and notice from the same first entry of the company's list, so the test
    // depends on no fixed ids in the sample data. An empty list has to stop it early, since both
    // ids would then read as 0.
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
        // The dates are compared as text, which follows the calendar for year-first dates of fixed
        // width. "9999" sorts after a date such as "2025-06-10", so the first notice passes, and
        // each later one must be equal or older. Two notices of the same day are allowed.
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

        // An unknown customer is answered with 404 rather than with an empty list. In the next
        // check the empty token makes the helper leave out the Authorization header, so the 401 is
        // about the missing sign-in and not about a malformed token.
        QCOMPARE(call(service, "/api/dunning/notices?customerId=999999", token).status, 404);
        QCOMPARE(call(service, "/api/dunning/notices?customerId=1", QString()).status, 401);
    }

    // The letter a customer receives is drawn like the invoice: the company, the customer's address,
    // the invoice, the amounts and the deadline as Austrians write them; the mail says the same.
    void letterCarriesTheClaim()
    {
        DemoOptions options;
        // The date is fixed because the deadline in the request, 2026-12-27, is written out and
        // has to lie after today; here it is twelve days ahead.
        options.today = QDate(2026, 12, 15);
        DemoService service(options);
        DemoStore &store = service.store();
        const QString token = signIn(service);
        const QJsonArray candidates =
            QJsonDocument::fromJson(call(service, "/api/dunning/candidates?companyId=1", token).body).array();
        QVERIFY(!candidates.isEmpty());
        const qint64 invoiceId = candidates.first().toObject().value("invoiceId").toInteger();
        QJsonObject invoice = store.invoices.value(invoiceId);
        // The stored invoice is open with 4000 while the request claims 3500. The letter must
        // therefore show the amount from the request: 3500 plus the fee of 12.15 makes 3512.15,
        // written as 3.512,15. With equal amounts the test could not tell which of the two was
        // printed.
        invoice.insert("grossAmount", 4000);
        invoice.insert("openAmount", 4000);
        // The invoice above is a copy, so the new amounts reach the service only through this
        // replace. It has to happen before the previews and the notice are requested.
        store.invoices.replace(invoiceId, invoice);
        const QJsonObject body{
            {"invoiceId", invoiceId},   {"invoiceVersion", invoice.value("version")},
            {"level", "FIRST_DUNNING"}, {"paymentDeadline", "2026-12-27"},
            {"openAmount", 3500},       {"feeAmount", 12.15},
            {"interestEnabled", false}, {"message", "Bitte begleichen Sie den offenen Betrag."},
            {"delivery", "PDF"}};

        const QString mail = json(demoCall(service, token, "POST", "/api/dunning/preview/email", body))
                                 .value("html")
                                 .toString();
        QVERIFY2(mail.contains(QStringLiteral("€ 3.512,15")), qPrintable(mail));
        QVERIFY2(mail.contains(QStringLiteral("27.12.2026")), qPrintable(mail));

        // The notice is created from the same body as both previews, so mail, preview and stored
        // letter can be held to the same figures. The id in this answer leads to the stored letter
        // further down.
        const DemoAnswer created = demoCall(service, token, "POST", "/api/dunning/notices", body, "notice-1");
        QCOMPARE(created.status, 201);
        const DemoAnswer preview = demoCall(service, token, "POST", "/api/dunning/preview/pdf", body);
        QCOMPARE(preview.status, 200);
        const DemoAnswer letter = call(
            service, QStringLiteral("/api/dunning/notices/%1/pdf").arg(json(created).value("id").toInteger()),
            token);
        QCOMPARE(letter.status, 200);
        const QJsonObject customer = store.customers.value(invoice.value("customerId").toInteger());
        // Gives the address field as the letter should show it: the invoice's own value if it has
        // one, otherwise the customer's current record. An invoice without customerCity, for
        // example, falls back to the customer's city. A missing field reads as an empty string and
        // so takes the same way.
        const auto of = [&invoice, &customer](const char *own, const char *record) {
            const QString value = invoice.value(QLatin1String(own)).toString();
            return value.isEmpty() ? customer.value(QLatin1String(record)).toString() : value;
        };
        // Preview and stored letter pass through the same expectations, so a difference between
        // the two ways of drawing shows up as a failure in one of them. The failing text and the
        // whole letter are printed together.
        for (const QByteArray &pdf : {preview.body, letter.body}) {
            const QString text = demoPdfText(pdf);
            for (const QString &expected :
                 {store.companies.value(1).value("name").toString(),
                  store.companies.value(1).value("iban").toString(), invoice.value("customerName").toString(),
                  of("customerAddressLine", "addressLine"),
                  of("customerPostalCode", "postalCode") + QLatin1Char(' ') + of("customerCity", "city"),
                  invoice.value("invoiceNumber").toString(), QStringLiteral("1. Mahnung"),
                  QStringLiteral("€ 3.500,00"), QStringLiteral("Mahnspesen"), QStringLiteral("€ 12,15"),
                  QStringLiteral("€ 3.512,15"), QStringLiteral("27.12.2026"),
                  QStringLiteral("Bitte begleichen Sie den offenen Betrag.")})
                QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in\n") + text));
            QVERIFY(!text.contains(QStringLiteral("Torvana Demo")));
            // Amounts carry the € sign, so the currency code must not appear anywhere in the
            // letter, not even beside the IBAN or in the table.
            QVERIFY(!text.contains(QStringLiteral("EUR")));
            if (qEnvironmentVariableIsSet("TORVANA_SCREENSHOT_DIR")) {
                // Both rounds write to the same name, and opening with WriteOnly empties the file
                // first. What remains after the loop is the stored letter, not the preview.
                QFile file(qEnvironmentVariable("TORVANA_SCREENSHOT_DIR") +
                           QStringLiteral("/demo-dunning.pdf"));
                if (file.open(QIODevice::WriteOnly))
                    file.write(pdf);
            }
        }
    }

    // The letter says once what to do when it was paid meanwhile: in the level's own text, not
    // again in the closing. A sent letter is kept as it went out: a new company address changes
    // neither it nor a seeded one, only letters drawn afterwards.
    void sentLetterSaysItsClosingOnceAndStaysAsSent()
    {
        // The order matters in this test: create the notice, fetch its letter, note the old
        // street, then change the company, and only then fetch again. Fetching the first letter
        // after the change would leave nothing to compare it with.
        DemoOptions options;
        options.today = QDate(2026, 12, 15);
        DemoService service(options);
        DemoStore &store = service.store();
        const QString token = signIn(service);
        const QJsonArray candidates =
            QJsonDocument::fromJson(call(service, "/api/dunning/candidates?companyId=1", token).body).array();
        QVERIFY(!candidates.isEmpty());
        const QJsonObject candidate = candidates.first().toObject();
        const QJsonObject body{
            {"invoiceId", candidate.value("invoiceId")},
            {"invoiceVersion", candidate.value("invoiceVersion")},
            {"level", "PAYMENT_REMINDER"},
            {"paymentDeadline", "2026-12-27"},
            {"openAmount", candidate.value("grossAmount")},
            {"feeAmount", 0},
            {"interestEnabled", false},
            {"message", "sicher ist es nur ein Versehen: Die unten angeführte Rechnung ist noch offen. Bitte "
                        "überweisen Sie den Betrag bis zum angegebenen Datum.\n\nSollten Sie bereits bezahlt "
                        "haben, betrachten Sie dieses Schreiben bitte als gegenstandslos."},
            {"delivery", "PDF"}};
        const DemoAnswer created = demoCall(service, token, "POST", "/api/dunning/notices", body, "notice-1");
        QCOMPARE(created.status, 201);
        const QString letterPath =
            QStringLiteral("/api/dunning/notices/%1/pdf").arg(json(created).value("id").toInteger());
        const QByteArray sent = call(service, letterPath, token).body;
        const QString text = demoPdfText(sent);
        // The message in the request already contains this word once. A closing that repeated the
        // thought would bring the count to 2, which a plain contains check would not notice.
        QCOMPARE(text.count(QStringLiteral("gegenstandslos")), 1);
        QCOMPARE(text.count(QStringLiteral("Mit freundlichen Grüßen")), 1);

        qint64 seededId = 0;
        // Notices with an id up to the seeded count belong to the sample data; the one created
        // above must not be picked. The loop runs to the end, so the last match stays, and 0 means
        // there was none.
        for (const QJsonObject &notice : store.dunningNotices.ofCompany(1))
            if (notice.value("id").toInteger() <= store.seeded.dunningNotices)
                seededId = notice.value("id").toInteger();
        QVERIFY(seededId > 0);
        const QString street = store.companies.value(1).value("addressLine").toString();
        // An empty street would make the contains checks below succeed for any text, so it is
        // ruled out first.
        QVERIFY(!street.isEmpty());
        QVERIFY(text.contains(street));

        QJsonObject company = store.companies.value(1);
        company.insert("addressLine", "Neue Gasse 99");
        store.companies.replace(1, company);
        // Compares the complete PDF bytes, not just the extracted text, so even a letter drawn
        // again with the same wording but other bytes would fail.
        QCOMPARE(call(service, letterPath, token).body, sent);
        // The seeded letter is requested here for the first time, after the address has changed.
        // It must still show the old street, although no earlier request in this test could have
        // caused it to be kept.
        const QString seededText = demoPdfText(
            call(service, QStringLiteral("/api/dunning/notices/%1/pdf").arg(seededId), token).body);
        QVERIFY2(seededText.contains(street), qPrintable(seededText));
        QVERIFY(!seededText.contains(QStringLiteral("Neue Gasse 99")));
        // The counterpart to the two checks above: a fresh preview has to show the new address.
        // Without it they would also pass if the change had never reached the drawing code.
        QVERIFY(demoPdfText(demoCall(service, token, "POST", "/api/dunning/preview/pdf", body).body)
                    .contains(QStringLiteral("Neue Gasse 99")));
    }

private:
    // Splits the given address into path and query, since the request holds them apart:
    // "/api/dunning/notices?companyId=1&size=100" becomes the path up to the question mark and two
    // query items. The host just completes the URL; no connection is made.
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

    // Signs in with the demo account and returns the token that the other calls need. A refused
    // sign-in gives an empty string, and the calls after it would then go out without a header and
    // be answered with 401.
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

// This main sets up a GUI application when Qt Gui or Widgets is linked, unlike the guiless
// variant, which creates a core application only.
QTEST_MAIN(TestDemoDunning)
#include "tst_demo_dunning.moc"
