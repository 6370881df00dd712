#pragma once

#include <QString>

// The tests of one folder share one executable; each test file registers its entry point
// under its own file name ("tst_formatting"), and the executable's first argument picks it.
namespace torvana::test {

using TestEntryPoint = int (*)(int argc, char *argv[]);

struct TestEntry
{
    TestEntry(const char *sourceFile, TestEntryPoint run);
};

// The entry registered for a test name, or nullptr.
TestEntryPoint findTestEntry(const QString &name);
// Every registered test name, sorted.
QStringList registeredTestNames();

} // namespace torvana::test

// Replaces Qt Test's generated main(): QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN
// register the test instead, with the same application set-up. The names carry the test
// class, so that several test files can share one translation unit.
#ifdef QTEST_MAIN_WRAPPER
#undef QTEST_MAIN_WRAPPER
#endif
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                  \
    namespace {                                                                                              \
    int torvanaRun##TestObject(int argc, char *argv[])                                                       \
    {                                                                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        __VA_ARGS__                                                                                          \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }                                                                                                        \
    const torvana::test::TestEntry torvanaEntry##TestObject(__FILE__, &torvanaRun##TestObject);              \
    }
