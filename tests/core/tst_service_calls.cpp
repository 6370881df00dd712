#include "auth/auth_api.h"
#include "auth/oauth_login_payload.h"
#include "company/company_api.h"
#include "core/app_controller.h"
#include "core/core_data_api.h"
#include "customers/customer_api.h"
#include "invoices/invoice_api.h"
#include "offers/offer_api.h"
#include "support/await.h"
#include "support/controller_rig.h"

#include <QJsonObject>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;

namespace {

// Captureless, so that the coroutine never outlives a lambda's captures.
using ServiceCall = QCoro::Task<void> (*)(AppController &);

QueryMap receivedQuery(const StandInService::Request &request)
{
    // Decoding matters for the search rows: "Holz & Co" has to travel with its ampersand escaped
    // and comes back whole here. Sent raw, the query would split at the ampersand into a shorter
    // "search" and a stray item, and the comparison would fail.
    QueryMap query;
    for (const auto &[key, value] : request.query.queryItems(QUrl::FullyDecoded))
        query.insert(key, value);
    return query;
}

} // namespace

// QTest stores table cells by meta type, so addColumn and QFETCH need this declaration for a
// function pointer. It stands outside the unnamed namespace because the macro specialises a Qt
// template.
Q_DECLARE_METATYPE(ServiceCall)

// Each service function sends the method, path, query and body the service expects;
// sign-in calls never carry a token.
class TestServiceCalls : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs the two slots by name: the one ending in _data fills the table first, then the
    // other runs once for each row.
    void sendsWhatTheServiceExpects_data();
    void sendsWhatTheServiceExpects();
};

void TestServiceCalls::sendsWhatTheServiceExpects_data()
{
    // The cells of each row below are streamed in exactly this order of columns.
    QTest::addColumn<ServiceCall>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QueryMap>("query");
    QTest::addColumn<QJsonObject>("body");
    // True expects the header "Bearer token-1", false expects no authorization value.
    QTest::addColumn<bool>("authenticated");

    // Shared by the three searches, which differ in their path. The calls pass 3, the text and 5;
    // page 0 is no argument, so the functions must add it themselves. The whole map is compared,
    // so an extra parameter fails as well as a missing one.
    const QueryMap search{{"companyId", "3"}, {"search", "Holz & Co"}, {"page", "0"}, {"size", "5"}};
    // The explicit ServiceCall turns the lambda into a plain function pointer. Streamed as it is,
    // the cell would have the closure's own type and not match the column.
    QTest::newRow("invoice search") << ServiceCall([](AppController &c) -> QCoro::Task<void> {
        co_await searchDocuments(c, DocumentCollection::invoices, 3, "Holz & Co", 5);
    }) << "GET"
                                    << "/api/invoices" << search << QJsonObject() << true;
    QTest::newRow("offer search") << ServiceCall([](AppController &c) -> QCoro::Task<void> {
        co_await searchDocuments(c, DocumentCollection::offers, 3, "Holz & Co", 5);
    }) << "GET"
                                  << "/api/offers" << search << QJsonObject() << true;
    QTest::newRow("customer search") << ServiceCall([](AppController &c) -> QCoro::Task<void> {
        co_await searchCustomers(c, 3, "Holz & Co", 5);
    }) << "GET"
                                     << "/api/customers" << search << QJsonObject() << true;
    // The caller gives no size; the 50 has to come from listCompanies.
    QTest::newRow("companies") << ServiceCall([](AppController &c) -> QCoro::Task<void> {
        co_await listCompanies(c);
    }) << "GET"
                               << "/api/companies" << QueryMap{{"size", "50"}} << QJsonObject() << true;
    // Same path as the invoice search, but with a status and a sort order and without a "search"
    // item. Company 3 is the one value passed in.
    QTest::newRow("overdue count") << ServiceCall([](AppController &c) -> QCoro::Task<void> {
        co_await fetchOverdueInvoiceCount(c, 3);
    }) << "GET"
                                   << "/api/invoices"
                                   << QueryMap{{"companyId", "3"},
                                               {"page", "0"},
                                               {"size", "1"},
                                               {"status", "OVERDUE"},
                                               {"sort", "dueDate,asc"}}
                                   << QJsonObject() << true;

    // The empty query map is an expectation too: an address or password that ended up in the URL
    // would fail the row.
    QTest::newRow("e-mail sign-in") << ServiceCall([](AppController &c) -> QCoro::Task<void> {
        co_await signInWithEmail(c, "a@b.at", "geheim");
    }) << "POST"
                                    << "/api/auth/email/login" << QueryMap()
                                    << QJsonObject{{"email", "a@b.at"}, {"password", "geheim"}} << false;
    // Name and password are neighbouring strings, so swapping them would still compile; the body
    // comparison is what catches it.
    QTest::newRow("registration") << ServiceCall([](AppController &c) -> QCoro::Task<void> {
        co_await registerWithEmail(c, "a@b.at", "Anna", "geheim12");
    }) << "POST"
                                  << "/api/auth/email/register" << QueryMap()
                                  << QJsonObject{{"email", "a@b.at"},
                                                 {"displayName", "Anna"},
                                                 {"password", "geheim12"}}
                                  << false;
    QTest::newRow("reset request") << ServiceCall([](AppController &c) -> QCoro::Task<void> {
        co_await requestPasswordReset(c, "a@b.at");
    }) << "POST"
                                   << "/api/auth/email/password-reset/request" << QueryMap()
                                   << QJsonObject{{"email", "a@b.at"}} << false;
    QTest::newRow("reset confirm") << ServiceCall([](AppController &c) -> QCoro::Task<void> {
        co_await confirmPasswordReset(c, "r-1", "neu12345");
    }) << "POST"
                                   << "/api/auth/email/password-reset/confirm" << QueryMap()
                                   << QJsonObject{{"token", "r-1"}, {"newPassword", "neu12345"}} << false;
    // The first payload value reappears as the last part of the path, the second as "idToken". The
    // payload is a local of the coroutine, so it lives until the awaited call has ended.
    QTest::newRow("Google sign-in") << ServiceCall([](AppController &c) -> QCoro::Task<void> {
        const OAuthLoginPayload payload(QStringLiteral("google"), QStringLiteral("id-token"));
        co_await signInWithOAuth(c, payload);
    }) << "POST"
                                    << "/api/auth/oauth/google" << QueryMap()
                                    << QJsonObject{{"idToken", "id-token"}} << false;
    // The code is expected as a JSON string. Sent as the number 246810 it would not compare equal.
    QTest::newRow("second factor") << ServiceCall([](AppController &c) -> QCoro::Task<void> {
        co_await verifyTwoFactorCode(c, "ch-1", "246810");
    }) << "POST"
                                   << "/api/auth/two-factor/verify" << QueryMap()
                                   << QJsonObject{{"challengeId", "ch-1"}, {"code", "246810"}} << false;
    QTest::newRow("QR login") << ServiceCall([](AppController &c) -> QCoro::Task<void> {
        co_await redeemQrLogin(c, "qr-1");
    }) << "POST"
                              << "/api/auth/qr-login/redeem" << QueryMap() << QJsonObject{{"token", "qr-1"}}
                              << false;
}

void TestServiceCalls::sendsWhatTheServiceExpects()
{
    QFETCH(ServiceCall, call);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QueryMap, query);
    QFETCH(QJsonObject, body);
    QFETCH(bool, authenticated);
    // A new rig for each row, so no log or session carries over from the row before.
    ControllerRig rig;
    // One answer serves all rows: an object with an empty content list.
    rig.service.on(method, path, StandInService::json(QJsonObject{{"content", QJsonArray()}}));
    // Also done for the sign-in rows. A token is therefore at hand, and their missing header shows
    // that it was left out on purpose.
    rig.signIn();
    // Forgets what signing in has logged so far, so that the count below is about the call under
    // test.
    rig.service.clearLog();

    await(call(*rig.controller));

    // The heartbeat of the session may arrive beside it.
    const QList<StandInService::Request> sent = rig.service.requests(method, path);
    // Has to come before the checks that use first(): a failing QCOMPARE leaves the function, so
    // an empty list is never read.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(receivedQuery(sent.first()), query);
    QCOMPARE(sent.first().json().toObject(), body);
    QCOMPARE(sent.first().header("authorization"),
             authenticated ? QByteArray("Bearer token-1") : QByteArray());
}

QTEST_MAIN(TestServiceCalls)
#include "tst_service_calls.moc"
