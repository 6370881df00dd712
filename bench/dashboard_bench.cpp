// Dashboard benchmarks: the overview's figures, focus list, tasks and notices over the
// demo's sample data at benchmark size (5,000 invoices and 5,000 offers), and the proof
// that the notices of an unchanged controller are not computed again.
#include "bench_table.h"

#include "auth/auth_api.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "dashboard/dashboard_figures.h"
#include "dashboard/dashboard_focus.h"
#include "dashboard/dashboard_notifications.h"
#include "demo/demo_data.h"
#include "demo/demo_service.h"
#include "demo/demo_store.h"
#include "support/fake_stores.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace torvana;
using namespace torvana::bench;

namespace {

const QDate kDashboardBenchToday(2025, 3, 14);

demo::DemoOptions dashboardBenchOptions()
{
    demo::DemoOptions options;
    options.scale = 25;
    options.today = kDashboardBenchToday;
    return options;
}

QList<QJsonObject> firstByIdOf(QList<QJsonObject> all)
{
    std::sort(all.begin(), all.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("id")).toInteger() < b.value(QStringLiteral("id")).toInteger();
    });
    return all.mid(0, 5000);
}

struct DashboardRecords
{
    QList<QJsonObject> invoices;
    QList<QJsonObject> offers;
};

const DashboardRecords &dashboardRecords()
{
    static const DashboardRecords records = [] {
        demo::DemoStore store;
        demo::DemoData::populate(store, dashboardBenchOptions());
        return DashboardRecords{firstByIdOf(store.invoices.all()), firstByIdOf(store.offers.all())};
    }();
    return records;
}

void dashboardFigures(benchmark::State &state)
{
    const DashboardRecords &records = dashboardRecords();
    for (auto _ : state) {
        const DashboardRevenue revenue =
            computeDashboardRevenue(records.invoices, kDashboardBenchToday.year());
        benchmark::DoNotOptimize(
            buildExpectedPaymentBuckets(dashboardOpenInvoices(records.invoices), revenue.currency));
        benchmark::DoNotOptimize(dashboardRecentDocuments(records.invoices, records.offers));
        benchmark::DoNotOptimize(dashboardExpiringOffers(records.offers));
    }
}
BENCHMARK(dashboardFigures)
    ->Name("dashboard figures over 5,000 invoices and 5,000 offers")
    ->Unit(benchmark::kMillisecond);

void dashboardFocusAndTasks(benchmark::State &state)
{
    const DashboardRecords &records = dashboardRecords();
    const QList<QJsonObject> expiring = dashboardExpiringOffers(records.offers);
    for (auto _ : state) {
        benchmark::DoNotOptimize(buildDashboardFocus(records.invoices, expiring, records.offers));
        benchmark::DoNotOptimize(buildDashboardTasks(records.invoices, expiring));
    }
}
BENCHMARK(dashboardFocusAndTasks)
    ->Name("dashboard focus and tasks over 5,000 invoices and 5,000 offers")
    ->Unit(benchmark::kMillisecond);

void dashboardNoticesComputed(benchmark::State &state)
{
    const DashboardRecords &records = dashboardRecords();
    for (auto _ : state)
        benchmark::DoNotOptimize(computeDashboardNotifications(records.invoices, records.offers, true));
}
BENCHMARK(dashboardNoticesComputed)
    ->Name("dashboard notices computed over 5,000 invoices and 5,000 offers")
    ->Unit(benchmark::kMillisecond);

// The same lists under the same identities: every call after the first is a memo hit.
void dashboardNoticesUnchanged(benchmark::State &state)
{
    const DashboardRecords &records = dashboardRecords();
    static const int owner = 0;
    DashboardNotificationSource source;
    source.owner = &owner;
    source.invoiceGeneration = 1;
    source.offerGeneration = 2;
    source.invoices = &records.invoices;
    source.offers = &records.offers;
    source.companyCount = 1;
    source.companyId = 1;
    benchmark::DoNotOptimize(dashboardNotifications(source));
    for (auto _ : state)
        benchmark::DoNotOptimize(dashboardNotifications(source));
}
BENCHMARK(dashboardNoticesUnchanged)
    ->Name("dashboard notices of unchanged lists (memo)")
    ->Unit(benchmark::kMicrosecond);

bool waitForDashboardBench(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A real controller signed in to the demo service in this process, with the complete
// lists loaded; then many reads of its notices without any change.
bool proveUnchangedControllerComputesNothing()
{
    demo::DemoService service(dashboardBenchOptions());
    if (!service.listen())
        return false;
    auto controller =
        std::make_unique<AppController>(std::make_shared<test::FakeSecureStorage>(),
                                        std::make_shared<test::FakePreferences>(), service.baseUrl());
    const QJsonObject answer =
        QCoro::waitFor(signInWithEmail(*controller, demo::DemoData::kDemoEmail, demo::DemoData::kPassword));
    QCoro::waitFor(controller->authenticate(answer));
    const bool loaded = waitForDashboardBench(
        [&] { return controller->allInvoices().has_value() && controller->allOffers().has_value(); }, 60000);

    const DashboardNotificationList first = dashboardNotifications(*controller);
    const quint64 before = dashboardNotificationComputations();
    constexpr int kCalls = 1000;
    QElapsedTimer timer;
    timer.start();
    bool same = true;
    for (int i = 0; i < kCalls; ++i) {
        same = same && dashboardNotifications(*controller).get() == first.get();
        benchmark::DoNotOptimize(unreadDashboardNotifications(*controller));
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    const quint64 recomputed = dashboardNotificationComputations() - before;
    const bool ok = loaded && same && recomputed == 0;
    printRow(QStringLiteral("notices recomputed by an unchanged controller, %1 reads (%2 invoices)")
                 .arg(kCalls)
                 .arg(controller->dashboardInvoices().size()),
             QString::number(recomputed), QStringLiteral("0"), std::nullopt,
             ok ? QStringLiteral("ok (= 0)") : QStringLiteral("MISSED (= 0)"));
    printRow(QStringLiteral("bell count of an unchanged controller, per read"), millis(ms / kCalls));

    controller->dispose();
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    controller.reset();
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Austria));
    Clock::setNowForTesting(QDateTime(kDashboardBenchToday, QTime(9, 30)));
    (void)dashboardRecords(); // built once, outside every figure

    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return proveUnchangedControllerComputesNothing() ? 0 : 1;
}
