#pragma once

#include "support/await.h"
#include "support/frame_probe.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QList>
#include <QTest>

#include <functional>
#include <optional>

namespace torvana::test {

// A filter that works across turns of the event loop, started while a probe watches the
// frames and run to its end: its longest frame and what it found.
struct SlicedFilterRun
{
    bool ended = false;
    qint64 longestFrameMs = 0;
    std::optional<QList<QJsonObject>> found;
};

inline SlicedFilterRun
runSlicedFilter(const std::function<QCoro::Task<std::optional<QList<QJsonObject>>>()> &start)
{
    SlicedFilterRun run;
    FrameProbe probe;
    QCoro::Task<std::optional<QList<QJsonObject>>> slicing = start();
    // QTest::qWait runs an event loop; qWaitFor would sleep between its rounds, and the probe
    // would count those sleeps as frames.
    // Only a guard against a hang: under the sanitizers on a loaded machine the slices of five
    // thousand records have taken longer than five seconds.
    const QDeadlineTimer deadline(240000);
    while (!slicing.isReady() && !deadline.hasExpired())
        QTest::qWait(50);
    run.ended = slicing.isReady();
    QTest::qWait(20);
    run.longestFrameMs = probe.longest;
    if (run.ended)
        run.found = await(std::move(slicing));
    return run;
}

} // namespace torvana::test
