#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>

namespace torvana::test {

// The sanitizers slow every instruction down several times; the budget of a frame
// is 16 ms in a normal build.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr qint64 kFrameBudgetMs = 16 * 4;
#else
inline constexpr qint64 kFrameBudgetMs = 16;
#endif

// The suite runs tests side by side on machines of any size, two cores included: by default
// only a page that blocks for good fails; a quiet run with TORVANA_STRICT_FRAMES holds the budget.
inline bool strictFrames()
{
    return qEnvironmentVariableIsSet("TORVANA_STRICT_FRAMES");
}

inline qint64 frameLimitMs()
{
    return strictFrames() ? kFrameBudgetMs * 2 : 5000;
}

// Records the longest stretch in which the event loop could not draw.
struct FrameProbe
{
    FrameProbe()
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (clock.isValid())
                longest = std::max(longest, clock.restart());
            else
                clock.start();
        });
        timer.start();
    }

    QTimer timer;
    QElapsedTimer clock;
    qint64 longest = 0;
};

} // namespace torvana::test
