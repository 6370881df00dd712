/*
 * Drives a DemoService in process and checks the history it reports for invoices, customers and
 * offers. Each test builds its own service for 16 June 2025, signs in for a token and sends it
 * with its requests. Two tests read the seeded history as it stands; the other two move the
 * store's clock on, make changes and look for the entries these leave. Reads go through the
 * class's own call(), which can leave the token out, and changes through demoCall(). Entries are
 * expected newest first, so index 0 is the latest event.
 */
#include "demo/demo_data.h"
#include "demo/demo_options.h"
#include "demo/demo_service.h"
#include "demo_test_calls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

using namespace torvana::demo;
using namespace torvana::demo::tests;

namespace {

// Text that isn't JSON gives a null document, whose object() is empty. A broken answer therefore
// shows up as missing values in the checks that follow, not as a parse error here.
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
        // A fixed day keeps the seeded records, and so the expected kinds, from depending on the
        // day the test runs.
        options.today = QDate(2025, 6, 16);
        DemoService service(options);
        const QString token = signIn(service);

        const QJsonArray invoices = document(call(service, "/api/invoices?companyId=1&size=100", token))
                                        .object()
                                        .value("content")
                                        .toArray();
        QVERIFY(!invoices.isEmpty());
        // Collected over all the listed invoices, because a single invoice need not have gone
        // through each kind of event.
        QSet<QString> kinds;
        for (const QJsonValue &invoice : invoices) {
            const qint64 id = invoice.toObject().value("id").toInteger();
            const DemoAnswer answer =
                call(service, QStringLiteral("/api/invoices/%1/timeline").arg(id), token);
            QCOMPARE(answer.status, 200);
            // Nothing happened after the service started.
            QString previous = DemoStore::timestamp(service.store().now());
            // Each entry is held against the one before it, and the first against the service's
            // present time. The stamps are compared as text, which follows time only while they
            // share one format with the fields in the same order.
            for (const QJsonValue &value : document(answer).object().value("items").toArray()) {
                const QJsonObject event = value.toObject();
                kinds.insert(event.value("eventType").toString());
                // Newest first.
                QVERIFY(event.value("createdAt").toString() <= previous);
                previous = event.value("createdAt").toString();
            }
        }
        // The seed tells what happened to its records, nothing more: no edits or unlocks it never made.
        for (const char *kind :
             {"CREATED", "STATUS_CHANGED", "LOCKED", "EMAIL_SENT", "EMAIL_DELIVERY_UPDATED",
              "PAYMENT_STATUS_CHANGED", "DUNNING_SENT", "CREDIT_NOTE_CREATED", "PDF_STORED"})
            QVERIFY2(kinds.contains(QLatin1String(kind)), kind);
        // These two kinds come from changes made through the routes, and this test makes none, so
        // finding one would mean the seed invented it.
        for (const char *kind : {"UPDATED", "UNLOCKED"})
            QVERIFY2(!kinds.contains(QLatin1String(kind)), kind);

        // An unknown id is tried with a valid token and a real path without one, so that 404 and
        // 401 each have a single cause. The empty QString makes call() leave out the Authorization
        // header.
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
        // Starting at 0 with a strict comparison, a tie keeps the customer found first. If no
        // customer had entries, busiest would stay 0, but the check on most ends the test before
        // it is used.
        int most = 0;
        for (const QJsonValue &customer : customers) {
            const qint64 id = customer.toObject().value("id").toInteger();
            // One small page is enough here, as totalElements is read for the full count and not
            // the length of the page.
            const QJsonObject page =
                document(call(service, QStringLiteral("/api/customers/%1/activities?page=0&size=5").arg(id),
                              token))
                    .object();
            if (page.value("totalElements").toInt() > most) {
                most = page.value("totalElements").toInt();
                busiest = id;
            }
        }
        // Pages count from 0, so page=1 with a size of 5 starts at the sixth entry. With 6 entries
        // it holds one; with 5 it would be empty and the order check below would have nothing to
        // compare.
        QVERIFY(most > 5);
        const QJsonObject second =
            document(call(service,
                          QStringLiteral("/api/customers/%1/activities?page=1&size=5&sort=createdAt,desc")
                              .arg(busiest),
                          token))
                .object();
        const QJsonArray entries = second.value("content").toArray();
        QVERIFY(!entries.isEmpty());
        // Starts at 1 to compare each entry with its left neighbour. Equal stamps are allowed,
        // since several events can share one moment.
        for (qsizetype i = 1; i < entries.size(); ++i)
            QVERIFY(entries[i - 1].toObject().value("createdAt").toString() >=
                    entries[i].toObject().value("createdAt").toString());
        // The underscore tells a constant such as OFFER_SENT from a text meant for display.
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

    // From the start on, a timeline holds an entry for each change a route made, at the service's
    // clock, by whoever made it, and nothing else.
    void timelineHoldsExactlyWhatWasDone()
    {
        DemoOptions options;
        options.today = QDate(2025, 6, 16);
        DemoService service(options);
        DemoStore &store = service.store();
        const QString token = signIn(service);
        const qint64 customerId = store.customers.ofCompany(1).first().value("id").toInteger();
        // One line of 2 hours at 1885 makes 3770 net; 20 percent tax adds 754, which gives the
        // gross of 4524 looked for in the customer's timeline at the end. Changing quantity, price
        // or rate means changing that text too.
        const QJsonObject content{{"companyId", 1},
                                  {"customerId", customerId},
                                  {"customerName", store.customers.value(customerId).value("displayName")},
                                  {"invoiceDate", "2026-12-15"},
                                  {"dueDate", "2026-12-29"},
                                  {"lines", QJsonArray{QJsonObject{{"description", "Beratung"},
                                                                   {"quantity", 2},
                                                                   {"unitType", "HOUR"},
                                                                   {"unitPrice", 1885},
                                                                   {"taxRatePercent", 20}}}}};
        // When each step ran: from just before it to just after, on the service's clock.
        QList<std::pair<QString, QString>> times;
        // Runs one change and records its time window. The 90 seconds added first keep the windows
        // of neighbouring steps from overlapping, so an entry stamped by the wrong step can't
        // pass. Windows are prepended to match the timeline's newest-first order. A refused
        // request only logs a warning here; its missing entry then breaks the comparison of kinds.
        const auto step = [&](const QString &method, const QString &path, const QJsonObject &body,
                              const QByteArray &key) {
            store.advanceClock(90);
            const QString before = DemoStore::timestamp(store.now());
            const DemoAnswer answer = demoCall(service, token, method, path, body, key);
            times.prepend({before, DemoStore::timestamp(store.now())});
            if (!answer.isSuccess())
                qWarning() << method << path << answer.status << answer.body;
            return QJsonDocument::fromJson(answer.body).object();
        };
        const qint64 id = step("POST", "/api/invoices", content, "create-1").value("id").toInteger();
        const QString path = QStringLiteral("/api/invoices/%1").arg(id);
        QJsonObject changed = content;
        changed.insert("dueDate", "2027-01-05");
        // Each change sends the version the one before it left behind: 1 for this update, 2 for
        // the finalisation, then 3 and 4 for the payment status and 5 for the e-mail. Adding,
        // dropping or moving a step shifts the numbers after it.
        changed.insert("version", 1);
        // With an empty key, demoCall() sends no Idempotency-Key header; the create, finalize and
        // e-mail steps do send one.
        step("PUT", path, changed, {});
        step("PATCH", path + "/finalize", {{"version", 2}}, "finalize-1");
        // One finalisation leaves three entries, so its window is needed three times. The copies
        // have to be made before the next step, while first() is still the finalisation's window.
        times.prepend(times.first()); // locked with the finalisation
        times.prepend(times.first()); // and its PDF stored
        step("PATCH", path + "/payment-status", {{"paymentStatus", "PAID"}, {"version", 3}}, {});
        step("PATCH", path + "/payment-status", {{"paymentStatus", "OPEN"}, {"version", 4}}, {});
        step("POST", path + "/email", {{"recipientEmail", "buchhaltung@example.at"}, {"version", 5}},
             "mail-1");
        // A read changes nothing.
        store.advanceClock(90);
        // Read after the clock has moved, so an entry wrongly written for it would appear as an
        // extra first kind below.
        QCOMPARE(call(service, path, token).status, 200);

        const QJsonArray items =
            document(call(service, path + "/timeline", token)).object().value("items").toArray();
        QStringList kinds;
        QStringList at;
        for (const QJsonValue &value : items) {
            const QJsonObject event = value.toObject();
            kinds.append(event.value("eventType").toString());
            at.append(event.value("createdAt").toString());
            QCOMPARE(event.value("changedByName").toString(), QStringLiteral("Katharina Huber"));
            QCOMPARE(event.value("changedByEmail").toString(), DemoData::kDemoEmail);
        }
        // Read from the end, this is the order of the steps. The finalisation gives
        // STATUS_CHANGED, LOCKED and PDF_STORED, and the two payment changes give one entry each.
        QCOMPARE(kinds, QStringList({"EMAIL_SENT", "PAYMENT_STATUS_CHANGED", "PAYMENT_STATUS_CHANGED",
                                     "PDF_STORED", "LOCKED", "STATUS_CHANGED", "UPDATED", "CREATED"}));
        // Six steps and two copied windows make 8, one for each entry. A mismatch ends the test
        // here, so the loop below can't index past the end of times.
        QCOMPARE(at.size(), times.size());
        for (qsizetype i = 0; i < at.size(); ++i)
            QVERIFY2(times[i].first <= at[i] && at[i] <= times[i].second, qPrintable(kinds[i] + QLatin1Char(' ') + at[i]));
        // Index 0 is the e-mail, so index 1 is the later payment change, from PAID back to OPEN.
        QCOMPARE(items.at(1).toObject().value("description").toString(),
                 QStringLiteral("Zahlungsstatus von Bezahlt auf Offen gesetzt"));

        // The activity card shows the same, without the stored PDF.
        const QJsonArray entries =
            document(call(service, path + "/activities?size=50", token)).object().value("content").toArray();
        // The 8 timeline entries less PDF_STORED. The same e-mail event is named EMAIL_SENT in the
        // timeline and INVOICE_SENT here.
        QCOMPARE(entries.size(), 7);
        QCOMPARE(entries.first().toObject().value("eventType").toString(), QStringLiteral("INVOICE_SENT"));
        QCOMPARE(entries.first().toObject().value("actorName").toString(), QStringLiteral("Katharina Huber"));

        // The customer's timeline names the new invoice's gross as the client writes amounts.
        const QJsonArray customerEntries =
            document(
                call(service, QStringLiteral("/api/customers/%1/activities?size=200").arg(customerId), token))
                .object()
                .value("content")
                .toArray();
        // Without this flag the loop would pass when no entry refers to the new invoice, as the
        // comparison inside it would never run.
        bool found = false;
        for (const QJsonValue &value : customerEntries)
            if (value.toObject().value("relatedEntityId").toInteger() == id) {
                found = true;
                QCOMPARE(value.toObject().value("description").toString(),
                         QStringLiteral("Brutto: € 4.524,00"));
            }
        QVERIFY(found);
    }

    // An offer the owner accepted in the client says so, today, and not that the customer
    // accepted it on the offer page.
    void offerAcceptedInTheClientIsTold()
    {
        DemoOptions options;
        options.today = QDate(2025, 6, 16);
        DemoService service(options);
        DemoStore &store = service.store();
        const QString token = signIn(service);
        QJsonObject offer;
        // Takes the first offer that can still be accepted, with validUntil on the service's day
        // or later. It also needs latestEmailDelivery, because the last check reads the sending
        // time from it.
        for (const QJsonObject &candidate : store.offers.ofCompany(1))
            if (candidate.value("status") == QJsonValue("SENT") &&
                QDate::fromString(candidate.value("validUntil").toString(), Qt::ISODate) >= options.today &&
                candidate.contains("latestEmailDelivery")) {
                offer = candidate;
                break;
            }
        QVERIFY(!offer.isEmpty());
        const QString path = QStringLiteral("/api/offers/%1").arg(offer.value("id").toInteger());
        store.advanceClock(3600);
        // Taken after the clock has moved an hour, so an acceptance stamped with the service's
        // starting time would fall below this lower bound.
        const QString before = DemoStore::timestamp(store.now());
        QVERIFY(demoCall(service, token, "PATCH", path + "/status",
                         {{"status", "ACCEPTED"}, {"version", offer.value("version")}}, {})
                    .isSuccess());
        const QJsonArray entries =
            document(call(service, path + "/activities?size=50", token)).object().value("content").toArray();
        QStringList kinds;
        for (const QJsonValue &value : entries)
            kinds.append(value.toObject().value("eventType").toString());
        // Accepting adds a single entry on top of the two the seed gave the offer; a separate
        // entry for an acceptance by the customer would make the lists differ.
        QCOMPARE(kinds, QStringList({"OFFER_STATUS_CHANGED", "OFFER_SENT", "OFFER_CREATED"}));
        const QJsonObject accepted = entries.first().toObject();
        QVERIFY(accepted.value("createdAt").toString() >= before);
        QVERIFY(accepted.value("createdAt").toString() <= DemoStore::timestamp(store.now()));
        QCOMPARE(accepted.value("actorType").toString(), QStringLiteral("USER"));
        QCOMPARE(accepted.value("actorName").toString(), QStringLiteral("Katharina Huber"));
        QCOMPARE(accepted.value("newValue").toString(), QStringLiteral("Angenommen"));
        // Sent when its e-mail went out, as the card of the last e-mail says.
        QCOMPARE(entries.at(1).toObject().value("createdAt").toString(),
                 offer.value("latestEmailDelivery").toObject().value("sentAt").toString());
    }

private:
    // Sends a GET straight to the service. The host only completes the URL so that QUrl can split
    // path and query. Unlike demoCall(), an empty token leaves the Authorization header out
    // altogether, which the 401 check relies on.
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

    // Gives an empty string when the login is refused, since the answer then has no token to read;
    // later calls would go out unsigned and fail on their status.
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

// The class with Q_OBJECT is defined in this .cpp, so the generated moc code has to be included
// after it or the test won't link.
QTEST_MAIN(TestDemoActivity)
#include "tst_demo_activity.moc"
