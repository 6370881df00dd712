/*
 * Keeps each test's entry point in one map, filled by TestEntry constructors before main() looks a
 * name up.
 */
#include "test_registry.h"

#include <QFileInfo>
#include <QStringList>

#include <map>

namespace torvana::test {

namespace {
std::map<QString, TestEntryPoint> &testEntries()
{
    // Built on first use, because entries register during static initialization, whose order
    // across source files is not fixed.
    static std::map<QString, TestEntryPoint> entries;
    return entries;
}
} // namespace

TestEntry::TestEntry(const char *sourceFile, TestEntryPoint run)
{
    testEntries()[QFileInfo(QString::fromLocal8Bit(sourceFile)).completeBaseName()] = run;
}

TestEntryPoint findTestEntry(const QString &name)
{
    const auto found = testEntries().find(name);
    return found == testEntries().end() ? nullptr : found->second;
}

QStringList registeredTestNames()
{
    QStringList names;
    for (const auto &entry : testEntries())
        names.append(entry.first);
    return names;
}

} // namespace torvana::test
