/*
 * Checks how the demo can be told to misbehave on chosen routes, from reading a fault's text form
 * to its effect on real HTTP exchanges. Apart from the text form, the tests start a listening
 * DemoService and talk to it over a plain socket, so dropped connections, raw headers and delays
 * can be observed. The service runs in the test's own thread, and the helper therefore keeps the
 * event loop turning while it waits. Results are then compared with the service's store, which
 * shows whether a request took effect even when its answer was lost.
 */
#include "demo/demo_data.h"
#include "demo/demo_fault.h"
#include "demo/demo_service.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QtTest>

using namespace torvana::demo;

namespace {

// One HTTP exchange over a socket of its own, so that nothing between test and demo retries.
struct FaultExchange
{
    // Becomes true only when the head and the announced length of body have arrived. A failed
    // connection, an early close or the time limit leave it false, with status 0 and empty
    // contents, which is what the dropped case expects.
    bool answered = false;
    int status = 0;
    QByteArray head;
    QByteArray body;
    // Measured from the writing of the request, without the time for connecting. It stays 0 if no
    // connection came about.
    qint64 elapsedMs = 0;
};

// Sends one request and waits up to ten seconds for a complete answer. The service must already be
// listening. The body's length is announced in bytes, and extra headers are given as finished
// lines without their line ending.
FaultExchange exchangeWithDemo(quint16 port, const QByteArray &method, const QByteArray &path,
                               const QByteArray &body = {}, const QList<QByteArray> &headers = {})
{
    FaultExchange result;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return result;
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const QByteArray &header : headers)
        request += header + "\r\n";
    request += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body;
    socket.write(request);
    QElapsedTimer clock;
    clock.start();
    QByteArray received;
    while (clock.elapsed() < 10000) {
        // Lets the event loop run, which the demo needs in order to read the request and answer it
        // in this same thread. A blocking wait on the socket would hold up the service until the
        // time ran out.
        QTest::qWait(5);
        received += socket.readAll();
        const qsizetype end = received.indexOf("\r\n\r\n");
        if (end >= 0) {
            const QByteArray head = received.left(end);
            qsizetype length = 0;
            // The lines keep their carriage return after the split, which trimmed removes together
            // with the blank. 15 is the length of "content-length:". Without such a header the
            // length stays 0 and the answer counts as complete at the end of its head.
            for (const QByteArray &line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // The four bytes are the blank line between head and body. With a head of 80 bytes and
            // a length of 20, the answer is complete at 104 bytes; until then the loop goes on
            // collecting.
            if (received.size() >= end + 4 + length) {
                result.answered = true;
                result.head = head;
                // In "HTTP/1.1 502" the code begins after nine characters and has three digits.
                result.status = head.mid(9, 3).toInt();
                result.body = received.mid(end + 4, length);
                break;
            }
        }
        // Comes after the reading on purpose: an answer that arrives together with the close of
        // the connection is still taken, and only an incomplete one ends here as unanswered.
        if (socket.state() == QAbstractSocket::UnconnectedState)
            break;
    }
    result.elapsedMs = clock.elapsed();
    return result;
}

// Signs in over the socket, so the service must be listening. Without an answer the token is
// empty.
QString signInToDemo(DemoService &service)
{
    const FaultExchange login = exchangeWithDemo(
        service.port(), "POST", "/api/auth/email/login",
        QJsonDocument(QJsonObject{{"email", DemoData::kDemoEmail}, {"password", DemoData::kPassword}})
            .toJson(QJsonDocument::Compact));
    return QJsonDocument::fromJson(login.body).object().value("token").toString();
}

QByteArray newCustomerBody()
{
    return QJsonDocument(QJsonObject{{"companyId", 1}, {"lastName", "Fehlerfall"}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

// The demo's fault switch: chosen routes answer as a broken way to the service would.
class TestDemoFaults : public QObject
{
    Q_OBJECT

private slots:
    // The text form is kind, method, path and an optional count, separated by commas; delay and
    // stall also need their milliseconds after an equals sign.
    // "stall=800,PATCH,/api/invoices/:id/finalize,1" gives 800 and 1, while a missing count or
    // time is expected as 0. The refused rows fill the remaining columns with placeholders that
    // are not compared.
    void textForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("times");
        QTest::newRow("drop once") << "drop,POST,/api/invoices,1" << true << "drop" << 0 << 1;
        QTest::newRow("html page on any method")
            << "html500,*,/api/customers/:id" << true << "html500" << 0 << 0;
        QTest::newRow("delay") << "delay=1500,get,/api/invoices" << true << "delay" << 1500 << 0;
        QTest::newRow("delay without time") << "delay,GET,/api/invoices" << false << "" << 0 << 0;
        QTest::newRow("stall") << "stall=800,PATCH,/api/invoices/:id/finalize,1" << true << "stall" << 800
                               << 1;
        QTest::newRow("stall without time") << "stall,GET,/api/invoices" << false << "" << 0 << 0;
        QTest::newRow("unknown kind") << "crash,GET,/api/invoices" << false << "" << 0 << 0;
        QTest::newRow("relative path") << "empty502,GET,api/invoices" << false << "" << 0 << 0;
        QTest::newRow("bad count") << "drop,POST,/api/invoices,x" << false << "" << 0 << 0;
    }

    void textForm()
    {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QFETCH(QString, kind);
        QFETCH(int, delayMs);
        QFETCH(int, times);
        const std::optional<DemoFault> fault = DemoFault::fromText(text);
        QCOMPARE(fault.has_value(), reads);
        // A refused text has no fault to look into, so the row ends here.
        if (!fault)
            return;
        QCOMPARE(fault->toJson().value("kind").toString(), kind);
        QCOMPARE(fault->delayMs, delayMs);
        QCOMPARE(fault->times, times);
        // Methods are kept in capitals, so "get" in the delay row must come back as "GET". The
        // star for any method is unchanged by this.
        QCOMPARE(fault->method, fault->method.toUpper());
    }

    // The column committed tells whether the customer must be in the store afterwards, whatever
    // the client got to see. The broken answers 500 and 502 stand in place of the work, whereas
    // drop, delay and stall let it happen and disturb just the answer. In the last row the path
    // fits but the method does not, so the POST goes through normally.
    void faultsOnTheWire_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("committed");
        QTest::newRow("HTML 500, nothing saved") << "html500,POST,/api/customers" << true << 500 << false;
        QTest::newRow("empty 502, nothing saved") << "empty502,POST,/api/customers" << true << 502 << false;
        QTest::newRow("dropped after saving") << "drop,POST,/api/customers,1" << false << 0 << true;
        QTest::newRow("late but saved") << "delay=300,POST,/api/customers" << true << 201 << true;
        QTest::newRow("saved late") << "stall=300,POST,/api/customers" << true << 201 << true;
        QTest::newRow("another route is untouched") << "drop,GET,/api/customers" << true << 201 << true;
    }

    void faultsOnTheWire()
    {
        QFETCH(QString, fault);
        QFETCH(bool, answered);
        QFETCH(int, status);
        QFETCH(bool, committed);
        DemoService service;
        QVERIFY(service.listen());
        const QString token = signInToDemo(service);
        QVERIFY(!token.isEmpty());
        // The text is used without a check for an empty result, so each row above has to hold a
        // readable fault.
        service.addFault(*DemoFault::fromText(fault));
        // The sample data already contains customers, so the test counts the difference: one more
        // if saved, none otherwise.
        const int before = service.store().customers.size();
        const FaultExchange exchange =
            exchangeWithDemo(service.port(), "POST", "/api/customers", newCustomerBody(),
                             {"Authorization: Bearer " + token.toLatin1(), "Idempotency-Key: c-1"});
        QCOMPARE(exchange.answered, answered);
        QCOMPARE(exchange.status, status);
        QCOMPARE(service.store().customers.size(), before + (committed ? 1 : 0));
        if (status == 500) {
            QVERIFY(exchange.head.toLower().contains("content-type: text/html"));
            QVERIFY(exchange.body.trimmed().startsWith("<"));
        }
        if (status == 502)
            QVERIFY(exchange.body.isEmpty());
        // Only the lower limit is checked, as a slow machine may take longer than the 300
        // milliseconds asked for.
        if (fault.startsWith("delay") || fault.startsWith("stall"))
            QVERIFY(exchange.elapsedMs >= 300);
        if (!answered) {
            // The repeat under the same key learns the outcome; nothing is saved twice.
            const FaultExchange repeat =
                exchangeWithDemo(service.port(), "POST", "/api/customers", newCustomerBody(),
                                 {"Authorization: Bearer " + token.toLatin1(), "Idempotency-Key: c-1"});
            // The fault was set for one use and is spent, so this repeat gets through. The
            // customer was saved the first time; 201 with a count of still one more than before
            // shows that the key led back to that result.
            QCOMPARE(repeat.status, 201);
            QCOMPARE(service.store().customers.size(), before + 1);
        }
    }

    // Sets faults over HTTP as an outside tool would, and without a token, while the customer
    // routes need one. The answer to a POST is the list of faults now set, here one; an unknown
    // kind is refused with 400.
    void controlEndpointSetsAndClearsFaults()
    {
        DemoService service;
        QVERIFY(service.listen());
        const QString token = signInToDemo(service);
        const QByteArray fault =
            R"({"kind": "empty502", "method": "GET", "path": "/api/customers/:id", "times": 1})";
        const FaultExchange set = exchangeWithDemo(service.port(), "POST", "/demo/faults", fault);
        QCOMPARE(set.status, 200);
        QCOMPARE(QJsonDocument::fromJson(set.body).array().size(), 1);
        QCOMPARE(exchangeWithDemo(service.port(), "POST", "/demo/faults", R"({"kind": "explode"})").status,
                 400);

        const QList<QByteArray> auth{"Authorization: Bearer " + token.toLatin1()};
        QCOMPARE(exchangeWithDemo(service.port(), "GET", "/api/customers/1", {}, auth).status, 502);
        // Once only: the next one is served.
        QCOMPARE(exchangeWithDemo(service.port(), "GET", "/api/customers/1", {}, auth).status, 200);
        // A fault that has been used up also leaves the list, so it is empty again before the next
        // one is set.
        QCOMPARE(QJsonDocument::fromJson(exchangeWithDemo(service.port(), "GET", "/demo/faults").body)
                     .array()
                     .size(),
                 0);

        // This fault has no count and names the star as its method. It must therefore apply to a
        // GET and stay until it is cleared: 500 before the DELETE, 200 after it.
        QCOMPARE(exchangeWithDemo(service.port(), "POST", "/demo/faults",
                                  R"({"kind": "html500", "method": "*", "path": "/api/customers/:id"})")
                     .status,
                 200);
        QCOMPARE(exchangeWithDemo(service.port(), "GET", "/api/customers/1", {}, auth).status, 500);
        QCOMPARE(exchangeWithDemo(service.port(), "DELETE", "/demo/faults").status, 204);
        QCOMPARE(exchangeWithDemo(service.port(), "GET", "/api/customers/1", {}, auth).status, 200);
        // The control is no route of the service.
        QVERIFY(service.unknownRoutes().isEmpty());
    }

    // The checker's view of the store: what a keyed create left behind, read-only.
    void storeViewShowsRecordsAndKeys()
    {
        DemoService service;
        QVERIFY(service.listen());
        const QString token = signInToDemo(service);
        const QList<QByteArray> keyed{"Authorization: Bearer " + token.toLatin1(), "Idempotency-Key: view-1"};
        // Creates a customer under a known key first, so that the view has an entry to show for
        // it.
        QCOMPARE(exchangeWithDemo(service.port(), "POST", "/api/customers", newCustomerBody(), keyed).status,
                 201);

        const FaultExchange view = exchangeWithDemo(service.port(), "GET", "/demo/store");
        QCOMPARE(view.status, 200);
        const QJsonObject store = QJsonDocument::fromJson(view.body).object();
        // The view gives whole lists, not pages, so their sizes must equal those of the store
        // itself.
        QCOMPARE(store.value("invoices").toArray().size(), service.store().invoices.size());
        QCOMPARE(store.value("offers").toArray().size(), service.store().offers.size());
        QCOMPARE(store.value("customers").toArray().size(), service.store().customers.size());
        const QJsonObject invoice = store.value("invoices").toArray().first().toObject();
        QVERIFY(invoice.contains("effectiveStatus"));
        // The entries are shortened for checking: an invoice shows its effective status but not
        // its lines.
        QVERIFY(!invoice.contains("lines"));
        QVERIFY(store.value("offers").toArray().first().toObject().contains("statusToken"));
        QStringList keys;
        for (const QJsonValue &key : store.value("keys").toArray())
            keys << key.toString();
        // An entry joins method, path and the client's key with blanks, so the same key on another
        // route would be a different entry. Exactly one match shows that the create was noted
        // once.
        QCOMPARE(keys.filter("POST /api/customers view-1").size(), 1);

        // Read-only: nothing else is answered there.
        const int customers = service.store().customers.size();
        // The body would be valid for creating a customer, so the refusal comes from the address
        // and method; the unchanged count confirms that nothing was written.
        QCOMPARE(exchangeWithDemo(service.port(), "POST", "/demo/store", newCustomerBody()).status, 403);
        QCOMPARE(service.store().customers.size(), customers);
        QVERIFY(service.unknownRoutes().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDemoFaults)
#include "tst_demo_faults.moc"
