#include "core/app_controller.h"
#include "core/clock.h"
#include "documents/document_files.h"
#include "kit/data_list_error.h"
#include "kit/entity_card.h"
#include "kit/list_filter_chip_bar.h"
#include "kit/list_filter_sheet.h"
#include "kit/sheet_choice_chip.h"
#include "kit/snack_messenger.h"
#include "kit/text_label.h"
#include "offers/offer_list_page.h"
#include "offers/offer_list_rules.h"
#include "support/await.h"
#include "support/client_idle.h"
#include "support/controller_rig.h"
#include "support/document_list_rig.h"
#include "support/json_fixture.h"
#include "support/screenshot.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

const QString kOffers = QStringLiteral("/api/offers");
const QSize kDesktop = kDocumentListDesktop;
const QSize kHandset = kDocumentListHandset;

// An empty validUntil stands for an offer without a date. Without actions the allowedActions key
// is left out altogether, which is a case of its own: such a row shows no decision buttons.
QJsonObject offer(qint64 id, const QString &status, const QString &date, const QString &validUntil,
                  const QJsonArray &actions = QJsonArray())
{
    QJsonObject made = sampleDocument(id, status, "offerDate", date, "offerNumber", "AN");
    made.insert("validUntil", validUntil);
    if (!actions.isEmpty())
        made.insert("allowedActions", actions);
    return made;
}

// What a company has in March 2026: sent, expiring, expired, accepted, drafts, over two months.
QList<QJsonObject> sampleOffers()
{
    // EXPIRED is worked out, not stored: offer 3 is SENT with its date passed and counts as
    // expired, while offer 6 is past its date too but stays DECLINED. The ids run from newest to
    // oldest offer date, so 1 to 6 is also the default order.
    return {offer(1, "SENT", "2026-03-04", "2026-03-18", QJsonArray{"ACCEPT", "DECLINE"}),
            offer(2, "DRAFT", "2026-03-02", ""),
            offer(3, "SENT", "2026-02-20", "2026-03-01", QJsonArray{"ACCEPT", "DECLINE"}),
            offer(4, "ACCEPTED", "2026-02-11", "2026-03-11"),
            offer(5, "SENT", "2026-02-05", "2026-04-30", QJsonArray{"ACCEPT", "DECLINE"}),
            offer(6, "DECLINED", "2026-01-15", "2026-02-15")};
}

// The validity totals: every offer of the year, the open ones, and those that expire soon.
DocumentListRig::Answer offerTotalsAnswer(int all, int active, int expiring)
{
    // A request without a validity asks for the total of all offers. Any value other than ACTIVE
    // gets the expiring count, so a wrong validity has to be caught by checking the requests
    // themselves.
    return [all, active, expiring](const StandInService::Request &request) {
        const QString validity = request.queryValue("validity");
        return documentCountAnswer(validity.isEmpty() ? all : (validity == "ACTIVE" ? active : expiring));
    };
}

// Fills the shared list rig with two companies and the sample offers. The constructor sets only
// defaults: a test replaces service, listAnswer or countAnswer before open() to shape the first
// load, or afterwards to shape the following ones.
struct OfferListRig : DocumentListRig
{
    OfferListRig() : DocumentListRig(kOffers)
    {
        rig.serveCompanies(QJsonArray{company(1, "Tischlerei Holz"), company(2, "Gasthof Post")});
        core = sampleOffers();
        service = sampleOffers();
        countAnswer = offerTotalsAnswer(6, 3, 1);
    }

    void open(QSize size, bool embedded = false)
    {
        // The factory stores the pointer while the page is being made, so tests can read the page
        // as soon as open() returns, before any answer has arrived.
        openList(size, [this, embedded](AppController &controller) {
            return page = new OfferListPage(controller, embedded);
        });
    }

    // Null until open() runs; a test that builds its own page has to set it before using it.
    OfferListPage *page = nullptr;
};

} // namespace

class OfferListPageTest : public QObject
{
    Q_OBJECT

private slots:
    void opensWithCoreOffersThenLoadsPageAndTotals()
    {
        OfferListRig s;
        // Id 41 is not among the core offers, so seeing it proves that the service's page has
        // replaced them.
        s.service = {offer(41, "SENT", "2026-03-05", "2026-03-19")};
        s.open(kDesktop);
        QCOMPARE(s.page->pageResult().totalItems, 6); // the core offers of this year at once
        QTRY_COMPARE(shownDocumentIds(s.page), QList<qint64>{41});
        const auto first = s.listRequests().first();
        // A blank search is left out by the request layer, as for every list.
        QCOMPARE(first.query.queryItems().size(), 5);
        QCOMPARE(first.queryValue("companyId"), "1");
        QCOMPARE(first.queryValue("page"), "0");
        QCOMPARE(first.queryValue("year"), "2026");
        QCOMPARE(first.queryValue("sort"), "offerDate,desc");
        // One count request for each validity total.
        QTRY_COMPARE(s.countRequests().size(), 3);
        QStringList validities;
        for (const auto &request : s.countRequests()) {
            QCOMPARE(request.queryValue("year"), "2026");
            QVERIFY(!request.query.hasQueryItem("search") && !request.query.hasQueryItem("status"));
            validities << request.queryValue("validity");
        }
        // The three count requests may arrive in any order, so the values are sorted before they
        // are compared.
        validities.sort();
        QCOMPARE(validities, (QStringList{"", "ACTIVE", "EXPIRING"}));
        // The totals are empty until their answers are in; value_or lets the poll go on with an
        // empty map instead of reading a missing value.
        QTRY_COMPARE(s.page->validityTotals().value_or(QMap<QString, int>()).value("ACTIVE"), 3);
    }

    void filterControlsBecomeTheQuery_data()
    {
        // Each row names the control, the value chosen in it, the query key and the value expected
        // there. Every year expects an empty value, since the key is then left out.
        addFilterQueryColumns();
        addFilterQueryRow("status", "offer-status-filter", "EXPIRED", "status", "EXPIRED");
        addFilterQueryRow("validity", "offer-validity-filter", "EXPIRING", "validity", "EXPIRING");
        addFilterQueryRow("every year sends no year", "offer-year-filter", "ALL", "year", "");
        addFilterQueryRow("sort by validity", "offer-sort", "validUntil,asc", "sort", "validUntil,asc");
    }

    void filterControlsBecomeTheQuery()
    {
        QFETCH(QString, key);
        OfferListRig s;
        s.open(kDesktop);
        chooseAndExpectQuery(s);
        if (key == "year") {
            // The totals follow the year: none of them carries one, and the tiles say so.
            QTRY_COMPARE(s.countRequests().size(), 6);
            for (const auto &request : s.countRequests().mid(3))
                QVERIFY(!request.query.hasQueryItem("year"));
            QTRY_VERIFY(s.shown<QWidget>("offer-metric-ACTIVE"));
            QVERIFY(s.shown<QWidget>("offer-metric-ACTIVE")->accessibleName().startsWith("Offen"));
        } else {
            // The other filters leave the totals alone. The pause gives a wrongly sent count
            // request time to show up before the number is checked.
            QTest::qWait(50);
            QCOMPARE(s.countRequests().size(), 3);
        }
        resetAndExpectDefaults(s);
    }

    void typingSendsOneRequestAndStaleAnswersAreDropped()
    {
        OfferListRig s;
        s.open(kDesktop);
        QTRY_COMPARE(s.listRequests().size(), 1);
        QTRY_VERIFY(!s.page->isLoading());
        answerOldSearchLate(s, [](qint64 id) { return offer(id, "SENT", "2026-01-01", ""); });
        auto *search = s.shown<QLineEdit>("offer-search");
        search->setFocus();
        QTest::keyClicks(search, "al");
        QTest::qWait(150);
        QTest::keyClicks(search, "t");
        // The wait restarts with every key: 350 ms have passed since "al", but only 200 ms since
        // "t", and still no search has gone out. The poll below then finds a single request
        // carrying the whole word.
        QTest::qWait(200);
        QCOMPARE(s.listRequests().size(), 1);
        QTRY_COMPARE(s.listRequests().size(), 2);
        QCOMPARE(s.listRequests().last().queryValue("search"), "alt");
        searchAgainAndExpectTheNewestAnswer(s, search);
    }

    // An answer changes the values of the head, not its controls: a drop-down someone is using
    // stays the same one, and the hidden reset button comes and goes.
    void anAnswerUpdatesTheHeadInPlace()
    {
        OfferListRig s;
        s.open(kDesktop);
        QTRY_VERIFY(s.shown<QWidget>("offer-card-1"));
        QTRY_VERIFY(s.page->validityTotals().has_value());
        // The pointers are kept on purpose. Comparing them after the next answer shows whether the
        // controls were kept or built anew, which equal texts would not tell.
        auto *status = s.shown<QComboBox>("offer-status-filter");
        auto *year = s.shown<QComboBox>("offer-year-filter");
        QVERIFY(status && year);
        QCOMPARE(status->itemText(0), "Alle Angebote (6)");
        QVERIFY(!s.shown<QWidget>("offer-reset-filters"));
        auto *allTile = s.shown<QWidget>("offer-metric-ALL");
        QVERIFY(allTile);
        QCOMPARE(allTile->accessibleName(), "Alle: 6");

        // Set only after the first load, so it answers the search below: one offer, sent but past
        // its date, and a total of 1.
        s.listAnswer = [](const StandInService::Request &) {
            return StandInService::json(
                documentListPage({offer(3, "SENT", "2026-02-20", "2026-03-01")}, 0, 1));
        };
        s.shown<QLineEdit>("offer-search")->setText("wagner");
        QTRY_COMPARE(shownDocumentIds(s.page), QList<qint64>{3});
        QTRY_VERIFY(!s.page->isLoading());
        QCOMPARE(s.shown<QComboBox>("offer-status-filter"), status);
        QCOMPARE(s.shown<QComboBox>("offer-year-filter"), year);
        QCOMPARE(status->itemText(0), "Alle Angebote (1)");
        // All matches are on the page, so the counts come from its rows: offer 3 counts as expired
        // by its date, and drafts drop to 0.
        QCOMPARE(status->itemText(status->findData("EXPIRED")), "Abgelaufen (1)");
        QCOMPARE(status->itemText(status->findData("DRAFT")), "Entwurf (0)");
        // Rewriting the item texts must not move the selection, or the answer would change the
        // user's filter.
        QCOMPARE(status->currentData().toString(), "ALL");
        QTRY_VERIFY(s.shown<QWidget>("offer-reset-filters"));
        QCOMPARE(s.shown<QWidget>("offer-match-count")->accessibleName(), "1 Treffer");
        QCOMPARE(s.shown<QWidget>("offer-metric-ALL"), allTile);

        // The totals change in place as well, and a tile tap selects it.
        s.countAnswer = offerTotalsAnswer(9, 4, 2);
        // The year is the same as before, so no filter change would bring new totals; the test
        // asks for them itself.
        await(s.page->loadValidityTotals(true));
        QCOMPARE(allTile->accessibleName(), "Alle: 9");
        s.press("offer-metric-ACTIVE");
        QTRY_COMPARE(s.shown<QWidget>("offer-metric-ACTIVE")->accessibleDescription(),
                     "Schaltfläche, ausgewählt");
        QCOMPARE(allTile->accessibleDescription(), "Schaltfläche");
        // Tile and drop-down are two views of one filter, so a press on the tile has to move the
        // drop-down as well.
        QCOMPARE(s.shown<QComboBox>("offer-validity-filter")->currentData().toString(), "ACTIVE");
    }

    // The first card keeps its idle size at every moment of a reload a person could see (the
    // invoice list's test tells the moments).
    void theFirstCardKeepsItsSizeThroughAReload_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("answer");
        // Two window sizes with three answers each give six rows; the tag also goes into the name
        // handed to the reload helper.
        for (const auto &[name, size] : {std::pair{"desktop", kDesktop}, std::pair{"handset", kHandset}})
            for (const char *answer : {"same rows", "more rows", "fewer rows"})
                QTest::addRow("%s, %s", name, answer) << size << QString::fromLatin1(answer);
    }

    void theFirstCardKeepsItsSizeThroughAReload()
    {
        QFETCH(QSize, size);
        QFETCH(QString, answer);
        OfferListRig s;
        s.open(size, true);
        QTRY_VERIFY(s.shown<QWidget>("offer-card-1"));
        QTRY_VERIFY(!s.page->isLoading());
        QTRY_VERIFY(s.page->validityTotals().has_value());
        // Lets the layout come to rest, so that the size compared against is the idle one.
        QTest::qWait(100);
        if (answer == "more rows")
            s.service << offer(7, "SENT", "2026-01-05", "2026-02-05") << offer(8, "DRAFT", "2026-01-04", "")
                      << offer(9, "ACCEPTED", "2026-01-02", "2026-02-02");
        else if (answer == "fewer rows")
            s.service = s.service.mid(0, 2);
        reloadWatchingTheFirstCard(s, "offer-card-",
                                   QStringLiteral("offer-list-reload-") + QTest::currentDataTag());
    }

    void aCompanySwitchDropsTheRunningAnswer()
    {
        OfferListRig s;
        s.open(kDesktop, true);
        QTRY_VERIFY(!s.page->isLoading());
        // Company 1 answers half a second late and company 2 at once, so the old company's answer
        // comes in after the new one is already shown.
        s.listAnswer = [](const StandInService::Request &request) {
            if (request.queryValue("companyId") == "1")
                return StandInService::json(documentListPage({offer(11, "SENT", "2026-03-01", "")}, 0, 1))
                    .delayed(500);
            return StandInService::json(documentListPage({offer(22, "SENT", "2026-03-01", "")}, 0, 1));
        };
        const int totalsBefore = int(s.countRequests().size());
        s.page->loadPage(0);
        QTRY_COMPARE(s.listRequests().last().queryValue("companyId"), "1");
        await(s.rig.controller->setSelectedCompany(2));
        QTRY_COMPARE(shownDocumentIds(s.page), QList<qint64>{22});
        // Outlasts the 500 ms delay. If the late answer were still accepted, offer 11 would have
        // replaced 22 by now.
        QTest::qWait(600);
        QCOMPARE(shownDocumentIds(s.page), QList<qint64>{22});
        // At least three more: one per validity total for the new company.
        QVERIFY(s.countRequests().size() >= totalsBefore + 3);
        QCOMPARE(s.countRequests().last().queryValue("companyId"), "2");
    }

    // A core load of its own (the shell's refresh, a return to the foreground) leaves the list as
    // it is, in the home shell or on its own: F5 reloads the shown list itself, and the client's own
    // changes reload it when it comes back into sight.
    void aCoreLoadLeavesTheListAsItIs_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::newRow("home shell") << true;
        QTest::newRow("own page") << false;
    }

    void aCoreLoadLeavesTheListAsItIs()
    {
        QFETCH(bool, embedded);
        OfferListRig s;
        s.open(kDesktop, embedded);
        QTRY_COMPARE(s.listRequests().size(), 1);
        QTRY_VERIFY(!s.page->isLoading());
        await(s.rig.controller->loadCoreData());
        // A reload that was merely slow to start would escape a count taken too early, so the
        // client has to be idle first.
        QVERIFY(waitUntilClientIdle(s.rig.controller->api()));
        QCOMPARE(s.listRequests().size(), 1);
    }

    // A list opened on its own while the core data loads waits for that load, then loads once.
    void anOwnPageOpenedDuringACoreLoadLoadsWhenItEnds()
    {
        OfferListRig s;
        s.rig.signIn();
        const QJsonArray companies{company(1, "Tischlerei Holz"), company(2, "Gasthof Post")};
        // Holding the companies answer keeps the core load running for as long as the test needs
        // it.
        s.rig.service.on(GET, "/api/companies", StandInService::json(test::page(companies)).held());
        // Not awaited, since this load cannot end before release() is called further down.
        s.rig.controller->loadCoreData();
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        QVERIFY(s.rig.controller->loading());
        s.page = new OfferListPage(*s.rig.controller, false);
        s.showPage(s.page, kDesktop);
        // Time enough for a list request that did not wait for the core load to show up.
        QTest::qWait(100);
        QCOMPARE(s.listRequests().size(), 0);
        // The held answer is replaced before the release; otherwise the second core load below
        // would be held as well and its await would not end.
        s.rig.serveCompanies(companies);
        s.rig.service.release();
        QTRY_VERIFY(!s.rig.controller->loading());
        QTRY_COMPARE(s.listRequests().size(), 1);
        // The waiting is good for one load only: a later core load must not start the list again.
        await(s.rig.controller->loadCoreData());
        QTest::qWait(100);
        QCOMPARE(s.listRequests().size(), 1);
    }

    void aPageBeyondTheEndShowsTheLastPage()
    {
        OfferListRig s;
        // Opening is handed over as a function, so the helper decides when the page is made and
        // starts to load.
        loadBeyondTheEndAndExpectTheLastPage(
            s, [](qint64 id) { return offer(id, "SENT", "2026-01-01", ""); }, [&s] { s.open(kDesktop); }, 3);
    }

    void unreachableServiceUsesTheCoreOffers()
    {
        OfferListRig s;
        s.listAnswer = [](const StandInService::Request &) { return StandInService::error(503); };
        // The count requests fail too, so the totals have to be worked out from the core offers.
        s.countAnswer = s.listAnswer;
        s.open(kDesktop);
        // The failure is remembered even though no error card appears, because the core offers can
        // fill the list.
        QTRY_VERIFY(s.page->hasLoadError());
        QVERIFY(!s.shown<DataListError>("offer-list-error"));
        QCOMPARE(shownDocumentIds(s.page), (QList<qint64>{1, 2, 3, 4, 5, 6}));
        // Counted on the device for the year: 3 and 5 are open offers, 1 too; 1 expires soon.
        QTRY_VERIFY(s.page->validityTotals().has_value());
        QCOMPARE(s.page->validityTotals()->value("ALL"), 6);
        QCOMPARE(s.page->validityTotals()->value("ACTIVE"), 3);
        QCOMPARE(s.page->validityTotals()->value("EXPIRING"), 1);
        // From here on the device's own rules do the filtering and sorting. Offer 6 is also past
        // its date but was declined, so only 3 is found.
        s.choose("offer-status-filter", "EXPIRED");
        QTRY_COMPARE(shownDocumentIds(s.page), QList<qint64>{3});
        s.choose("offer-status-filter", "ALL");
        s.choose("offer-sort", "grossAmount,desc");
        // The sample amounts grow with the id, so largest first turns the order round.
        QTRY_COMPARE(shownDocumentIds(s.page), (QList<qint64>{6, 5, 4, 3, 2, 1}));
        QVERIFY(s.page->hasLoadError());
    }

    void withoutCoreOffersAFailedLoadShowsTheErrorCard()
    {
        OfferListRig s;
        failedLoadWithoutCoreRecordsShowsTheError(
            s, [&s] { s.open(kDesktop); }, "offer");
    }

    void rowsOfferDecisionsOnlyWhereTheyMayBeMade()
    {
        OfferListRig s;
        // Together the five rows cover a valid offer, an expired one, one without a date that
        // allows only ACCEPT, one that lists no actions and one without a number.
        QJsonObject undated = offer(7, "SENT", "2026-03-01", "", QJsonArray{"ACCEPT"});
        QJsonObject undatedWithoutActions = offer(8, "SENT", "2026-03-01", "");
        QJsonObject unnumbered = offer(9, "DRAFT", "2026-03-01", "");
        unnumbered.remove("offerNumber");
        s.service = {offer(1, "SENT", "2026-03-04", "2026-03-18", QJsonArray{"ACCEPT", "DECLINE"}),
                     offer(3, "SENT", "2026-02-20", "2026-03-01", QJsonArray{"ACCEPT", "DECLINE"}), undated,
                     undatedWithoutActions, unnumbered};
        s.open(kDesktop);
        QTRY_VERIFY(s.shown<QWidget>("offer-card-9"));
        QVERIFY(s.shown<QPushButton>("offer-accept-1") && s.shown<QPushButton>("offer-decline-1"));
        QVERIFY(!s.shown<QPushButton>("offer-accept-3") &&
                !s.shown<QPushButton>("offer-decline-3")); // expired
        // A missing date does not make an offer expired, so its buttons follow the allowed
        // actions: ACCEPT is listed, DECLINE is not.
        QVERIFY(s.shown<QPushButton>("offer-accept-7") && !s.shown<QPushButton>("offer-decline-7"));
        QVERIFY(!s.shown<QPushButton>("offer-accept-8"));
        // Without an offer number the card falls back to the general word as its title.
        QCOMPARE(s.shown<EntityCard>("offer-card-9")->titleLabel()->text(), "Angebot");

        // Without a valid-until date the guard speaks and nothing is sent.
        s.press("offer-accept-7");
        QTRY_VERIFY(s.snacks().contains(
            QString::fromUtf8("Bitte gib ein Gültig-bis-Datum an, bevor du den Angebotsstatus änderst.")));
        // The guard steps in before the confirmation, so the user is not asked about a decision
        // that cannot be sent.
        QVERIFY(!s.shown<QWidget>("confirm-dialog"));
        QCOMPARE(s.rig.count(PATCH, "/api/offers/7/status"), 0);

        // Cancelling the confirmation sends nothing either.
        s.press("offer-decline-1");
        s.press("confirm-dialog-cancel");
        QTRY_VERIFY(!s.shown<QWidget>("confirm-dialog"));
        QCOMPARE(s.rig.count(PATCH, "/api/offers/1/status"), 0);
    }

    void aDecisionSendsTheVersion()
    {
        OfferListRig s;
        QJsonObject accepted = offer(1, "ACCEPTED", "2026-03-04", "2026-03-18");
        // The answer carries version 4 while the row on screen still has 3. The request must send
        // the 3, which lets the service notice that someone else changed the offer in between.
        accepted.insert("version", 4);
        s.rig.service.on(PATCH, "/api/offers/1/status", StandInService::json(accepted));
        s.open(kDesktop);
        s.press("offer-accept-1");
        s.press("confirm-dialog-confirm");
        QTRY_COMPARE(s.rig.count(PATCH, "/api/offers/1/status"), 1);
        const QJsonObject body =
            s.rig.service.requests(PATCH, "/api/offers/1/status").first().json().toObject();
        QCOMPARE(body.value("status").toString(), "ACCEPTED");
        QCOMPARE(body.value("version").toInt(), 3);
        QTRY_VERIFY(s.snacks().contains("Angebot wurde als angenommen markiert."));
    }

    void aConflictOnADecisionOffersToReload_data()
    {
        QTest::addColumn<bool>("reload");
        QTest::newRow("keep editing") << false;
        QTest::newRow("reload") << true;
    }

    void aConflictOnADecisionOffersToReload()
    {
        QFETCH(bool, reload);
        OfferListRig s;
        // Status 409 is the service's way of saying that the offer has moved on since the row was
        // loaded.
        s.rig.service.on(PATCH, "/api/offers/1/status",
                         StandInService::error(409, json(R"({"message":"Geändert"})")));
        s.open(kDesktop);
        QTRY_VERIFY(!s.page->isLoading());
        s.press("offer-decline-1");
        s.press("confirm-dialog-confirm");
        QTRY_COMPARE(s.rig.count(PATCH, "/api/offers/1/status"), 1);
        // The question about reloading uses the same dialog names as the confirmation before it,
        // so the buttons are pressed by the same names again.
        QTRY_VERIFY(s.shown<QWidget>("confirm-dialog"));
        // Counted while the question is open, so that only a load caused by the choice below makes
        // a difference.
        const int loads = int(s.listRequests().size());
        s.press(reload ? "confirm-dialog-confirm" : "confirm-dialog-cancel");
        QTRY_VERIFY(!s.shown<QWidget>("confirm-dialog"));
        if (reload) {
            QTRY_VERIFY(s.listRequests().size() > loads);
        } else {
            QTest::qWait(100);
            QCOMPARE(s.listRequests().size(), loads);
        }
        // The dialog takes the place of the service's message; a snack with it would report the
        // same conflict twice.
        QVERIFY(!s.snacks().contains("Geändert"));
    }

    // A decision whose answer was lost is repeated; the repeat meets the version the lost attempt
    // moved, and the stored offer shows the decision, so it is done. Until the row shows that, the
    // row is still changing: its decisions wait.
    void aRepeatedDecisionWaitsForTheStoredOffer()
    {
        OfferListRig s;
        // The first attempt loses its connection without an answer, the second meets a conflict.
        s.rig.service.onSequence(PATCH, "/api/offers/1/status",
                                 {StandInService::dropped(), StandInService::error(409)});
        QJsonObject declined = offer(1, "DECLINED", "2026-03-04", "2026-03-18");
        declined.insert("version", 4);
        // The counter is shared, because the handler may be copied and every copy has to see the
        // same count. Only the first look at the stored offer is held, which gives the test time
        // to inspect the row in between.
        auto looks = std::make_shared<int>(0);
        s.rig.service.on(GET, "/api/offers/1", [looks, declined](const StandInService::Request &) {
            StandInService::Answer answer = StandInService::json(declined);
            if ((*looks)++ == 0)
                answer.held();
            return answer;
        });
        s.open(kDesktop);
        QTRY_VERIFY(!s.page->isLoading());
        s.press("offer-decline-1");
        s.press("confirm-dialog-confirm");
        QTRY_COMPARE(s.rig.count(PATCH, "/api/offers/1/status"), 1);
        // A lost answer leaves the outcome open, so the button has to become usable again for
        // another try.
        QTRY_VERIFY(s.shown<QPushButton>("offer-decline-1") &&
                    s.shown<QPushButton>("offer-decline-1")->isEnabled());

        s.press("offer-decline-1");
        // Passes whether or not the repeat asks for confirmation again: the dialog is confirmed if
        // it appears within two seconds, and the count below shows that the request went out
        // either way.
        if (QTest::qWaitFor([&] { return s.shown<QWidget>("confirm-dialog") != nullptr; }, 2000))
            s.press("confirm-dialog-confirm");
        QTRY_COMPARE(s.rig.count(PATCH, "/api/offers/1/status"), 2);
        // The conflict makes the page fetch the stored offer, and that answer is now being held.
        QTRY_COMPARE(s.rig.service.heldCount(), 1);
        QVERIFY(s.shown<QPushButton>("offer-decline-1"));
        // Both decisions are blocked, not just the one pressed, since either would go out with a
        // version that is already outdated.
        QVERIFY(!s.shown<QPushButton>("offer-decline-1")->isEnabled());
        QVERIFY(!s.shown<QPushButton>("offer-accept-1")->isEnabled());

        s.rig.service.release();
        // The list fixture still has offer 1 as SENT, so the buttons go away because the row takes
        // over the stored, declined offer.
        QTRY_VERIFY(!s.shown<QPushButton>("offer-decline-1"));
        // The stored status is the one the user asked for, so there is no conflict left to ask
        // about, and no third request follows.
        QVERIFY(!s.shown<QWidget>("confirm-dialog"));
        QCOMPARE(s.rig.count(PATCH, "/api/offers/1/status"), 2);
    }

    void exportPagesThroughEveryOffer()
    {
        OfferListRig s;
        QList<QJsonObject> many;
        // 6000 offers at 100 per page make 60 pages. All of them ran out in July 2025, so each is
        // exported as expired although it is stored as SENT.
        for (int i = 1; i <= 6000; ++i) {
            QJsonObject made = offer(i, "SENT", "2025-06-01", "2025-07-01");
            if (i == 1) {
                // A name that a spreadsheet would run as a formula, and a missing currency, both
                // on the first row so they are easy to find in the file.
                made.insert("customerName", "=SUMME(A1:A9)");
                made.remove("currency");
            }
            many.append(made);
        }
        s.exportAnswer = [&many](const StandInService::Request &request) {
            const int page = request.queryValue("page").toInt();
            return StandInService::json(
                documentListPage(many.mid(page * 100, 100), page, int(many.size()), 100));
        };
        QString written;
        // Catches the path of the written file instead of opening it in a program; returning true
        // reports that it was opened.
        setDocumentFileOpenerForTesting([&written](const QString &path) {
            written = path;
            return true;
        });
        s.open(kDesktop);
        QTRY_VERIFY(!s.page->isLoading());
        // Each choice starts a load of its own, so the test waits for it to end before making the
        // next one and before exporting.
        s.choose("offer-year-filter", "ALL");
        QTRY_VERIFY(!s.page->isLoading());
        s.choose("offer-status-filter", "EXPIRED");
        QTRY_VERIFY(!s.page->isLoading());
        await(s.page->exportOffers());
        QCOMPARE(QFileInfo(written).fileName(), "angebote-alle.csv");
        int pages = 0;
        for (const auto &request : s.rig.service.requests(GET, kOffers))
            if (request.queryValue("size") == "100" && request.queryValue("status") == "EXPIRED") {
                ++pages;
                QVERIFY(!request.query.hasQueryItem("search"));
                QVERIFY(!request.query.hasQueryItem("year"));
            }
        QCOMPARE(pages, 60);
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // The three bytes of the byte order mark are cut off first. Skipping empty parts drops the
        // piece behind the last line break, which would otherwise count as a line.
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
        // One header line and 6000 offers.
        QCOMPARE(lines.size(), 6001);
        const QStringList first = lines.at(1).split(';');
        // The apostrophe in front makes spreadsheets take the cell as text.
        QCOMPARE(first.at(3), "'=SUMME(A1:A9)");
        // A missing currency stays an empty cell and is not filled with a default.
        QCOMPARE(first.at(7), QString());
        QCOMPARE(first.at(8), "Abgelaufen");
        // The last line belongs to the last offer, so the pages were joined in order. The year in
        // the number is a fixed part of the sample, not taken from the 2025 offer date.
        QCOMPARE(lines.at(6000).split(';').at(0), "AN-2026-6000");
        QVERIFY(s.snacks().contains("6000 Angebote exportiert."));
        QVERIFY(!s.page->isExporting());
    }

    void anExportThatWritesNothingSaysNothingWasWritten()
    {
        OfferListRig s;
        setDocumentFileOpenerForTesting([](const QString &) { return false; });
        s.open(kDesktop);
        QTRY_VERIFY(!s.page->isLoading());
        // Set after the page has loaded, so the list itself opens normally and only the export
        // finds nothing.
        s.exportAnswer = [](const StandInService::Request &) {
            return StandInService::json(documentListPage({}, 0, 0));
        };
        s.choose("offer-status-filter", "CANCELLED");
        QTRY_VERIFY(!s.page->isLoading());
        await(s.page->exportOffers());
        // An export without rows ends with its own message, and the exporting flag has to be
        // cleared on this path too.
        QTRY_VERIFY(s.snacks().contains("Keine Angebote zum Exportieren."));
        QVERIFY(!s.page->isExporting());
    }

    void handsetGroupsByMonthAndFiltersInTheSheet()
    {
        OfferListRig s;
        s.open(kHandset, true);
        QTRY_VERIFY(s.shown<QWidget>("offer-card-1"));
        QTRY_VERIFY(s.page->validityTotals().has_value());
        QTest::qWait(50);
        saveScreenshot(s.window.get(), "offer-list-handset");
        QVERIFY(!s.shown<QWidget>("offer-create")); // embedded: no create button in the header
        // Kept until the end of the test, where the same pointer shows that the chips were reused
        // and not replaced.
        auto *chipBar = s.shown<ListFilterChipBar>("offer-validity-chips");
        QVERIFY(chipBar);
        QCOMPARE(chipBar->chip("ACTIVE")->accessibleName(), "Offen, 3");

        s.press("offer-filter-summary");
        ListFilterSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = s.shown<ListFilterSheet>("offer-filter-sheet")));
        QVERIFY(sheet->chip("year", "2026")->isChosen());
        QTest::mouseClick(sheet->chip("status", "DECLINED"), Qt::LeftButton);
        QTest::mouseClick(sheet->chip("validity", "EXPIRED"), Qt::LeftButton);
        QTest::mouseClick(sheet->chip("sort", "validUntil,asc"), Qt::LeftButton);
        QTest::qWait(50);
        saveScreenshot(s.window.get(), "offer-filter-sheet-handset");
        // "Zurücksetzen" only resets the drafts; closing drops them.
        s.press("offer-filter-reset");
        QVERIFY(sheet->chip("status", "ALL")->isChosen());
        // After the reset only year and status are chosen again. The validity picked earlier is
        // gone, which is why the request below must not carry one.
        QTest::mouseClick(sheet->chip("year", "ALL"), Qt::LeftButton);
        QTest::mouseClick(sheet->chip("status", "DECLINED"), Qt::LeftButton);
        const int before = int(s.listRequests().size());
        const int totalsBefore = int(s.countRequests().size());
        s.press("offer-filter-apply");
        // Two changed filters go out as one request, because the sheet applies its drafts
        // together.
        QTRY_COMPARE(s.listRequests().size(), before + 1);
        QCOMPARE(s.listRequests().last().queryValue("status"), "DECLINED");
        QVERIFY(!s.listRequests().last().query.hasQueryItem("year"));
        QVERIFY(!s.listRequests().last().query.hasQueryItem("validity"));
        QTRY_COMPARE(s.countRequests().size(), totalsBefore + 3); // the year changed
        QTRY_VERIFY(s.shown<QWidget>("offer-result-line"));

        s.page->resetFilters();
        // The result line stood in while filters were set; with the defaults back, the chips
        // return.
        QTRY_VERIFY(s.shown<ListFilterChipBar>("offer-validity-chips"));
        auto *chips = s.shown<ListFilterChipBar>("offer-validity-chips");
        QCOMPARE(chips->selectedValue(), "ALL");
        // New totals change the counts of the same chips.
        s.countAnswer = offerTotalsAnswer(9, 4, 2);
        await(s.page->loadValidityTotals(true));
        QCOMPARE(s.shown<ListFilterChipBar>("offer-validity-chips"), chipBar);
        QCOMPARE(chipBar->chip("ACTIVE")->accessibleName(), "Offen, 4");
        QCOMPARE(chipBar->chip("ALL")->accessibleName(), "Alle, 9");
    }

    void desktopLooksFinished()
    {
        OfferListRig s;
        QJsonObject bounced = offer(5, "SENT", "2026-02-05", "2026-04-30", QJsonArray{"ACCEPT", "DECLINE"});
        bounced.insert("latestEmailDelivery",
                       QJsonObject{{"status", "BOUNCED"}, {"statusLabel", "Unzustellbar"}});
        // Index 4 is offer 5, so the bounced version takes its place without changing the order.
        // It has to be set before open() to be part of the first answer.
        s.service[4] = bounced;
        s.open(kDesktop);
        QTRY_VERIFY(s.shown<QWidget>("offer-card-1"));
        QTRY_VERIFY(s.page->validityTotals().has_value());
        QTest::qWait(50);
        saveScreenshot(s.window.get(), "offer-list-desktop");
        // With every match on the page each status carries its count.
        auto *status = s.shown<QComboBox>("offer-status-filter");
        QCOMPARE(status->itemText(0), "Alle Angebote (6)");
        QCOMPARE(status->itemText(status->findData("EXPIRED")), "Abgelaufen (1)");
    }
};

QTEST_MAIN(OfferListPageTest)
#include "tst_offer_list_page.moc"
