// The main() of a folder's test executable: "tests_<folder> tst_<topic> [Qt Test options]"
// runs that one test file's class in this process.
#include "support/test_registry.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <ctime>
#include <vector>

int main(int argc, char *argv[])
{
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const torvana::test::TestEntryPoint run = torvana::test::findTestEntry(name);
    if (!run) {
        QTextStream err(stderr);
        err << (name.isEmpty() ? QStringLiteral("No test named.")
                               : QStringLiteral("No test \"%1\".").arg(name))
            << "\nUsage: " << argv[0] << " <test> [Qt Test options]\nTests:\n";
        for (const QString &known : torvana::test::registeredTestNames())
            err << "  " << known << '\n';
        return 2;
    }
    // Each test program gets a home of its own, so that files the client saves (the documents
    // folder), its settings and its caches never meet those of a program running beside it,
    // nor the user's. Fontconfig reads the system's font cache, which the package keeps, so an
    // empty cache of its own costs it nothing.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/torvana-test-home-XXXXXX"));
    if (!home.isValid()) {
        QTextStream(stderr) << "No temporary home: " << home.errorString() << '\n';
        return 2;
    }
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral(".cache")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral(".local/share")).toLocal8Bit());
#ifdef TORVANA_TEST_ZONE
    // The folders whose tests pin the clocks to Vienna's hours (the journeys, the demo's own) run
    // in Vienna's zone, before anything reads the zone: the client's day and the demo's follow the
    // machine's zone, and the demo run as a process of its own inherits it.
    qputenv("TZ", TORVANA_TEST_ZONE);
    tzset();
#endif

    // Qt Test reads the remaining options as if the test were the program.
    std::vector<char *> args;
    args.push_back(argv[0]);
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    int count = int(args.size()) - 1;
    return run(count, args.data());
}
