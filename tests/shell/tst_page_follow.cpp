#include "core/app_controller.h"
#include "core/keyed_request.h"
#include "invoices/invoice_api.h"
#include "kit/page_directory.h"
#include "platform/navigator.h"
#include "recurring/recurring_api.h"
#include "shell/desktop_navigation.h"
#include "shell/home_shell.h"
#include "support/await.h"
#include "support/client_idle.h"
#include "support/controller_rig.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QJsonArray>
#include <QTest>

#include <functional>

using namespace torvana;
using namespace torvana::test;

namespace {

// The requests of one page's own load: the path, and where the core load asks the same path, the
// query value only the page sends.
struct FollowProbe
{
    FollowProbe(QString probePath, QString probeQueryKey = {}, QString probeQueryValue = {})
        : path(std::move(probePath)), queryKey(std::move(probeQueryKey)),
          queryValue(std::move(probeQueryValue))
    {
    }

    QString path;
    QString queryKey;
    QString queryValue;
};

int followRequestCount(const StandInService &service, const FollowProbe &probe)
{
    int count = 0;
    for (const StandInService::Request &request : service.requests(QStringLiteral("GET"), probe.path)) {
        if (!probe.queryKey.isEmpty() && request.queryValue(probe.queryKey) != probe.queryValue)
            continue;
        ++count;
    }
    return count;
}

// Every page that shows service data and follows the client's own changes, as the page directory
// builds it, with the request of its own load.
struct FollowingPage
{
    const char *name;
    std::function<QWidget *(AppController &)> build;
    FollowProbe probe;
};

const QList<FollowingPage> &followingPages()
{
    static const QList<FollowingPage> pages{
        {"invoice detail",
         [](AppController &c) { return createInvoiceDetailPage(c, 7); },
         {"/api/invoices/7"}},
        {"offer detail", [](AppController &c) { return createOfferDetailPage(c, 8); }, {"/api/offers/8"}},
        {"customer detail",
         [](AppController &c) { return createCustomerDetailPage(c, 9); },
         {"/api/customers/9"}},
        {"invoice history",
         [](AppController &c) { return createInvoiceHistoryPage(c, 7); },
         {"/api/invoices/7/timeline"}},
        {"invoice list",
         [](AppController &c) { return createInvoiceListPage(c, false); },
         {"/api/invoices", "size", "10"}},
        {"offer list",
         [](AppController &c) { return createOfferListPage(c, false); },
         {"/api/offers", "size", "10"}},
        {"customer list",
         [](AppController &c) { return createCustomerListPage(c, false); },
         {"/api/customers", "size", "10"}},
        {"dunning",
         [](AppController &c) { return createDunningPage(c, false); },
         {"/api/dunning/candidates"}},
        {"recurring list",
         [](AppController &c) { return createRecurringInvoiceListPage(c); },
         {"/api/recurring-invoices"}},
        {"recurring detail",
         [](AppController &c) { return createRecurringInvoiceDetailPage(c, 5); },
         {"/api/recurring-invoices/5"}},
    };
    return pages;
}

// How the change is made on another page: a kept change that succeeds, whose answer is lost (the
// service may have made it) or lands while the page under test is in front; a change that is not
// kept; or none at all.
enum class FollowChange { keptDone, keptLost, keptLandsInSight, unkept, none };

struct FollowRig : ShellWindowRig
{
    FollowRig()
    {
        applyTestLook();
        rig.serveCompanies(QJsonArray{company(1, QStringLiteral("Hofer Installationen"))});
        rig.serveDocuments(QStringLiteral("/api/invoices"), page(documents(3)));
        rig.serveDocuments(QStringLiteral("/api/offers"), page(documents(2, 10)));
        rig.signIn();
        showShell(QSize(1280, 860));
        QTRY_VERIFY(shell->findChild<DesktopNavigation *>());
        QTRY_VERIFY(!rig.controller->loading());
    }

    int requests(const FollowProbe &probe) const { return followRequestCount(rig.service, probe); }

    // Another invoice's finalisation, kept as every page keeps it.
    QCoro::Task<QJsonValue> finalizeElsewhere()
    {
        AppController &controller = *rig.controller;
        const KeyedRequestPtr request =
            keptRequest(controller, keptActionName(KeptEntity::invoice, 99, KeptAction::finalize));
        return finalizeInvoice(controller, request, QJsonObject{{"id", 99}, {"version", 1}});
    }
};

} // namespace

// A page that shows service data follows the client's changes made on other pages: out of sight,
// it loads once when it is in front again; in sight, it loads once when a kept change made
// elsewhere ends. A lost answer counts as a change (the service may have made it). With nothing
// changed it loads nothing.
class PageFollowTest : public QObject
{
    Q_OBJECT

private slots:
    void pageFollowsChangesMadeElsewhere_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("change");
        const QList<std::pair<const char *, FollowChange>> changes{
            {"kept change", FollowChange::keptDone},
            {"kept change whose answer was lost", FollowChange::keptLost},
            {"kept change landing in sight", FollowChange::keptLandsInSight},
            {"change not kept", FollowChange::unkept},
            {"nothing changed", FollowChange::none}};
        for (int index = 0; index < followingPages().size(); ++index)
            for (const auto &[what, change] : changes)
                QTest::addRow("%s, %s", followingPages().at(index).name, what) << index << int(change);
    }

    void pageFollowsChangesMadeElsewhere()
    {
        QFETCH(int, index);
        QFETCH(int, change);
        const FollowingPage &following = followingPages().at(index);
        FollowRig s;
        const auto made = FollowChange(change);
        s.rig.service.on(PATCH, QStringLiteral("/api/invoices/99/finalize"),
                         made == FollowChange::keptLost ? StandInService::dropped()
                         : made == FollowChange::keptLandsInSight
                             ? StandInService::json(QJsonObject{{"id", 99}, {"version", 2}}).held()
                             : StandInService::json(QJsonObject{{"id", 99}, {"version", 2}}));
        s.rig.service.on(PUT, QStringLiteral("/api/recurring-invoices/77/active"),
                         StandInService::json(QJsonObject{{"id", 77}, {"active", false}}));
        QWidget *page = following.build(*s.rig.controller);
        s.navigator->push(page);
        QTRY_VERIFY(page->isVisible());
        QTRY_VERIFY(s.requests(following.probe) >= 1);
        QVERIFY(waitUntilClientIdle(s.rig.controller->api()));
        const int before = s.requests(following.probe);

        // Another page above it makes the change.
        auto *other = new QWidget;
        s.navigator->push(other);
        QTRY_VERIFY(other->isVisible() && !page->isVisible());
        std::optional<QCoro::Task<QJsonValue>> landing;
        switch (made) {
        case FollowChange::keptDone:
            await(s.finalizeElsewhere());
            break;
        case FollowChange::keptLost: {
            bool lost = false;
            try {
                await(s.finalizeElsewhere());
            } catch (...) {
                lost = true;
            }
            QVERIFY(lost);
            break;
        }
        case FollowChange::keptLandsInSight:
            landing.emplace(s.finalizeElsewhere());
            QTRY_COMPARE(s.rig.service.heldCount(), 1);
            break;
        case FollowChange::unkept:
            await(setRecurringInvoiceActive(*s.rig.controller, 77, false, 1));
            break;
        case FollowChange::none:
            break;
        }
        QVERIFY(s.navigator->pop());
        QTRY_VERIFY(page->isVisible());
        if (landing) {
            // In front before the answer: nothing has changed yet; then it lands.
            QTest::qWait(100);
            QCOMPARE(s.rig.service.heldCount(), 1);
            QCOMPARE(s.requests(following.probe), before);
            s.rig.service.release();
        }
        const int expected = before + (made == FollowChange::none ? 0 : 1);
        QTRY_VERIFY2(s.requests(following.probe) >= expected,
                     qPrintable(QStringLiteral("%1 does not show the change").arg(following.name)));
        QVERIFY(waitUntilClientIdle(s.rig.controller->api()));
        QTest::qWait(50);
        QCOMPARE(s.requests(following.probe), expected);
    }
};

QTEST_MAIN(PageFollowTest)
#include "tst_page_follow.moc"
