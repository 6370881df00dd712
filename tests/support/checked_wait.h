#pragma once

#include <QTest>

#include <source_location>
#include <utility>

namespace torvana::test {

// QTest::qWaitFor for a helper that returns a value and so cannot use QVERIFY: when the time
// runs out, the running test fails with `what` at the helper's line, and the helper returns
// as it would have (its caller's next checks then meet what was not there).
template <typename Predicate>
bool waitForOrFail(Predicate predicate, const char *what, int timeoutMs = 5000,
                   std::source_location where = std::source_location::current())
{
    const bool reached = QTest::qWaitFor(std::move(predicate), timeoutMs);
    return QTest::qVerify(reached, "QTest::qWaitFor(...)", what, where.file_name(), int(where.line()));
}

} // namespace torvana::test
