/*
 * Follows a customer's way through the public offer link: open it, fetch the PDF, decide once, and
 * meet an expired or unknown link. The demo hands out a link, pathOf turns it into the API path,
 * and the calls then go straight to the service without an Authorization header. The decision
 * tests rely on order, since a decision is final and changes what the next call may do.
 */
#include "demo/demo_routes.h"
#include "demo/demo_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace torvana::demo;

namespace {

// The demo's public offer link, called without any session, as a customer would.
struct OfferStatusDemo
{
    OfferStatusDemo()
    {
        DemoOptions options;
        // Fixes the demo's date, so which offers are open or expired does not depend on the day
        // the test runs.
        options.today = QDate(2025, 6, 16);
        service = std::make_unique<DemoService>(options);
    }

    // No session header is ever added here, and only a POST gets a body.
    DemoAnswer call(const QString &method, const QString &path, const QJsonObject &body = {},
                    const QByteArray &key = {})
    {
        DemoRequest request;
        request.method = method;
        request.path = path;
        if (method == QLatin1String("POST"))
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        if (!key.isEmpty())
            request.headers.append({"Idempotency-Key", key});
        return service->answer(request);
    }

    static QString pathOf(const QString &link)
    {
        return QStringLiteral("/api/offers/status/") + link.section(QLatin1Char('/'), -1);
    }

    static QJsonObject object(const DemoAnswer &answer)
    {
        return QJsonDocument::fromJson(answer.body).object();
    }

    std::unique_ptr<DemoService> service;
};

// Builds a confirmed decision, so a refusal in the tests comes from the name, the key or the
// offer's state, not from a missing confirmation.
QJsonObject decision(const QString &name, const QString &decided = QStringLiteral("ACCEPT"))
{
    return QJsonObject{{"decision", decided}, {"name", name}, {"confirmed", true}};
}

} // namespace

class TestDemoOfferStatus : public QObject
{
    Q_OBJECT

private slots:
    void openOfferIsShownAndDecidedOnce()
    {
        OfferStatusDemo demo;
        const QString link = demo.service->offerStatusLink();
        QVERIFY(link.startsWith("torvana://angebotsstatus/"));
        const QString path = OfferStatusDemo::pathOf(link);

        const DemoAnswer shown = demo.call("GET", path);
        QCOMPARE(shown.status, 200);
        const QJsonObject offer = OfferStatusDemo::object(shown);
        QCOMPARE(offer.value("decisionAllowed"), QJsonValue(true));
        QCOMPARE(offer.value("effectiveStatus").toString(), QString("SENT"));
        QVERIFY(!offer.value("companyName").toString().isEmpty());
        // The reader has no session, so the internal ids must not be in the answer.
        QVERIFY(!offer.contains("id") && !offer.contains("customerId") && !offer.contains("companyId"));
        QVERIFY(!offer.value("lines").toArray().isEmpty());
        QVERIFY(!offer.value("lines").toArray().first().toObject().value("unitLabel").toString().isEmpty());

        const DemoAnswer pdf = demo.call("GET", path + "/pdf");
        QCOMPARE(pdf.status, 200);
        QVERIFY(pdf.body.startsWith("%PDF"));

        QCOMPARE(demo.call("POST", path + "/decision", decision("Maria Mayr")).status, 400); // no key
        // A name of blanks counts as missing. Both 400s must leave the offer undecided, or the
        // acceptance under "k-2" could not succeed.
        QCOMPARE(demo.call("POST", path + "/decision", decision("  "), "k-1").status, 400);
        const DemoAnswer accepted = demo.call("POST", path + "/decision", decision("Maria Mayr"), "k-2");
        QCOMPARE(accepted.status, 200);
        QCOMPARE(OfferStatusDemo::object(accepted).value("effectiveStatus").toString(), QString("ACCEPTED"));
        QCOMPARE(OfferStatusDemo::object(accepted).value("decisionAllowed"), QJsonValue(false));
        // The same key is the same step; a new one is refused now.
        QCOMPARE(demo.call("POST", path + "/decision", decision("Maria Mayr"), "k-2").body, accepted.body);
        // The body is valid and the key unused, so the 422 comes from the decision already made.
        QCOMPARE(demo.call("POST", path + "/decision", decision("Maria Mayr", "DECLINE"), "k-3").status, 422);
    }

    void expiredAndUnknownLinks()
    {
        OfferStatusDemo demo;
        // Passing true asks for the link of an offer whose validity has run out.
        const QString expired = OfferStatusDemo::pathOf(demo.service->offerStatusLink(true));
        const QJsonObject offer = OfferStatusDemo::object(demo.call("GET", expired));
        QCOMPARE(offer.value("effectiveStatus").toString(), QString("EXPIRED"));
        QCOMPARE(offer.value("decisionAllowed"), QJsonValue(false));
        // Complete body and fresh key again, which leaves the expiry as the reason for the 422.
        QCOMPARE(demo.call("POST", expired + "/decision", decision("Maria Mayr"), "k-1").status, 422);

        // A token made by the demo's own function, but for an id it has no offer for: the answer
        // is 404, for the page as for its PDF.
        const QString unknown = "/api/offers/status/" + offerStatusToken(999999);
        QCOMPARE(demo.call("GET", unknown).status, 404);
        QCOMPARE(demo.call("GET", unknown + "/pdf").status, 404);
    }
};

QTEST_GUILESS_MAIN(TestDemoOfferStatus)
#include "tst_demo_offer_status.moc"
