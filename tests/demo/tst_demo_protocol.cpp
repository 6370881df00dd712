/*
 * Pins down how the demo answers requests for invoices, customers, offers, templates and lists:
 * which are taken, which are refused, and with which status and code. ProtocolDemo holds a
 * signed-in service on a fixed date and turns a method, path, body and key into one call. Tests
 * pick a seeded record by its state, send a step with the record's version, and compare the answer
 * with the store. The refusals follow a pattern: 400 for input that is missing or malformed, 409
 * for a stale version, 422 for a step the state or data does not allow.
 */
#include "demo/demo_data.h"
#include "demo/demo_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace torvana::demo;

namespace {

// Requests straight into the routes, as the client would send them.
struct ProtocolDemo
{
    ProtocolDemo()
    {
        DemoOptions options;
        // Keeps document numbers and due dates independent of the day of the run; the offer test
        // expects numbers of the year 2025.
        options.today = QDate(2025, 6, 16);
        service = std::make_unique<DemoService>(options);
        // The service has to exist before this call. The token is still empty at this point, so
        // the login itself goes out without an Authorization header.
        token = QJsonDocument::fromJson(
                    call("POST", "/api/auth/email/login",
                         QJsonObject{{"email", DemoData::kDemoEmail}, {"password", DemoData::kPassword}})
                        .body)
                    .object()
                    .value("token")
                    .toString();
    }

    DemoAnswer call(const QString &method, const QString &pathAndQuery, const QJsonObject &body = {},
                    const QByteArray &key = {})
    {
        DemoRequest request;
        request.method = method;
        // The host is only there to make a complete URL that QUrl can split:
        // "/api/invoices?page=0&size=20" gives the path "/api/invoices" and a query of two items.
        const QUrl url(QStringLiteral("http://127.0.0.1") + pathAndQuery);
        request.path = url.path();
        request.query = QUrlQuery(url);
        // GET and DELETE carry no body; the others send "{}" when none is given.
        if (method != QLatin1String("GET") && method != QLatin1String("DELETE"))
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        if (!token.isEmpty())
            request.headers.append({"Authorization", "Bearer " + token.toLatin1()});
        if (!key.isEmpty())
            request.headers.append({"Idempotency-Key", key});
        return service->answer(request);
    }

    // The first invoice of the sample company that passes the test.
    QJsonObject invoice(const std::function<bool(const QJsonObject &)> &wanted) const
    {
        // Credit notes are passed over here, so the conditions handed in need not exclude them.
        // Nothing found gives an empty object, which callers check with isEmpty().
        for (const QJsonObject &candidate : service->store().invoices.ofCompany(1)) {
            if (candidate.value("documentType").toString() != QLatin1String("CREDIT_NOTE") &&
                wanted(candidate))
                return candidate;
        }
        return {};
    }

    // The usual starting point for steps on a locked invoice: it went out and no payment is
    // recorded.
    QJsonObject sentUnpaidInvoice() const
    {
        return invoice([](const QJsonObject &candidate) {
            return candidate.value("status").toString() == QLatin1String("SENT") &&
                   candidate.value("paymentStatus").toString() == QLatin1String("OPEN");
        });
    }

    // Reads past the routes, to see what a call really left behind.
    QJsonObject stored(qint64 id) const { return service->store().invoices.value(id); }

    static QJsonObject object(const DemoAnswer &answer)
    {
        return QJsonDocument::fromJson(answer.body).object();
    }

    // Created in the constructor, after the options are set.
    std::unique_ptr<DemoService> service;
    // Empty until the login has answered; call() then adds it to every request.
    QString token;
};

// The smallest body for a step that needs nothing but the version. Pass the latest answer, as each
// step raises the version.
QJsonObject versionOf(const QJsonObject &invoice)
{
    return QJsonObject{{"version", invoice.value("version")}};
}

} // namespace

// The demo answers as the service does: what it takes, what it refuses and with which status.
class TestDemoProtocol : public QObject
{
    Q_OBJECT

private slots:
    // Takes one sent invoice through unlock, save, finalise and send. Each step uses the version
    // from the answer before it; leaving one out or reusing an older answer would end in a 409.
    void unlockedInvoiceIsChangedFinalisedAndSentAgain()
    {
        ProtocolDemo demo;
        const QJsonObject sent = demo.sentUnpaidInvoice();
        QVERIFY(!sent.isEmpty());
        const qint64 id = sent.value("id").toInteger();
        const QString base = QStringLiteral("/api/invoices/%1").arg(id);
        const int mailsBefore = int(demo.service->store().sentMails.size());

        const DemoAnswer unlocked = demo.call("PATCH", base + "/unlock", versionOf(sent));
        QCOMPARE(unlocked.status, 200);
        QJsonObject invoice = ProtocolDemo::object(unlocked);
        QVERIFY(invoice.value("allowedActions").toArray().contains("EDIT"));
        QVERIFY(invoice.value("allowedActions").toArray().contains("FINALIZE"));

        // The full record from the unlock answer is sent back with one field changed, so the save
        // carries the new version and loses no other field.
        invoice.insert("notes", "Mit geänderter Zahlungsfrist.");
        const DemoAnswer changed = demo.call("PUT", base, invoice);
        QCOMPARE(changed.status, 200);

        // Finalising needs a key of its own, while the unlock and the save above go without one.
        const DemoAnswer finalized =
            demo.call("PATCH", base + "/finalize", versionOf(ProtocolDemo::object(changed)), "fin-1");
        QCOMPARE(finalized.status, 200);
        invoice = ProtocolDemo::object(finalized);
        QVERIFY(invoice.value("allowedActions").toArray().contains("SEND"));
        QVERIFY(!invoice.value("allowedActions").toArray().contains("EDIT"));
        QCOMPARE(invoice.value("locked"), QJsonValue(true));
        // The note written between the two locks must survive finalising.
        QCOMPARE(invoice.value("notes").toString(), QStringLiteral("Mit geänderter Zahlungsfrist."));

        QJsonObject mail = versionOf(invoice);
        mail.insert("recipientEmail", "buchhaltung@kunde.at");
        QCOMPARE(demo.call("POST", base + "/email", mail, "mail-1").status, 200);
        QCOMPARE(demo.service->store().sentMails.size(), mailsBefore + 1);
        // The invoice was SENT before the unlock; delivering it again has to bring that status
        // back in the store.
        QCOMPARE(demo.stored(id).value("status").toString(), QStringLiteral("SENT"));
    }

    // 409 is kept for a stale version; an action the state does not allow is a 422 with a code.
    void refusalsAreNotConflicts_data()
    {
        // Names the invoice a row works on: "draft" takes a draft, while "sent" and "stale" both
        // take a sent, unpaid one and differ only in the version sent.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("finalise a sent, locked invoice")
            << "sent"
            << "PATCH"
            << "/finalize" << QJsonObject{} << 422 << "ACTION_NOT_ALLOWED";
        QTest::newRow("unlock a draft") << "draft"
                                        << "PATCH"
                                        << "/unlock" << QJsonObject{} << 422 << "ACTION_NOT_ALLOWED";
        QTest::newRow("send a draft")
            << "draft"
            << "POST"
            << "/email" << QJsonObject{{"recipientEmail", "a@b.at"}} << 422 << "ACTION_NOT_ALLOWED";
        QTest::newRow("payment of a draft")
            << "draft"
            << "PATCH"
            << "/payment-status" << QJsonObject{{"paymentStatus", "PAID"}} << 422 << "ACTION_NOT_ALLOWED";
        QTest::newRow("change a locked invoice") << "sent"
                                                 << "PUT"
                                                 << "" << QJsonObject{} << 422 << "ACTION_NOT_ALLOWED";
        // This payment change would be allowed for the invoice, so the old version is the only
        // thing that can be refused.
        QTest::newRow("stale version")
            << "stale"
            << "PATCH"
            << "/payment-status" << QJsonObject{{"paymentStatus", "PAID"}} << 409 << "CONFLICT";
    }

    void refusalsAreNotConflicts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, method);
        QFETCH(QString, step);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        ProtocolDemo demo;
        // Only "draft" is looked up separately; any other kind falls to the sent invoice.
        const QJsonObject invoice =
            kind == QLatin1String("draft")
                ? demo.invoice([](const QJsonObject &c) { return c.value("status").toString() == "DRAFT"; })
                : demo.sentUnpaidInvoice();
        QVERIFY(!invoice.isEmpty());
        // Replaces the row's empty body with the whole invoice and one changed note, so that the
        // save is refused for the lock and not for missing fields.
        if (method == QLatin1String("PUT")) {
            body = invoice;
            body.insert("notes", "geändert");
        }
        const qint64 version = invoice.value("version").toInteger();
        // Set last, so that it overrides the version copied with the invoice. With a stored
        // version of 3, the stale row sends 2 and the others 3.
        body.insert("version", kind == QLatin1String("stale") ? version - 1 : version);
        // Every row sends a key, so a missing one cannot be the cause. Using the same key
        // throughout does no harm, as each row has its own service.
        const DemoAnswer answer =
            demo.call(method, QStringLiteral("/api/invoices/%1").arg(invoice.value("id").toInteger()) + step,
                      body, "refusal-key");
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.errorCode(), code);
        // A refused step must not raise the version.
        QCOMPARE(demo.stored(invoice.value("id").toInteger()).value("version").toInteger(), version);
    }

    void otherRefusalsAreNotConflicts()
    {
        ProtocolDemo demo;
        QJsonObject service{{"companyId", 1}, {"serviceCode", "X-1"}, {"name", "Beratung"}};
        // Sent twice without a key, the same template is two creates and not a replay. The second
        // is refused with 422 rather than 409; its code only has to be there, the text is not
        // fixed.
        QCOMPARE(demo.call("POST", "/api/service-templates", service).status, 201);
        const DemoAnswer taken = demo.call("POST", "/api/service-templates", service);
        QCOMPARE(taken.status, 422);
        QVERIFY(!taken.errorCode().isEmpty());
    }

    void overdueIsAPaymentStatus()
    {
        ProtocolDemo demo;
        const QJsonObject invoice = demo.sentUnpaidInvoice();
        const QString path =
            QStringLiteral("/api/invoices/%1/payment-status").arg(invoice.value("id").toInteger());
        QJsonObject body = versionOf(invoice);
        body.insert("paymentStatus", "OVERDUE");
        const DemoAnswer answer = demo.call("PATCH", path, body);
        QCOMPARE(answer.status, 200);
        QCOMPARE(ProtocolDemo::object(answer).value("paymentStatus").toString(), QStringLiteral("OVERDUE"));
        // Uses the version from the first answer. With the old one, the call could be refused as
        // stale before the unknown status was looked at.
        body = versionOf(ProtocolDemo::object(answer));
        body.insert("paymentStatus", "UNKNOWN");
        // A value that is no payment status is a 400, unlike the 422 for a known one that the
        // invoice's state does not allow.
        QCOMPARE(demo.call("PATCH", path, body).status, 400);
    }

    void customerAddressesAndVatNumbers_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("postalCode");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("status");
        // The country prefix in front of the four digits is accepted as typed.
        QTest::newRow("A-1010 in Austria") << "Österreich"
                                           << "A-1010"
                                           << "" << 201;
        QTest::newRow("country AT") << "AT"
                                    << "1010"
                                    << "" << 201;
        QTest::newRow("country Austria") << "Austria"
                                         << "4020"
                                         << "" << 201;
        QTest::newRow("five digits") << ""
                                     << "10101"
                                     << "" << 201;
        // The number is taken without its country prefix and, as the test checks, given back the
        // same way.
        QTest::newRow("Austrian number without prefix") << ""
                                                        << "1010"
                                                        << "U12345678" << 201;
        QTest::newRow("Swiss number") << "Schweiz"
                                      << "8001"
                                      << "CHE-123.456.789" << 201;
        QTest::newRow("foreign postal code") << "Deutschland"
                                             << "D-20457"
                                             << "" << 201;
        // The short code counts as Austria in lower case too, and 101 is one digit short of an
        // Austrian postal code.
        QTest::newRow("three digits in Austria") << "at"
                                                 << "101"
                                                 << "" << 400;
    }

    void customerAddressesAndVatNumbers()
    {
        QFETCH(QString, country);
        QFETCH(QString, postalCode);
        QFETCH(QString, uid);
        QFETCH(int, status);
        ProtocolDemo demo;
        const DemoAnswer answer = demo.call("POST", "/api/customers",
                                            QJsonObject{{"companyId", 1},
                                                        {"lastName", "Gruber"},
                                                        {"country", country},
                                                        {"postalCode", postalCode},
                                                        {"city", "Ort"},
                                                        {"uidNumber", uid}},
                                            "customer-key");
        QCOMPARE(answer.status, status);
        // The number must come back exactly as entered: "CHE-123.456.789" keeps its hyphen and
        // dots.
        if (status == 201 && !uid.isEmpty())
            QCOMPARE(ProtocolDemo::object(answer).value("uidNumber").toString(), uid);
        // A refusal has to name the field, so that a form can show the message beside it.
        if (status != 201)
            QVERIFY(ProtocolDemo::object(answer).value("fields").toObject().contains("postalCode"));
    }

    // A retry under its key is answered as the first attempt was, even when its body moved on
    // (a newer version after a reload): one invoice, one e-mail.
    void reusedKeyIsTheSameStep()
    {
        ProtocolDemo demo;
        // A finalised invoice is locked but not yet sent, so sending it is allowed without any
        // step before.
        const QJsonObject invoice = demo.invoice(
            [](const QJsonObject &c) { return c.value("status").toString() == QLatin1String("FINALIZED"); });
        QVERIFY(!invoice.isEmpty());
        const QString path = QStringLiteral("/api/invoices/%1/email").arg(invoice.value("id").toInteger());
        QJsonObject body = versionOf(invoice);
        body.insert("recipientEmail", "kunde@example.at");
        const int before = int(demo.service->store().sentMails.size());
        const DemoAnswer first = demo.call("POST", path, body, "mail-key");
        QCOMPARE(first.status, 200);
        // Changes the body as a client does that has reloaded the invoice. The key alone decides
        // that this is the same step.
        body.insert("version", ProtocolDemo::object(first).value("version"));
        const DemoAnswer again = demo.call("POST", path, body, "mail-key");
        QCOMPARE(again.status, 200);
        // Equal bodies together with a single new mail show that the first answer was returned and
        // nothing was sent again.
        QCOMPARE(again.body, first.body);
        QCOMPARE(demo.service->store().sentMails.size(), before + 1);
    }

    // A customer create repeated under its key is the same create: one customer.
    void customerCreateUnderAReusedKeyIsOne()
    {
        ProtocolDemo demo;
        const QJsonObject body{
            {"companyId", 1}, {"lastName", "Zweimal"}, {"postalCode", "1010"}, {"city", "Wien"}};
        // Counted first, since the seed already has customers; the checks below look only at the
        // growth of 1 and then 2.
        const int before = int(demo.service->store().customers.ofCompany(1).size());
        const DemoAnswer first = demo.call("POST", "/api/customers", body, "customer-create-1");
        QCOMPARE(first.status, 201);
        const DemoAnswer again = demo.call("POST", "/api/customers", body, "customer-create-1");
        QCOMPARE(again.status, 201);
        QCOMPARE(ProtocolDemo::object(again).value("id"), ProtocolDemo::object(first).value("id"));
        QCOMPARE(int(demo.service->store().customers.ofCompany(1).size()), before + 1);
        // The same body under a new key makes a second customer: repeats are recognised by the
        // key, not by what they contain.
        QCOMPARE(demo.call("POST", "/api/customers", body, "customer-create-2").status, 201);
        QCOMPARE(int(demo.service->store().customers.ofCompany(1).size()), before + 2);
    }

    void versionAndKeyAreRequired_data()
    {
        // Each row leaves out the version, the key or both, and names the code expected for it.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("withVersion");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QString>("code");
        QTest::newRow("finalise without key") << "PATCH"
                                              << "/finalize" << true << false << "IDEMPOTENCY_KEY_REQUIRED";
        QTest::newRow("finalise without version") << "PATCH"
                                                  << "/finalize" << false << true << "VALIDATION_FAILED";
        // Neither version nor key is sent, and the complaint is about the version.
        QTest::newRow("save without version") << "PUT"
                                              << "" << false << false << "VALIDATION_FAILED";
        QTest::newRow("send without key") << "POST"
                                          << "/email" << true << false << "IDEMPOTENCY_KEY_REQUIRED";
        // "new" is no path suffix but a marker: the test turns it into the collection route, where
        // invoices are created.
        QTest::newRow("create without key") << "POST"
                                            << "new" << true << false << "IDEMPOTENCY_KEY_REQUIRED";
        QTest::newRow("payment without version")
            << "PATCH"
            << "/payment-status" << false << false << "VALIDATION_FAILED";
    }

    void versionAndKeyAreRequired()
    {
        QFETCH(QString, method);
        QFETCH(QString, step);
        QFETCH(bool, withVersion);
        QFETCH(bool, withKey);
        QFETCH(QString, code);
        ProtocolDemo demo;
        const QJsonObject draft =
            demo.invoice([](const QJsonObject &c) { return c.value("status").toString() == "DRAFT"; });
        // One body serves all rows: the draft plus the fields that sending and the payment change
        // need. What a row leaves out on purpose is then the thing to be refused. The id goes,
        // since a create must not bring one.
        QJsonObject body = draft;
        body.remove("id");
        body.insert("recipientEmail", "a@b.at");
        body.insert("paymentStatus", "PAID");
        if (!withVersion)
            body.remove("version");
        const int invoices = demo.service->store().invoices.size();
        const QString path =
            step == QLatin1String("new")
                ? QStringLiteral("/api/invoices")
                : QStringLiteral("/api/invoices/%1").arg(draft.value("id").toInteger()) + step;
        // An empty key makes call() leave the header out.
        const DemoAnswer answer = demo.call(method, path, body, withKey ? "key-1" : QByteArray());
        // These checks come before the one on the state: a payment on a draft is a 422 when the
        // version is there, but a 400 without it. The same goes for sending a draft without a key.
        QCOMPARE(answer.status, 400);
        QCOMPARE(answer.errorCode(), code);
        // The draft is compared whole, and the number of invoices covers the create row.
        QCOMPARE(demo.stored(draft.value("id").toInteger()), draft);
        QCOMPARE(demo.service->store().invoices.size(), invoices);
    }

    void listsServeTheSizeAsked()
    {
        ProtocolDemo demo;
        const int already = int(demo.service->store().customUnits.ofCompany(1).size());
        // Fills up to exactly 150 units, however many the seed has: with 3 present, the loop adds
        // 147. Writing into the store saves going through the create route.
        for (int i = already; i < 150; ++i)
            demo.service->store().customUnits.insert(
                QJsonObject{{"companyId", 1}, {"name", QStringLiteral("Einheit %1").arg(i)}});
        const QJsonObject page =
            ProtocolDemo::object(demo.call("GET", "/api/custom-units?companyId=1&page=0&size=200"));
        // Asking for 200 must give all 150 on one page. A hidden limit of 100 would give 100
        // entries and two pages.
        QCOMPARE(page.value("content").toArray().size(), 150);
        QCOMPARE(page.value("totalPages").toInt(), 1);
    }

    // The export's preview for all companies asks the lists without a company: the service
    // answers with every company of the caller; a company of someone else stays refused.
    void listsWithoutACompanyCoverTheCallersCompanies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("invoices") << "/api/invoices";
        QTest::newRow("customers") << "/api/customers";
    }

    void listsWithoutACompanyCoverTheCallersCompanies()
    {
        QFETCH(QString, path);
        ProtocolDemo demo;
        const auto &store = demo.service->store();
        // Company 1 is the caller's only company in the sample data, so its count is the total
        // expected without a company filter.
        const qsizetype expected = path == QLatin1String("/api/invoices")
                                       ? store.invoices.ofCompany(1).size()
                                       : store.customers.ofCompany(1).size();
        // With no records, the comparison below would hold for an empty list as well and prove
        // nothing.
        QVERIFY(expected > 0);
        const DemoAnswer all = demo.call("GET", path + "?page=0&size=20");
        QCOMPARE(all.status, 200);
        // Compares the total and not the entries, as the page holds at most 20 of them.
        QCOMPARE(ProtocolDemo::object(all).value("totalElements").toInteger(), qint64(expected));
        // An id that is not among the caller's companies is refused as forbidden, while one that
        // is no number is malformed input.
        QCOMPARE(demo.call("GET", path + "?companyId=999&page=0&size=20").status, 403);
        QCOMPARE(demo.call("GET", path + "?companyId=x&page=0&size=20").status, 400);
    }

    void vcardCarriesTheNames()
    {
        ProtocolDemo demo;
        const DemoAnswer answer = demo.call("GET", "/api/customers/export/vcf?companyId=1");
        QCOMPARE(answer.status, 200);
        const QString vcf = QString::fromUtf8(answer.body);
        const int cards = int(vcf.count(QStringLiteral("BEGIN:VCARD")));
        QCOMPARE(cards, int(demo.service->store().customers.ofCompany(1).size()));
        // Counts the name lines that hold at least one character and stand between CRLF line ends.
        // As many as there are cards means that none has an empty name.
        QCOMPARE(int(vcf.count(QRegularExpression(QStringLiteral("\r\nFN:[^\r\n]+\r\n")))), cards);
        const QString someone =
            demo.service->store().customers.ofCompany(1).first().value("displayName").toString();
        QVERIFY(!someone.isEmpty());
        // Commas are escaped in vCard text: "A, B" is written as "A\, B". The copy is needed
        // because replace() changes the string in place and "someone" is const.
        QVERIFY(vcf.contains(QStringLiteral("FN:") + QString(someone).replace(",", "\\,")));
    }

    // An offer is numbered when created, its save carries the version, and a stale one is a 409
    // that changes nothing; an offer that is no longer open for changes is refused, not a conflict.
    void offersAreCreatedAndSavedWithTheirVersion()
    {
        ProtocolDemo demo;
        // Two hours at 80 are 160 net; with 20 % tax that makes the gross of 192 checked below.
        const QJsonObject line{{"description", "Beratung"},
                               {"quantity", 2},
                               {"unitPrice", 80},
                               {"taxRatePercent", 20},
                               {"unitType", "HOUR"}};
        QJsonObject body{{"companyId", 1},
                         {"customerName", "Eva Huber"},
                         {"offerDate", "2025-06-16"},
                         {"validUntil", "2025-07-16"},
                         {"bindingType", "BINDING"},
                         {"status", "DRAFT"},
                         {"lines", QJsonArray{line}}};
        QCOMPARE(demo.call("POST", "/api/offers", body).status, 400); // no key
        const DemoAnswer created = demo.call("POST", "/api/offers", body, "offer-create-1");
        QCOMPARE(created.status, 201);
        QJsonObject offer = ProtocolDemo::object(created);
        // The year comes from the demo's fixed date.
        QVERIFY(offer.value("offerNumber").toString().startsWith("AN-2025-"));
        QCOMPARE(offer.value("version").toInteger(), 1);
        QCOMPARE(offer.value("grossAmount").toDouble(), 192.0);
        QCOMPARE(offer.value("effectiveStatus").toString(), QStringLiteral("DRAFT"));
        const qint64 id = offer.value("id").toInteger();
        const QString path = QStringLiteral("/api/offers/%1").arg(id);
        // The next offer takes the next number of the series.
        const DemoAnswer second = demo.call("POST", "/api/offers", body, "offer-create-2");
        const QString first = offer.value("offerNumber").toString();
        // "AN-2025-" has eight characters, so mid(8) leaves the running number: "AN-2025-0012"
        // gives 12, and the next offer must give 13.
        QCOMPARE(ProtocolDemo::object(second).value("offerNumber").toString().mid(8).toInt(),
                 first.mid(8).toInt() + 1);

        // The version the create answered with; the save raises it to 2.
        body.insert("version", 1);
        body.insert("notes", "Danke");
        const DemoAnswer saved = demo.call("PUT", path, body);
        QCOMPARE(saved.status, 200);
        QCOMPARE(ProtocolDemo::object(saved).value("version").toInteger(), 2);
        QCOMPARE(ProtocolDemo::object(demo.call("GET", path)).value("notes").toString(),
                 QStringLiteral("Danke"));

        // Sends the same save once more. It still names version 1 while the offer is at 2, and a
        // save has no key that would make it a replay.
        const DemoAnswer stale = demo.call("PUT", path, body);
        QCOMPARE(stale.status, 409);
        QCOMPARE(demo.service->store().offers.value(id).value("version").toInteger(), 2);

        // Now ends before the offer date of 2025-06-16. The version is put right as well, so that
        // the 400 is owed to the dates.
        body.insert("validUntil", "2025-06-01");
        body.insert("version", 2);
        QCOMPARE(demo.call("PUT", path, body).status, 400);

        for (const QJsonObject &candidate : demo.service->store().offers.ofCompany(1)) {
            if (candidate.value("status").toString() != QLatin1String("DECLINED"))
                continue;
            // Reuses the form body for a seeded, declined offer, with that offer's own version and
            // without the bad end date. This leaves its state as the reason for the refusal.
            QJsonObject change = body;
            change.insert("version", candidate.value("version"));
            change.insert("validUntil", QJsonValue());
            const DemoAnswer refused = demo.call(
                "PUT", QStringLiteral("/api/offers/%1").arg(candidate.value("id").toInteger()), change);
            QCOMPARE(refused.status, 422);
            QCOMPARE(refused.errorCode(), QStringLiteral("ACTION_NOT_ALLOWED"));
            break;
        }
    }
};

// No window system is needed: requests, store and answers all work with a QCoreApplication.
QTEST_GUILESS_MAIN(TestDemoProtocol)
#include "tst_demo_protocol.moc"
