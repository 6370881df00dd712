#include "support/client_idle.h"

#include "core/api_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTest>

namespace torvana::test {

bool waitUntilClientIdle(const ApiClient &client)
{
    // An answer is handed on across a few turns (the reply's end, a parse handed back, the
    // continuation a page posts), so one idle turn does not yet say the client is done.
    constexpr int kClientIdleTurns = 5;
    // A bound for a hang, not for a loaded machine: a busy CI runner parses a large page slowly.
    QDeadlineTimer deadline(120000);
    int idleTurns = 0;
    while (idleTurns < kClientIdleTurns) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool idle = client.requestsInFlight() == 0 && client.pendingParses() == 0;
        idleTurns = idle ? idleTurns + 1 : 0;
        if (!idle)
            QTest::qWait(5); // sleeps in the loop until the network has something
    }
    return true;
}

} // namespace torvana::test
