/*
 * Drives the demo's offer routes without a network by handing requests straight to
 * DemoService::answer, then checks both the answers and the records left in the store. A test
 * builds its own service and logs in for a token that goes with its later calls, so nothing
 * carries over between tests. The steps that change an offer name the version the caller last saw,
 * and a success raises it, so the order of calls matters. The tests look into service.store()
 * directly to pick seeded offers and to prove what a call did or did not change.
 */
#include "demo/demo_data.h"
#include "demo/demo_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace torvana::demo;

namespace {

// A GET goes out with no body at all, other methods with the compact JSON. Without a key argument
// the Idempotency-Key header is left out, not sent empty.
DemoAnswer offerEditorCall(DemoService &service, const QString &token, const QString &method,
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

// Takes the token from the real login route. A refused login gives an empty string here, because
// the missing JSON field falls back to its default, and then shows up as a wrong status in the
// calls that follow.
QString offerEditorLogin(DemoService &service)
{
    DemoRequest request;
    request.method = QStringLiteral("POST");
    request.path = QStringLiteral("/api/auth/email/login");
    request.body =
        QJsonDocument(QJsonObject{{"email", DemoData::kDemoEmail}, {"password", DemoData::kPassword}})
            .toJson();
    return QJsonDocument::fromJson(service.answer(request).body).object().value("token").toString();
}

// Returns the first draft in store order that is still valid on the store's own date, not the
// system clock's. A validUntil that does not parse gives an invalid date, which sorts before real
// ones and is passed over. 0 means that none was found.
qint64 draftOffer(DemoService &service)
{
    for (const QJsonObject &offer : service.store().offers.all()) {
        if (offer.value("status").toString() == QLatin1String("DRAFT") &&
            QDate::fromString(offer.value("validUntil").toString(), Qt::ISODate) >= service.store().today())
            return offer.value("id").toInteger();
    }
    return 0;
}

// A body without the field gives an empty array, on which every negated contains() holds. Pair
// such checks with a status or a positive one.
QJsonArray allowedOf(const DemoAnswer &answer)
{
    return QJsonDocument::fromJson(answer.body).object().value("allowedActions").toArray();
}

} // namespace

// Finalising, unlocking and sending offers as the service does: versions, replays and a
// delivery that fails.
class TestDemoOfferEditor : public QObject
{
    Q_OBJECT

private slots:
    void finaliseLocksAndReplays()
    {
        DemoService service;
        const QString token = offerEditorLogin(service);
        const qint64 id = draftOffer(service);
        QVERIFY(id > 0);
        // Read before the first step, since finalising raises it: the calls further down count
        // from this value, with version + 1 for the save and the unlock.
        const qint64 version = service.store().offers.value(id).value("version").toInteger();
        const QString path = QStringLiteral("/api/offers/%1/finalize").arg(id);
        QVERIFY(allowedOf(offerEditorCall(service, token, "GET", QStringLiteral("/api/offers/%1").arg(id)))
                    .contains(QStringLiteral("FINALIZE")));

        const DemoAnswer first = offerEditorCall(service, token, "POST", path, {{"version", version}}, "k1");
        QCOMPARE(first.status, 200);
        const QJsonArray allowed = allowedOf(first);
        QVERIFY(allowed.contains(QStringLiteral("SEND")) && allowed.contains(QStringLiteral("UNLOCK")));
        QVERIFY(!allowed.contains(QStringLiteral("EDIT")) && !allowed.contains(QStringLiteral("FINALIZE")));
        // Looks at the stored record rather than the answer, so the lock, the PDF state and the
        // new version are proved to be kept.
        const QJsonObject stored = service.store().offers.value(id);
        QVERIFY(stored.value("locked").toBool());
        QCOMPARE(stored.value("pdfState").toString(), QStringLiteral("AVAILABLE"));
        QCOMPARE(stored.value("version").toInteger(), version + 1);
        // The same key is answered as the first time; a new one with the old version is stale.
        const DemoAnswer replay = offerEditorCall(service, token, "POST", path, {{"version", version}}, "k1");
        // The request still names the old version, so running it again would end in the 409 that
        // "k2" gets. An equal body means the first answer was returned.
        QCOMPARE(replay.body, first.body);
        QCOMPARE(offerEditorCall(service, token, "POST", path, {{"version", version}}, "k2").status, 409);
        // A locked offer is not saved until it is unlocked.
        QCOMPARE(offerEditorCall(service, token, "PUT", QStringLiteral("/api/offers/%1").arg(id),
                                 {{"version", version + 1}})
                     .status,
                 422);
        const DemoAnswer unlocked =
            offerEditorCall(service, token, "POST", QStringLiteral("/api/offers/%1/unlock").arg(id),
                            {{"version", version + 1}}, "u1");
        QCOMPARE(unlocked.status, 200);
        QVERIFY(allowedOf(unlocked).contains(QStringLiteral("EDIT")));
        const DemoAnswer pdf =
            offerEditorCall(service, token, "GET", QStringLiteral("/api/offers/%1/pdf").arg(id));
        QCOMPARE(pdf.status, 200);
        QVERIFY(pdf.body.startsWith("%PDF"));
    }

    // An offer keeps no address; the invoice made from it carries the linked customer's.
    void convertedInvoiceCarriesTheCustomersAddress()
    {
        DemoService service;
        const QString token = offerEditorLogin(service);
        DemoStore &store = service.store();
        QJsonObject offer;
        QJsonObject customer;
        for (const QJsonObject &candidate : store.offers.all()) {
            const qint64 customerId = candidate.value("customerId").toInteger();
            const QJsonObject linked = store.customers.value(customerId);
            // An offer without a customer reads as id 0 and is skipped. Only street and postal
            // code must be filled; the city may be empty on both sides of the later comparison.
            if (customerId > 0 && !linked.value("addressLine").toString().isEmpty() &&
                !linked.value("postalCode").toString().isEmpty()) {
                offer = candidate;
                customer = linked;
                break;
            }
        }
        QVERIFY(!offer.isEmpty());
        const qint64 id = offer.value("id").toInteger();
        // Brings the seeded offer into an accepted, not yet converted state, whatever it was
        // before. With its own address fields removed, the invoice can take the address only from
        // the customer.
        offer.insert("status", "ACCEPTED");
        offer.remove("convertedInvoiceId");
        for (const char *key : {"customerAddressLine", "customerPostalCode", "customerCity"})
            offer.remove(QLatin1String(key));
        // The edits above were made on a local copy; the service sees them only after this
        // replace.
        store.offers.replace(id, offer);

        const DemoAnswer answer =
            offerEditorCall(service, token, "POST", QStringLiteral("/api/offers/%1/invoice").arg(id),
                            {{"version", offer.value("version")}}, "convert-1");
        QCOMPARE(answer.status, 201);
        const QJsonObject invoice = QJsonDocument::fromJson(answer.body).object();
        QCOMPARE(invoice.value("customerAddressLine").toString(), customer.value("addressLine").toString());
        QCOMPARE(invoice.value("customerPostalCode").toString(), customer.value("postalCode").toString());
        QCOMPARE(invoice.value("customerCity").toString(), customer.value("city").toString());
        // Unlike the address, the name is compared with the offer's own, not with the customer's.
        QCOMPARE(invoice.value("customerName").toString(), offer.value("customerName").toString());
    }

    // As for invoices, the mail gateway of this domain fails once per offer: the retry under the
    // same key goes through.
    void deliveryToTheFailingDomainFailsOnce()
    {
        DemoService service;
        const QString token = offerEditorLogin(service);
        const qint64 id = draftOffer(service);
        // Kept whole, so the comparison after the failed delivery covers status, version and every
        // other field at once.
        const QJsonObject before = service.store().offers.value(id);
        const int mails = int(service.store().sentMails.size());
        // The domain of the recipient is what makes the delivery fail; the offer itself is an
        // ordinary draft.
        const QJsonObject body{{"recipientEmail", "kunde@stoerung.example"},
                               {"version", before.value("version")}};
        const QString path = QStringLiteral("/api/offers/%1/email").arg(id);
        QCOMPARE(offerEditorCall(service, token, "POST", path, body, "m1").status, 502);
        QCOMPARE(service.store().offers.value(id), before);
        QCOMPARE(int(service.store().sentMails.size()), mails);
        // Repeats body and key unchanged. This succeeds because the failure neither raised the
        // version nor was kept as the answer for "m1".
        const DemoAnswer retried = offerEditorCall(service, token, "POST", path, body, "m1");
        QCOMPARE(retried.status, 200);
        QCOMPARE(QJsonDocument::fromJson(retried.body).object().value("deliveryStatus").toString(),
                 QStringLiteral("ACCEPTED_BY_MAIL_SERVER"));
        QCOMPARE(int(service.store().sentMails.size()), mails + 1);
    }

    void previewRendersTheForm()
    {
        DemoService service;
        const QString token = offerEditorLogin(service);
        const qint64 companyId =
            service.store().offers.value(draftOffer(service)).value("companyId").toInteger();
        // Works from the form's values alone: no offer id, version or key is sent. The stored
        // draft is used only to find a company id that exists.
        const DemoAnswer answer = offerEditorCall(
            service, token, "POST", QStringLiteral("/api/offers/preview/pdf"),
            {{"companyId", companyId}, {"customerName", "Huber"}, {"netAmount", 100}, {"taxAmount", 20}});
        QCOMPARE(answer.status, 200);
        // Here the PDF comes as a data URL inside JSON, whereas the /pdf route of a stored offer
        // answers with the raw bytes.
        QVERIFY(QJsonDocument::fromJson(answer.body)
                    .object()
                    .value("pdfDataUrl")
                    .toString()
                    .startsWith(QStringLiteral("data:application/pdf;base64,")));
    }
};

// Needs no display, as only a QCoreApplication is created. The .moc include has to stay below,
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDemoOfferEditor)
#include "tst_demo_offer_editor.moc"
