#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/keyed_request.h"
#include "support/await.h"
#include "support/controller_rig.h"

#include <QJsonObject>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kKeyedRequestPath = QStringLiteral("/api/things");

QJsonObject keyedThing(const QString &name)
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("amount"), 12.5}};
}

// One attempt; true when it succeeded.
bool keyedAttempt(ControllerRig &rig, const KeyedRequestPtr &request, const QJsonObject &body)
{
    try {
        await(sendKeyed(*rig.controller, request, POST, kKeyedRequestPath, body));
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

class TestKeyedRequest : public QObject
{
    Q_OBJECT

private slots:
    void outcomeDecidesWhetherTheRequestIsHeld_data()
    {
        QTest::addColumn<int>("status"); // 0: the connection drops before the answer
        QTest::addColumn<bool>("held");
        QTest::newRow("no answer") << 0 << true;
        QTest::newRow("408") << 408 << true;
        QTest::newRow("429") << 429 << true;
        QTest::newRow("500") << 500 << true;
        QTest::newRow("502") << 502 << true;
        QTest::newRow("504") << 504 << true;
        QTest::newRow("success") << 201 << false;
        QTest::newRow("400") << 400 << false;
        QTest::newRow("409 stale version") << 409 << false;
        QTest::newRow("422 reused key") << 422 << false;
    }

    // Whatever body the caller offers next, a held request goes out again byte for byte
    // under its first key; a settled one starts afresh with the new body and a new key.
    void outcomeDecidesWhetherTheRequestIsHeld()
    {
        QFETCH(int, status);
        QFETCH(bool, held);
        ControllerRig rig;
        rig.signIn();
        StandInService::Answer first =
            status == 0    ? StandInService::dropped()
            : status < 300 ? StandInService::json(QJsonObject{{QStringLiteral("id"), 1}}, status)
                           : StandInService::error(status);
        rig.service.onSequence(POST, kKeyedRequestPath,
                               {first, StandInService::json(QJsonObject{{QStringLiteral("id"), 1}}, 201)});
        const KeyedRequestPtr request = makeKeyedRequest(QStringLiteral("thing"));
        QCOMPARE(keyedAttempt(rig, request, keyedThing(QStringLiteral("Erste"))),
                 status >= 200 && status < 300);
        QCOMPARE(request->isHeld(), held);
        QVERIFY(!request->isRunning());
        QCOMPARE(request->key().isEmpty(), !held);

        QVERIFY(keyedAttempt(rig, request, keyedThing(QStringLiteral("Geändert"))));
        const QList<StandInService::Request> sent = rig.service.requests(POST, kKeyedRequestPath);
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.at(0).header("Idempotency-Key").startsWith("thing-"));
        QCOMPARE(sent.at(1).header("Idempotency-Key") == sent.at(0).header("Idempotency-Key"), held);
        QCOMPARE(sent.at(1).body == sent.at(0).body, held);
        QCOMPARE(sent.at(1).json().toObject().value(QStringLiteral("name")).toString(),
                 held ? QStringLiteral("Erste") : QStringLiteral("Geändert"));
        // The success ends the request: nothing is held for a next action.
        QVERIFY(!request->isHeld());
        QVERIFY(request->key().isEmpty());
    }

    // A reused key the service refuses is a failure to report; nothing goes out by itself.
    void refusedReuseSendsNothingMore()
    {
        ControllerRig rig;
        rig.signIn();
        rig.service.onSequence(POST, kKeyedRequestPath,
                               {StandInService::error(504), StandInService::error(422)});
        const KeyedRequestPtr request = makeKeyedRequest(QStringLiteral("thing"));
        QVERIFY(!keyedAttempt(rig, request, keyedThing(QStringLiteral("Erste"))));
        const std::optional<ApiError> refused =
            awaitError<ApiError>(sendKeyed(*rig.controller, request, POST, kKeyedRequestPath, QJsonObject{}));
        QVERIFY(refused);
        QCOMPARE(refused->statusCode, 422);
        QTest::qWait(50);
        QCOMPARE(rig.count(POST, kKeyedRequestPath), 2);
        QVERIFY(!request->isHeld());
    }

    // The kept request of an action is shared within a session and forgotten by the next.
    void keptRequestLivesForItsSession()
    {
        ControllerRig rig;
        rig.signIn();
        rig.service.on(POST, kKeyedRequestPath, StandInService::dropped());
        const KeyedRequestPtr kept = keptRequest(*rig.controller, QStringLiteral("thing-7"));
        QVERIFY(!keyedAttempt(rig, kept, keyedThing(QStringLiteral("Erste"))));
        QVERIFY(kept->isHeld());
        QCOMPARE(keptRequest(*rig.controller, QStringLiteral("thing-7")), kept);
        QVERIFY(!keptRequest(*rig.controller, QStringLiteral("thing-8"))->isHeld());

        await(rig.controller->logout(false));
        rig.signIn();
        const KeyedRequestPtr next = keptRequest(*rig.controller, QStringLiteral("thing-7"));
        QVERIFY(next != kept);
        QVERIFY(!next->isHeld());
        rig.service.on(POST, kKeyedRequestPath, StandInService::json(QJsonObject{}, 201));
        QVERIFY(keyedAttempt(rig, next, keyedThing(QStringLiteral("Neu"))));
        const QList<StandInService::Request> sent = rig.service.requests(POST, kKeyedRequestPath);
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.at(1).header("Idempotency-Key") != sent.at(0).header("Idempotency-Key"));
        QCOMPARE(sent.at(1).json().toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Neu"));
    }
};

QTEST_MAIN(TestKeyedRequest)
#include "tst_keyed_request.moc"
