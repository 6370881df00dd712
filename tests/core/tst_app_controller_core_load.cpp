#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "core/state_error.h"
#include "support/await.h"
#include "support/controller_rig.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kInvoices = QStringLiteral("/api/invoices");
const QString kOffers = QStringLiteral("/api/offers");

// Three kinds of invoice request share one path: the first page, the overdue count and the pages
// of a complete list. Only the query tells them apart, and the status item marks the count.
bool isOverdueCount(const StandInService::Request &request)
{
    return request.queryValue(QStringLiteral("status")) == QStringLiteral("OVERDUE");
}

// A request of the background load of a complete list (it pages; the first page of the core load does not).
bool isCompleteListPage(const StandInService::Request &request)
{
    // The overdue count has to be ruled out first, because it sends page=0 as well and would
    // otherwise pass for a list page.
    return !isOverdueCount(request) && request.query.hasQueryItem(QStringLiteral("page"));
}

// Counts over the service's request log, so a clearLog() before the call would lower the result.
int completeListRequests(const StandInService &service, const QString &path)
{
    const auto requests = service.requests(GET, path);
    return int(std::count_if(requests.begin(), requests.end(), isCompleteListPage));
}

// Serves `total` documents: the first 100 as the first page, and every page of 100 to a
// complete-list load, whose first page waits for release() when asked to.
StandInService::Handler documentsOf(qint64 total, bool holdFirstListPage = false)
{
    // Captures by value, because the handler runs long after this function has returned.
    return [=](const StandInService::Request &request) {
        if (isOverdueCount(request))
            return StandInService::json(page({}, 0));
        // The first page of the core load sends no page item, so toInt() yields 0 and it gets the
        // same documents as page 0 of a complete list.
        const int pageNumber = request.queryValue(QStringLiteral("page")).toInt();
        const qint64 first = pageNumber * 100;
        // The clamp gives a short last page and an empty one beyond it. With a total of 150, page
        // 0 holds 100 documents numbered from 1, page 1 holds 50 numbered from 101, and page 2
        // would come to -50 and holds none.
        const int count = int(std::clamp<qint64>(total - first, 0, 100));
        QJsonObject answer = page(documents(count, first + 1), total);
        // Rounds up: 100 documents give 199 / 100 = 1 page, 101 give 200 / 100 = 2.
        answer.insert(QStringLiteral("totalPages"), int((total + 99) / 100));
        StandInService::Answer sent = StandInService::json(answer);
        // Holds page 0 of the complete list alone. The first page of the core load has to answer
        // straight away, or the load that starts the list would never get that far.
        if (holdFirstListPage && isCompleteListPage(request) && pageNumber == 0)
            sent.held();
        return sent;
    };
}

} // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so no fixed
// time carries over from one to the next.
class TestAppControllerCoreLoad : public QObject
{
    Q_OBJECT

private slots:
    // The clock stands still during a test, which is why lastCoreLoadAt() can be compared with
    // Clock::now() for equality.
    void init() { Clock::setNowForTesting(QDateTime(QDate(2025, 3, 14), QTime(9, 30))); }
    void cleanup() { Clock::setNowForTesting(std::nullopt); }

    void loadAppliesFirstPagesAndTotals();
    // Qt Test finds the rows of a test by the _data suffix; renaming one of the pair alone would
    // part them.
    void documentPageShapes_data();
    void documentPageShapes();
    void serviceTemplateCountShapes_data();
    void serviceTemplateCountShapes();
    void accountWithoutCompany();
    void missingSelectedCompanyPicksFirst();
    void completeListsFollowIncompletePages_data();
    void completeListsFollowIncompletePages();

    void loudLoadAnnouncesLoading_data();
    void loudLoadAnnouncesLoading();
    void failedLoadKeepsData();
    void templateFailure_data();
    void templateFailure();

    void loadsRunOneAfterAnother();
    void eachCallerGetsItsOwnOutcome();
    void signOutDuringLoadDropsResult();
    void signOutDropsCompleteLists();
};

// Gives the lists different sizes and totals, so that a value landing in the wrong field shows up.
// The second half reads the request log to pin down the queries that the same load sent.
void TestAppControllerCoreLoad::loadAppliesFirstPagesAndTotals()
{
    ControllerRig rig;
    rig.serveCompanies({company(3), company(4)});
    // The overdue answer carries one document but a total of 2, so the 2 expected below can only
    // come from the total and not from counting items.
    rig.service.on(GET, kInvoices, [](const StandInService::Request &request) {
        return StandInService::json(isOverdueCount(request) ? page(documents(1), 2) : page(documents(3)));
    });
    rig.serveDocuments(kOffers, page(documents(2, 10)));
    // A bare array without a page around it: the customer total of 4 has to come from its length.
    rig.serveDocuments(QStringLiteral("/api/customers"), documents(4, 20));
    rig.service.on(GET, QStringLiteral("/api/service-templates"),
                   StandInService::json(QJsonObject{{QStringLiteral("totalItems"), 6}}));

    rig.signIn();

    const AppController &c = *rig.controller;
    QCOMPARE(c.companies().size(), 2);
    // With nothing selected before, the load takes the first company of the list.
    QCOMPARE(c.selectedCompanyId(), std::optional<qint64>(3));
    QCOMPARE(c.invoices().size(), 3);
    QCOMPARE(c.offers().first().value(QStringLiteral("id")).toInt(), 10);
    QCOMPARE(c.customers().size(), 4);
    QCOMPARE(c.invoiceTotal(), std::optional<qint64>(3));
    QCOMPARE(c.customerTotal(), std::optional<qint64>(4));
    QCOMPARE(c.overdueInvoiceTotal(), std::optional<qint64>(2));
    QCOMPARE(c.serviceTemplateCount(), 6);
    // All 3 of 3 invoices fit on the first page, so that page already serves as the complete list
    // and no further request is needed.
    QCOMPARE(c.allInvoices(), std::optional<QList<QJsonObject>>(c.invoices()));
    QCOMPARE(c.allOffers(), std::optional<QList<QJsonObject>>(c.offers()));
    // The revision rises by one per core load that succeeds; other tests here use it to tell a
    // finished load from a failed or dropped one.
    QCOMPARE(c.revision(), 1);
    QCOMPARE(c.lastCoreLoadAt(), std::optional<QDateTime>(Clock::now()));
    QVERIFY(!c.loading());
    QVERIFY(!c.lastError());
    QCOMPARE(rig.storedSession()->value(QStringLiteral("selectedCompanyId")).toInt(), 3);

    QCOMPARE(rig.service.requests(GET, QStringLiteral("/api/companies")).first().query.toString(),
             QStringLiteral("size=50"));
    const auto invoiceRequests = rig.service.requests(GET, kInvoices);
    // One request for the first page and one for the overdue count. A third would mean that a
    // complete list was loaded without need.
    QCOMPARE(invoiceRequests.size(), 2);
    for (const auto &request : invoiceRequests) {
        const QUrlQuery &query = request.query;
        QCOMPARE(query.queryItemValue(QStringLiteral("companyId")), QStringLiteral("3"));
        // Only the total of this answer matters, so the request asks for a single document.
        if (isOverdueCount(request)) {
            QCOMPARE(query.queryItemValue(QStringLiteral("page")), QStringLiteral("0"));
            QCOMPARE(query.queryItemValue(QStringLiteral("size")), QStringLiteral("1"));
            // Fully decoded, so that the comma compares equal whether or not it was sent escaped.
            QCOMPARE(query.queryItemValue(QStringLiteral("sort"), QUrl::FullyDecoded),
                     QStringLiteral("dueDate,asc"));
        } else {
            QCOMPARE(query.queryItemValue(QStringLiteral("size")), QStringLiteral("100"));
            QCOMPARE(query.queryItemValue(QStringLiteral("sort"), QUrl::FullyDecoded),
                     QStringLiteral("invoiceDate,desc"));
        }
    }
    QCOMPARE(rig.service.requests(GET, kOffers).first().queryValue("sort"), QStringLiteral("offerDate,desc"));
    QCOMPARE(rig.service.requests(GET, QStringLiteral("/api/customers")).first().queryValue("sort"),
             QStringLiteral("lastName,asc"));
    const auto templates = rig.service.requests(GET, QStringLiteral("/api/service-templates")).first();
    QCOMPARE(templates.queryValue(QStringLiteral("size")), QStringLiteral("1"));
    QCOMPARE(templates.queryValue(QStringLiteral("companyId")), QStringLiteral("3"));
}

// Each row is one form in which the service may wrap a list. The last column says whether the page
// holds everything, which decides if allOffers() has a value right after the load.
void TestAppControllerCoreLoad::documentPageShapes_data()
{
    QTest::addColumn<QJsonValue>("answer");
    QTest::addColumn<int>("items");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("complete");
    // 2 of 9 documents: the only row here whose page is incomplete and so starts a background
    // load.
    QTest::newRow("items and totalItems")
        << QJsonValue(QJsonObject{{QStringLiteral("items"), documents(2)}, {QStringLiteral("totalItems"), 9}})
        << 2 << qint64(9) << false;
    QTest::newRow("content and totalElements") << QJsonValue(page(documents(2))) << 2 << qint64(2) << true;
    QTest::newRow("content and total")
        << QJsonValue(QJsonObject{{QStringLiteral("content"), documents(1)}, {QStringLiteral("total"), 1}})
        << 1 << qint64(1) << true;
    QTest::newRow("bare list") << QJsonValue(documents(3)) << 3 << qint64(3) << true;
    // A reported total of 1 can't be right with 2 items at hand, so the larger number wins, and 2
    // of 2 counts as complete.
    QTest::newRow("total below the items") << QJsonValue(page(documents(2), 1)) << 2 << qint64(2) << true;
}

void TestAppControllerCoreLoad::documentPageShapes()
{
    QFETCH(QJsonValue, answer);
    QFETCH(int, items);
    QFETCH(qint64, total);
    QFETCH(bool, complete);
    ControllerRig rig;
    rig.serveCompanies({company(3)});
    // The complete list of an incomplete page is not the subject here.
    rig.service.on(GET, kOffers, [answer](const StandInService::Request &request) {
        StandInService::Answer sent = StandInService::json(answer);
        // Left held to the end of the test, so the complete list can't arrive and turn the
        // expected missing value into a present one while the checks run.
        if (isCompleteListPage(request))
            sent.held();
        return sent;
    });

    rig.signIn();

    QCOMPARE(rig.controller->offers().size(), items);
    QCOMPARE(rig.controller->offerTotal(), std::optional<qint64>(total));
    QCOMPARE(rig.controller->offerCount(), total);
    QCOMPARE(rig.controller->allOffers().has_value(), complete);
}

// The count comes from a total field if one can be read as a number, even when sent as text, and
// otherwise from the number of items or the length of the list.
void TestAppControllerCoreLoad::serviceTemplateCountShapes_data()
{
    QTest::addColumn<QJsonValue>("answer");
    QTest::addColumn<qint64>("count");
    QTest::newRow("totalItems") << QJsonValue(QJsonObject{{QStringLiteral("totalItems"), 4}}) << qint64(4);
    QTest::newRow("totalElements as text")
        << QJsonValue(QJsonObject{{QStringLiteral("totalElements"), QStringLiteral("5")}}) << qint64(5);
    QTest::newRow("total") << QJsonValue(QJsonObject{{QStringLiteral("total"), 6}}) << qint64(6);
    // The text in totalItems is no number, so the one document in content decides and the count is
    // 1, not 0.
    QTest::newRow("unreadable total falls through")
        << QJsonValue(QJsonObject{{QStringLiteral("totalItems"), QStringLiteral("viele")},
                                  {QStringLiteral("content"), documents(1)}})
        << qint64(1);
    QTest::newRow("items only") << QJsonValue(QJsonObject{{QStringLiteral("items"), documents(2)}})
                                << qint64(2);
    QTest::newRow("list") << QJsonValue(QJsonArray{1, 2, 3}) << qint64(3);
}

void TestAppControllerCoreLoad::serviceTemplateCountShapes()
{
    QFETCH(QJsonValue, answer);
    QFETCH(qint64, count);
    ControllerRig rig;
    rig.serveCompanies({company(3)});
    rig.service.on(GET, QStringLiteral("/api/service-templates"), StandInService::json(answer));

    rig.signIn();

    QCOMPARE(rig.controller->serviceTemplateCount(), count);
}

// Signs in through authenticate() with an answer that asks for onboarding, before any company is
// served. It then serves one and loads again, to see the controller leave that state without a new
// sign-in.
void TestAppControllerCoreLoad::accountWithoutCompany()
{
    ControllerRig rig;
    await(rig.controller->authenticate(QJsonObject{{QStringLiteral("token"), QStringLiteral("t")},
                                                   {QStringLiteral("onboardingRequired"), true}}));

    const AppController &c = *rig.controller;
    QVERIFY(!c.selectedCompanyId());
    QVERIFY(!c.selectedCompany());
    QCOMPARE(c.invoiceCount(), 0);
    QCOMPARE(c.offerCount(), 0);
    QCOMPARE(c.customerCount(), 0);
    QCOMPARE(c.overdueInvoiceCount(), 0);
    QCOMPARE(c.serviceTemplateCount(), 0);
    // An empty list, not a missing value: without a company the complete list is known to be
    // empty, whereas a missing value means that it has yet to be loaded.
    QCOMPARE(c.allInvoices(), std::optional<QList<QJsonObject>>(QList<QJsonObject>()));
    QCOMPARE(c.allOffers(), std::optional<QList<QJsonObject>>(QList<QJsonObject>()));
    QVERIFY(c.onboardingPending());
    // One for the sign-in, which forgets the lists of whatever was open before; no list load.
    QCOMPARE(c.listGeneration(), 1);
    // Lets pending events run first, so that a request started from the event loop would be in the
    // log too.
    QTest::qWait(0);
    const auto requests = rig.service.requests();
    QVERIFY(std::all_of(requests.begin(), requests.end(), [](const auto &request) {
        return request.path == QStringLiteral("/api/companies") ||
               request.path == QStringLiteral("/api/presence/heartbeat");
    }));

    // The onboarding ends with the first load that finds a company.
    rig.serveCompanies({company(3)});
    await(rig.controller->loadCoreData());
    QVERIFY(!c.onboardingPending());
    QCOMPARE(c.selectedCompanyId(), std::optional<qint64>(3));
}

// Selects company 4 and then takes it off the list, so the next load has to fall back to the first
// company offered, here 3.
void TestAppControllerCoreLoad::missingSelectedCompanyPicksFirst()
{
    ControllerRig rig;
    rig.serveCompanies({company(3), company(4)});
    rig.signIn();
    await(rig.controller->setSelectedCompany(4));
    // Sets up the check further down: a complete list is known for company 4, and it must not be
    // passed off as that of company 3.
    QVERIFY(rig.controller->allInvoices());

    // Company 4 is gone; company 3 has more invoices than one page holds.
    rig.serveCompanies({company(3), company(5)});
    // 150 invoices take two pages, and holding the first makes the time before the complete list
    // arrives observable.
    rig.service.on(GET, kInvoices, documentsOf(150, true));
    await(rig.controller->loadCoreData());

    QCOMPARE(rig.controller->selectedCompanyId(), std::optional<qint64>(3));
    QCOMPARE(rig.controller->invoices().size(), 100);
    // loadCoreData() has finished although the complete list is still under way; the core load
    // doesn't wait for it.
    QVERIFY(!rig.controller->allInvoices());
    QTRY_COMPARE(rig.service.heldCount(), 1);
    rig.service.release();
    QTRY_VERIFY(rig.controller->allInvoices());
    QCOMPARE(rig.controller->allInvoices()->size(), 150);
}

// Marks the boundary of one page. At 100 the first page is the whole list; at 101 the background
// load starts over at page 0 instead of reusing the first page, which makes two requests.
void TestAppControllerCoreLoad::completeListsFollowIncompletePages_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("pageRequests");
    QTest::newRow("100 of 100") << qint64(100) << 0;
    QTest::newRow("100 of 101") << qint64(101) << 2;
}

void TestAppControllerCoreLoad::completeListsFollowIncompletePages()
{
    QFETCH(qint64, total);
    QFETCH(int, pageRequests);
    ControllerRig rig;
    rig.serveCompanies({company(3)});
    rig.service.on(GET, kInvoices, documentsOf(total));
    rig.serveDocuments(kOffers, page(documents(2)));
    // Watches from before the sign-in, which accounts for two changes by itself; in the row with
    // 101 documents the list adds the third.
    QSignalSpy changed(rig.controller.get(), &AppController::changed);

    rig.signIn();
    // Checked without waiting, since the list must be there as soon as the sign-in returns. The
    // retrying check below would also accept a late arrival.
    if (pageRequests == 0)
        QCOMPARE(rig.controller->allInvoices()->size(), 100);
    // The list has no value until its last page is in, so value_or() stands in with an empty one
    // while the check retries.
    QTRY_COMPARE(rig.controller->allInvoices().value_or(QList<QJsonObject>()).size(), total);

    QCOMPARE(completeListRequests(rig.service, kInvoices), pageRequests);
    QCOMPARE(completeListRequests(rig.service, kOffers), 0);
    // One for the sign-in, which forgets the lists of whatever was open before, and one per list load.
    QCOMPARE(rig.controller->listGeneration(), pageRequests ? 2 : 1);
    for (const auto &request : rig.service.requests(GET, kInvoices)) {
        if (isCompleteListPage(request)) {
            QCOMPARE(request.queryValue(QStringLiteral("size")), QStringLiteral("100"));
            QCOMPARE(request.queryValue(QStringLiteral("sort")), QStringLiteral("invoiceDate,desc"));
            QCOMPARE(request.queryValue(QStringLiteral("companyId")), QStringLiteral("3"));
        }
    }
    // The arrival of the complete list is a change of its own.
    QCOMPARE(changed.count(), pageRequests ? 3 : 2);
}

void TestAppControllerCoreLoad::loudLoadAnnouncesLoading_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QList<bool>>("loadingSeen");
    QTest::newRow("loud") << false << QList<bool>{true, false};
    QTest::newRow("silent") << true << QList<bool>{false};
}

// Records loading() at the moment of each signal: a loud load signals at its start and its end, a
// silent one only at its end. The connection is made after the sign-in, which keeps the first load
// out of the record.
void TestAppControllerCoreLoad::loudLoadAnnouncesLoading()
{
    QFETCH(bool, silent);
    QFETCH(QList<bool>, loadingSeen);
    ControllerRig rig;
    rig.serveCompanies({company(3)});
    rig.signIn();
    QList<bool> seen;
    connect(rig.controller.get(), &AppController::changed, this,
            [&] { seen.append(rig.controller->loading()); });

    CoreLoadOptions options;
    options.silent = silent;
    await(rig.controller->loadCoreData(options));

    QCOMPARE(seen, loadingSeen);
    QCOMPARE(rig.controller->revision(), 2);
}

// A failed load leaves lists, revision and load time as they were and changes only the error. The
// caller gets the same error that lastError() shows.
void TestAppControllerCoreLoad::failedLoadKeepsData()
{
    ControllerRig rig;
    rig.serveCompanies({company(3)});
    rig.serveDocuments(QStringLiteral("/api/customers"), page(documents(2)));
    rig.signIn();
    const QDateTime firstLoad = Clock::now();
    // A minute later than the first load, so that a failed load which stamped its own time would
    // be caught.
    Clock::setNowForTesting(firstLoad.addSecs(60));
    rig.service.on(
        GET, QStringLiteral("/api/customers"),
        StandInService::error(500, QJsonObject{{QStringLiteral("message"), QStringLiteral("Kaputt.")}}));
    QSignalSpy changed(rig.controller.get(), &AppController::changed);

    const auto error = awaitError<ApiError>(rig.controller->loadCoreData());

    QVERIFY(error);
    QCOMPARE(error->message, QStringLiteral("Kaputt."));
    QCOMPARE(rig.controller->lastError(), std::optional<QString>(QStringLiteral("Kaputt.")));
    QCOMPARE(rig.controller->customers().size(), 2);
    QCOMPARE(rig.controller->revision(), 1);
    QCOMPARE(rig.controller->lastCoreLoadAt(), std::optional<QDateTime>(firstLoad));
    QVERIFY(!rig.controller->loading());
    // One change for the start of the loud load and one for its failure.
    QCOMPARE(changed.count(), 2);
    QVERIFY(rig.controller->token());
}

void TestAppControllerCoreLoad::templateFailure_data()
{
    QTest::addColumn<bool>("switching");
    QTest::newRow("selected company keeps its count") << false;
    QTest::newRow("another company fails") << true;
}

// The same failure weighs differently. For the selected company the known count of 6 remains
// usable and the load succeeds. For company 4 there is no earlier count, so the load fails and
// company 3 stays selected with its data.
void TestAppControllerCoreLoad::templateFailure()
{
    QFETCH(bool, switching);
    ControllerRig rig;
    rig.serveCompanies({company(3), company(4)});
    rig.service.on(GET, QStringLiteral("/api/service-templates"),
                   StandInService::json(QJsonObject{{QStringLiteral("totalItems"), 6}}));
    rig.signIn();
    // Replaces the answer only after the sign-in, which has to bring in the count of 6 first.
    rig.service.on(GET, QStringLiteral("/api/service-templates"), StandInService::error(503));

    CoreLoadOptions options;
    if (switching)
        options.preferredCompanyId = 4;
    const auto error = awaitError<ApiError>(rig.controller->loadCoreData(options));

    QCOMPARE(error.has_value(), switching);
    QCOMPARE(rig.controller->serviceTemplateCount(), 6);
    QCOMPARE(rig.controller->selectedCompanyId(), std::optional<qint64>(3));
    QCOMPARE(rig.controller->revision(), switching ? 1 : 2);
}

void TestAppControllerCoreLoad::loadsRunOneAfterAnother()
{
    ControllerRig rig;
    rig.serveCompanies({company(3), company(4)});
    rig.signIn();
    // The next company list answers only when released.
    auto held = std::make_shared<bool>(true);
    rig.service.on(GET, QStringLiteral("/api/companies"), [held](const StandInService::Request &) {
        StandInService::Answer answer = StandInService::json(page({company(3), company(4)}));
        if (std::exchange(*held, false))
            answer.held();
        return answer;
    });
    // Drops the company request of the sign-in, so the counts below start at zero.
    rig.service.clearLog();

    CoreLoadOptions toFour;
    toFour.preferredCompanyId = 4;
    auto first = rig.controller->loadCoreData(toFour);
    auto second = rig.controller->loadCoreData();
    QTRY_COMPARE(rig.service.heldCount(), 1);
    // Gives the second load a chance to send its request too early; the count must still be 1.
    QTest::qWait(0);
    QCOMPARE(rig.count(GET, QStringLiteral("/api/companies")), 1);
    rig.service.release();
    await(std::move(first));
    await(std::move(second));

    // The second load ran after the first and kept the company it chose.
    QCOMPARE(rig.count(GET, QStringLiteral("/api/companies")), 2);
    QCOMPARE(rig.service.requests(GET, kOffers).last().queryValue("companyId"), QStringLiteral("4"));
    QCOMPARE(rig.controller->selectedCompanyId(), std::optional<qint64>(4));
    QCOMPARE(rig.controller->revision(), 3);
}

// Starts both loads before waiting for either, with a 502 for the first and a company list for the
// second. The error reaches only the first caller, and the success after it clears lastError().
void TestAppControllerCoreLoad::eachCallerGetsItsOwnOutcome()
{
    ControllerRig rig;
    rig.serveCompanies({company(3)});
    rig.signIn();
    rig.service.onSequence(GET, QStringLiteral("/api/companies"),
                           {StandInService::error(502), StandInService::json(page({company(3)}))});

    auto failing = rig.controller->loadCoreData();
    auto succeeding = rig.controller->loadCoreData();
    const auto error = awaitError<ApiError>(std::move(failing));
    await(std::move(succeeding));

    QVERIFY(error);
    QCOMPARE(error->statusCode, 502);
    QVERIFY(!rig.controller->lastError());
    QVERIFY(!rig.controller->loading());
    QCOMPARE(rig.controller->revision(), 2);
}

void TestAppControllerCoreLoad::signOutDuringLoadDropsResult()
{
    ControllerRig rig;
    rig.serveCompanies({company(3)});
    rig.signIn();
    rig.service.on(GET, QStringLiteral("/api/customers"), StandInService::json(page(documents(5))).held());
    // A failure this time, so that a late answer which still counted would leave a trace in
    // lastError().
    rig.service.on(GET, kInvoices, StandInService::error(500).held());

    auto load = rig.controller->loadCoreData();
    // The customers, the first page of invoices and the overdue count, which shares the invoice
    // path.
    QTRY_COMPARE(rig.service.heldCount(), 3);
    QVERIFY(rig.controller->loading());
    await(rig.controller->logout());
    rig.service.release();
    await(std::move(load));

    QVERIFY(!rig.controller->loading());
    QVERIFY(!rig.controller->lastError());
    QVERIFY(rig.controller->customers().isEmpty());
    QVERIFY(!rig.controller->selectedCompanyId());
    // Only the load of the sign-in counts; the dropped one doesn't raise the revision.
    QCOMPARE(rig.controller->revision(), 1);
    // Nothing of the ended session is written back.
    QVERIFY(!rig.storedSession());
}

// Leaves a complete list of 150 invoices pending, signs out and in again with only 2 invoices, and
// then lets the old answer through. The list of the new session must stay as it is.
void TestAppControllerCoreLoad::signOutDropsCompleteLists()
{
    ControllerRig rig;
    rig.serveCompanies({company(3)});
    rig.service.on(GET, kInvoices, documentsOf(150, true));
    rig.signIn();
    QTRY_COMPARE(rig.service.heldCount(), 1);

    await(rig.controller->logout());
    rig.service.on(GET, kInvoices, documentsOf(2));
    rig.signIn();
    QCOMPARE(rig.controller->allInvoices()->size(), 2);
    // Created after the second sign-in, so a signal could only stem from the old list.
    QSignalSpy changed(rig.controller.get(), &AppController::changed);
    rig.service.release();
    // The old list asks for its second page and ends; a later round trip comes after it.
    QTRY_COMPARE(completeListRequests(rig.service, kInvoices), 2);
    await(rig.controller->request(GET, QStringLiteral("/api/companies")));

    QCOMPARE(rig.controller->allInvoices()->size(), 2);
    QCOMPARE(changed.count(), 0);
}

// Supplies main(). The .moc include has to follow, because the class with Q_OBJECT is declared in
// this source file and not in a header.
QTEST_MAIN(TestAppControllerCoreLoad)
#include "tst_app_controller_core_load.moc"
