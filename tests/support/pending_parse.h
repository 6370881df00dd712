#pragma once

#include "core/api_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace torvana::test {

// Runs the event loop one pass at a time until a request of the client waits for its answer
// to be parsed on a worker, and stops there. The parsed answer comes back through an event
// that a later pass delivers, so with an answer that takes a few milliseconds to parse (a
// megabyte) the request is still waiting when this returns true.
inline bool untilParsePending(const ApiClient &client, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (client.pendingParses() == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents();
    return client.pendingParses() > 0;
}

} // namespace torvana::test
