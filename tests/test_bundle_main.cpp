// The main() of a folder's test executable: "tests_<folder> tst_<topic> [Qt Test options]"
// runs that one test file's class in this process.
#include "support/test_registry.h"

#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const torvana::test::TestEntryPoint run = torvana::test::findTestEntry(name);
    if (!run) {
        QTextStream err(stderr);
        err << (name.isEmpty() ? QStringLiteral("No test named.") : QStringLiteral("No test \"%1\".").arg(name))
            << "\nUsage: " << argv[0] << " <test> [Qt Test options]\nTests:\n";
        for (const QString &known : torvana::test::registeredTestNames())
            err << "  " << known << '\n';
        return 2;
    }
    // Qt Test reads the remaining options as if the test were the program.
    std::vector<char *> args;
    args.push_back(argv[0]);
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    int count = int(args.size()) - 1;
    return run(count, args.data());
}
