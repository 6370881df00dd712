/*
 * Drives an AppController against a scripted HTTP service and fake storage, following a session
 * from a stored record or a sign-in through calls, token refusal and company switches to sign-out
 * and teardown. The tests build a ControllerRig, register answers on rig.service ahead of the call
 * that needs them, await the controller's coroutine and then compare its state, the stored record
 * and the request log. Races are staged with held answers or held storage reads: a coroutine is
 * started without being awaited, the session changes, the hold is released, and then the coroutine
 * is awaited. The session generation ties these tests together: a restore, a sign-in, a sign-out
 * and dispose() each raise it by one, which tells an old session from a newer one.
 */
#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/app_draft_store.h"
#include "core/session_store.h"
#include "core/state_error.h"
#include "support/await.h"
#include "support/controller_rig.h"
#include "support/pending_parse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <QCoro/QCoroSignal>

#include <numeric>

using namespace torvana;
using namespace torvana::test;

namespace torvana {
// Writes the core data fields directly, with no load and no changed() signal, so a test that uses
// it exercises just the getters computed from those fields.
struct AppControllerTestAccess
{
    // First-page invoices without a reported overdue total, a state no load leaves behind.
    static void setInvoicesWithoutOverdueTotal(AppController &controller, QList<QJsonObject> invoices)
    {
        controller.m_coreData->m_invoices = std::move(invoices);
        // Without this reset a total would win over the list, as countsPreferReportedTotals shows,
        // and overdueInvoiceCount() would not look at the invoices set above.
        controller.m_coreData->m_overdueInvoiceTotal.reset();
    }
};
} // namespace torvana

namespace {

// Shared by the tests that register the upload answer and by slowCall(), so both sides name the
// same route.
const QString kControllerUploadPath = QStringLiteral("/api/transaction-analyzer/george-tx-analysis/pdf");

QJsonObject signInAnswer(const QJsonValue &token, const QJsonObject &user = ControllerRig::defaultUser())
{
    QJsonObject answer{{QStringLiteral("user"), user}};
    // Undefined leaves the key out, while null is still inserted as a JSON null. "No token" and
    // "null token" are therefore two different answers.
    if (!token.isUndefined())
        answer.insert(QStringLiteral("token"), token);
    return answer;
}

QJsonObject storedRecord(const QJsonValue &token, const QJsonObject &extra = {})
{
    // This address differs from that of the rig's service, so a controller that followed the
    // record would miss the answers registered there.
    QJsonObject record{{QStringLiteral("baseUrl"), QStringLiteral("https://elsewhere.example")},
                       {QStringLiteral("token"), token},
                       {QStringLiteral("user"), ControllerRig::defaultUser()},
                       {QStringLiteral("demoSession"), false},
                       {QStringLiteral("onboardingPending"), false}};
    // insert() replaces a key that exists, so extra can both override a default such as
    // demoSession and add a key such as selectedCompanyId.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

// Secure storage whose reads wait until open() is called, as a slow keychain would.
class HeldReadStorage : public QObject, public FakeSecureStorage
{
    Q_OBJECT

public:
    // A QCoro task runs at once up to its first suspension, so waiting is already raised when the
    // caller gets the task back.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // The object may be destroyed while the read is suspended. The QPointer lives in the
        // coroutine frame and is checked before the base class is reached through this.
        QPointer<HeldReadStorage> self(this);
        ++waiting;
        co_await qCoro(this, &HeldReadStorage::opened);
        if (!self)
            co_return std::nullopt;
        co_return co_await FakeSecureStorage::read(key);
    }
    // Lets the reads go on that wait at this moment. A signal is not remembered, so a read that
    // starts later waits for another open().
    void open() { emit opened(); }

    // Counts the reads started so far; open() does not lower it.
    int waiting = 0;

Q_SIGNALS:
    void opened();
};

enum class CallKind { json, bytes, multipart };

// One authenticated call of the kind to the "slow" route of that kind.
QCoro::Task<void> slowCall(AppController &controller, CallKind kind)
{
    // The results are dropped so that the three calls share one return type. An error still passes
    // through co_await to whoever awaits the task, and the controller has to outlive the suspended
    // call.
    switch (kind) {
    case CallKind::json:
        co_await controller.request(GET, QStringLiteral("/api/slow"));
        break;
    case CallKind::bytes:
        co_await controller.requestBytes(GET, QStringLiteral("/api/slow"));
        break;
    case CallKind::multipart: {
        // Lives in the coroutine frame, so it stays valid until the upload ends, even if the
        // callee keeps a reference to it.
        const TextPairs noFields;
        co_await controller.requestMultipartJsonFile(kControllerUploadPath, QStringLiteral("[]"), noFields,
                                                     QStringLiteral("export.json"));
        break;
    }
    }
}

// Returns the pages in the order of the request log, unsorted. Pages asked for in parallel may
// arrive in any order, so callers sort before they compare. A missing or non-numeric page reads as
// 0, because toInt() falls back to 0.
QList<int> requestedPages(const StandInService &service, const QString &path)
{
    QList<int> pages;
    for (const auto &request : service.requests(GET, path))
        pages.append(request.queryValue(QStringLiteral("page")).toInt());
    return pages;
}

} // namespace

// Lets CallKind serve as the type of a test data column. The macro has to stand outside every
// namespace, hence its place after the anonymous one closes.
Q_DECLARE_METATYPE(CallKind)

class TestAppController : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its _data slot by name and runs the test once per row, so the two
    // must be renamed together.
    void bootWithoutUsableToken_data();
    void bootWithoutUsableToken();
    void bootRestoresStoredSession();
    void bootKeepsStoredCompany();
    void bootWithRejectedTokenSignsOut();
    void lateRestoreAnswerLeavesNewSession();
    void signInWhileRecordLoadsWins_data();
    void signInWhileRecordLoadsWins();
    void signInDuringSignOutKeepsNewSession();

    void authenticateStartsSession_data();
    void authenticateStartsSession();
    void authenticateWithoutToken_data();
    void authenticateWithoutToken();
    void signInOverAnOpenSessionStartsFromNothing_data();
    void signInOverAnOpenSessionStartsFromNothing();

    void logoutByUserClearsSessionAndDrafts();
    void logoutEndsDemoSession_data();
    void logoutEndsDemoSession();
    void setUserPersistsAndNotifies();

    void requestAddsTokenWhenAuthenticated();
    void rejectionSignsOutButKeepsDrafts_data();
    void rejectionSignsOutButKeepsDrafts();
    void bytesAndMultipartSignOutOnRejection();
    void multipartWhileSignedOutSendsNothing();
    void lateRejectionLeavesNewSession();
    void rejectedTokenEndsOnlyItsSession_data();
    void rejectedTokenEndsOnlyItsSession();

    void requestAllPages_data();
    void requestAllPages();
    void requestAllPagesFailsAsAWhole();
    void requestAllPagesReadsInOrder_data();
    void requestAllPagesReadsInOrder();
    void requestAllPagesKeepsFourInFlight();
    void requestAllPagesFailure_data();
    void requestAllPagesFailure();

    void setSelectedCompanyCurrentIsNoOp();
    void setSelectedCompanyUnknownFailsFirst();
    void setSelectedCompanySwitches();
    void setSelectedCompanyFailureReachesCaller();

    void countsPreferReportedTotals();
    void overdueCountWithoutTotalCountsFirstPage();
    void disposeClosesEverything();
    void goneDuringLargeParseCancelsRequest();
};

void TestAppController::bootWithoutUsableToken_data()
{
    QTest::addColumn<bool>("hasRecord");
    QTest::addColumn<QJsonValue>("token");
    // The token is not used in this row, since no record gets stored.
    QTest::newRow("no record") << false << QJsonValue();
    // A QJsonValue made from QString() is an empty JSON string, whereas the default QJsonValue()
    // of the next row is a JSON null.
    QTest::newRow("empty token") << true << QJsonValue(QString());
    QTest::newRow("null token") << true << QJsonValue();
}

void TestAppController::bootWithoutUsableToken()
{
    QFETCH(bool, hasRecord);
    QFETCH(QJsonValue, token);
    ControllerRig rig;
    if (hasRecord)
        rig.storeSession(storedRecord(token));
    QSignalSpy changed(rig.controller.get(), &AppController::changed);
    QVERIFY(rig.controller->booting());

    await(rig.controller->boot());

    QVERIFY(!rig.controller->booting());
    QVERIFY(!rig.controller->token());
    // Still 0, as no session began. The single notification checked next goes with the end of
    // booting.
    QCOMPARE(rig.controller->sessionGeneration(), 0);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!rig.controller->heartbeatTimer());
    // That nothing was sent can be judged only after the event loop had a turn; a request just
    // started would not be in the log yet.
    QTest::qWait(0);
    QVERIFY(rig.service.requests().isEmpty());
}

void TestAppController::bootRestoresStoredSession()
{
    ControllerRig rig;
    rig.serveCompanies({company(3), company(4)});
    const QJsonObject me{{QStringLiteral("id"), 7}, {QStringLiteral("name"), QStringLiteral("Anna Berger")}};
    rig.service.on(GET, QStringLiteral("/api/auth/me"), StandInService::json(me));
    // No selectedCompanyId is stored here, so the controller has to choose a company itself and
    // write its choice back into the record.
    rig.storeSession(storedRecord(QStringLiteral("stored-token"),
                                  {{QStringLiteral("demoSession"), true},
                                   {QStringLiteral("onboardingPending"), QStringLiteral("true")}}));

    await(rig.controller->boot());

    QCOMPARE(rig.controller->token(), std::optional<QString>(QStringLiteral("stored-token")));
    QCOMPARE(rig.controller->sessionGeneration(), 1);
    // The user is the one the service reported, and it also replaces the stored one in the record,
    // as checked below.
    QCOMPARE(rig.controller->user(), std::optional<QJsonObject>(me));
    QVERIFY(rig.controller->demoSession());
    // Expected false with the stored value "true": that is a string and not a boolean, and the
    // account has companies, with which authenticateStartsSession also expects onboarding to be
    // over.
    QVERIFY(!rig.controller->onboardingPending());
    // The stored address is ignored: every request reached the configured service.
    QCOMPARE(rig.service.requests(GET, QStringLiteral("/api/auth/me")).first().header("authorization"),
             QByteArray("Bearer stored-token"));
    // With no stored choice the first company of the list is taken, here 3 out of 3 and 4.
    QCOMPARE(rig.controller->selectedCompanyId(), std::optional<qint64>(3));
    QVERIFY(!rig.controller->booting());
    QVERIFY(rig.controller->heartbeatTimer());
    // The heartbeat is sent without boot() waiting for its arrival, so the count is polled instead
    // of compared once.
    QTRY_COMPARE(rig.count(QStringLiteral("POST"), QStringLiteral("/api/presence/heartbeat")), 1);

    // The record was written anew after the restore: it now holds the address of the configured
    // service in place of the stored one, and the company that was chosen.
    const QJsonObject record = rig.storedSession().value();
    QCOMPARE(record.value(QStringLiteral("baseUrl")).toString(), rig.service.baseUrl());
    QCOMPARE(record.value(QStringLiteral("user")).toObject(), me);
    QCOMPARE(record.value(QStringLiteral("selectedCompanyId")).toInteger(), 3);
    QCOMPARE(record.value(QStringLiteral("demoSession")), QJsonValue(true));
}

void TestAppController::bootKeepsStoredCompany()
{
    ControllerRig rig;
    rig.serveCompanies({company(3), company(4)});
    // Company 4 is the second in the list. Falling back to the first would give 3, so the test can
    // tell a kept choice from the default.
    rig.storeSession(
        storedRecord(QStringLiteral("stored-token"), {{QStringLiteral("selectedCompanyId"), 4}}));

    await(rig.controller->boot());

    QCOMPARE(rig.controller->selectedCompanyId(), std::optional<qint64>(4));
    // Looks at the first customers request, so the stored company must already apply to the first
    // load and not just after a later switch.
    QCOMPARE(rig.service.requests(GET, QStringLiteral("/api/customers")).first().queryValue("companyId"),
             QStringLiteral("4"));
}

void TestAppController::bootWithRejectedTokenSignsOut()
{
    ControllerRig rig;
    rig.service.on(GET, QStringLiteral("/api/auth/me"), StandInService::error(401));
    rig.storeSession(storedRecord(QStringLiteral("expired-token")));
    // The key is built from user, company and kind, because no session exists yet from which it
    // could be taken.
    const QString draftKey =
        AppDraftStore::keyFor(ControllerRig::defaultUser(), 3, AppDraftKind::invoice).value();
    rig.preferences->setText(draftKey, QStringLiteral("{\"form\":{}}"));

    await(rig.controller->boot());

    QVERIFY(!rig.controller->token());
    QVERIFY(!rig.controller->user());
    QVERIFY(!rig.controller->booting());
    QVERIFY(!rig.storedSession());
    QVERIFY(!rig.controller->heartbeatTimer());
    // A refused token ends the start at the check of the user; the company load that would follow
    // is not begun.
    QCOMPARE(rig.count(GET, QStringLiteral("/api/companies")), 0);
    // Signing out because the service refused the token keeps unsaved work.
    QVERIFY(rig.preferences->values.contains(draftKey));
}

void TestAppController::lateRestoreAnswerLeavesNewSession()
{
    ControllerRig rig;
    rig.serveCompanies({company(3)});
    const QJsonObject storedUser{{QStringLiteral("id"), 7},
                                 {QStringLiteral("email"), QStringLiteral("alt@example.at")}};
    const QJsonObject linkUser{{QStringLiteral("id"), 9},
                               {QStringLiteral("email"), QStringLiteral("neu@example.at")}};
    // The held answer keeps boot() suspended in its token check, which leaves room for another
    // sign-in.
    rig.service.on(GET, QStringLiteral("/api/auth/me"), StandInService::json(storedUser).held());
    rig.storeSession(storedRecord(QStringLiteral("stored-token"), {{QStringLiteral("user"), storedUser}}));

    auto boot = rig.controller->boot();
    // Waits until the check has really reached the service. Signing in earlier would test a
    // different moment of the start.
    QTRY_COMPARE(rig.service.heldCount(), 1);
    // A QR or reset link signs another user in while the stored session is checked.
    await(rig.controller->authenticate(signInAnswer(QStringLiteral("link-token"), linkUser)));
    // Forgets the requests sent so far, among them the check with the stored token, so that the
    // loop below judges just what is sent from here on.
    rig.service.clearLog();
    rig.service.release();
    await(std::move(boot));

    AppController &c = *rig.controller;
    QCOMPARE(c.token(), std::optional<QString>(QStringLiteral("link-token")));
    QCOMPARE(c.user(), std::optional<QJsonObject>(linkUser));
    QVERIFY(!c.booting());
    QVERIFY(c.heartbeatTimer());
    const QJsonObject record = rig.storedSession().value();
    QCOMPARE(record.value(QStringLiteral("token")).toString(), QStringLiteral("link-token"));
    QCOMPARE(record.value(QStringLiteral("user")).toObject(), linkUser);
    // Nothing more was loaded for the stored session.
    QTest::qWait(20);
    for (const auto &request : rig.service.requests())
        QVERIFY2(request.header("authorization") != "Bearer stored-token", qPrintable(request.path));
    // The outcome of the outdated check is not reported as an error of the new session either.
    QVERIFY(!c.lastError());
}

void TestAppController::signInWhileRecordLoadsWins_data()
{
    QTest::addColumn<bool>("legacy");
    QTest::newRow("record in secure storage") << false;
    QTest::newRow("record in the preferences of an earlier version") << true;
}

void TestAppController::signInWhileRecordLoadsWins()
{
    QFETCH(bool, legacy);
    ControllerRig rig;
    auto storage = std::make_shared<HeldReadStorage>();
    const QString oldRecord = QString::fromUtf8(
        QJsonDocument(storedRecord(QStringLiteral("stored-token"))).toJson(QJsonDocument::Compact));
    if (legacy)
        rig.preferences->setText(SessionStore::kSessionKey, oldRecord);
    else
        storage->values.insert(SessionStore::kSessionKey, oldRecord);
    // Replaces the controller the rig made by one on the held storage. Preferences and service
    // stay those of the rig, so its request counts still apply.
    rig.controller = std::make_unique<AppController>(storage, rig.preferences, rig.service.baseUrl());
    const QJsonObject linkUser{{QStringLiteral("id"), 9}};

    auto boot = rig.controller->boot();
    // Compared at once, without running the event loop: boot() gets as far as the storage read
    // before it returns. The read comes in both rows, also when the old record lies in the
    // preferences.
    QCOMPARE(storage->waiting, 1);
    await(rig.controller->authenticate(signInAnswer(QStringLiteral("link-token"), linkUser)));
    // The new session is complete and stored by now, and only then does the read of the start go
    // on. What it finds must not replace the newer session.
    storage->open();
    await(std::move(boot));

    AppController &c = *rig.controller;
    QCOMPARE(c.token(), std::optional<QString>(QStringLiteral("link-token")));
    QCOMPARE(c.user(), std::optional<QJsonObject>(linkUser));
    QVERIFY(!c.booting());
    // Read from the held storage directly, as this controller was given that one and not the
    // storage of the rig.
    const QJsonObject stored =
        QJsonDocument::fromJson(storage->values.value(SessionStore::kSessionKey).toUtf8()).object();
    QCOMPARE(stored.value(QStringLiteral("token")).toString(), QStringLiteral("link-token"));
    QCOMPARE(stored.value(QStringLiteral("user")).toObject(), linkUser);
    // In the legacy row the old record was put here. It has to be gone, so that the old token does
    // not remain beside the new one.
    QVERIFY(!rig.preferences->values.contains(SessionStore::kSessionKey));
    // The old record is dropped without asking the service whether its token is still good.
    QCOMPARE(rig.count(GET, QStringLiteral("/api/auth/me")), 0);
}

void TestAppController::signInDuringSignOutKeepsNewSession()
{
    ControllerRig rig;
    rig.service.on(QStringLiteral("DELETE"), QStringLiteral("/api/demo/session"),
                   StandInService::empty().held());
    // demoSession makes logout() call the service, and the held DELETE then gives the test a point
    // at which the sign-out is half done.
    rig.storeSession(storedRecord(QStringLiteral("demo-token"), {{QStringLiteral("demoSession"), true}}));
    await(rig.controller->boot());
    const QJsonObject linkUser{{QStringLiteral("id"), 9}};

    auto logout = rig.controller->logout();
    QTRY_COMPARE(rig.service.heldCount(), 1);
    // The sign-in finishes while logout() still waits for the DELETE. When logout() goes on, it
    // must leave token, user, heartbeat and record of the newer session alone.
    await(rig.controller->authenticate(signInAnswer(QStringLiteral("link-token"), linkUser)));
    rig.service.release();
    await(std::move(logout));

    AppController &c = *rig.controller;
    QCOMPARE(c.token(), std::optional<QString>(QStringLiteral("link-token")));
    QCOMPARE(c.user(), std::optional<QJsonObject>(linkUser));
    QVERIFY(c.heartbeatTimer());
    QCOMPARE(rig.storedSession().value().value(QStringLiteral("token")).toString(),
             QStringLiteral("link-token"));
}

void TestAppController::authenticateStartsSession_data()
{
    QTest::addColumn<QJsonArray>("companies");
    QTest::addColumn<bool>("onboardingAfterLoad");
    // Both rows get onboardingRequired in the answer. Without a company the flag survives the
    // load; with company 3 it is cleared.
    QTest::newRow("new account") << QJsonArray() << true;
    QTest::newRow("account with company") << QJsonArray{company(3)} << false;
}

void TestAppController::authenticateStartsSession()
{
    QFETCH(QJsonArray, companies);
    QFETCH(bool, onboardingAfterLoad);
    ControllerRig rig;
    rig.serveCompanies(companies);
    // The root view switches on the first notification, before the data arrives.
    std::optional<bool> tokenAtFirstChange;
    connect(rig.controller.get(), &AppController::changed, this, [&] {
        // Records the first notification only. Revision 0 means that no load has finished, and it
        // is 1 once authenticate() is done, so the token must be visible before the data is.
        if (!tokenAtFirstChange)
            tokenAtFirstChange = rig.controller->token().has_value() && rig.controller->revision() == 0;
    });
    QJsonObject answer = signInAnswer(QStringLiteral("new-token"));
    answer.insert(QStringLiteral("onboardingRequired"), true);

    await(rig.controller->authenticate(answer));

    QCOMPARE(tokenAtFirstChange, std::optional<bool>(true));
    QCOMPARE(rig.controller->token(), std::optional<QString>(QStringLiteral("new-token")));
    QCOMPARE(rig.controller->user(), std::optional<QJsonObject>(ControllerRig::defaultUser()));
    QCOMPARE(rig.controller->sessionGeneration(), 1);
    QCOMPARE(rig.controller->onboardingPending(), onboardingAfterLoad);
    QCOMPARE(rig.controller->revision(), 1);
    QCOMPARE(rig.storedSession()->value(QStringLiteral("token")).toString(), QStringLiteral("new-token"));
    QCOMPARE(rig.storedSession()->value(QStringLiteral("onboardingPending")).toBool(), onboardingAfterLoad);
    QTRY_COMPARE(rig.count(QStringLiteral("POST"), QStringLiteral("/api/presence/heartbeat")), 1);
}

void TestAppController::authenticateWithoutToken_data()
{
    QTest::addColumn<QJsonValue>("answer");
    QTest::newRow("no token") << QJsonValue(signInAnswer(QJsonValue::Undefined));
    QTest::newRow("empty token") << QJsonValue(signInAnswer(QString()));
    QTest::newRow("null token") << QJsonValue(signInAnswer(QJsonValue::Null));
    // Here the whole answer is a string, so there is no object in which to look for a token.
    QTest::newRow("no object") << QJsonValue(QStringLiteral("ok"));
}

void TestAppController::authenticateWithoutToken()
{
    QFETCH(QJsonValue, answer);
    ControllerRig rig;
    QSignalSpy changed(rig.controller.get(), &AppController::changed);

    const auto error = awaitError<ApiError>(rig.controller->authenticate(answer));

    QVERIFY(error);
    QCOMPARE(error->message, QStringLiteral("Anfrage fehlgeschlagen."));
    // 0 instead of an HTTP status: the error comes from the contents of the answer passed in, not
    // from a request.
    QCOMPARE(error->statusCode, 0);
    QVERIFY(!rig.controller->token());
    QVERIFY(!rig.controller->user());
    QCOMPARE(rig.controller->sessionGeneration(), 0);
    // A refused answer leaves no trace: nothing is stored, no generation is used up and nobody is
    // notified.
    QVERIFY(rig.secure->values.isEmpty());
    QCOMPARE(changed.count(), 0);
    QTest::qWait(0);
    QVERIFY(rig.service.requests().isEmpty());
}

void TestAppController::signInOverAnOpenSessionStartsFromNothing_data()
{
    QTest::addColumn<int>("firstLoadStatus");
    QTest::newRow("first load succeeds") << 200;
    QTest::newRow("first load refused, 429") << 429;
    QTest::newRow("first load fails, 502") << 502;
}

// Another account signs in over an open one (a sign-in link): from its first notification on,
// nothing of the old account is shown or asked for, and a failed first load leaves nothing.
void TestAppController::signInOverAnOpenSessionStartsFromNothing()
{
    QFETCH(int, firstLoadStatus);
    ControllerRig rig;
    const auto tokenOf = [](const StandInService::Request &request) {
        // Takes the part after the first blank, so "Bearer token-1" gives "token-1".
        return QString::fromUtf8(request.header("Authorization")).section(QLatin1Char(' '), 1);
    };
    // The answer depends on the token: the first account has companies 3 and 7, the second has 7
    // alone. Only the second account's load can fail, so the first sign-in gives the same starting
    // point in each row.
    rig.service.on(GET, QStringLiteral("/api/companies"), [&](const StandInService::Request &request) {
        if (tokenOf(request) == QLatin1String("token-1"))
            return StandInService::json(page({company(3), company(7)}));
        if (firstLoadStatus != 200)
            return StandInService::error(firstLoadStatus);
        return StandInService::json(page({company(7)}));
    });
    // Only the first account's company 3 has records.
    for (const QString &path : {QStringLiteral("/api/invoices"), QStringLiteral("/api/customers")}) {
        rig.service.on(GET, path, [](const StandInService::Request &request) {
            const bool first = request.queryValue(QStringLiteral("companyId")) == QLatin1String("3");
            return StandInService::json(page(first ? documents(3) : QJsonArray()));
        });
    }
    rig.signIn();
    // Makes sure the old account really has data on show; otherwise the checks for its absence
    // would prove nothing.
    QCOMPARE(rig.controller->customers().size(), 3);
    rig.service.clearLog();

    QList<bool> oldAccountShown;
    connect(rig.controller.get(), &AppController::changed, this, [&] {
        const AppController &c = *rig.controller;
        // One entry per notification, true if anything of the first account is visible: its
        // company 3, its records, or its company list, which is recognised by its two entries.
        oldAccountShown << (c.selectedCompanyId() == 3 || !c.customers().isEmpty() ||
                            !c.invoices().isEmpty() || c.companies().size() == 2);
    });
    const QJsonObject other{{QStringLiteral("id"), 8},
                            {QStringLiteral("email"), QStringLiteral("bert@example.at")}};
    await(rig.controller->authenticate(signInAnswer(QStringLiteral("token-2"), other)));

    AppController &c = *rig.controller;
    QCOMPARE(c.token(), std::optional<QString>(QStringLiteral("token-2")));
    QVERIFY(!oldAccountShown.isEmpty());
    QVERIFY(!oldAccountShown.contains(true));
    // After a failed first load no company is selected. Company 7 belongs to both accounts, yet it
    // must not be carried over from the old list.
    QCOMPARE(c.selectedCompanyId(), firstLoadStatus == 200 ? std::optional<qint64>(7) : std::nullopt);
    QCOMPARE(c.lastError().has_value(), firstLoadStatus != 200);
    // toInteger(-1) gives -1 if the key is missing or not a number, so -1 stands for "no company
    // stored".
    QCOMPARE(rig.storedSession()->value(QStringLiteral("selectedCompanyId")).toInteger(-1),
             firstLoadStatus == 200 ? 7 : -1);
    // Covers the requests after the log was cleared, failed loads included: none may still ask for
    // the old account's company.
    for (const StandInService::Request &request : rig.service.requests())
        QVERIFY2(request.queryValue(QStringLiteral("companyId")) != QLatin1String("3"),
                 qPrintable(request.path));
}

void TestAppController::logoutByUserClearsSessionAndDrafts()
{
    ControllerRig rig;
    rig.serveCompanies({company(3)});
    rig.serveDocuments(QStringLiteral("/api/invoices"), page(documents(2)));
    rig.signIn();
    await(AppDraftStore::write(*rig.controller, AppDraftKind::invoice, QStringLiteral("{\"form\":{}}")));
    // Same company and kind as the draft above but user 8, so the two keys differ by the user
    // alone.
    const QString otherUsersDraft =
        AppDraftStore::keyFor(QJsonObject{{QStringLiteral("id"), 8}}, 3, AppDraftKind::invoice).value();
    rig.preferences->setText(otherUsersDraft, QStringLiteral("{}"));
    await(rig.controller->markNotificationRead({QStringLiteral("overdue"), QStringLiteral("overdue:1")}));
    // Taken before the sign-out because the loads so far may have raised it. The sign-out must add
    // exactly one.
    const int listGeneration = rig.controller->listGeneration();
    QSignalSpy changed(rig.controller.get(), &AppController::changed);

    await(rig.controller->logout());

    AppController &c = *rig.controller;
    QVERIFY(!c.token() && !c.user() && !c.selectedCompanyId() && !c.switchingCompanyId());
    QVERIFY(c.companies().isEmpty() && c.invoices().isEmpty());
    QVERIFY(!c.allInvoices() && !c.allOffers());
    QVERIFY(!c.invoiceTotal() && !c.overdueInvoiceTotal() && !c.lastCoreLoadAt());
    QCOMPARE(c.listGeneration(), listGeneration + 1);
    // One for the sign-in and one for the sign-out.
    QCOMPARE(c.sessionGeneration(), 2);
    QVERIFY(!c.heartbeatTimer());
    // Many fields are cleared but observers hear of it once, so they do not see a half-cleared
    // state.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!rig.storedSession());
    QVERIFY(!AppDraftStore::keyFor(c, AppDraftKind::invoice));
    // The signed-in user's draft is removed; the other user's draft and the marks of read
    // notifications stay.
    QCOMPARE(rig.preferences->keys(), (QStringList{otherUsersDraft, AppController::kReadNotificationsKey}));
    // The mark was passed as "overdue:1" and is kept with the company in front, as "3:overdue:1".
    // It survives the sign-out.
    QCOMPARE(c.readNotificationKeys(), QSet<QString>{QStringLiteral("3:overdue:1")});
    // This session is not a demo session, so the sign-out has nothing to end on the service.
    QCOMPARE(rig.count(QStringLiteral("DELETE"), QStringLiteral("/api/demo/session")), 0);
}

void TestAppController::logoutEndsDemoSession_data()
{
    QTest::addColumn<bool>("callServer");
    QTest::addColumn<int>("deletes");
    QTest::newRow("by the user") << true << 1;
    // Without the call to the service the local session still ends; the checks on token and
    // demoSession hold for both rows.
    QTest::newRow("locally only") << false << 0;
}

void TestAppController::logoutEndsDemoSession()
{
    QFETCH(bool, callServer);
    QFETCH(int, deletes);
    ControllerRig rig;
    // A failure of the demo-session end does not keep anyone signed in.
    rig.service.on(QStringLiteral("DELETE"), QStringLiteral("/api/demo/session"), StandInService::error(500));
    rig.storeSession(storedRecord(QStringLiteral("demo-token"), {{QStringLiteral("demoSession"), true}}));
    await(rig.controller->boot());
    QVERIFY(rig.controller->demoSession());

    await(rig.controller->logout(callServer));

    QCOMPARE(rig.count(QStringLiteral("DELETE"), QStringLiteral("/api/demo/session")), deletes);
    // first() needs a non-empty list, so the header is checked only where a DELETE is expected.
    // The header also shows that the request goes out with the token the sign-out is about to
    // drop.
    if (deletes)
        QCOMPARE(rig.service.requests(QStringLiteral("DELETE"), QStringLiteral("/api/demo/session"))
                     .first()
                     .header("authorization"),
                 QByteArray("Bearer demo-token"));
    QVERIFY(!rig.controller->token());
    QVERIFY(!rig.controller->demoSession());
}

void TestAppController::setUserPersistsAndNotifies()
{
    ControllerRig rig;
    rig.signIn();
    QSignalSpy changed(rig.controller.get(), &AppController::changed);
    const QJsonObject user{{QStringLiteral("id"), 7}, {QStringLiteral("firstName"), QStringLiteral("Anna")}};

    await(rig.controller->setUser(user));

    QCOMPARE(changed.count(), 1);
    // The new object replaces the old user as a whole and is not merged into it, both in the
    // controller and in the record.
    QCOMPARE(rig.controller->user(), std::optional<QJsonObject>(user));
    QCOMPARE(rig.storedSession()->value(QStringLiteral("user")).toObject(), user);
}

void TestAppController::requestAddsTokenWhenAuthenticated()
{
    ControllerRig rig;
    rig.service.on(QStringLiteral("POST"), QStringLiteral("/api/probe"),
                   StandInService::json(QJsonObject{{QStringLiteral("ok"), true}}));
    rig.signIn();

    RequestOptions options;
    options.body = QJsonObject{{QStringLiteral("a"), 1}};
    options.headers = {{QStringLiteral("Idempotency-Key"), QStringLiteral("k-1")}};
    options.query = {{QStringLiteral("companyId"), QStringLiteral("3")}};
    const QJsonValue answer =
        await(rig.controller->request(QStringLiteral("POST"), QStringLiteral("/api/probe"), options));
    // The session is still open here. The flag alone keeps the token out of the second request.
    options.authenticated = false;
    await(rig.controller->request(QStringLiteral("POST"), QStringLiteral("/api/probe"), options));

    QCOMPARE(answer.toObject().value(QStringLiteral("ok")), QJsonValue(true));
    const auto sent = rig.service.requests(QStringLiteral("POST"), QStringLiteral("/api/probe"));
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].header("authorization"), QByteArray("Bearer token-1"));
    QCOMPARE(sent[0].header("idempotency-key"), QByteArray("k-1"));
    QCOMPARE(sent[0].queryValue(QStringLiteral("companyId")), QStringLiteral("3"));
    QCOMPARE(sent[0].json().toObject().value(QStringLiteral("a")).toInt(), 1);
    QVERIFY(!sent[1].hasHeader("authorization"));
}

void TestAppController::rejectionSignsOutButKeepsDrafts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("payload");
    QTest::addColumn<bool>("authenticated");
    QTest::addColumn<bool>("signsOut");
    const QJsonValue none = QJsonValue::Undefined;
    QTest::newRow("401") << 401 << none << true << true;
    // The code has blanks on both sides and still has to count as a refused token.
    QTest::newRow("403 invalid token")
        << 403 << QJsonValue(QJsonObject{{QStringLiteral("code"), QStringLiteral(" invalid_token ")}}) << true
        << true;
    // A plain 403 denies one action and says nothing about the token, so the session goes on.
    QTest::newRow("403 without code") << 403 << none << true << false;
    QTest::newRow("500") << 500 << none << true << false;
    // A call marked as unauthenticated did not carry the token, so its 401 says nothing about the
    // open session and must not end it.
    QTest::newRow("401 of a sign-in attempt") << 401 << none << false << false;
}

void TestAppController::rejectionSignsOutButKeepsDrafts()
{
    QFETCH(int, status);
    QFETCH(QJsonValue, payload);
    QFETCH(bool, authenticated);
    QFETCH(bool, signsOut);
    ControllerRig rig;
    rig.serveCompanies({company(3)});
    rig.service.on(GET, QStringLiteral("/api/probe"), StandInService::error(status, payload));
    rig.signIn();
    await(AppDraftStore::write(*rig.controller, AppDraftKind::offer, QStringLiteral("{\"form\":{}}")));
    // The key has to be taken while the session is open: after a sign-out keyFor() finds no user
    // or company in the controller, and value() would throw.
    const QString draftKey = AppDraftStore::keyFor(*rig.controller, AppDraftKind::offer).value();

    RequestOptions options;
    options.authenticated = authenticated;
    const auto error =
        awaitError<ApiError>(rig.controller->request(GET, QStringLiteral("/api/probe"), options));

    QVERIFY(error);
    QCOMPARE(error->statusCode, status);
    // Token and stored record go together: either both are gone or both are kept.
    QCOMPARE(!rig.controller->token(), signsOut);
    QCOMPARE(!rig.storedSession(), signsOut);
    QVERIFY(rig.preferences->values.contains(draftKey));
}

void TestAppController::bytesAndMultipartSignOutOnRejection()
{
    ControllerRig rig;
    rig.service.on(GET, QStringLiteral("/api/invoices/1/pdf"),
                   StandInService::text(QStringLiteral("%PDF"), 200, "application/pdf"));
    rig.service.on(GET, QStringLiteral("/api/invoices/2/pdf"), StandInService::error(401));
    rig.service.on(QStringLiteral("POST"), kControllerUploadPath, StandInService::error(401));
    rig.signIn();

    QCOMPARE(await(rig.controller->requestBytes(GET, QStringLiteral("/api/invoices/1/pdf"))),
             QByteArray("%PDF"));
    QCOMPARE(rig.service.last().header("authorization"), QByteArray("Bearer token-1"));
    QVERIFY(awaitError<ApiError>(rig.controller->requestBytes(GET, QStringLiteral("/api/invoices/2/pdf"))));
    QVERIFY(!rig.controller->token());

    // The refused download ended the first session, so the upload needs a new one; signed out, it
    // would fail without reaching the service.
    rig.signIn();
    QVERIFY(awaitError<ApiError>(rig.controller->requestMultipartJsonFile(
        kControllerUploadPath, QStringLiteral("[]"), {}, QStringLiteral("export.json"))));
    QVERIFY(!rig.controller->token());
}

void TestAppController::multipartWhileSignedOutSendsNothing()
{
    ControllerRig rig;
    QSignalSpy changed(rig.controller.get(), &AppController::changed);

    const auto error = awaitError<ApiError>(rig.controller->requestMultipartJsonFile(
        kControllerUploadPath, QStringLiteral("[]"), {}, QStringLiteral("export.json")));

    QVERIFY(error);
    // The controller raises this 401 itself. As no session is open there is none to end, so
    // generation and notifications stay untouched.
    QCOMPARE(error->statusCode, 401);
    QCOMPARE(error->message, QStringLiteral("Bitte zuerst anmelden."));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(rig.controller->sessionGeneration(), 0);
    QTest::qWait(0);
    QVERIFY(rig.service.requests().isEmpty());
}

void TestAppController::lateRejectionLeavesNewSession()
{
    ControllerRig rig;
    // Held, so that the refusal arrives only after the session that sent the request has been
    // replaced.
    rig.service.on(GET, QStringLiteral("/api/slow"), StandInService::error(401).held());
    rig.signIn();
    auto slow = rig.controller->request(GET, QStringLiteral("/api/slow"));
    QTRY_COMPARE(rig.service.heldCount(), 1);

    await(rig.controller->logout());
    rig.signIn();
    rig.service.release();

    QVERIFY(awaitError<ApiError>(std::move(slow)));
    QCOMPARE(rig.controller->token(), std::optional<QString>(QStringLiteral("token-1")));
    // Sign-in, sign-out and sign-in make 3; a sign-out caused by the late 401 would make it 4. The
    // token cannot show this on its own, since both sessions use the text "token-1".
    QCOMPARE(rig.controller->sessionGeneration(), 3);
}

void TestAppController::rejectedTokenEndsOnlyItsSession_data()
{
    QTest::addColumn<CallKind>("kind");
    QTest::addColumn<bool>("newerSession");
    const std::pair<const char *, CallKind> kinds[] = {
        {"JSON", CallKind::json}, {"bytes", CallKind::bytes}, {"multipart", CallKind::multipart}};
    // Three kinds with two rows each give six rows. addRow() formats its name like printf, which
    // is why the names are plain C strings.
    for (const auto &[name, kind] : kinds) {
        QTest::addRow("%s, same session", name) << kind << false;
        QTest::addRow("%s, after a new sign-in", name) << kind << true;
    }
}

void TestAppController::rejectedTokenEndsOnlyItsSession()
{
    QFETCH(CallKind, kind);
    QFETCH(bool, newerSession);
    ControllerRig rig;
    rig.service.on(GET, QStringLiteral("/api/slow"), StandInService::error(401).held());
    rig.service.on(QStringLiteral("POST"), kControllerUploadPath, StandInService::error(401).held());
    rig.signIn();
    // Started but not awaited, so the call belongs to the session open now, whatever happens
    // before the release.
    auto call = slowCall(*rig.controller, kind);
    QTRY_COMPARE(rig.service.heldCount(), 1);
    if (newerSession) {
        await(rig.controller->logout());
        rig.signIn();
    }
    // Read after a possible new sign-in. In the same session it is 1 and the refusal raises it to
    // 2; after a new sign-in it is 3 and has to stay 3.
    const int generation = rig.controller->sessionGeneration();

    rig.service.release();
    const auto error = awaitError<ApiError>(std::move(call));

    QVERIFY(error);
    QCOMPARE(error->statusCode, 401);
    QCOMPARE(rig.controller->token().has_value(), newerSession);
    QCOMPARE(rig.storedSession().has_value(), newerSession);
    QCOMPARE(rig.controller->sessionGeneration(), newerSession ? generation : generation + 1);
}

void TestAppController::requestAllPages_data()
{
    QTest::addColumn<int>("maxPages");
    QTest::addColumn<QJsonArray>("answers"); // by page number; the last one repeats
    QTest::addColumn<QList<int>>("pages");   // asked for, in page order: a few are asked ahead
    QTest::addColumn<int>("items");

    const auto paged = [](int count, int totalPages) {
        return QJsonObject{{QStringLiteral("items"), documents(count)},
                           {QStringLiteral("totalPages"), totalPages}};
    };
    // Three pages are reported, but a limit of 0 still reads the first page and nothing beyond it.
    QTest::newRow("maxPages 0 reads one page") << 0 << QJsonArray{paged(100, 3)} << QList<int>{0} << 100;
    QTest::newRow("three pages") << 50 << QJsonArray{paged(2, 3)} << QList<int>{0, 1, 2} << 6;
    // A bare array reports no page count and is taken as the whole result, even though it is
    // exactly as long as a full page of 100.
    QTest::newRow("100 items without paging fields")
        << 50 << QJsonArray{documents(100)} << QList<int>{0} << 100;
    // Page 0 reports five pages, so pages 1 to 4 are asked for ahead. Page 1 is empty and ends the
    // reading, which leaves the one item of page 0 although five requests went out.
    QTest::newRow("empty page stops")
        << 50 << QJsonArray{paged(1, 5), paged(0, 5)} << QList<int>{0, 1, 2, 3, 4} << 1;
    QTest::newRow("no pages reported") << 50 << QJsonArray{paged(1, 0)} << QList<int>{0} << 1;
    // The smaller of limit and reported count applies: 2 of 10 pages with one item each give 2
    // items.
    QTest::newRow("maxPages caps") << 2 << QJsonArray{paged(1, 10)} << QList<int>{0, 1} << 2;
}

void TestAppController::requestAllPages()
{
    QFETCH(int, maxPages);
    QFETCH(QJsonArray, answers);
    QFETCH(QList<int>, pages);
    QFETCH(int, items);
    ControllerRig rig;
    rig.service.on(GET, QStringLiteral("/api/things"), [answers](const StandInService::Request &request) {
        const int page = request.queryValue(QStringLiteral("page")).toInt();
        // Pages past the end of the list get the last answer. In the row "three pages" there is
        // one answer, so pages 0, 1 and 2 all map to index 0.
        return StandInService::json(answers.at(std::min<qsizetype>(page, answers.size() - 1)));
    });
    rig.signIn();

    // page and size are passed with other values to show that the paging sets both itself: the
    // requests start at page 0 and ask for 100 items. companyId is passed through unchanged.
    const QList<QJsonObject> all =
        await(rig.controller->requestAllPages(QStringLiteral("/api/things"),
                                              {{QStringLiteral("page"), QStringLiteral("9")},
                                               {QStringLiteral("size"), QStringLiteral("5")},
                                               {QStringLiteral("companyId"), QStringLiteral("3")}},
                                              maxPages));

    QCOMPARE(all.size(), items);
    QList<int> requested = requestedPages(rig.service, QStringLiteral("/api/things"));
    // The pages after the first are asked for in parallel, so their order of arrival is not fixed.
    std::sort(requested.begin(), requested.end());
    QCOMPARE(requested, pages);
    for (const auto &request : rig.service.requests(GET, QStringLiteral("/api/things"))) {
        QCOMPARE(request.queryValue(QStringLiteral("size")), QStringLiteral("100"));
        QCOMPARE(request.queryValue(QStringLiteral("companyId")), QStringLiteral("3"));
    }
}

void TestAppController::requestAllPagesFailsAsAWhole()
{
    ControllerRig rig;
    // The answers go by order of request: the first gets a full page, the second the error. The
    // 100 items already read must not be returned as if they were the whole result.
    rig.service.onSequence(GET, QStringLiteral("/api/things"),
                           {StandInService::json(QJsonObject{{QStringLiteral("items"), documents(100)},
                                                             {QStringLiteral("totalPages"), 2}}),
                            StandInService::error(500)});
    rig.signIn();

    const auto error = awaitError<ApiError>(rig.controller->requestAllPages(QStringLiteral("/api/things")));

    QVERIFY(error);
    QCOMPARE(error->statusCode, 500);
}

void TestAppController::requestAllPagesReadsInOrder_data()
{
    QTest::addColumn<bool>("largeEvenPages");
    QTest::newRow("small pages") << false;
    // Even pages are parsed on a worker, odd ones at once.
    QTest::newRow("large even pages") << true;
}

void TestAppController::requestAllPagesReadsInOrder()
{
    QFETCH(bool, largeEvenPages);
    // Later pages answer first; the result still runs page by page.
    ControllerRig rig;
    rig.service.on(
        GET, QStringLiteral("/api/things"), [largeEvenPages](const StandInService::Request &request) {
            const int page = request.queryValue(QStringLiteral("page")).toInt();
            // Ids run on across pages: page 0 holds 1 to 3, page 1 holds 4 to 6, and page 8 ends
            // with 27.
            QJsonObject body{{QStringLiteral("items"), documents(3, page * 3 + 1)},
                             {QStringLiteral("totalPages"), 9}};
            // The padding alone has kParseAwayBytes characters, which lifts the body over the size
            // at which parsing moves to a worker. Large and small pages then finish by different
            // routes.
            if (largeEvenPages && page % 2 == 0)
                body.insert(QStringLiteral("padding"), QString(ApiClient::kParseAwayBytes, QLatin1Char('x')));
            StandInService::Answer answer = StandInService::json(body);
            // The delay falls with the page number, from 135 ms for page 0 to 15 ms for page 8, so
            // a result joined in order of arrival would come out wrong.
            return answer.delayed((9 - page) * 15);
        });
    rig.signIn();

    const QList<QJsonObject> all = await(rig.controller->requestAllPages(QStringLiteral("/api/things")));

    QList<qint64> ids;
    for (const QJsonObject &item : all)
        ids.append(item.value(QStringLiteral("id")).toInteger());
    // Nine pages of three items, numbered 1 to 27 by iota, compared with their order as well.
    QList<qint64> expected(27);
    std::iota(expected.begin(), expected.end(), 1);
    QCOMPARE(ids, expected);
    QList<int> pages = requestedPages(rig.service, QStringLiteral("/api/things"));
    std::sort(pages.begin(), pages.end());
    QCOMPARE(pages, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

void TestAppController::requestAllPagesKeepsFourInFlight()
{
    ControllerRig rig;
    rig.service.on(GET, QStringLiteral("/api/things"), [](const StandInService::Request &request) {
        const int page = request.queryValue(QStringLiteral("page")).toInt();
        StandInService::Answer answer = StandInService::json(QJsonObject{
            {QStringLiteral("items"), documents(1, page + 1)}, {QStringLiteral("totalPages"), 10}});
        // Page 0 has to be answered at once because it reports the page count; while it was held,
        // no further page would be asked for.
        if (page > 0)
            answer.held();
        return answer;
    });
    rig.signIn();

    QCoro::Task<QList<QJsonObject>> load = rig.controller->requestAllPages(QStringLiteral("/api/things"));
    // The load stops asking once four answers are outstanding, although nine more pages are known
    // from page 0.
    QTRY_COMPARE(rig.service.heldCount(), 4);
    int mostHeld = 0;
    // Until every page was asked for and answered: a request can arrive a little after a
    // release, and a held one nobody releases would stall the load.
    for (int round = 0; round < 400 && (rig.service.count(GET, QStringLiteral("/api/things")) < 10 ||
                                        rig.service.heldCount() > 0);
         ++round) {
        QTest::qWait(50); // room for a request beyond the limit to arrive
        // Sampled after the wait and before the release, the moment at which the most requests can
        // be held.
        mostHeld = std::max(mostHeld, rig.service.heldCount());
        rig.service.release();
        QTest::qWait(50);
    }
    const QList<QJsonObject> all = await(std::move(load));

    // Exactly 4: more would break the limit, and fewer would mean that the pages are not read in
    // parallel.
    QCOMPARE(mostHeld, 4);
    QCOMPARE(all.size(), 10);
    QCOMPARE(rig.service.count(GET, QStringLiteral("/api/things")), 10);
}

void TestAppController::requestAllPagesFailure_data()
{
    QTest::addColumn<int>("failingPage");
    QTest::addColumn<int>("status"); // 0: the load succeeds with the pages before the empty one

    // Page 3 answers empty: the reading stops there.
    QTest::newRow("first page") << 0 << 500;
    QTest::newRow("page in the middle") << 2 << 503;
    // Page 4 may be asked for ahead and fail, but page 3 is empty and ends the reading before that
    // error counts.
    QTest::newRow("page after the stop") << 4 << 0;
}

void TestAppController::requestAllPagesFailure()
{
    QFETCH(int, failingPage);
    QFETCH(int, status);
    ControllerRig rig;
    rig.service.on(GET, QStringLiteral("/api/things"), [failingPage](const StandInService::Request &request) {
        const int page = request.queryValue(QStringLiteral("page")).toInt();
        // The two statuses tell a failure of the first page, which is read alone, from one among
        // the pages read ahead.
        if (page == failingPage)
            return StandInService::error(page == 0 ? 500 : 503);
        return StandInService::json(QJsonObject{{QStringLiteral("items"), documents(page == 3 ? 0 : 2)},
                                                {QStringLiteral("totalPages"), 8}});
    });
    rig.signIn();

    std::optional<QList<QJsonObject>> all;
    std::optional<int> failure;
    // Either outcome can be right depending on the row, so both are caught here and judged below.
    try {
        all = await(rig.controller->requestAllPages(QStringLiteral("/api/things")));
    } catch (const ApiError &error) {
        failure = error.statusCode;
    }

    if (status == 0) {
        QVERIFY(all);
        // Pages 0, 1 and 2 with two items each; the empty page 3 adds nothing.
        QCOMPARE(all->size(), 6);
    } else {
        QCOMPARE(failure, std::optional<int>(status));
    }
}

void TestAppController::setSelectedCompanyCurrentIsNoOp()
{
    ControllerRig rig;
    rig.serveCompanies({company(3), company(4)});
    rig.signIn();
    // The sign-in has loaded the companies itself. Clearing the log makes sure that a request
    // found below comes from the selection.
    rig.service.clearLog();
    QSignalSpy changed(rig.controller.get(), &AppController::changed);

    await(rig.controller->setSelectedCompany(3));

    QCOMPARE(changed.count(), 0);
    QTest::qWait(0);
    QVERIFY(rig.service.requests(GET, QStringLiteral("/api/companies")).isEmpty());
}

void TestAppController::setSelectedCompanyUnknownFailsFirst()
{
    ControllerRig rig;
    rig.serveCompanies({company(3), company(4)});
    rig.signIn();
    rig.service.clearLog();
    QSignalSpy changed(rig.controller.get(), &AppController::changed);

    // 9 is not in the loaded list, so the call fails before it notifies anyone or asks the
    // service, and the selection stays at 3.
    const auto error = awaitError<StateError>(rig.controller->setSelectedCompany(9));

    QVERIFY(error);
    QCOMPARE(error->message(), QStringLiteral("Das Unternehmen ist nicht mehr verfügbar."));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(rig.controller->selectedCompanyId(), std::optional<qint64>(3));
    QTest::qWait(0);
    QVERIFY(rig.service.requests(GET, QStringLiteral("/api/companies")).isEmpty());
}

void TestAppController::setSelectedCompanySwitches()
{
    ControllerRig rig;
    rig.serveCompanies({company(3), company(4)});
    rig.signIn();
    // Keeps the value seen at each notification. The first must already name the target 4, and the
    // last must be empty again once the switch is over.
    QList<std::optional<qint64>> switching;
    connect(rig.controller.get(), &AppController::changed, this,
            [&] { switching.append(rig.controller->switchingCompanyId()); });

    await(rig.controller->setSelectedCompany(4));

    QCOMPARE(switching.first(), std::optional<qint64>(4));
    QCOMPARE(switching.last(), std::nullopt);
    QCOMPARE(rig.controller->selectedCompanyId(), std::optional<qint64>(4));
    QCOMPARE(rig.controller->selectedCompany()->value(QStringLiteral("id")).toInt(), 4);
    // The last offers request is taken because the sign-in has already asked for those of company
    // 3.
    QCOMPARE(rig.service.requests(GET, QStringLiteral("/api/offers")).last().queryValue("companyId"),
             QStringLiteral("4"));
    QCOMPARE(rig.storedSession()->value(QStringLiteral("selectedCompanyId")).toInt(), 4);
}

void TestAppController::setSelectedCompanyFailureReachesCaller()
{
    ControllerRig rig;
    rig.serveCompanies({company(3), company(4)});
    rig.signIn();
    // Company 4 was removed on the service since the last load.
    rig.serveCompanies({company(3)});

    // The controller's own list still contains 4, so the switch passes the check that stops an
    // unknown id and begins to load. The fresh list then lacks the company.
    const auto error = awaitError<StateError>(rig.controller->setSelectedCompany(4));

    QVERIFY(error);
    QCOMPARE(error->message(), QStringLiteral("Das Unternehmen ist nicht mehr verfügbar."));
    // The failed switch is wound up completely: no target remains, company 3 is selected again,
    // and the error is both thrown and kept in lastError.
    QVERIFY(!rig.controller->switchingCompanyId());
    QCOMPARE(rig.controller->selectedCompanyId(), std::optional<qint64>(3));
    QCOMPARE(rig.controller->lastError(), std::optional<QString>(error->message()));
}

void TestAppController::countsPreferReportedTotals()
{
    ControllerRig rig;
    rig.serveCompanies({company(3)});
    rig.service.on(GET, QStringLiteral("/api/invoices"), [](const StandInService::Request &request) {
        // The overdue total comes from a request of its own, filtered by status. Its answer has 1
        // item and reports 17, the unfiltered one has 3 and reports 250, so counting items would
        // give other numbers.
        if (request.queryValue(QStringLiteral("status")) == QStringLiteral("OVERDUE"))
            return StandInService::json(page(documents(1), 17));
        return StandInService::json(page(documents(3), 250));
    });
    // A bare array without a total, so the offer count falls back to the number of items, 2.
    rig.serveDocuments(QStringLiteral("/api/offers"), documents(2));
    rig.signIn();

    QCOMPARE(rig.controller->invoiceCount(), 250);
    QCOMPARE(rig.controller->offerCount(), 2);
    QCOMPARE(rig.controller->customerCount(), 0);
    QCOMPARE(rig.controller->overdueInvoiceCount(), 17);
}

void TestAppController::overdueCountWithoutTotalCountsFirstPage()
{
    ControllerRig rig;
    // Takes the fields by value and adds the status, so the four invoices are all SENT and differ
    // only in the fields given below.
    const auto invoice = [](QJsonObject fields) {
        fields.insert(QStringLiteral("status"), QStringLiteral("SENT"));
        return fields;
    };
    // The first counts by its payment status and the second by its overdue days. The third has
    // overdue days but is paid, and the fourth has neither field, so the expected count is 2.
    AppControllerTestAccess::setInvoicesWithoutOverdueTotal(
        *rig.controller, {invoice({{QStringLiteral("paymentStatus"), QStringLiteral("OVERDUE")}}),
                          invoice({{QStringLiteral("overdueDays"), 3}}),
                          invoice({{QStringLiteral("overdueDays"), 3},
                                   {QStringLiteral("paymentStatus"), QStringLiteral("PAID")}}),
                          invoice({})});

    QCOMPARE(rig.controller->overdueInvoiceCount(), 2);
}

void TestAppController::disposeClosesEverything()
{
    ControllerRig rig;
    rig.signIn();
    QSignalSpy changed(rig.controller.get(), &AppController::changed);
    const int generation = rig.controller->sessionGeneration();

    rig.controller->dispose();

    QVERIFY(!rig.controller->heartbeatTimer());
    QVERIFY(rig.controller->api().isClosed());
    // Closing counts as the end of the session, so work still under way belongs to an older
    // generation.
    QCOMPARE(rig.controller->sessionGeneration(), generation + 1);
    // A call after dispose() still completes, but neither it nor dispose() itself may notify
    // anyone.
    await(rig.controller->setUser(QJsonObject{{QStringLiteral("id"), 7}}));
    QCOMPARE(changed.count(), 0);
}

void TestAppController::goneDuringLargeParseCancelsRequest()
{
    ControllerRig rig;
    rig.signIn();
    QJsonArray records;
    // So many records make the body large enough to be parsed on a worker, which opens the span of
    // time this test needs.
    for (int i = 0; i < 25000; ++i)
        records.append(
            QJsonObject{{QStringLiteral("id"), i}, {QStringLiteral("name"), QStringLiteral("Anna Berger")}});
    rig.service.on(GET, QStringLiteral("/api/large"), StandInService::json(records));
    std::optional<TransportError> failure;
    bool answered = false;
    // Taken before the reset further down, so that the coroutine does not reach through
    // rig.controller, which is empty by then.
    AppController *controller = rig.controller.get();
    // The coroutine uses its captures through the lambda object, so run and the captured locals
    // have to stay alive as long as the task. All of them last until the end of the test.
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await controller->request(GET, QStringLiteral("/api/large"));
            answered = true;
        } catch (const TransportError &error) {
            failure = error;
        }
    };
    auto task = run();
    // The answer has arrived and its parse is under way. Destroying the controller earlier would
    // merely cancel a network transfer.
    QVERIFY(untilParsePending(controller->api()));

    // The window goes: the request ends as cancelled while the gateway and the session still exist.
    rig.controller.reset();
    // Checked directly after the reset, with no turn of the event loop, so the request must end
    // while the controller is being destroyed.
    QVERIFY(failure);
    QCOMPARE(failure->kind(), TransportError::Kind::Closed);
    // Leaves time for the worker's result to come in. It must not resume the request, which has
    // already ended.
    QTest::qWait(100);
    QVERIFY(!answered);
}

// Provides main() with an application object and runs the slots. The moc include has to follow
// because two classes with Q_OBJECT are defined in this source file rather than in a header.
QTEST_MAIN(TestAppController)
#include "tst_app_controller.moc"
