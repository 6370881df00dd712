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
        QVERIFY(!request->isRunning());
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
        // Both attempts were awaited and none runs: whatever was sent is in the log already.
        QVERIFY(!request->isRunning());
        QCOMPARE(rig.count(POST, kKeyedRequestPath), 2);
        QVERIFY(!request->isHeld());
    }

    // A second attempt while one runs sends nothing: it shares the first one's end. The end of
    // the first never empties the request that a lost answer holds.
    void secondAttemptJoinsTheRunningOne_data()
    {
        QTest::addColumn<bool>("lost");
        QTest::newRow("answered") << false;
        QTest::newRow("answer lost") << true;
    }

    void secondAttemptJoinsTheRunningOne()
    {
        QFETCH(bool, lost);
        ControllerRig rig;
        rig.signIn();
        StandInService::Answer first =
            lost ? StandInService::dropped()
                 : StandInService::json(QJsonObject{{QStringLiteral("id"), 4}}, 201);
        first.hold = true;
        rig.service.onSequence(POST, kKeyedRequestPath,
                               {first, StandInService::json(QJsonObject{{QStringLiteral("id"), 4}}, 201)});
        const KeyedRequestPtr request = keptRequest(*rig.controller, QStringLiteral("thing-4-step"));
        int ended = 0;
        int succeeded = 0;
        auto attempt = [&](QJsonObject body) -> QCoro::Task<void> {
            try {
                co_await sendKeyed(*rig.controller, request, POST, kKeyedRequestPath, body);
                ++succeeded;
            } catch (...) {
            }
            ++ended;
        };
        auto firstRun = attempt(keyedThing(QStringLiteral("Erste")));
        QTRY_COMPARE(rig.service.heldCount(), 1);
        QVERIFY(request->isRunning());
        auto secondRun = attempt(keyedThing(QStringLiteral("Zweite")));
        rig.service.release();
        QTRY_COMPARE(ended, 2);
        QCOMPARE(succeeded, lost ? 0 : 2);
        QCOMPARE(rig.count(POST, kKeyedRequestPath), 1);
        QCOMPARE(request->isHeld(), lost);
        if (!lost)
            return;
        // Held whole: the repeat is the first attempt, byte for byte.
        QCOMPARE(request->body().toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Erste"));
        QVERIFY(keyedAttempt(rig, request, keyedThing(QStringLiteral("Dritte"))));
        const QList<StandInService::Request> sent = rig.service.requests(POST, kKeyedRequestPath);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).header("Idempotency-Key"), sent.at(0).header("Idempotency-Key"));
        QCOMPARE(sent.at(1).body, sent.at(0).body);
    }

    // A held repeat sends the first attempt's query and headers, not the caller's of now.
    void heldRepeatKeepsQueryAndHeaders()
    {
        ControllerRig rig;
        rig.signIn();
        rig.service.onSequence(POST, kKeyedRequestPath,
                               {StandInService::dropped(), StandInService::json(QJsonObject{}, 201)});
        const KeyedRequestPtr request = makeKeyedRequest(QStringLiteral("thing"));
        QueryMap firstQuery;
        firstQuery.insert(QStringLiteral("lang"), QStringLiteral("de"));
        TextPairs firstHeaders;
        firstHeaders.append({QStringLiteral("X-Decision-Source"), QStringLiteral("link")});
        const RequestOptions firstExtra = RequestOptions().withQuery(firstQuery).withHeaders(firstHeaders);
        try {
            await(sendKeyed(*rig.controller, request, POST, kKeyedRequestPath,
                            keyedThing(QStringLiteral("A")), firstExtra));
        } catch (...) {
        }
        QVERIFY(request->isHeld());
        QueryMap laterQuery;
        laterQuery.insert(QStringLiteral("lang"), QStringLiteral("en"));
        const RequestOptions laterExtra = RequestOptions().withQuery(laterQuery);
        await(sendKeyed(*rig.controller, request, POST, kKeyedRequestPath, keyedThing(QStringLiteral("B")),
                        laterExtra));
        const QList<StandInService::Request> sent = rig.service.requests(POST, kKeyedRequestPath);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).queryValue(QStringLiteral("lang")), QStringLiteral("de"));
        QCOMPARE(sent.at(1).header("X-Decision-Source"), QByteArray("link"));
    }

    // A reload that shows the effect ends a held request, but never one whose attempt runs.
    void evidenceEndsAHeldRequest()
    {
        ControllerRig rig;
        rig.signIn();
        rig.service.on(POST, kKeyedRequestPath, StandInService::dropped());
        const KeyedRequestPtr request = keptRequest(*rig.controller, QStringLiteral("thing-9-finalize"));
        QVERIFY(!request->endOnEvidence());
        QVERIFY(!keyedAttempt(rig, request, keyedThing(QStringLiteral("A"))));
        const QString heldKey = request->key();
        QVERIFY(request->isHeld());
        QVERIFY(request->endOnEvidence());
        QVERIFY(!request->isHeld());
        QVERIFY(!keyedAttempt(rig, request, keyedThing(QStringLiteral("B"))));
        const QList<StandInService::Request> sent = rig.service.requests(POST, kKeyedRequestPath);
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.at(1).header("Idempotency-Key") != heldKey.toUtf8());
        QCOMPARE(sent.at(1).json().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("B"));
    }

    // An answer that arrives after its session ended changes nothing in the next session.
    void answerAfterSignOutIsDropped()
    {
        ControllerRig rig;
        rig.signIn();
        StandInService::Answer lost = StandInService::dropped();
        lost.hold = true;
        rig.service.on(POST, kKeyedRequestPath, lost);
        const KeyedRequestPtr request = keptRequest(*rig.controller, QStringLiteral("thing-5-finalize"));
        std::optional<KeyedOutcome> outcome;
        auto run = [&]() -> QCoro::Task<void> {
            std::exception_ptr failure;
            try {
                co_await sendKeyed(*rig.controller, request, POST, kKeyedRequestPath,
                                   keyedThing(QStringLiteral("A")));
            } catch (...) {
                failure = std::current_exception();
            }
            outcome = keyedOutcomeOf(failure);
        };
        auto running = run();
        QTRY_COMPARE(rig.service.heldCount(), 1);
        await(rig.controller->logout(false));
        rig.signIn();
        rig.service.release();
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(*outcome, KeyedOutcome::dropped);
        QVERIFY(!keptRequest(*rig.controller, QStringLiteral("thing-5-finalize"))->isHeld());
    }

    // A versioned change the service takes without a key is held and repeated all the same.
    void unkeyedChangeIsHeldWithoutAKey()
    {
        ControllerRig rig;
        rig.signIn();
        rig.service.onSequence(POST, kKeyedRequestPath,
                               {StandInService::dropped(), StandInService::json(QJsonObject{}, 200)});
        const KeyedRequestPtr request =
            keptRequest(*rig.controller, QStringLiteral("thing-3-status"), {}, KeyedRequest::Key::none);
        QVERIFY(!keyedAttempt(rig, request, keyedThing(QStringLiteral("PAID"))));
        QVERIFY(keyedAttempt(rig, request, keyedThing(QStringLiteral("OPEN"))));
        const QList<StandInService::Request> sent = rig.service.requests(POST, kKeyedRequestPath);
        QCOMPARE(sent.size(), 2);
        QVERIFY(!sent.at(0).hasHeader("Idempotency-Key"));
        QCOMPARE(sent.at(1).body, sent.at(0).body);
    }

    void outcomeOfAnAttemptsEnd_data()
    {
        QTest::addColumn<int>("status"); // 0: no answer, -1: success
        QTest::addColumn<KeyedOutcome>("outcome");
        QTest::newRow("success") << -1 << KeyedOutcome::success;
        QTest::newRow("no answer") << 0 << KeyedOutcome::unknown;
        QTest::newRow("503") << 503 << KeyedOutcome::unknown;
        QTest::newRow("429") << 429 << KeyedOutcome::unknown;
        QTest::newRow("409") << 409 << KeyedOutcome::conflict;
        QTest::newRow("422") << 422 << KeyedOutcome::refused;
        QTest::newRow("403") << 403 << KeyedOutcome::refused;
    }

    void outcomeOfAnAttemptsEnd()
    {
        QFETCH(int, status);
        QFETCH(KeyedOutcome, outcome);
        std::exception_ptr failure;
        if (status == 0)
            failure = std::make_exception_ptr(
                TransportError(TransportError::Kind::ConnectionLost, QStringLiteral("broken")));
        else if (status > 0)
            failure = std::make_exception_ptr(ApiError(QStringLiteral("nein"), status));
        QCOMPARE(keyedOutcomeOf(failure), outcome);
    }

    // Names say what a request makes: two origins never share one, the same origin always does.
    void namesFollowWhatTheRequestMakes()
    {
        QCOMPARE(keptActionName(QStringLiteral("invoice"), 7, QStringLiteral("finalize")),
                 QStringLiteral("invoice-7-finalize"));
        const QJsonObject a{{QStringLiteral("customerName"), QStringLiteral("A")}};
        const QJsonObject b{{QStringLiteral("customerName"), QStringLiteral("B")}};
        QCOMPARE(keptRequestDigest(a), keptRequestDigest(QJsonObject(a)));
        QVERIFY(keptRequestDigest(a) != keptRequestDigest(b));
        QVERIFY(keptCreationName(QStringLiteral("recurring"), keptRequestDigest(a)) !=
                keptCreationName(QStringLiteral("recurring"), keptRequestDigest(b)));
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
