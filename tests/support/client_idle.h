#pragma once

namespace torvana {
class ApiClient;
}

namespace torvana::test {

// Turns the event loop until the client has no request in flight and no answer waiting for
// its parse, for several turns in a row; false when that does not come within two minutes (a hang).
// Whatever the client sends on the answers it got (a repeat, a follow-up) has been sent and
// answered by then, so "nothing more was sent" is read after it, not after a fixed wait.
// Work a timer starts later is the page's own: a test waits for that timer.
bool waitUntilClientIdle(const ApiClient &client);

} // namespace torvana::test
