/*
 * Drives the e-mail routes of invoices and offers in-process and compares the answers with the
 * records in the service's store. Every test creates a fresh DemoService, signs in for a token,
 * picks a document by its status and then calls a preview or send route with it. Sending changes
 * the store, raising the invoice's version and recording the delivery, which is why versions are
 * read before a send and checked again after it. Refused sends must leave the document's status as
 * it was.
 */
#include "demo/demo_data.h"
#include "demo/demo_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace torvana::demo;

// The demo previews and sends document e-mails as the service does, replays included.
class TestDemoEmail : public QObject
{
    Q_OBJECT

private slots:
    // A preview can be asked for in two ways: GET gives the standard text, POST takes a personal
    // message. The message is user input placed into HTML, so its markup has to come out as
    // visible characters.
    void previewEscapesTheMessage()
    {
        DemoService service;
        const QString token = login(service);
        const qint64 id = invoiceWithStatus(service, QStringLiteral("FINALIZED"));
        QVERIFY(id > 0);
        const DemoAnswer plain = call(service, token, QStringLiteral("GET"),
                                      QStringLiteral("/api/invoices/%1/email/preview").arg(id));
        QCOMPARE(plain.status, 200);
        const QJsonObject record = QJsonDocument::fromJson(plain.body).object();
        QVERIFY(record.value("subject").toString().startsWith(QStringLiteral("Rechnung ")));
        QVERIFY(record.value("html").toString().contains(QStringLiteral("<p>")));

        const DemoAnswer personal = call(service, token, QStringLiteral("POST"),
                                         QStringLiteral("/api/invoices/%1/email/preview").arg(id),
                                         QJsonObject{{"message", " <b>Danke</b> & bis bald "}});
        QCOMPARE(personal.status, 200);
        const QString html = QJsonDocument::fromJson(personal.body).object().value("html").toString();
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;Danke&lt;/b&gt; &amp; bis bald")));
        // The escaped form alone would not prove enough, because the raw message might appear a
        // second time elsewhere in the page. This check excludes that.
        QVERIFY(!html.contains(QStringLiteral("<b>Danke")));
    }

    // Qt Test runs the test of the same name once for each of these rows. They cover one grouping
    // dot, two grouping dots with a padded decimal (1234567.5 becomes 1.234.567,50), and an amount
    // below one euro that keeps its leading zero.
    void previewWritesAmountsTheAustrianWay_data()
    {
        QTest::addColumn<double>("gross");
        QTest::addColumn<QString>("shown");
        // A non-breaking space belongs between sign and number, so a mail program cannot wrap the
        // line there. An ordinary space in the page would fail the comparison.
        const QString nbsp(QChar(QChar::Nbsp));
        QTest::newRow("thousands") << 2880.0 << "€" + nbsp + "2.880,00";
        QTest::newRow("millions") << 1234567.5 << "€" + nbsp + "1.234.567,50";
        QTest::newRow("cents only") << 0.05 << "€" + nbsp + "0,05";
    }

    void previewWritesAmountsTheAustrianWay()
    {
        QFETCH(double, gross);
        QFETCH(QString, shown);
        DemoService service;
        const QString token = login(service);
        const qint64 id = invoiceWithStatus(service, QStringLiteral("FINALIZED"));
        QVERIFY(id > 0);
        // The amount is set directly in the store, so the rows need no matching sample invoice.
        // The value read is a copy; without the replace the preview would still show the old
        // amount.
        QJsonObject invoice = service.store().invoices.value(id);
        invoice.insert("grossAmount", gross);
        service.store().invoices.replace(id, invoice);
        const DemoAnswer answer = call(service, token, QStringLiteral("GET"),
                                       QStringLiteral("/api/invoices/%1/email/preview").arg(id));
        QCOMPARE(answer.status, 200);
        const QString html = QJsonDocument::fromJson(answer.body).object().value("html").toString();
        // The page writes ü as an entity but keeps the € sign and the non-breaking space as
        // characters, so only the ü is replaced. The word before and the full stop after enclose
        // the amount on both sides: extra digits at the end, for example, would break the match.
        QVERIFY2(html.contains(QStringLiteral("über ").replace("ü", "&uuml;") + shown + "."),
                 qPrintable(html));
    }

    // Follows one version number through three sends of the same body. If it starts at 3, the
    // first send is accepted and makes it 4. The repeat under key k1 gets the stored answer and
    // leaves it at 4. Key k2 counts as a new request, and its version 3 no longer fits, hence 409.
    void sendRecordsDeliveryAndReplays()
    {
        DemoService service;
        const QString token = login(service);
        const qint64 id = invoiceWithStatus(service, QStringLiteral("FINALIZED"));
        // Has to be read before the first send, since that send raises it. The body keeps this old
        // number for all three requests.
        const qint64 version = service.store().invoices.value(id).value("version").toInteger();
        const QString path = QStringLiteral("/api/invoices/%1/email").arg(id);
        const QJsonObject body{{"recipientEmail", "kundin@berger.at"}, {"version", version}};

        const DemoAnswer first =
            call(service, token, QStringLiteral("POST"), path, body, "invoices-1-email-k1");
        QCOMPARE(first.status, 200);
        const QJsonObject answer = QJsonDocument::fromJson(first.body).object();
        QCOMPARE(answer.value("deliveryStatus").toString(), QStringLiteral("ACCEPTED_BY_MAIL_SERVER"));
        const QJsonObject invoice = service.store().invoices.value(id);
        QCOMPARE(invoice.value("status").toString(), QStringLiteral("SENT"));
        QCOMPARE(invoice.value("deliveryStatus").toString(), QStringLiteral("ACCEPTED_BY_MAIL_SERVER"));
        QCOMPARE(invoice.value("latestEmailDelivery").toObject().value("recipientEmail").toString(),
                 QStringLiteral("kundin@berger.at"));
        QCOMPARE(invoice.value("version").toInteger(), version + 1);

        // The same key again gets the first answer, although the version moved on.
        const DemoAnswer replay =
            call(service, token, QStringLiteral("POST"), path, body, "invoices-1-email-k1");
        QCOMPARE(replay.status, 200);
        // The bodies must match byte for byte: the first answer is given back, not a new one built
        // from the changed invoice.
        QCOMPARE(replay.body, first.body);
        QCOMPARE(service.store().invoices.value(id).value("version").toInteger(), version + 1);
        // A new key is a new delivery, refused for the stale version.
        QCOMPARE(call(service, token, QStringLiteral("POST"), path, body, "invoices-1-email-k2").status, 409);
    }

    // Each row has one thing wrong. The draft is sent to a well-formed address and fails with 422
    // for its status; the finalized invoice fails with 400 because "a@b" has no dot in its domain.
    void refusals_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<int>("expected");
        QTest::newRow("draft cannot be sent") << QStringLiteral("DRAFT") << QStringLiteral("a@b.at") << 422;
        QTest::newRow("bad address") << QStringLiteral("FINALIZED") << QStringLiteral("a@b") << 400;
    }

    void refusals()
    {
        QFETCH(QString, status);
        QFETCH(QString, recipient);
        QFETCH(int, expected);
        DemoService service;
        const QString token = login(service);
        const qint64 id = invoiceWithStatus(service, status);
        QVERIFY(id > 0);
        // Sends the current version, so that a conflict over a stale one cannot be the reason for
        // the refusal.
        const QJsonValue version = service.store().invoices.value(id).value("version");
        const DemoAnswer answer =
            call(service, token, QStringLiteral("POST"), QStringLiteral("/api/invoices/%1/email").arg(id),
                 QJsonObject{{"recipientEmail", recipient}, {"version", version}}, "k");
        QCOMPARE(answer.status, expected);
        // A refused send must not move the document on: a draft stays a draft and a finalized
        // invoice does not become SENT.
        QCOMPARE(service.store().invoices.value(id).value("status").toString(), status);
    }

    // Offers have their own route and their own subject word, so an answer built from the invoice
    // template would fail at "Angebot ". The loop keeps the last draft it meets, and 0 means the
    // sample data has none.
    void offerUsesItsOwnPath()
    {
        DemoService service;
        const QString token = login(service);
        qint64 id = 0;
        for (const QJsonObject &offer : service.store().offers.all())
            if (offer.value("status").toString() == QLatin1String("DRAFT"))
                id = offer.value("id").toInteger();
        QVERIFY(id > 0);
        const DemoAnswer answer = call(service, token, QStringLiteral("GET"),
                                       QStringLiteral("/api/offers/%1/email/preview").arg(id));
        QCOMPARE(answer.status, 200);
        QVERIFY(
            QJsonDocument::fromJson(answer.body).object().value("subject").toString().startsWith("Angebot "));
    }

private:
    // Returns the first invoice in the store's order that has the status, or 0 if there is none.
    // Credit notes lie in the same store and can share a status, so they are passed over by their
    // document type.
    static qint64 invoiceWithStatus(DemoService &service, const QString &status)
    {
        for (const QJsonObject &invoice : service.store().invoices.all())
            if (invoice.value("status").toString() == status &&
                invoice.value("documentType").toString() != QLatin1String("CREDIT_NOTE"))
                return invoice.value("id").toInteger();
        return 0;
    }

    // Builds a request the way a signed-in client would. A GET goes out without a body, any other
    // method with at least "{}", even if the caller gave none. The idempotency header is left out
    // for an empty key, so a call without a key cannot count as a repeat.
    static DemoAnswer call(DemoService &service, const QString &token, const QString &method,
                           const QString &path, const QJsonObject &body = {}, const QByteArray &key = {})
    {
        DemoRequest request;
        request.method = method;
        request.path = path;
        if (method != QLatin1String("GET"))
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        request.headers.append({"Authorization", "Bearer " + token.toLatin1()});
        if (!key.isEmpty())
            request.headers.append({"Idempotency-Key", key});
        return service.answer(request);
    }

    // Has to come before the other calls of a test, because they all send its token. A failed
    // sign-in yields an empty string, which shows later as an unexpected status.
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

QTEST_GUILESS_MAIN(TestDemoEmail)
#include "tst_demo_email.moc"
