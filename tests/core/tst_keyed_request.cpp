#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/keyed_request.h"
#include "documents/document_kept_steps.h"
#include "invoices/invoice_api.h"
#include "support/await.h"
#include "support/client_idle.h"
#include "support/controller_rig.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <utility>
#include <vector>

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

// The failure an attempt ended with; null for success.
std::exception_ptr keyedRequestFailure(QCoro::Task<QJsonValue> &&task)
{
    try {
        await(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

const QString kKeptChangePath = QStringLiteral("/api/invoices/7/finalize");

// One attempt of the change, run to its end; its outcome.
KeyedOutcome keptChangeAttempt(ControllerRig &rig, const KeyedRequestPtr &request)
{
    try {
        await(sendKeyed(*rig.controller, request, POST, kKeptChangePath,
                        QJsonObject{{QStringLiteral("id"), 7}}));
        return KeyedOutcome::success;
    } catch (...) {
        return keyedOutcomeOf(std::current_exception());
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
        QTest::newRow("429 not served") << 429 << false;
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

    // A second attempt of the same request while one runs sends nothing and shares the first
    // one's end; another intent for the name is refused as busy, unsent, and never takes the
    // running one's answer. The end of the first never empties a request that a lost answer holds.
    void secondAttemptJoinsOnlyTheSameRequest_data()
    {
        QTest::addColumn<bool>("lost");
        QTest::addColumn<bool>("sameBody");
        QTest::newRow("same, answered") << false << true;
        QTest::newRow("same, answer lost") << true << true;
        QTest::newRow("other, answered") << false << false;
        QTest::newRow("other, answer lost") << true << false;
    }

    void secondAttemptJoinsOnlyTheSameRequest()
    {
        QFETCH(bool, lost);
        QFETCH(bool, sameBody);
        ControllerRig rig;
        rig.signIn();
        StandInService::Answer first =
            lost ? StandInService::dropped()
                 : StandInService::json(QJsonObject{{QStringLiteral("id"), 4}}, 201);
        first.hold = true;
        rig.service.onSequence(POST, kKeyedRequestPath,
                               {first, StandInService::json(QJsonObject{{QStringLiteral("id"), 4}}, 201)});
        const KeyedRequestPtr request =
            keptRequest(*rig.controller, keptActionName(KeptEntity::offer, 4, KeptAction::conversion));
        QList<KeyedOutcome> outcomes;
        QList<QJsonValue> answers;
        auto attempt = [&](QJsonObject body) -> QCoro::Task<void> {
            std::exception_ptr failure;
            try {
                answers.append(co_await sendKeyed(*rig.controller, request, POST, kKeyedRequestPath, body));
            } catch (...) {
                failure = std::current_exception();
            }
            outcomes.append(keyedOutcomeOf(failure));
        };
        auto firstRun = attempt(keyedThing(QStringLiteral("Erste")));
        QTRY_COMPARE(rig.service.heldCount(), 1);
        QVERIFY(request->isRunning());
        auto secondRun = attempt(keyedThing(sameBody ? QStringLiteral("Erste") : QStringLiteral("Zweite")));
        if (!sameBody) {
            // Refused at once, while the first still runs.
            QCOMPARE(outcomes, QList<KeyedOutcome>{KeyedOutcome::busy});
            QVERIFY(request->isRunning());
        }
        rig.service.release();
        QTRY_COMPARE(outcomes.size(), 2);
        const KeyedOutcome firstEnd = lost ? KeyedOutcome::unknown : KeyedOutcome::success;
        QCOMPARE(outcomes, sameBody ? (QList<KeyedOutcome>{firstEnd, firstEnd})
                                    : (QList<KeyedOutcome>{KeyedOutcome::busy, firstEnd}));
        QCOMPARE(rig.count(POST, kKeyedRequestPath), 1);
        // Every waiter receives the whole answer.
        for (const QJsonValue &answer : std::as_const(answers))
            QCOMPARE(answer.toObject().value(QStringLiteral("id")).toInt(), 4);
        QCOMPARE(request->isHeld(), lost);
        QCOMPARE(keptRequestCount(*rig.controller), lost ? 1 : 0);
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
        QCOMPARE(keptRequestCount(*rig.controller), 0);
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
        const KeyedRequestPtr request =
            keptRequest(*rig.controller, keptActionName(KeptEntity::invoice, 9, KeptAction::finalize));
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

    // An answer that arrives after its session ended changes nothing in the next session: the
    // attempt and the one that joined it end as dropped, and the old session's request sends
    // nothing any more. A link's request (sent without the token) belongs to no session: its
    // answer stands, and it stays held across the sign-in.
    void answerAfterSignOutIsDropped()
    {
        ControllerRig rig;
        rig.signIn();
        StandInService::Answer lost = StandInService::dropped();
        lost.hold = true;
        rig.service.on(POST, kKeyedRequestPath, lost);
        const KeyedRequestPtr request =
            keptRequest(*rig.controller, keptActionName(KeptEntity::invoice, 5, KeptAction::finalize));
        const KeyedRequestPtr link =
            keptRequest(*rig.controller, keptPublicDecisionName(QStringLiteral("t-1")));
        QList<KeyedOutcome> outcomes;
        QList<KeyedOutcome> linkOutcomes;
        auto run = [&](KeyedRequestPtr kept, RequestOptions extra,
                       QList<KeyedOutcome> *into) -> QCoro::Task<void> {
            std::exception_ptr failure;
            try {
                co_await sendKeyed(*rig.controller, kept, POST, kKeyedRequestPath,
                                   keyedThing(QStringLiteral("A")), extra);
            } catch (...) {
                failure = std::current_exception();
            }
            into->append(keyedOutcomeOf(failure));
        };
        auto first = run(request, RequestOptions(), &outcomes);
        auto joined = run(request, RequestOptions(), &outcomes);
        auto decision = run(link, RequestOptions().unauthenticated(), &linkOutcomes);
        QTRY_COMPARE(rig.service.heldCount(), 2);
        await(rig.controller->logout(false));
        rig.signIn();
        rig.service.release();
        QTRY_COMPARE(outcomes.size() + linkOutcomes.size(), 3);
        QCOMPARE(outcomes, (QList<KeyedOutcome>{KeyedOutcome::dropped, KeyedOutcome::dropped}));
        QCOMPARE(linkOutcomes, QList<KeyedOutcome>{KeyedOutcome::unknown});
        QVERIFY(link->isHeld());
        QCOMPARE(findKeptRequest(*rig.controller, keptPublicDecisionName(QStringLiteral("t-1"))), link);
        QCOMPARE(keptRequestCount(*rig.controller), 1);
        // The old session's request goes out no more, held or not.
        rig.service.clearLog();
        QCOMPARE(keyedOutcomeOf(keyedRequestFailure(sendKeyed(
                     *rig.controller, request, POST, kKeyedRequestPath, keyedThing(QStringLiteral("B"))))),
                 KeyedOutcome::dropped);
        QVERIFY(waitUntilClientIdle(rig.controller->api()));
        QCOMPARE(rig.count(POST, kKeyedRequestPath), 0);
    }

    // A versioned change the service takes without a key is held and repeated all the same.
    void unkeyedChangeIsHeldWithoutAKey()
    {
        ControllerRig rig;
        rig.signIn();
        rig.service.onSequence(POST, kKeyedRequestPath,
                               {StandInService::dropped(), StandInService::json(QJsonObject{}, 200)});
        const KeyedRequestPtr request =
            keptRequest(*rig.controller, keptActionName(KeptEntity::offer, 3, KeptAction::status));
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
        QTest::newRow("429 not served") << 429 << KeyedOutcome::refused;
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

    void noteSaysWhetherTheServiceAnswered_data()
    {
        QTest::addColumn<int>("status"); // 0: no answer
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("note");
        const QString lost =
            QStringLiteral("Die letzte Anfrage ist ohne Antwort geblieben; ob sie angekommen ist, "
                           "ist offen. ");
        const QString answered = QStringLiteral("Der Dienst hat mit einem Fehler geantwortet; ob die Anfrage "
                                                "ausgeführt wurde, ist offen. ");
        const QString words = QStringLiteral("Der Mailserver ist vorübergehend nicht erreichbar.");
        QTest::newRow("no answer") << 0 << QString() << lost;
        QTest::newRow("502 with words") << 502 << words << words + QLatin1Char(' ') + answered;
        QTest::newRow("408 with words") << 408 << words << words + QLatin1Char(' ') + answered;
        QTest::newRow("502 without words") << 502 << QStringLiteral("Anfrage fehlgeschlagen.") << lost;
        QTest::newRow("500 blank") << 500 << QStringLiteral("  ") << lost;
        QTest::newRow("502 gateway page")
            << 502 << QStringLiteral("<html><body>Bad Gateway</body></html>") << lost;
    }

    // An answer with the service's own words is an answer: the note says so after them. Without
    // words (none came, an empty answer, a gateway's page) it says the answer was lost. Both say
    // what the next press does.
    void noteSaysWhetherTheServiceAnswered()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, note);
        const std::exception_ptr failure =
            status == 0 ? std::make_exception_ptr(
                              TransportError(TransportError::Kind::ConnectionLost, QStringLiteral("broken")))
                        : std::make_exception_ptr(ApiError(message, status));
        const QString repeat = QStringLiteral("Beim nächsten Versuch wird sie unverändert wiederholt, damit "
                                              "nichts doppelt geschieht.");
        QCOMPARE(unknownOutcomeNote(failure), note + repeat);

        // A request held by that end shows the same note.
        ControllerRig rig;
        rig.signIn();
        QJsonObject body;
        if (status != 0)
            body.insert(QStringLiteral("message"), message);
        rig.service.on(POST, kKeyedRequestPath,
                       status == 0 ? StandInService::dropped() : StandInService::error(status, body));
        const KeyedRequestPtr request = makeKeyedRequest(QStringLiteral("thing"));
        QVERIFY(!keyedAttempt(rig, request, keyedThing(QStringLiteral("Erste"))));
        QVERIFY(request->isHeld());
        QCOMPARE(request->heldNote(), note + repeat);
    }

    // One finalise is one request, whichever page names it: the detail page (and the e-mail it
    // sends with it), the batch send and the editor find the request another left held. A series
    // is named by the invoice it copies, whatever the invoice holds by then.
    void namesFollowWhatTheRequestMakes()
    {
        ControllerRig rig;
        rig.signIn();
        rig.service.on(PATCH, QStringLiteral("/api/invoices/7/finalize"), StandInService::dropped());
        const KeyedRequestPtr detail =
            keptRequest(*rig.controller,
                        documentStepKeptName(DocumentCollection::invoices, 7, QStringLiteral("finalize")));
        QJsonObject invoice{{QStringLiteral("id"), 7}, {QStringLiteral("version"), 3}};
        QVERIFY(awaitError<TransportError>(finalizeInvoice(*rig.controller, detail, invoice)));
        QVERIFY(detail->isHeld());
        // The batch send's and the editor's name find it without making another.
        QCOMPARE(
            findKeptRequest(*rig.controller, keptActionName(KeptEntity::invoice, 7, KeptAction::finalize)),
            detail);
        QCOMPARE(keptRequest(*rig.controller, keptActionName(KeptEntity::invoice, 7, KeptAction::finalize)),
                 detail);
        // Another invoice's, or the offer of the same id, is another request.
        QVERIFY(
            !findKeptRequest(*rig.controller, keptActionName(KeptEntity::invoice, 8, KeptAction::finalize)));
        QVERIFY(!findKeptRequest(*rig.controller, documentStepKeptName(DocumentCollection::offers, 7,
                                                                       QStringLiteral("finalize"))));
        QCOMPARE(keptRequestCount(*rig.controller), 1);

        // A series: the same invoice names the same create, its draft before it was stored another.
        QVERIFY(keptSeriesCreationName(7, QStringLiteral("d-1")) ==
                keptSeriesCreationName(7, QStringLiteral("d-2")));
        QVERIFY(!(keptSeriesCreationName(std::nullopt, QStringLiteral("d-1")) ==
                  keptSeriesCreationName(std::nullopt, QStringLiteral("d-2"))));
        QVERIFY(!(keptSeriesCreationName(7, {}) == keptSeriesCreationName(8, {})));
        // The link's decision carries no part of its secret token.
        QVERIFY(
            !keptPublicDecisionName(QStringLiteral("geheim-123")).text().contains(QStringLiteral("geheim")));
        QVERIFY(keptPublicDecisionName(QStringLiteral("geheim-123")).belongsToLink());
        // Versioned changes the service takes without a key carry none.
        QVERIFY(!keptActionName(KeptEntity::invoice, 7, KeptAction::paymentStatus).sendsKey());
        QVERIFY(keptActionName(KeptEntity::invoice, 7, KeptAction::email).sendsKey());
    }

    // A key is its prefix, the microseconds and 32 hex digits. A dunning notice's prefix is
    // "dunning-" and the invoice's id (its dialog and a bulk run send under the same name), a
    // claim's "dunning-claim", whichever claim; every other action's is its name. The names stay
    // apart from each other, whatever their prefixes.
    void keysCarryTheirActionsPrefix()
    {
        ControllerRig rig;
        rig.signIn();
        rig.service.on(POST, kKeyedRequestPath, StandInService::json(QJsonObject{}, 201));
        const std::vector<std::pair<KeptName, QString>> cases{
            {keptActionName(KeptEntity::invoice, 42, KeptAction::dunning), QStringLiteral("dunning-42")},
            {keptDunningClaimName(std::nullopt), QStringLiteral("dunning-claim")},
            {keptDunningClaimName(7), QStringLiteral("dunning-claim")},
            {keptActionName(KeptEntity::invoice, 42, KeptAction::finalize),
             QStringLiteral("invoice-42-finalize")},
        };
        QSet<QString> names;
        for (const auto &[name, prefix] : cases) {
            names.insert(name.text());
            const KeyedRequestPtr request = keptRequest(*rig.controller, name);
            QVERIFY(keyedAttempt(rig, request, keyedThing(prefix)));
            const QString sent = QString::fromLatin1(
                rig.service.requests(POST, kKeyedRequestPath).last().header("Idempotency-Key"));
            const QRegularExpression format(QRegularExpression::escape(prefix) +
                                            QStringLiteral("-[0-9]+-[0-9a-f]{32}"));
            QVERIFY2(format.match(sent).hasMatch() && format.match(sent).capturedLength() == sent.size(),
                     qPrintable(sent));
        }
        QCOMPARE(int(names.size()), int(cases.size()));
    }

    // Look-ups make nothing, and the store keeps only what is held or running: a page's
    // request that ended leaves it.
    void storeKeepsOnlyHeldOrRunning()
    {
        ControllerRig rig;
        rig.signIn();
        rig.service.onSequence(POST, kKeyedRequestPath,
                               {StandInService::dropped(), StandInService::json(QJsonObject{}, 201)});
        for (qint64 id = 1; id <= 50; ++id)
            QVERIFY(!findKeptRequest(*rig.controller,
                                     keptActionName(KeptEntity::invoice, id, KeptAction::email)));
        QCOMPARE(keptRequestCount(*rig.controller), 0);
        {
            const KeyedRequestPtr request =
                keptRequest(*rig.controller, keptActionName(KeptEntity::invoice, 1, KeptAction::email));
            QCOMPARE(keptRequestCount(*rig.controller), 0);
            QVERIFY(!keyedAttempt(rig, request, keyedThing(QStringLiteral("A"))));
        }
        // Held: kept after the page let go of it, and found again.
        QCOMPARE(keptRequestCount(*rig.controller), 1);
        const KeyedRequestPtr again =
            findKeptRequest(*rig.controller, keptActionName(KeptEntity::invoice, 1, KeptAction::email));
        QVERIFY(again && again->isHeld());
        QVERIFY(keyedAttempt(rig, again, keyedThing(QStringLiteral("B"))));
        QCOMPARE(keptRequestCount(*rig.controller), 0);
    }

    // A held series create of a draft goes on under the stored invoice's name: found there, repeated
    // with its key and first body, and gone from the draft's name. Nothing else moves: a request
    // that is not held, or onto a name whose own request is held.
    void heldRequestCarriedToItsStoredOrigin()
    {
        ControllerRig rig;
        rig.signIn();
        rig.service.onSequence(
            POST, kKeyedRequestPath,
            {StandInService::dropped(), StandInService::dropped(), StandInService::json(QJsonObject{}, 201)});
        const KeptName draft = keptSeriesCreationName(std::nullopt, QStringLiteral("draft-1"));
        const KeptName stored = keptSeriesCreationName(7, QStringLiteral("draft-1"));
        QVERIFY(!carryHeldKeptRequest(*rig.controller, draft, stored));
        QVERIFY(!keyedAttempt(rig, keptRequest(*rig.controller, draft), keyedThing(QStringLiteral("A"))));
        // The invoice's own name holds a create of its own: the draft's stays where it is.
        const KeyedRequestPtr other = keptRequest(*rig.controller, stored);
        QVERIFY(!keyedAttempt(rig, other, keyedThing(QStringLiteral("B"))));
        QVERIFY(!carryHeldKeptRequest(*rig.controller, draft, stored));
        QVERIFY(other->endOnEvidence());

        QVERIFY(carryHeldKeptRequest(*rig.controller, draft, stored));
        QVERIFY(!findKeptRequest(*rig.controller, draft));
        const KeyedRequestPtr carried = findKeptRequest(*rig.controller, stored);
        QVERIFY(carried && carried->isHeld() && carried != other);
        QVERIFY(keyedAttempt(rig, keptRequest(*rig.controller, stored), keyedThing(QStringLiteral("C"))));
        const QList<StandInService::Request> sent = rig.service.requests(POST, kKeyedRequestPath);
        QCOMPARE(sent.size(), 3);
        QVERIFY(sent.at(0).header("Idempotency-Key").startsWith("recurring-create-draft-draft-1-"));
        QCOMPARE(sent.at(2).header("Idempotency-Key"), sent.at(0).header("Idempotency-Key"));
        QCOMPARE(sent.at(2).body, sent.at(0).body);
        QCOMPARE(keptRequestCount(*rig.controller), 0);
    }

    // The kept request of an action is shared within a session and forgotten by the next.
    void keptRequestLivesForItsSession()
    {
        ControllerRig rig;
        rig.signIn();
        rig.service.on(POST, kKeyedRequestPath, StandInService::dropped());
        const KeptName name = keptActionName(KeptEntity::invoice, 7, KeptAction::creditNote);
        const KeyedRequestPtr kept = keptRequest(*rig.controller, name);
        QVERIFY(!keyedAttempt(rig, kept, keyedThing(QStringLiteral("Erste"))));
        QVERIFY(kept->isHeld());
        QCOMPARE(keptRequest(*rig.controller, name), kept);
        QVERIFY(!keptRequest(*rig.controller, keptActionName(KeptEntity::invoice, 8, KeptAction::creditNote))
                     ->isHeld());

        await(rig.controller->logout(false));
        rig.signIn();
        const KeyedRequestPtr next = keptRequest(*rig.controller, name);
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

    // A kept change belongs to its document: any page can ask whether one runs, and its end reaches
    // every page, whichever page started it and whether or not that page is still there.
    void aRunningChangeIsTheDocuments()
    {
        ControllerRig rig;
        rig.signIn();
        StandInService::Answer held = StandInService::json(QJsonObject{{QStringLiteral("id"), 7}});
        held.hold = true;
        rig.service.on(POST, kKeptChangePath, held);
        const QString subject = keptSubject(KeptEntity::invoice, 7);
        QSignalSpy started(&dataChanges(*rig.controller), &DataChanges::started);
        // Any action on the invoice is a change of it; a create is a change of nothing stored.
        QCOMPARE(keptActionName(KeptEntity::invoice, 7, KeptAction::paymentStatus).subject(), subject);
        QVERIFY(keptCreationName(KeptEntity::invoice, QStringLiteral("d-1")).subject().isEmpty());
        QVERIFY(keptPublicDecisionName(QStringLiteral("t-1")).subject().isEmpty());

        const KeyedRequestPtr request =
            keptRequest(*rig.controller, keptActionName(KeptEntity::invoice, 7, KeptAction::finalize));
        QVERIFY(!changeRuns(*rig.controller, subject));
        auto attempt = sendKeyed(*rig.controller, request, POST, kKeptChangePath, QJsonObject());
        QTRY_COMPARE(rig.service.heldCount(), 1);
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.at(0).at(1).toString(), subject);
        QVERIFY(changeRuns(*rig.controller, subject));
        QVERIFY(!changeRuns(*rig.controller, keptSubject(KeptEntity::invoice, 8)));
        QVERIFY(!changeRuns(*rig.controller, keptSubject(KeptEntity::offer, 7)));
        // A page's own request left out (the editor's save) leaves nothing running.
        QVERIFY(!changeRuns(*rig.controller, subject, request->name()));
        rig.service.release();
        await(std::move(attempt));
        QVERIFY(!changeRuns(*rig.controller, subject));
    }

    // The end moves the data revision once when the service may have acted (a lost answer too), tells
    // the pages, and the core data are asked for again once the burst has settled.
    void theEndReachesEveryPage_data()
    {
        QTest::addColumn<int>("status"); // 0: the connection drops before the answer
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("mayHaveChanged");
        QTest::newRow("success") << 200 << int(KeyedOutcome::success) << true;
        QTest::newRow("answer lost") << 0 << int(KeyedOutcome::unknown) << true;
        QTest::newRow("5xx") << 503 << int(KeyedOutcome::unknown) << true;
        QTest::newRow("refused") << 422 << int(KeyedOutcome::refused) << false;
        QTest::newRow("conflict") << 409 << int(KeyedOutcome::conflict) << false;
    }

    void theEndReachesEveryPage()
    {
        QFETCH(int, status);
        QFETCH(int, outcome);
        QFETCH(bool, mayHaveChanged);
        ControllerRig rig;
        rig.signIn();
        QVERIFY(waitUntilClientIdle(rig.controller->api()));
        rig.service.on(POST, kKeptChangePath,
                       status == 0     ? StandInService::dropped()
                       : status == 200 ? StandInService::json(QJsonObject{{QStringLiteral("id"), 7}})
                                       : StandInService::error(status));
        QSignalSpy ended(&dataChanges(*rig.controller), &DataChanges::ended);
        const quint64 revision = rig.controller->dataRevision();
        const int coreLoads = rig.count(GET, QStringLiteral("/api/companies"));
        bool endHeard = false;
        QObject::connect(&dataChanges(*rig.controller), &DataChanges::ended, rig.controller.get(),
                         [&] { endHeard = rig.controller->dataRevision() != revision || !mayHaveChanged; });

        const KeyedRequestPtr request =
            keptRequest(*rig.controller, keptActionName(KeptEntity::invoice, 7, KeptAction::finalize));
        QCOMPARE(int(keptChangeAttempt(rig, request)), outcome);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.at(0).at(0).toString(), request->name());
        QCOMPARE(changeMayHaveChanged(ended.at(0).at(2).value<ChangeOutcome>()), mayHaveChanged);
        // The pages hear of it once the revision has moved.
        QVERIFY(endHeard);
        QCOMPARE(rig.controller->dataRevision(), revision + (mayHaveChanged ? 1 : 0));
        QTRY_VERIFY(!rig.controller->coreDataBehindOwnChanges());
        QVERIFY(waitUntilClientIdle(rig.controller->api()));
        QCOMPARE(rig.count(GET, QStringLiteral("/api/companies")), coreLoads + (mayHaveChanged ? 1 : 0));
        QCOMPARE(rig.controller->coreDataBehindOwnChanges(), false);
    }

    // A page that shows the end itself is named in it while it is there; one that went is not, so
    // the others follow in its place.
    void aPageShowsItsOwnEndOnlyWhileItIsThere()
    {
        ControllerRig rig;
        rig.signIn();
        StandInService::Answer held = StandInService::json(QJsonObject{{QStringLiteral("id"), 7}});
        held.hold = true;
        rig.service.on(POST, kKeptChangePath, held);
        QSignalSpy ended(&dataChanges(*rig.controller), &DataChanges::ended);
        const KeyedRequestPtr request =
            keptRequest(*rig.controller, keptActionName(KeptEntity::invoice, 7, KeptAction::finalize));

        auto staying = std::make_unique<QObject>();
        auto first = sendKeyed(*rig.controller, request, POST, kKeptChangePath, QJsonObject());
        showsKeptChangeEnd(request, staying.get());
        QTRY_COMPARE(rig.service.heldCount(), 1);
        rig.service.release();
        await(std::move(first));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.at(0).at(3).value<QList<QObject *>>(), QList<QObject *>{staying.get()});

        auto going = std::make_unique<QObject>();
        auto second = sendKeyed(*rig.controller, request, POST, kKeptChangePath, QJsonObject());
        showsKeptChangeEnd(request, going.get());
        QTRY_COMPARE(rig.service.heldCount(), 1);
        going.reset();
        rig.service.release();
        await(std::move(second));
        QCOMPARE(ended.size(), 2);
        QVERIFY(ended.at(1).at(3).value<QList<QObject *>>().isEmpty());
    }

    // The page that made a change reloads the core data after it, and so does the change's end: asked
    // at the same data revision while one runs, they share one load.
    void coreLoadsOfOneRevisionShareOneLoad()
    {
        ControllerRig rig;
        rig.signIn();
        QVERIFY(waitUntilClientIdle(rig.controller->api()));
        const int before = rig.count(GET, QStringLiteral("/api/companies"));
        auto first = rig.controller->loadCoreData();
        auto second = rig.controller->loadCoreData();
        await(std::move(first));
        await(std::move(second));
        QVERIFY(waitUntilClientIdle(rig.controller->api()));
        QCOMPARE(rig.count(GET, QStringLiteral("/api/companies")), before + 1);

        // A change in between: the second load reads what the first may have missed.
        rig.service.on(POST, kKeptChangePath, StandInService::json(QJsonObject{{QStringLiteral("id"), 7}}));
        auto third = rig.controller->loadCoreData();
        const KeyedRequestPtr request =
            keptRequest(*rig.controller, keptActionName(KeptEntity::invoice, 7, KeptAction::finalize));
        QCOMPARE(keptChangeAttempt(rig, request), KeyedOutcome::success);
        auto fourth = rig.controller->loadCoreData();
        await(std::move(third));
        await(std::move(fourth));
        QVERIFY(waitUntilClientIdle(rig.controller->api()));
        QTRY_VERIFY(!rig.controller->coreDataBehindOwnChanges());
        QVERIFY(waitUntilClientIdle(rig.controller->api()));
        // The first before the change; the change's end and the fourth share the second.
        QCOMPARE(rig.count(GET, QStringLiteral("/api/companies")), before + 3);
    }

    // A core load never answers for a revision older than the last change: one asked after a change
    // that ended while another ran waits for the next load, and every end and page that asks while
    // that one waits in the queue shares it, however many they are.
    void aCoreLoadNeverAnswersForAnOlderRevision()
    {
        ControllerRig rig;
        rig.signIn();
        QVERIFY(waitUntilClientIdle(rig.controller->api()));
        const int before = rig.count(GET, QStringLiteral("/api/companies"));
        auto heldOnce = std::make_shared<bool>(true);
        rig.service.on(GET, QStringLiteral("/api/companies"), [heldOnce](const StandInService::Request &) {
            StandInService::Answer answer = StandInService::json(page({}));
            if (std::exchange(*heldOnce, false))
                answer.held();
            return answer;
        });
        rig.service.on(POST, kKeptChangePath, StandInService::json(QJsonObject{{QStringLiteral("id"), 7}}));

        // A load runs (its answer held) before the changes.
        auto running = rig.controller->loadCoreData();
        QTRY_COMPARE(rig.service.heldCount(), 1);
        // Five changes end meanwhile, one after another; a page asks for the core data after each.
        std::vector<QCoro::Task<void>> asked;
        for (int i = 0; i < 5; ++i) {
            const KeyedRequestPtr request = keptRequest(
                *rig.controller, keptActionName(KeptEntity::invoice, 7 + i, KeptAction::finalize));
            QCOMPARE(keptChangeAttempt(rig, request), KeyedOutcome::success);
            asked.push_back(rig.controller->loadCoreData());
        }
        // None of them took the running load's answer: it was asked before their changes.
        QCOMPARE(rig.count(GET, QStringLiteral("/api/companies")), before + 1);
        rig.service.release();
        await(std::move(running));
        for (QCoro::Task<void> &load : asked)
            await(std::move(load));
        QTRY_VERIFY(!rig.controller->coreDataBehindOwnChanges());
        QVERIFY(waitUntilClientIdle(rig.controller->api()));
        // The running load, and one after it for all five changes and their pages.
        QCOMPARE(rig.count(GET, QStringLiteral("/api/companies")), before + 2);
    }

    // Every change of data ends through the one notifier, kept or not, with its subject and outcome;
    // unkept changes of a record count as running changes of it, and a run of changes one after
    // another costs one core load when it has settled.
    void everyChangeEndsThroughTheNotifier_data()
    {
        QTest::addColumn<int>("status"); // 0: the connection drops before the answer
        QTest::addColumn<int>("outcome");
        QTest::newRow("done") << 200 << int(ChangeOutcome::done);
        QTest::newRow("answer lost") << 0 << int(ChangeOutcome::open);
        QTest::newRow("5xx") << 502 << int(ChangeOutcome::open);
        QTest::newRow("refused") << 422 << int(ChangeOutcome::refused);
    }

    void everyChangeEndsThroughTheNotifier()
    {
        QFETCH(int, status);
        QFETCH(int, outcome);
        ControllerRig rig;
        rig.signIn();
        QVERIFY(waitUntilClientIdle(rig.controller->api()));
        const QString path = QStringLiteral("/api/invoices/7");
        rig.service.on(DELETE, path,
                       status == 0     ? StandInService::dropped()
                       : status == 200 ? StandInService::json(QJsonObject())
                                       : StandInService::error(status));
        QSignalSpy ended(&dataChanges(*rig.controller), &DataChanges::ended);
        QSignalSpy settled(&dataChanges(*rig.controller), &DataChanges::settled);
        const quint64 revision = rig.controller->dataRevision();
        const int coreLoads = rig.count(GET, QStringLiteral("/api/companies"));
        const QString subject = keptSubject(KeptEntity::invoice, 7);
        // Whether each deletion counted as a running change of its invoice, and of nothing else.
        int runningSeen = 0;
        QObject::connect(&dataChanges(*rig.controller), &DataChanges::started, rig.controller.get(), [&] {
            if (changeRuns(*rig.controller, subject) &&
                !changeRuns(*rig.controller, keptSubject(KeptEntity::invoice, 8)))
                ++runningSeen;
        });

        // Three deletions one after another: a run of changes.
        auto run = [](AppController *controller, QString sent) -> QCoro::Task<void> {
            const RequestOptions options;
            for (int i = 0; i < 3; ++i) {
                try {
                    co_await controller->request(QStringLiteral("DELETE"), sent, options);
                } catch (...) {
                }
            }
        };
        await(run(rig.controller.get(), path));
        QCOMPARE(runningSeen, 3);
        QVERIFY(!changeRuns(*rig.controller, subject));
        QCOMPARE(ended.size(), 3);
        for (const QList<QVariant> &end : std::as_const(ended)) {
            QCOMPARE(end.at(1).toString(), subject);
            QCOMPARE(int(end.at(2).value<ChangeOutcome>()), outcome);
        }
        const bool mayHaveChanged = changeMayHaveChanged(ChangeOutcome(outcome));
        QCOMPARE(rig.controller->dataRevision(), revision + (mayHaveChanged ? 3 : 0));
        QTRY_COMPARE(settled.size(), mayHaveChanged ? 1 : 0);
        QVERIFY(waitUntilClientIdle(rig.controller->api()));
        QCOMPARE(rig.count(GET, QStringLiteral("/api/companies")), coreLoads + (mayHaveChanged ? 1 : 0));
        QVERIFY(!rig.controller->coreDataBehindOwnChanges());
    }
};

QTEST_MAIN(TestKeyedRequest)
#include "tst_keyed_request.moc"
