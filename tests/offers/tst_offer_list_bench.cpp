#include "core/app_controller.h"
#include "core/clock.h"
#include "offers/offer_list_page.h"
#include "offers/offer_list_rules.h"
#include "support/controller_rig.h"
#include "support/document_list_bench.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QTest>

using namespace torvana;
using namespace torvana::test;

namespace {

QList<QJsonObject> manyOffers(int count)
{
    static const QStringList states{"SENT", "DRAFT", "ACCEPTED", "DECLINED"};
    return documentBenchRecords(
        count, "offerNumber", "AN-", "offerDate", [](int i, QDate date, QJsonObject &offer) {
            offer.insert("validUntil", i % 9 == 0 ? QString() : date.addDays(30).toString(Qt::ISODate));
            offer.insert("status", states.at(i % states.size()));
            offer.insert("allowedActions", QJsonArray{"ACCEPT", "DECLINE"});
        });
}

// Expired offers of customers named "huber", over every year, largest amount first.
OfferListFilters offerBenchFilters()
{
    OfferListFilters filters;
    filters.search = "huber";
    filters.year = "ALL";
    filters.status = "EXPIRED";
    filters.sort = "grossAmount,desc";
    return filters;
}

} // namespace

class OfferListBenchTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        applyTestLook();
        Clock::setNowForTesting(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }

    void staysResponsiveWithFiveThousandOffers()
    {
        DocumentListBenchCase bench;
        bench.noun = "offers";
        bench.path = "/api/offers";
        bench.searchKey = "offer-search";
        bench.defaultSort = "offerDate,desc";
        bench.records = manyOffers(5000);
        bench.find = [all = bench.records](const StandInService::Request &request) {
            OfferListFilters filters;
            filters.search = request.queryValue("search");
            filters.status = request.query.hasQueryItem("status") ? request.queryValue("status") : "ALL";
            filters.validity =
                request.query.hasQueryItem("validity") ? request.queryValue("validity") : "ALL";
            filters.year = request.query.hasQueryItem("year") ? request.queryValue("year") : "ALL";
            filters.sort =
                request.queryValue("sort").isEmpty() ? "offerDate,desc" : request.queryValue("sort");
            return localOfferCandidates(all, filters);
        };
        bench.makePage = [](AppController &controller) { return new OfferListPage(controller, true); };
        bench.fallbackPage = [](const QList<QJsonObject> &records, int page) {
            return localOfferFallbackPage(records, offerBenchFilters(), page);
        };
        bench.sliced = [](const QList<QJsonObject> &records) {
            const std::function<bool()> alwaysWanted = [] { return true; };
            return localOfferCandidatesInSlices(records, offerBenchFilters(), alwaysWanted);
        };
        runDocumentListBench(bench);
    }
};

QTEST_MAIN(OfferListBenchTest)
#include "tst_offer_list_bench.moc"
