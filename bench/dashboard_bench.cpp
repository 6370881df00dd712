// Dashboard benchmarks: the overview's figures, focus list, tasks and notices over the
// demo's sample data at benchmark size (5,000 invoices and 5,000 offers), and the proof
// that the notices of an unchanged controller are not computed again.
#include "bench_table.h"

#include "auth/auth_api.h"
#include "core/app_controller.h"
#include "core/clock.h"
#include "core/formatting.h"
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
#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace torvana;
using namespace torvana::bench;

namespace {

// Every date rule here hangs on this day: it picks the demo data's day, the revenue year and the
// clock set in main. It is a Friday, so dayOfWeek() is 5, and the plain loop's week buckets follow
// from that.
const QDate kDashboardBenchToday(2025, 3, 14);

// Used both for the records under the timed loops and for the demo service behind the controller
// proof, so both run at the same scale and on the same day.
demo::DemoOptions dashboardBenchOptions()
{
    demo::DemoOptions options;
    options.scale = 25;
    options.today = kDashboardBenchToday;
    return options;
}

// Sorting by id before the cut makes the choice independent of the order in which the store lists
// its records. A shorter list comes back whole, since mid() stops at the end. The parameter is a
// copy, so the caller's list keeps its order.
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

// Builds the lists on the first call and hands out the same object until the process ends. Later
// code relies on those fixed addresses: the plain loop keeps pointers to single records, and the
// memo benchmark passes pointers to the lists. The store itself is gone once the lambda returns.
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
        // Revenue comes first because its currency is an input of the payment buckets below.
        const DashboardRevenue revenue =
            computeDashboardRevenue(records.invoices, kDashboardBenchToday.year());
        benchmark::DoNotOptimize(
            buildExpectedPaymentBuckets(dashboardOpenInvoices(records.invoices), revenue.currency));
        benchmark::DoNotOptimize(dashboardRecentDocuments(records.invoices, records.offers));
        benchmark::DoNotOptimize(dashboardExpiringOffers(records.offers));
    }
}
// The table pairs rows by text: "plain " plus this name must be the other benchmark's name, and
// setLimit() in main repeats it in full. Change one alone and the row loses its baseline or falls
// back to the 1.5 limit.
BENCHMARK(dashboardFigures)
    ->Name("dashboard figures over 5,000 invoices and 5,000 offers")
    ->Unit(benchmark::kMillisecond);

// The same figures with the plainest code: one pass over each list, straight field reads,
// the newest five by a partial sort; no tolerant readers, no currency other than the euro.
struct PlainDashboardFigures
{
    // Index 0 is January, so a March invoice adds to index 2.
    std::array<double, 12> monthlyGross{};
    std::array<double, 12> monthlyPaid{};
    double paidGross = 0;
    double previousGross = 0;
    // By due date: 0 is overdue, 1 the rest of this week up to Sunday, 2 the following week, 3
    // anything later.
    std::array<double, 4> buckets{};
    // These point into the DashboardRecords passed in, which must outlive the figures.
    QList<const QJsonObject *> recent;
    QList<const QJsonObject *> expiring;
};

PlainDashboardFigures plainDashboardFigures(const DashboardRecords &records, const QDate &today)
{
    PlainDashboardFigures figures;
    // Month and day are zero-padded, so comparing them as text gives calendar order; for the bench
    // day this is "03-14".
    const QString compareKey = today.toString(QStringLiteral("MM-dd"));
    const int weekday = today.dayOfWeek();
    const QString yearText = QString::number(today.year());
    const QString previousYearText = QString::number(today.year() - 1);
    std::vector<std::pair<QString, const QJsonObject *>> stamps;
    stamps.reserve(size_t(records.invoices.size() + records.offers.size()));
    for (const QJsonObject &invoice : records.invoices) {
        // lifecycleStatus wins; the older-style status field counts only when it is missing or
        // empty.
        QString status = invoice.value(QLatin1String("lifecycleStatus")).toString();
        if (status.isEmpty())
            status = invoice.value(QLatin1String("status")).toString();
        const QString date = invoice.value(QLatin1String("invoiceDate")).toString();
        const double gross = invoice.value(QLatin1String("grossAmount")).toDouble();
        // Narrower than the test for the monthly gross below, which leaves out drafts only: a
        // cancelled invoice or a credit note still adds to monthlyGross, but not to the paid sums
        // or the buckets.
        const bool receivable =
            status != QLatin1String("DRAFT") && status != QLatin1String("CANCELLED") &&
            invoice.value(QLatin1String("documentType")).toString() != QLatin1String("CREDIT_NOTE");
        const bool paid = invoice.value(QLatin1String("paymentStatus")).toString() == QLatin1String("PAID");
        if (status != QLatin1String("DRAFT")) {
            if (date.startsWith(yearText)) {
                // For "2025-03-14", mid(5, 2) gives "03", which becomes index 2.
                const int month = date.mid(5, 2).toInt() - 1;
                figures.monthlyGross[month] += gross;
                if (receivable && paid) {
                    figures.monthlyPaid[month] += gross;
                    figures.paidGross += gross;
                }
            } else if (date.startsWith(previousYearText) && date.mid(5, 5) <= compareKey) {
                // Counts the previous year only up to the same day: 2024-03-14 is in, 2024-03-15
                // is out.
                figures.previousGross += gross;
            }
        }
        if (receivable && !paid) {
            const int days = int(today.daysTo(
                QDate::fromString(invoice.value(QLatin1String("dueDate")).toString().left(10), Qt::ISODate)));
            // What is still owed: the open amount, else the gross less what was paid.
            const QJsonValue openAmount = invoice.value(QLatin1String("openAmount"));
            // A missing or non-numeric open amount takes the second branch, where a missing
            // paidAmount reads as 0 and the whole gross is owed.
            const double owed = openAmount.isDouble()
                                    ? openAmount.toDouble()
                                    : gross - invoice.value(QLatin1String("paidAmount")).toDouble();
            // On the bench Friday (weekday 5), 0 to 2 days ahead fall in bucket 1, 3 to 9 in
            // bucket 2 and 10 or more in bucket 3. An unreadable due date makes daysTo() return 0
            // and so lands in bucket 1.
            figures.buckets[days < 0 ? 0 : days <= 7 - weekday ? 1 : days <= 14 - weekday ? 2 : 3] += owed;
        }
        QString stamp = invoice.value(QLatin1String("updatedAt")).toString();
        // The loop variable is a reference, so this is the address of the list's own element and
        // stays valid after the loop.
        stamps.emplace_back(stamp.isEmpty() ? date : stamp, &invoice);
    }
    for (const QJsonObject &offer : records.offers) {
        const QString status = offer.value(QLatin1String("status")).toString();
        if (status == QLatin1String("DRAFT") || status == QLatin1String("SENT")) {
            const QDate valid =
                QDate::fromString(offer.value(QLatin1String("validUntil")).toString().left(10), Qt::ISODate);
            // An offer without a readable date gets 9999 days, beyond the window, instead of the 0
            // that daysTo() would return for an invalid date. The window includes both ends: 14 to
            // 28 March.
            const qint64 days = valid.isValid() ? today.daysTo(valid) : 9999;
            if (days >= 0 && days <= 14)
                figures.expiring.append(&offer);
        }
        QString stamp = offer.value(QLatin1String("updatedAt")).toString();
        stamps.emplace_back(stamp.isEmpty() ? offer.value(QLatin1String("offerDate")).toString() : stamp,
                            &offer);
    }
    // partial_sort needs a middle within the range, so fewer than five documents lower the count.
    const size_t wanted = std::min<size_t>(5, stamps.size());
    // Orders just the leading entries, newest first, by comparing the stamps as text; the rest
    // stay in no particular order.
    std::partial_sort(stamps.begin(), stamps.begin() + qsizetype(wanted), stamps.end(),
                      [](const auto &a, const auto &b) { return a.first > b.first; });
    for (size_t i = 0; i < wanted; ++i)
        figures.recent.append(stamps[i].second);
    return figures;
}

void plainDashboardFiguresBench(benchmark::State &state)
{
    const DashboardRecords &records = dashboardRecords();
    // The plain loop must come to the client's figures, or the comparison says nothing.
    const PlainDashboardFigures plain = plainDashboardFigures(records, kDashboardBenchToday);
    const DashboardRevenue revenue = computeDashboardRevenue(records.invoices, kDashboardBenchToday.year());
    const QList<ExpectedPaymentBucket> buckets =
        buildExpectedPaymentBuckets(dashboardOpenInvoices(records.invoices), revenue.currency);
    double plainTotal = 0;
    for (const double month : plain.monthlyGross)
        plainTotal += month;
    // Names the first figure that differs, so that a failed run says where to look.
    QString differs;
    const auto compare = [&differs](const char *what, double plainValue, double clientValue) {
        // Differences under 0.05 pass, so 100.04 matches 100.00 while 100.10 does not. Once a
        // difference is noted, later ones are ignored.
        if (differs.isEmpty() && std::abs(plainValue - clientValue) >= 0.05)
            differs = QStringLiteral("%1: plain %2, client %3")
                          .arg(QLatin1String(what))
                          .arg(plainValue)
                          .arg(clientValue);
    };
    compare("year's gross", roundMoney(plainTotal), revenue.totalGross);
    compare("paid gross", roundMoney(plain.paidGross), revenue.paidGross);
    // Compares how many offers expire, not which ones.
    compare("expiring offers", double(plain.expiring.size()),
            double(dashboardExpiringOffers(records.offers).size()));
    for (int i = 0; i < 4; ++i)
        compare("expected payments' bucket", roundMoney(plain.buckets[i]), buckets.at(i).amount);
    // After this the timed loop runs no iterations, and TableReporter drops the failed run, so the
    // client's figure is printed without a baseline.
    if (!differs.isEmpty())
        state.SkipWithError(
            ("the plain loop comes to other figures (" + differs.toStdString() + ")").c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(plainDashboardFigures(records, kDashboardBenchToday));
}
BENCHMARK(plainDashboardFiguresBench)
    ->Name("plain dashboard figures over 5,000 invoices and 5,000 offers")
    ->Unit(benchmark::kMillisecond);

void dashboardFocusAndTasks(benchmark::State &state)
{
    const DashboardRecords &records = dashboardRecords();
    // Prepared outside the loop, so finding the expiring offers is not part of this time.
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
    // Only its address matters, as the owner's identity. Being static, it stays the same when the
    // library calls this function again with other iteration counts.
    static const int owner = 0;
    DashboardNotificationSource source;
    source.owner = &owner;
    source.invoiceGeneration = 1;
    source.offerGeneration = 2;
    source.invoices = &records.invoices;
    source.offers = &records.offers;
    source.companyCount = 1;
    source.companyId = 1;
    // Fills the memo before timing starts, so the loop does not include the one real computation.
    benchmark::DoNotOptimize(dashboardNotifications(source));
    for (auto _ : state)
        benchmark::DoNotOptimize(dashboardNotifications(source));
}
BENCHMARK(dashboardNoticesUnchanged)
    ->Name("dashboard notices of unchanged lists (memo)")
    ->Unit(benchmark::kMicrosecond);

// Tests the condition before the clock, so one that already holds succeeds without handling
// events. Returns false once the timeout has passed.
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
    // Declared before the controller, so it is destroyed after it.
    demo::DemoService service(dashboardBenchOptions());
    if (!service.listen())
        return false;
    auto controller =
        std::make_unique<AppController>(std::make_shared<test::FakeSecureStorage>(),
                                        std::make_shared<test::FakePreferences>(), service.baseUrl());
    // waitFor() runs an event loop until the task ends, which keeps network traffic in this thread
    // moving meanwhile.
    const QJsonObject answer =
        QCoro::waitFor(signInWithEmail(*controller, demo::DemoData::kDemoEmail, demo::DemoData::kPassword));
    QCoro::waitFor(controller->authenticate(answer));
    // A timeout does not return here: it is carried into the final verdict, so the rows are still
    // printed, marked as missed.
    const bool loaded = waitForDashboardBench(
        [&] { return controller->allInvoices().has_value() && controller->allOffers().has_value(); }, 60000);

    const DashboardNotificationList first = dashboardNotifications(*controller);
    // Taken after the first read, which may compute, so that only the repeated reads count.
    const quint64 before = dashboardNotificationComputations();
    constexpr int kCalls = 1000;
    QElapsedTimer timer;
    timer.start();
    bool same = true;
    for (int i = 0; i < kCalls; ++i) {
        // Compares pointers, not contents: an equal list built anew would also fail.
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

    // Pending events are handled between dispose() and the destruction, while the controller still
    // exists.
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
    // Set before the records are built and the controller is created, so code reading Clock sees
    // the same day as the demo data.
    Clock::setNowForTesting(QDateTime(kDashboardBenchToday, QTime(9, 30)));
    (void)dashboardRecords(); // built once, outside every figure

    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    // The overview's figures are compared with a plain loop over the same lists; no bound is set.
    reporter.setLimit("dashboard figures over 5,000 invoices and 5,000 offers", std::nullopt);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    // The exit code reflects the controller proof alone; a missed ratio or a skipped benchmark
    // shows in the output but does not change it.
    return proveUnchangedControllerComputesNothing() ? 0 : 1;
}
