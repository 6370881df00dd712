// The soak run: the real client against the demo service (a process of its own, scale 25),
// driven through the main journeys round after round for the given minutes. After each round
// it samples its own resident memory, heap and open descriptors, prints a table, and fails when
// memory keeps growing after the first rounds or a descriptor leaks.
#include "heap_peak.h"

#include "demo/demo_data.h"
#include "e2e/chaos_soak.h"
#include "e2e/journey_invoice_steps.h"
#include "invoices/invoice_detail_page.h"
#include "offers/offer_detail_page.h"
#include "offers/offer_editor_page.h"
#include "tools/live_chat_page.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <malloc.h>

#include <cstdio>
#include <functional>
#include <optional>

using namespace torvana;
using namespace torvana::test;

namespace {

// Milliseconds for a single wait, not for a whole step: listAndDetail waits several times in a
// row, so a failing step can take a multiple of this.
constexpr int kSoakStepTimeoutMs = 30000;
// The round whose figures the later ones are held to: the first rounds fill caches.
constexpr int kSoakReferenceRound = 3;
// A fraction, and the limit itself already fails: from 400 MiB, 419 passes and 420 does not. It is
// applied to resident memory; heap figures are only printed.
constexpr double kSoakGrowthLimit = 0.05;
// Inclusive, unlike the growth limit: from 40 descriptors, 42 passes and 43 fails.
constexpr int kSoakDescriptorTolerance = 2;

// One row of the printed table. The verdicts compare two or three of these, so samples are
// comparable only when taken after the same kind of settling.
struct SoakSample
{
    // Rounds count from 1; 0 marks a sample taken outside them, as after sign-in or for the fresh
    // client.
    int round = 0;
    double minutes = 0;
    double rssMiB = 0;
    double heapMiB = 0;
    int descriptors = 0;
    // Filled in by runSoak after sampling; the chaos run leaves it 0 and reports a broken check on
    // its own.
    int failedSteps = 0;
    double roundSeconds = 0;
};

// Takes the resident size from the kernel's status text and answers 0 when the file or the line
// cannot be read.
double soakRssMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The kernel gives the value in kB: "VmRSS:  204800 kB" is cut to "204800 kB", then to
        // "204800", and comes out as 200 MiB.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Counts the entries under /proc/self/fd. The System filter matters: without it QDir leaves out
// sockets, pipes and devices, and a leaked connection would not be seen.
int soakDescriptorCount()
{
    // The listing's own descriptor is counted in every sample alike.
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

// What a round leaves: the process's memory and descriptors after it, and its time.
SoakSample soakRoundSample(int round, const QElapsedTimer &clock, const QElapsedTimer &roundClock)
{
    // Call this after soakSettle, or objects still waiting for deletion count as held. The round's
    // time therefore includes that settling.
    SoakSample sample;
    sample.round = round;
    sample.minutes = double(clock.elapsed()) / 60000.0;
    sample.rssMiB = soakRssMiB();
    // This driver leaves counting on from process start, so the figure is the bytes in use and not
    // a difference over a scope.
    sample.heapMiB = double(bench::heapInUse()) / 1048576.0;
    sample.descriptors = soakDescriptorCount();
    sample.roundSeconds = double(roundClock.elapsed()) / 1000.0;
    return sample;
}

// Lets posted deletes and queued answers run, so a sample sees what the pages left behind.
void soakSettle(int ms)
{
    // The order matters: the wait lets timers and network answers run, the explicit send then
    // carries out deleteLater calls, and the last pass handles whatever those destructors posted.
    QTest::qWait(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Owns the service for the length of a run. Destroying a QProcess kills a child that still runs,
// so an early return from runSoak leaves no service behind.
struct SoakDemo
{
    QProcess process;
    QString baseUrl;
};

// Starts the service and reads its standard output until it names its address; answers false when
// none came.
bool startSoakDemo(SoakDemo &demo, const QString &program)
{
    demo.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 leaves the choice of a free port to the system, so runs side by side do not collide;
    // the real port is known only from the service's output.
    demo.process.start(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--scale"),
                                 QStringLiteral("25")});
    static const QRegularExpression announced(QStringLiteral("on (http://127\\.0\\.0\\.1:[0-9]+)"));
    QByteArray seen;
    QElapsedTimer waited;
    waited.start();
    // Ends on the first address, after two minutes, or as soon as the process is gone, so a
    // program that cannot start does not use up the whole time. The short read wait below keeps
    // these checks running.
    while (demo.baseUrl.isEmpty() && waited.elapsed() < 120000 &&
           demo.process.state() != QProcess::NotRunning) {
        demo.process.waitForReadyRead(500);
        seen += demo.process.readAllStandardOutput();
        const QRegularExpressionMatch match = announced.match(QString::fromUtf8(seen));
        if (match.hasMatch())
            demo.baseUrl = match.captured(1);
    }
    return !demo.baseUrl.isEmpty();
}

// One round of journeys; each step answers whether it reached its page and left it again.
class SoakJourneys
{
public:
    // The rig is held by reference and must outlive this object; the dwell is in milliseconds.
    SoakJourneys(JourneyRig &rig, int dwellMs) : m_rig(rig), m_dwellMs(dwellMs) {}

    // Must succeed before the first round: it fills in the login form and then waits until home
    // shows with both lists loaded, so that loading them is not mistaken for growth.
    bool signIn()
    {
        if (!waitFor([&] { return m_rig.shown(QStringLiteral("login-form")) != nullptr; }))
            return false;
        if (!typeInto(QStringLiteral("auth-email"), demo::DemoData::kDemoEmail) ||
            !typeInto(QStringLiteral("auth-password"), demo::DemoData::kPassword) ||
            !clickIfShown(QStringLiteral("login-submit")))
            return false;
        // The complete lists are in before the first round starts.
        AppController &controller = m_rig.controller();
        return waitFor(
            [&] {
                // While a total is unknown, value_or(1) asks for at least one record, so an empty
                // list does not pass as complete. A known total of 0 is met by an empty list.
                return m_rig.mode() == QLatin1String("home") && !controller.loading() &&
                       controller.allInvoices() && controller.allOffers() &&
                       controller.allInvoices()->size() >= controller.invoiceTotal().value_or(1) &&
                       controller.allOffers()->size() >= controller.offerTotal().value_or(1);
            },
            180000);
    }

    // Runs every journey once; answers the names of the steps that failed.
    QStringList round(int number)
    {
        QStringList failed;
        // A failed step does not end the round: its name is noted and the client is led back home,
        // so the next step does not start on a page left open. The settling follows success and
        // failure alike.
        const auto step = [&](const QString &name, const std::function<bool()> &run) {
            if (!run()) {
                failed << name;
                backToHome();
            }
            soakSettle(200);
        };
        step(QStringLiteral("overview"),
             [&] { return openTab(QStringLiteral("Übersicht"), QStringLiteral("overview-body")); });
        step(QStringLiteral("invoice list and detail"), [&] {
            return listAndDetail(QStringLiteral("Rechnungen"), QStringLiteral("invoice-search"),
                                 QStringLiteral("invoice"), number, [this] {
                                     // The page can show before its data is in, so being visible
                                     // is not enough; a null page simply means waiting on.
                                     auto *page = m_rig.shown<InvoiceDetailPage>(
                                         QStringLiteral("invoice-detail-page"));
                                     return page && !page->isLoading();
                                 });
        });
        step(QStringLiteral("offer list and detail"), [&] {
            return listAndDetail(QStringLiteral("Angebote"), QStringLiteral("offer-search"),
                                 QStringLiteral("offer"), number, [this] {
                                     auto *page =
                                         m_rig.shown<OfferDetailPage>(QStringLiteral("offer-detail-page"));
                                     return page && !page->isLoading();
                                 });
        });
        step(QStringLiteral("customer list and detail"), [&] {
            return listAndDetail(
                QStringLiteral("Kunden"), QStringLiteral("customer-search"), QStringLiteral("customer"),
                number, [this] { return m_rig.shown(QStringLiteral("customer-detail-page")) != nullptr; });
        });
        step(QStringLiteral("invoice editor, discarded"), [&] { return invoiceEditorDiscarded(); });
        step(QStringLiteral("offer editor, discarded"), [&] { return offerEditorDiscarded(); });
        step(QStringLiteral("customer editor, saved"), [&] { return customerSaved(number); });
        step(QStringLiteral("live chat"), [&] { return liveChat(); });
        // Ends the round on the overview, so each round's sample is taken with the same page in
        // front.
        step(QStringLiteral("home"),
             [&] { return openTab(QStringLiteral("Übersicht"), QStringLiteral("overview-body")); });
        return failed;
    }

private:
    // Keeps the event loop running while it polls the condition, which the client needs to make
    // progress, as it lives in this same thread. Conditions are evaluated many times and must bear
    // that.
    static bool waitFor(const std::function<bool()> &done, int timeoutMs = kSoakStepTimeoutMs)
    {
        return QTest::qWaitFor(done, timeoutMs);
    }

    // Types only into a field that shows, so a missing field fails the step, not the run.
    bool typeInto(const QString &key, const QString &text)
    {
        if (!waitFor([&] { return m_rig.shown(key) != nullptr; }))
            return false;
        m_rig.type(key, text);
        return true;
    }

    // Looks once and does not wait. A hidden or disabled widget is not clicked and gives false;
    // callers that ignore the answer wait for what the click should bring.
    bool clickIfShown(const QString &key)
    {
        QWidget *target = m_rig.shown(key);
        if (!target || !target->isEnabled())
            return false;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        return true;
    }

    // The label is the visible German text and also part of the object name, as in
    // "shell-tab-Rechnungen", so renaming a tab breaks the step that opens it.
    bool openTab(const QString &label, const QString &page)
    {
        if (!waitFor([&] { return m_rig.shown(QStringLiteral("shell-tab-") + label) != nullptr; }))
            return missing(QStringLiteral("shell-tab-") + label);
        // The answer can be dropped: if the click did not happen, the wait for the page fails and
        // reports it.
        clickIfShown(QStringLiteral("shell-tab-") + label);
        return waitFor([&] { return m_rig.shown(page) != nullptr; }) || missing(page);
    }

    // Says on stderr what a failed step waited for, with the keys that do show.
    bool missing(const QString &key) const
    {
        // Answers false in every case, so a caller can return it directly or put it behind || as
        // the failing branch.
        QStringList keys;
        for (QWidget *widget : m_rig.app->findChildren<QWidget *>()) {
            const QString name = widget->objectName();
            // Keeps names written like the keys used here, such as "invoice-search", and drops
            // hidden widgets and Qt's own inner ones.
            if (widget->isVisible() && name.contains(QLatin1Char('-')) &&
                !name.startsWith(QLatin1String("qt_")))
                keys << name;
        }
        keys.removeDuplicates();
        // Cut to the first 60 names so that a crowded page still gives a readable line.
        std::fprintf(stderr, "soak: %s does not show; shown: %s\n", qPrintable(key),
                     qPrintable(keys.mid(0, 60).join(QLatin1Char(' '))));
        return false;
    }

    // Leaves the top page the way a person does, discarding unsaved input when asked.
    bool leaveTopPage()
    {
        // Success is measured by depth: the depth is read before the pop is requested, and the
        // page counts as left once the navigator is lower than that.
        Navigator *navigator = m_rig.app->navigator();
        const int depth = navigator->depth();
        navigator->requestPop();
        // The dialog may appear some time after the request, so each poll looks for it and
        // confirms it; a page without unsaved input just pops.
        return waitFor([&] {
            if (m_rig.shown(QStringLiteral("confirm-dialog-confirm")))
                clickIfShown(QStringLiteral("confirm-dialog-confirm"));
            return navigator->depth() < depth;
        });
    }

    void backToHome()
    {
        // Depth 1 is the root page. The tries are bounded because each failed one waits out the
        // step timeout: ten of them come to about five minutes.
        Navigator *navigator = m_rig.app->navigator();
        for (int tries = 0; tries < 10 && navigator->depth() > 1; ++tries)
            leaveTopPage();
        QTest::keyClick(m_rig.app.get(), Qt::Key_Escape);
    }

    // Finds a card that can really be clicked, and gives null when none shows; callers poll it
    // while a list is still filling.
    QWidget *shownCard(const QString &kind) const
    {
        // Anchored at both ends: for "invoice" it takes "invoice-card-17" but no child widget with
        // a longer name such as "invoice-card-17-title".
        const QRegularExpression key(QStringLiteral("^%1-card-[0-9]+$").arg(kind));
        const QList<QWidget *> cards = m_rig.app->findChildren<QWidget *>(key);
        for (QWidget *card : cards) {
            // isVisible stays true for a card scrolled out of its list; only the empty visible
            // region tells that a click there would not land on it.
            if (card->isVisible() && !card->visibleRegion().isEmpty())
                return card;
        }
        return nullptr;
    }

    // The list, a search typed and cleared, one of its records opened and left again. Every
    // other round the detail page stays on top long enough for its timeline to poll.
    bool listAndDetail(const QString &tab, const QString &search, const QString &kind, int number,
                       const std::function<bool()> &detailReady)
    {
        if (!openTab(tab, search))
            return false;
        static const QStringList terms{QStringLiteral("gmbh"), QStringLiteral("huber"),
                                       QStringLiteral("wien"), QStringLiteral("mayr")};
        // The term changes with the round: round 1 types "huber", round 4 is back at "gmbh". The
        // index stays in range for any round number from 0 up.
        if (!typeInto(search, terms.at(number % terms.size())))
            return false;
        soakSettle(1200);
        // The key may name the line edit itself or a widget around it, so the cast is tried first
        // and the search among the children second.
        QWidget *field = m_rig.shown(search);
        QLineEdit *line = qobject_cast<QLineEdit *>(field);
        if (!line && field)
            line = field->findChild<QLineEdit *>();
        if (!line)
            return false;
        // Cleared with keys and not by setting the text, so the page gets the same edit signals as
        // from a person.
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QWidget *card = nullptr;
        if (!waitFor([&] { return (card = shownCard(kind)) != nullptr; }))
            return false;
        soakSettle(600);
        // Looked up again because the list may have rebuilt its cards while settling; the pointer
        // from before could refer to a deleted widget.
        if (!(card = shownCard(kind)))
            return false;
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        if (!waitFor(detailReady))
            return false;
        // The || is taken before the ?, so invoices dwell in every round and the other kinds in
        // even ones. With a dwell of 16 s, round 3 keeps an invoice open 16 s but an offer 0.8 s;
        // round 4 keeps both 16 s.
        soakSettle(kind == QLatin1String("invoice") || number % 2 == 0 ? m_dwellMs : 800);
        return leaveTopPage();
    }

    bool invoiceEditorDiscarded()
    {
        // A null page means the editor did not open. The name typed afterwards gives leaveTopPage
        // unsaved input to discard.
        InvoiceEditorPage *page = openNewInvoice(m_rig);
        if (!page)
            return false;
        soakSettle(500);
        if (!typeInto(QStringLiteral("invoice-customer-last-name"), QStringLiteral("Soaktest")))
            return false;
        soakSettle(800);
        return leaveTopPage();
    }

    bool offerEditorDiscarded()
    {
        // Same course as the invoice editor, but opened through the command palette, whose entry
        // is found by its German label.
        if (!m_rig.chooseFromPalette(QStringLiteral("Neues Angebot")))
            return false;
        if (!waitFor(
                [&] { return m_rig.shown<OfferEditorPage>(QStringLiteral("offer-editor-page")) != nullptr; }))
            return false;
        soakSettle(500);
        if (!typeInto(QStringLiteral("offer-customer-last-name"), QStringLiteral("Soaktest")))
            return false;
        soakSettle(800);
        return leaveTopPage();
    }

    bool customerSaved(int number)
    {
        if (!m_rig.chooseFromPalette(QStringLiteral("Neuer Kunde")))
            return false;
        if (!waitFor([&] { return m_rig.shown(QStringLiteral("customer-editor-page")) != nullptr; }))
            return false;
        Navigator *navigator = m_rig.app->navigator();
        // Read only once the editor shows, so the depth includes it; a lower depth later means
        // that the editor closed.
        const int depth = navigator->depth();
        // The round number goes into name and street, so round 7 saves "Dauerlauf 7" at
        // "Ringstraße 7" and each round's customer can be told apart.
        if (!typeInto(QStringLiteral("customer-edit-firstName"), QStringLiteral("Sonja")) ||
            !typeInto(QStringLiteral("customer-edit-lastName"), QStringLiteral("Dauerlauf %1").arg(number)) ||
            !typeInto(QStringLiteral("customer-edit-addressLine"),
                      QStringLiteral("Ringstraße %1").arg(number)) ||
            !typeInto(QStringLiteral("customer-edit-postalCode"), QStringLiteral("1010")))
            return false;
        soakSettle(300);
        if (!clickIfShown(QStringLiteral("customer-edit-save")))
            return false;
        // The editor closing by itself is the sign of a completed save; if it stays open, the wait
        // runs out and the step fails.
        return waitFor([&] { return navigator->depth() < depth; });
    }

    // The chat from the More page, live over its socket for a while, then left.
    bool liveChat()
    {
        if (!openTab(QStringLiteral("Mehr"), QStringLiteral("more-live-chat")))
            return false;
        clickIfShown(QStringLiteral("more-live-chat"));
        LiveChatPage *page = nullptr;
        if (!waitFor([&] {
                page = m_rig.shown<LiveChatPage>(QStringLiteral("live-chat-page"));
                // Both are needed: the page must have finished loading and its connection must be
                // up, or the time spent on it would not exercise the live socket.
                return page && !page->loading() && page->connected();
            }))
            return false;
        soakSettle(3000);
        return leaveTopPage();
    }

    JourneyRig &m_rig;
    int m_dwellMs;
};

void printSoakRow(const SoakSample &sample, const QStringList &failed)
{
    // The text from qPrintable lives in a temporary that lasts until this call ends, so it must
    // not be moved into a char pointer kept beyond it.
    std::printf(
        "%5d %8.1f %9.1f %9.1f %5d %8.1f  %s\n", sample.round, sample.minutes, sample.rssMiB, sample.heapMiB,
        sample.descriptors, sample.roundSeconds,
        failed.isEmpty() ? "ok" : qPrintable(QStringLiteral("failed: ") + failed.join(QStringLiteral(", "))));
    // Output sent to a file or pipe is buffered in blocks; flushing shows each row at once and
    // keeps it if the process dies later.
    std::fflush(stdout);
}

// Runs the plain soak and gives the process's exit code: 0 only when resident memory and
// descriptors stay within their limits and no step failed in any round.
int runSoak(const QString &demoProgram, double minutes, int dwellMs)
{
    SoakDemo demo;
    if (!startSoakDemo(demo, demoProgram)) {
        std::printf("SOAK FAIL: the demo service did not start\n");
        return 1;
    }
    std::printf("soak: %.1f minutes, platform %s, demo at %s (scale 25, its own process)\n", minutes,
                qPrintable(QGuiApplication::platformName()), qPrintable(demo.baseUrl));
    std::printf("%5s %8s %9s %9s %5s %8s  %s\n", "round", "minutes", "RSS MiB", "heap MiB", "fds", "round s",
                "journeys");
    std::fflush(stdout);

    QList<SoakSample> samples;
    int failedSteps = 0;
    {
        // The client lives only inside this block, so it is torn down while the service still
        // answers; stopping the service first would leave it with broken connections.
        JourneyRig rig(demo.baseUrl);
        SoakJourneys journeys(rig, dwellMs);
        QElapsedTimer clock;
        clock.start();
        if (!journeys.signIn()) {
            std::printf("SOAK FAIL: the sign-in did not reach the loaded overview\n");
            return 1;
        }
        // Printed for orientation but not added to the samples, which keeps round n at index n -
        // 1.
        SoakSample start;
        start.rssMiB = soakRssMiB();
        start.heapMiB = double(bench::heapInUse()) / 1048576.0;
        start.descriptors = soakDescriptorCount();
        start.minutes = double(clock.elapsed()) / 60000.0;
        printSoakRow(start, {});
        const qint64 endMs = qint64(minutes * 60000.0);
        // At least four rounds run however short the time, so there is always one after the
        // reference round. Time is checked only between rounds, so the last one may run past the
        // end; the clock also includes the sign-in.
        for (int number = 1; number <= kSoakReferenceRound + 1 || clock.elapsed() < endMs; ++number) {
            QElapsedTimer roundClock;
            roundClock.start();
            const QStringList failed = journeys.round(number);
            soakSettle(1000);
            SoakSample sample = soakRoundSample(number, clock, roundClock);
            sample.failedSteps = int(failed.size());
            failedSteps += sample.failedSteps;
            samples.append(sample);
            printSoakRow(sample, failed);
        }
    }
    // Asks the service to stop and gives it five seconds; one that ignores this is killed when
    // demo is destroyed.
    demo.process.terminate();
    demo.process.waitForFinished(5000);

    // Index 2 exists because the loop above runs at least four rounds.
    const SoakSample &reference = samples.at(kSoakReferenceRound - 1);
    const SoakSample &last = samples.last();
    // Only two points are compared: 400 MiB at the reference and 412 at the end give 0.03 and
    // pass, whatever lay between. Shrinking gives a negative value and passes too.
    const double growth = (last.rssMiB - reference.rssMiB) / reference.rssMiB;
    // For the report only; it does not enter the verdict.
    const double heapGrowth = (last.heapMiB - reference.heapMiB) / reference.heapMiB;
    const int descriptorGain = last.descriptors - reference.descriptors;
    const bool memoryFlat = growth < kSoakGrowthLimit;
    const bool descriptorsKept = descriptorGain <= kSoakDescriptorTolerance;
    const bool passed = memoryFlat && descriptorsKept && failedSteps == 0;
    std::printf("SOAK %s: %d rounds in %.1f min (%s); RSS round %d %.1f MiB -> last %.1f MiB (%+.1f %%, "
                "limit < %.0f %%); heap %.1f -> %.1f MiB (%+.1f %%); descriptors %d -> %d (tolerance +%d); "
                "failed steps %d\n",
                passed ? "PASS" : "FAIL", last.round, last.minutes,
                qPrintable(QGuiApplication::platformName()), kSoakReferenceRound, reference.rssMiB,
                last.rssMiB, growth * 100.0, kSoakGrowthLimit * 100.0, reference.heapMiB, last.heapMiB,
                heapGrowth * 100.0, reference.descriptors, last.descriptors, kSoakDescriptorTolerance,
                failedSteps);
    return passed ? 0 : 1;
}

// The chaos mode: each seed against a fresh demo (scale 1, a process of its own) and a fresh
// client, in rounds of steps, each step checked against the demo's store; memory and descriptors
// are sampled after every round. A random draw may show a page for the first time late in the
// run, so every kind of step runs once before the rounds. Unlike the plain run's, the records grow
// with every create, and the client holds them: so the memory is held to what a fresh client,
// started in the same process after the run on the same records and taken through the same
// warm-up, holds (within the plain run's 5 %), and descriptors to the reference round's. The seeds
// share the minutes.
constexpr int kChaosRoundSteps = 10;

// Runs one seed and answers whether it passed. The first client does the rounds; only if every
// check held is a second one started on the same service as the measure for memory.
bool runChaosSeed(const QString &demoProgram, quint32 seed, double minutes)
{
    ChaosDemo demo;
    if (!demo.start(demoProgram, 1)) {
        std::printf("CHAOS FAIL seed %u: the demo service did not start\n", seed);
        return false;
    }
    std::printf("chaos seed %u: %.1f minutes, demo at %s\n", seed, minutes, qPrintable(demo.baseUrl()));
    std::printf("%5s %8s %9s %9s %5s %8s  %s\n", "round", "minutes", "RSS MiB", "heap MiB", "fds", "round s",
                "checks");
    std::fflush(stdout);
    QList<SoakSample> samples;
    bool held = true;
    QString report;
    {
        JourneyRig rig(demo.baseUrl());
        ChaosEngine engine(rig, demo, seed);
        // Setting the variable is enough, even to an empty value; the lines go to stderr and leave
        // the table on stdout readable.
        if (qEnvironmentVariableIsSet("TORVANA_CHAOS_VERBOSE"))
            engine.setLog([](const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });
        QElapsedTimer clock;
        clock.start();
        // The warm-up is skipped when the sign-in fails, and the loop below then does not start at
        // all.
        held = engine.signIn() && engine.warmUp();
        const qint64 endMs = qint64(minutes * 60000.0);
        for (int number = 1; held && (number <= kSoakReferenceRound + 1 || clock.elapsed() < endMs);
             ++number) {
            QElapsedTimer roundClock;
            roundClock.start();
            // Stops at the first check that fails, so the report describes the state at that
            // point. The round is still sampled and printed with its failure.
            for (int step = 0; step < kChaosRoundSteps && engine.held(); ++step)
                engine.step();
            held = engine.held();
            soakSettle(500);
            // The checker lives in the client's process and reads the whole store after every step,
            // which grows with every create: the allocator gives back what those reads freed, so
            // that the resident memory shows what is still held.
            malloc_trim(0);
            const SoakSample sample = soakRoundSample(number, clock, roundClock);
            samples.append(sample);
            printSoakRow(sample, held ? QStringList() : QStringList{QStringLiteral("a check")});
        }
        // Copied out here because the engine ends with this block, while the text is printed after
        // it.
        report = engine.report();
    }
    if (!held) {
        std::printf("CHAOS FAIL seed %u:\n%s\n", seed, qPrintable(report));
        return false;
    }
    // A fresh client on the records the run left, through the same warm-up (its own draws).
    SoakSample fresh;
    {
        QElapsedTimer freshClock;
        freshClock.start();
        JourneyRig rig(demo.baseUrl());
        ChaosEngine engine(rig, demo, seed + 1000000);
        if (!engine.signIn() || !engine.warmUp()) {
            std::printf("CHAOS FAIL seed %u, the fresh client's warm-up:\n%s\n", seed,
                        qPrintable(engine.report()));
            return false;
        }
        // The same settling and trimming as after a round; without them the fresh client would
        // look larger and hide growth in the first.
        soakSettle(500);
        malloc_trim(0);
        // One clock serves as both, so the minutes and the round's seconds cover the same span
        // from before the sign-in.
        fresh = soakRoundSample(0, freshClock, freshClock);
    }
    const SoakSample &reference = samples.at(kSoakReferenceRound - 1);
    const SoakSample &last = samples.last();
    const double growth = (last.rssMiB - reference.rssMiB) / reference.rssMiB;
    // With 330 MiB at the end and 320 for the fresh client this is about 0.031 and passes; 340
    // would give 0.0625 and fail.
    const double beyondFresh = (last.rssMiB - fresh.rssMiB) / fresh.rssMiB;
    const int descriptorGain = last.descriptors - reference.descriptors;
    // Growth since the reference round is left out of the verdict, as it includes the records
    // created meanwhile; descriptors have no such reason to rise and are held to that round.
    const bool flat = beyondFresh < kSoakGrowthLimit && descriptorGain <= kSoakDescriptorTolerance;
    std::printf(
        "CHAOS %s seed %u: %d rounds of %d steps in %.1f min after a warm-up of every step; every "
        "check held; RSS last %.1f MiB, a fresh client on the same records %.1f MiB (%+.1f %%, limit < "
        "%.0f %%); RSS round %d %.1f MiB (%+.1f %% to the last, as the records grew); heap in use %.1f "
        "-> %.1f MiB, fresh %.1f MiB; descriptors %d -> %d (tolerance +%d)\n",
        flat ? "PASS" : "FAIL", seed, last.round, kChaosRoundSteps, last.minutes, last.rssMiB, fresh.rssMiB,
        beyondFresh * 100.0, kSoakGrowthLimit * 100.0, kSoakReferenceRound, reference.rssMiB, growth * 100.0,
        reference.heapMiB, last.heapMiB, fresh.heapMiB, reference.descriptors, last.descriptors,
        kSoakDescriptorTolerance);
    std::fflush(stdout);
    return flat;
}

// Three seeds from the first one, or only the seed given (a replay).
int runChaos(const QString &demoProgram, double minutes, std::optional<quint32> seed)
{
    QList<quint32> seeds;
    if (seed) {
        seeds << *seed;
    } else {
        // Taken from the clock, so each run draws differently; the seeds are printed at the end,
        // which makes a failure repeatable.
        const quint32 first = quint32(QDateTime::currentMSecsSinceEpoch() % 1000000);
        seeds << first << first + 1 << first + 2;
    }
    bool passed = true;
    // The call stands left of &&, so the remaining seeds still run after one has failed. With 30
    // minutes and three seeds each gets 10.
    for (quint32 each : std::as_const(seeds))
        passed = runChaosSeed(demoProgram, each, minutes / double(seeds.size())) && passed;
    std::printf("CHAOS %s: seeds", passed ? "PASS" : "FAIL");
    for (quint32 each : std::as_const(seeds))
        std::printf(" %u", each);
    std::printf(" (replay one: scripts/soak --chaos <minutes> <seed>)\n");
    return passed ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Austria));
    QCommandLineParser parser;
    const QCommandLineOption minutesOption(QStringLiteral("minutes"), QStringLiteral("How long to run."),
                                           QStringLiteral("minutes"), QStringLiteral("30"));
    const QCommandLineOption dwellOption(
        QStringLiteral("dwell"), QStringLiteral("Seconds a detail page stays on top (its timeline polls)."),
        QStringLiteral("seconds"), QStringLiteral("16"));
    // The default path is set at build time, so the option is needed only for a different service
    // program.
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("Demo service program."),
                                        QStringLiteral("path"), QStringLiteral(TORVANA_DEMO_SERVICE_PROGRAM));
    const QCommandLineOption chaosOption(
        QStringLiteral("chaos"),
        QStringLiteral("Random steps under faults, checked against the demo's store."));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("The chaos run's seed (replays it alone)."),
                                        QStringLiteral("seed"));
    parser.addOptions({minutesOption, dwellOption, demoOption, chaosOption, seedOption});
    // An unknown option ends the process here with a message, before any service is started.
    parser.process(app);
    if (parser.isSet(chaosOption)) {
        // Optional, so that a given seed of 0 differs from no seed at all, which means three drawn
        // ones.
        std::optional<quint32> seed;
        if (parser.isSet(seedOption))
            seed = parser.value(seedOption).toUInt();
        return runChaos(parser.value(demoOption), std::max(0.5, parser.value(minutesOption).toDouble()),
                        seed);
    }
    // Given in seconds and passed on in milliseconds, at least one second: 16 becomes 16000 and 0
    // becomes 1000. The chaos run does not use the dwell.
    return runSoak(parser.value(demoOption), std::max(0.5, parser.value(minutesOption).toDouble()),
                   std::max(1, parser.value(dwellOption).toInt()) * 1000);
}
