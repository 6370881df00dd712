#include "e2e/chaos_soak.h"
#include "platform/display_settings.h"
#include "support/pinned_instants.h"

#include <QtTest>

using namespace torvana;
using namespace torvana::test;

// A short chaos run per seed: the real client against the demo as a process of its own, faults
// on its requests, and the checks against the demo's store after every step. A failure prints
// the seed and the steps; `scripts/soak --chaos 5 <seed>` replays it at length.
class TestChaosSoak : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DisplaySettings::instance().setReduceMotion(true); }

    void everyCheckHolds_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("share");
        // Invalid: the machine's clock; else the instant both clocks are pinned to.
        QTest::addColumn<QDateTime>("pinnedAt");
        // TORVANA_CHAOS_SEED (and TORVANA_CHAOS_STEPS) replay one seed here instead.
        if (qEnvironmentVariableIsSet("TORVANA_CHAOS_SEED")) {
            const quint32 seed = qEnvironmentVariable("TORVANA_CHAOS_SEED").toUInt();
            const int steps = qEnvironmentVariableIntValue("TORVANA_CHAOS_STEPS");
            QTest::addRow("seed %u", seed) << seed << (steps > 0 ? steps : 10) << -1 << QDateTime();
            return;
        }
        // Each seed first runs a third of the kinds of step (every third kind from its share on),
        // so that the three draw every kind between them, then steps drawn from the seed.
        QTest::newRow("seed 1") << 1u << 3 << 0 << QDateTime();
        QTest::newRow("seed 2") << 2u << 3 << 1 << QDateTime();
        // One seed at a pinned instant of the time matrix: a morning, when the seed's times of the
        // day once lay ahead of the demo's clock.
        const PinnedInstant pinned = pinnedInstant(kPinnedWeekday, QTime(12, 0));
        QTest::addRow("seed 10 at %s", pinned.name.constData()) << 10u << 3 << 2 << pinned.at;
    }

    void everyCheckHolds()
    {
        QFETCH(quint32, seed);
        QFETCH(int, steps);
        QFETCH(int, share);
        QFETCH(QDateTime, pinnedAt);
        ChaosDemo demo;
        QVERIFY2(demo.start(QStringLiteral(TORVANA_DEMO_SERVICE_PROGRAM), 1, pinnedAt),
                 "the demo service does not start");
        QString report;
        {
            JourneyRig rig(demo.baseUrl(), QSize(1280, 860), pinnedAt);
            ChaosEngine engine(rig, demo, seed);
            if (qEnvironmentVariableIsSet("TORVANA_CHAOS_VERBOSE"))
                engine.setLog([](const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });
            // Every step runs, so that a failure shows all that differed in the run.
            if (engine.signIn()) {
                if (share >= 0)
                    engine.warmUp(share, 3);
                for (int step = 0; step < steps; ++step)
                    engine.step();
            }
            report = engine.report();
            QVERIFY2(engine.held(), qPrintable(report));
        }
    }
};

QTEST_MAIN(TestChaosSoak)
#include "tst_chaos_soak.moc"
