/*
 * Runs the shared document list bench on the offer page with 5000 generated offers. The bench case
 * gets the records, a function that turns a request into a filter and an order, a page factory and
 * one fixed set of device rules, and runDocumentListBench does the rest.
 */
#include "core/app_controller.h"
#include "offers/offer_list_page.h"
#include "offers/offer_list_rules.h"
#include "support/controller_rig.h"
#include "support/document_list_bench.h"
#include "support/shell_window_rig.h"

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
            // Every ninth offer, from index 0 on, has no valid-until date. The status repeats
            // every four, so each status also occurs without a date, and the pattern starts over
            // after 36 offers.
            offer.insert("validUntil", i % 9 == 0 ? QString() : date.addDays(30).toString(Qt::ISODate));
            offer.insert("status", states.at(i % states.size()));
            offer.insert("allowedActions", QJsonArray{"ACCEPT", "DECLINE"});
        });
}

} // namespace

class OfferListBenchTest : public QObject
{
    Q_OBJECT

private slots:
    void staysResponsiveWithFiveThousandOffers()
    {
        DocumentListBenchCase bench("offers", "offer", "/api/offers");
        bench.records = manyOffers(5000);
        // Filter and order are built from the request's own query with the same offer rules that
        // deviceRules uses below.
        bench.find = [](const StandInService::Request &request, const QString &sort) {
            const OfferListFilters filters{
                request.queryValue("search"), documentBenchFilter(request, "status"),
                documentBenchFilter(request, "validity"), documentBenchFilter(request, "year"), sort};
            return DocumentListLocalRules{offerLocalFilter(filters), offerLocalOrder(sort)};
        };
        bench.makePage = [](AppController &controller) { return new OfferListPage(controller, true); };
        // Expired offers of customers named "huber", over every year, largest amount first.
        const OfferListFilters device{"huber", "EXPIRED", "ALL", "ALL", "grossAmount,desc"};
        bench.deviceRules = {offerLocalFilter(device), offerLocalOrder(device.sort)};
        runDocumentListBench(bench);
    }
};

QTEST_MAIN(OfferListBenchTest)
#include "tst_offer_list_bench.moc"
