#include "support/document_list_bench.h"

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/list_page_loading.h"
#include "documents/document_list_page.h"
#include "support/client_idle.h"
#include "support/controller_rig.h"
#include "support/frame_probe.h"
#include "support/shell_window_rig.h"
#include "support/sliced_filter_run.h"
#include "support/test_look.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <limits>

namespace torvana::test {

QList<QJsonObject>
documentBenchRecords(int count, const QString &numberKey, const QString &numberPrefix, const QString &dateKey,
                     const std::function<void(int index, QDate date, QJsonObject &record)> &own)
{
    static const QStringList names{"Tischlerei Holz", "Bäckerei Mayr", "Gasthof Post",
                                   "Elektro Wagner",  "Anna Huber",    "Installateur Gruber",
                                   "Weingut Berger"};
    QList<QJsonObject> records;
    for (int i = 1; i <= count; ++i) {
        const QDate date = QDate(2026, 3, 1).addDays(-(i % 420));
        QJsonObject record{{"id", i},
                           {numberKey, numberPrefix + QStringLiteral("%1").arg(i, 5, 10, QChar('0'))},
                           {"customerName", names.at(i % names.size())},
                           {"customerEmail", QStringLiteral("kunde%1@example.at").arg(i)},
                           {dateKey, date.toString(Qt::ISODate)},
                           {"grossAmount", (i * 37 % 5000) + 0.5},
                           {"currency", "EUR"},
                           {"version", 1}};
        own(i, date, record);
        records.append(record);
    }
    return records;
}

QString documentBenchFilter(const StandInService::Request &request, const QString &key)
{
    return request.query.hasQueryItem(key) ? request.queryValue(key) : QStringLiteral("ALL");
}

DocumentListBenchCase::DocumentListBenchCase(const QString &benchNoun, const QString &keyPrefix,
                                             const QString &listPath)
    : noun(benchNoun), path(listPath), searchKey(keyPrefix + QStringLiteral("-search")),
      defaultSort(keyPrefix + QStringLiteral("Date,desc"))
{
}

void runDocumentListBench(const DocumentListBenchCase &bench)
{
    applyTestLook();
    Clock::setNowForTesting(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    const QList<QJsonObject> &all = bench.records;
    // The stand-in runs in this thread: its answers are worked out before the clock
    // runs, so that only the client's work is measured. They outlive the rig whose
    // service answers with them.
    QHash<QString, QJsonObject> answers;
    auto answerFor = [&bench, &answers](const QUrlQuery &query) {
        auto pairs = query.queryItems(QUrl::FullyDecoded);
        std::sort(pairs.begin(), pairs.end());
        QString key;
        for (const auto &[name, value] : pairs)
            key += name + '=' + value + '&';
        if (answers.contains(key))
            return answers.value(key);
        StandInService::Request request;
        request.query = query;
        const QString sort = request.queryValue("sort");
        const DocumentListLocalRules rules = bench.find(request, sort.isEmpty() ? bench.defaultSort : sort);
        const QList<QJsonObject> found = filterAndSortRecords(bench.records, rules.keep, rules.compare);
        const int size = std::max(1, request.queryValue("size").toInt());
        const int page = request.queryValue("page").toInt();
        QJsonArray items;
        for (const QJsonObject &item : found.mid(qsizetype(page) * size, size))
            items.append(item);
        const QJsonObject answer{{"content", items}, {"totalElements", found.size()}};
        answers.insert(key, answer);
        return answer;
    };
    ShellWindowRig s;
    s.rig.serveCompanies(QJsonArray{company(1, "Tischlerei Holz")});
    if (bench.prepare)
        bench.prepare(s);
    s.rig.service.on(GET, bench.path, [&answerFor](const StandInService::Request &request) {
        return StandInService::json(answerFor(request.query));
    });
    s.rig.signIn();
    DocumentListPage *page = bench.makePage(*s.rig.controller);
    s.showPage(page, QSize(1280, 900));
    // A check that fails leaves no work behind: the window goes with the page, and what the
    // page still had running (a request, a filter across turns) ends, instead of being found at
    // exit by the leak checker, record by record.
    const auto endRun = qScopeGuard([&s] {
        s.window.reset();
        // Only a wait: what is still running after it shows at exit as a leak.
        waitUntilClientIdle(s.rig.controller->api());
    });

    // The figures are reported, not held to a time: that is what scripts/bench does, in a
    // release build. The waits here only guard against a hang.
    constexpr int kListBenchHangMs = 240000;
    // Loading: the first page of the service.
    QElapsedTimer load;
    load.start();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && page->pageResult().totalItems > 100, kListBenchHangMs);
    QTRY_COMPARE_WITH_TIMEOUT(page->pageResult().items.size(), 10, kListBenchHangMs);
    const qint64 loadMs = load.elapsed();

    // What the controller reads in the background would count as the client's frames. It asks
    // for several pages at once, so it is done when none is in flight for a few turns.
    if (bench.settle)
        bench.settle(s);
    QVERIFY(waitUntilClientIdle(s.rig.controller->api()));

    // Filtering on the device: what a failed load does with the core records, here with all of them.
    QElapsedTimer local;
    local.start();
    const DocumentListLocalRules &rules = bench.deviceRules;
    const auto fallbackPage = [&rules](const QList<QJsonObject> &records, int page) {
        return PageResult::fromItems(filterAndSortRecords(records, rules.keep, rules.compare), page);
    };
    const PageResult fallback = fallbackPage(all, 3);
    const qint64 localFilterMs = local.elapsed();
    QCOMPARE(fallback.items.size(), 10);
    // The page filters across turns of the event loop: the same page, and no frame waits for all of it.
    const SlicedFilterRun sliced = runSlicedFilter([&rules, &all] {
        const std::function<bool()> alwaysWanted = [] { return true; };
        return filterAndSortRecordsInSlices(all, rules.keep, rules.compare, alwaysWanted);
    });
    QVERIFY(sliced.ended);
    QVERIFY(sliced.found.has_value());
    const qint64 slicedFrameMs = sliced.longestFrameMs;
    const PageResult slicedPage = PageResult::fromItems(*sliced.found, 3);
    QCOMPARE(slicedPage.items, fallback.items);
    QCOMPARE(slicedPage.totalItems, fallback.totalItems);
    // The core records are one page: filtering them is what happens at a redraw.
    local.restart();
    fallbackPage(all.mid(0, 100), 0);
    const qint64 coreFilterMs = local.elapsed();

    // Repainting a page of cards, and the frames while a search loads the next page.
    // The least of a few runs: other work on a shared machine only ever adds to a run.
    qint64 repaintMs = std::numeric_limits<qint64>::max();
    s.window->grab();
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer paint;
        paint.start();
        s.window->grab(); // paints every view of the page once
        repaintMs = std::min(repaintMs, paint.elapsed());
    }
    qint64 longestFrameMs = std::numeric_limits<qint64>::max();
    for (const QString &term :
         {QStringLiteral("Gruber"), QStringLiteral("Berger"), QStringLiteral("Wagner")}) {
        QUrlQuery next;
        const QString sort = bench.defaultSort;
        for (const auto &[name, value] :
             {std::pair{QStringLiteral("companyId"), QStringLiteral("1")},
              std::pair{QStringLiteral("year"), QStringLiteral("2026")},
              std::pair{QStringLiteral("sort"), sort}, std::pair{QStringLiteral("page"), QStringLiteral("0")},
              std::pair{QStringLiteral("size"), QStringLiteral("10")}})
            next.addQueryItem(name, value);
        next.addQueryItem("search", term);
        answerFor(next);
        FrameProbe probe;
        page->findChild<QLineEdit *>(bench.searchKey)->setText(term);
        QTRY_VERIFY_WITH_TIMEOUT(
            !page->isLoading() &&
                page->pageResult().items.value(0).value("customerName").toString().contains(term),
            kListBenchHangMs);
        QTest::qWait(50);
        longestFrameMs = std::min(longestFrameMs, probe.longest);
    }

    qInfo("5000 %s: first page %lld ms, device filter of all 5000 %lld ms in one go, %lld ms the "
          "longest frame in slices, of a core page %lld ms, "
          "repaint %lld ms, longest frame during a search %lld ms (budget %lld ms)",
          qPrintable(bench.noun), loadMs, localFilterMs, slicedFrameMs, coreFilterMs, repaintMs,
          longestFrameMs, kFrameBudgetMs);
    // Held to the frame budget only when asked for (TORVANA_STRICT_FRAMES, on a quiet machine).
    if (strictFrames()) {
        const qint64 frameLimit = frameLimitMs();
        QVERIFY2(repaintMs <= frameLimit, qPrintable(QString::number(repaintMs)));
        QVERIFY2(slicedFrameMs <= kFrameBudgetMs, qPrintable(QString::number(slicedFrameMs)));
        QVERIFY2(coreFilterMs <= kFrameBudgetMs, qPrintable(QString::number(coreFilterMs)));
        QVERIFY2(longestFrameMs <= frameLimit, qPrintable(QString::number(longestFrameMs)));
    }
}

} // namespace torvana::test
