/*
 * Walks the client through seeded random steps and compares, after each one, what its pages show
 * with what the demo service has stored. `ChaosDemo` owns the service process and a side channel
 * to it, `ChaosStore` is one snapshot of its records, and `ChaosEngine` draws, performs and checks
 * the steps. The demo has to be started first; `signIn` then fixes the company and the baseline
 * that `warmUp` and `step` rely on. A typical step reads the store, picks a record, places a
 * fault, presses the controls and reads the store again, leaving the changed id in a member for
 * the checks. Failures do not throw: `differ` collects them, and `held` and `report` read them.
 */
#pragma once

// The chaos soak: the real client, driven by widget keys as a person would, through steps drawn
// from one seed, against the demo service running as a process of its own that breaks the way to
// it at random (answers lost after the change, proxy pages, empty 502s, late answers). A round
// keeps one shell and the pages it stacks: documents open from their rows, the palette, their
// customer's or series' page, and the person goes back by the back control or Alt+Left; only the
// link steps open links. After every step a checker compares what the pages that lived through the
// change show with the demo's own store (its read-only view, "GET /demo/store"): nothing done
// twice, nothing shown done that is not held or shown failed that is, the list in front, the
// customer's and the series' page on the way back, the overview's figure, the bell and the dunning
// page follow the client's own change without F5, every page has its way back, a locked invoice
// offers no line to edit, and no request is kept beyond its end. The CI test (tst_chaos_soak) runs
// a few seeds briefly; the soak driver runs it for as long as asked. A failed check prints the
// seed, the steps so far and what differed; the same seed replays them.

#include "core/formatting.h"
#include "core/keyed_request.h"
#include "customers/customer_stats.h"
#include "dashboard/dashboard_notifications.h"
#include "documents/invoice_line_editor.h"
#include "documents/invoice_line_editor_sheet.h"
#include "documents/invoice_status_rules.h"
#include "dunning/dunning_page.h"
#include "dunning/dunning_rules.h"
#include "e2e/journey_invoice_steps.h"
#include "e2e/journey_rig.h"
#include "invoices/invoice_detail_page.h"
#include "invoices/invoice_editor_page.h"
#include "kit/confirm_dialog.h"
#include "kit/snack_messenger.h"
#include "kit/status_pill.h"
#include "kit/text_label.h"
#include "offers/offer_detail_page.h"
#include "recurring/recurring_invoice_detail_page.h"
#include "shell/shell_icon_button.h"
#include "support/client_idle.h"
#include "support/readable_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>

#include <sys/prctl.h>
#include <tuple>

namespace torvana::test {

// The demo service as a process of its own, with its fault switch and the view of its store.
class ChaosDemo
{
public:
    ChaosDemo() = default;
    ChaosDemo(const ChaosDemo &) = delete;
    ChaosDemo &operator=(const ChaosDemo &) = delete;
    // Ending the process is tied to the object's life, which is also why copies are forbidden: two
    // objects must not own one service.
    ~ChaosDemo() { stop(); }

    // `now`, when given, is the instant the demo's clock starts at ("--now").
    bool start(const QString &program, int scale, const QDateTime &now = {})
    {
        // The service's error output goes straight into the test's own, while its standard output
        // stays readable here, because `start` has to find the announced address in it.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A test that aborts must not leave the service behind: it holds the test's output open,
        // and CTest waits for that until the file's time-out.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // Port 0 leaves the choice to the system, so services started side by side do not fight
        // over a port. The price is that the real port is known only from the line the service
        // prints.
        QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--scale"),
                              QString::number(scale)};
        // The instant is passed in UTC with milliseconds, so the service's start time does not
        // depend on the zone this process runs in. An invalid `now` leaves the argument out.
        if (now.isValid())
            arguments << QStringLiteral("--now") << now.toUTC().toString(Qt::ISODateWithMs);
        m_process.start(program, arguments);
        static const QRegularExpression announced(QStringLiteral("on (http://127\\.0\\.0\\.1:[0-9]+)"));
        // Output is gathered over all reads, since the announcing line may arrive in pieces and a
        // single read might hold only half of it.
        QByteArray seen;
        QElapsedTimer waited;
        waited.start();
        // Three things end the wait: the address was found, two minutes have passed, or the
        // process has gone. The last one matters for a program that cannot start or fails at once,
        // which would otherwise cost the full two minutes.
        while (m_baseUrl.isEmpty() && waited.elapsed() < 120000 &&
               m_process.state() != QProcess::NotRunning) {
            // Waits in slices of 200 ms, so that the conditions of the loop are looked at again
            // even when the service prints nothing.
            m_process.waitForReadyRead(200);
            seen += m_process.readAllStandardOutput();
            const QRegularExpressionMatch match = announced.match(QString::fromUtf8(seen));
            if (match.hasMatch())
                m_baseUrl = match.captured(1);
        }
        return !m_baseUrl.isEmpty();
    }

    // Asks the service to end, gives it ten seconds, and only then kills it. The last wait lets
    // `QProcess` take note of the end before the object may be destroyed. Calling it again, or
    // without a start, does nothing.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Empty until `start` has succeeded; the client has to be pointed at this address.
    QString baseUrl() const { return m_baseUrl; }

    // The store as the demo holds it now; nothing when the demo does not answer.
    std::optional<QJsonObject> store()
    {
        // Nothing comes back when the request fails, runs out of time or is answered with an HTTP
        // error. A reply whose body is no JSON object still counts as an answer and gives an empty
        // object.
        bool ok = false;
        const QByteArray body = call("GET", QStringLiteral("/demo/store"), {}, ok);
        if (!ok)
            return std::nullopt;
        return QJsonDocument::fromJson(body).object();
    }

    // Registers one fault at the service. It concerns requests that come after it, so a step calls
    // this just before the press whose request it wants to hit, once the pages it needs are open.
    bool addFault(const QJsonObject &fault)
    {
        bool ok = false;
        call("POST", QStringLiteral("/demo/faults"), QJsonDocument(fault).toJson(QJsonDocument::Compact), ok);
        return ok;
    }

    // Drops every fault still waiting. `step` calls it before and after each step, so a fault
    // whose request never came cannot hit the checks or the next step.
    bool clearFaults()
    {
        bool ok = false;
        call("DELETE", QStringLiteral("/demo/faults"), {}, ok);
        return ok;
    }

private:
    // The engine's own connection to the demo, apart from the client's: the client's idle wait
    // does not count it.
    QByteArray call(const QByteArray &verb, const QString &path, const QByteArray &body, bool &ok)
    {
        QNetworkRequest request{QUrl(m_baseUrl + path)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = m_network.sendCustomRequest(request, verb, body);
        // The wait runs the event loop, so the client in the same process goes on working while
        // the engine talks to the service: its timers fire and its answers land. Code after a
        // store read must not assume that pages or widgets are as they were before it.
        const bool finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, 30000);
        ok = finished && reply->error() == QNetworkReply::NoError;
        const QByteArray answer = finished ? reply->readAll() : QByteArray();
        // After 30 seconds the request is given up. `answer` is already empty then and `ok` is
        // false, so the abort cannot change the result.
        if (!finished)
            reply->abort();
        // Deleted by the event loop, not at once, because the reply may still have signals under
        // way.
        reply->deleteLater();
        return answer;
    }

    QProcess m_process;
    QString m_baseUrl;
    QNetworkAccessManager m_network;
};

// One read of the demo's store, with the questions the checker asks of it.
struct ChaosStore
{
    // The snapshot as the service sent it. It does not follow later changes, so every question
    // about "now" needs a new read.
    QJsonObject raw;
    // 0 means no filter by company. `readStore` fills in the company the client has selected.
    qint64 companyId = 0;

    // The records of one kind for the selected company, in the order of their ids. The order is
    // what makes a seed repeatable: `pickFrom` takes a position in this list, so the list must not
    // depend on the order the service happens to send.
    QList<QJsonObject> records(const QString &kind) const
    {
        QList<QJsonObject> list;
        for (const QJsonValue &value : raw.value(kind).toArray()) {
            const QJsonObject record = value.toObject();
            if (companyId == 0 || record.value(QStringLiteral("companyId")).toInteger() == companyId)
                list.append(record);
        }
        std::sort(list.begin(), list.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(QStringLiteral("id")).toInteger() < b.value(QStringLiteral("id")).toInteger();
        });
        return list;
    }
    QList<QJsonObject> invoices() const { return records(QStringLiteral("invoices")); }
    QList<QJsonObject> offers() const { return records(QStringLiteral("offers")); }

    QJsonObject invoice(qint64 id) const { return byId(QStringLiteral("invoices"), id); }
    QJsonObject offer(qint64 id) const { return byId(QStringLiteral("offers"), id); }

    // Searches all companies, unlike `records`. An id that is not there gives an empty object,
    // whose texts then read as empty and whose numbers read as 0.
    QJsonObject byId(const QString &kind, qint64 id) const
    {
        for (const QJsonValue &value : raw.value(kind).toArray()) {
            if (value.toObject().value(QStringLiteral("id")).toInteger() == id)
                return value.toObject();
        }
        return {};
    }

    // Counts over the whole store without the company filter, so an effect that landed in another
    // company would be counted as well. Callers narrow it down by an id or by a name that is
    // unique to the step.
    int count(const QString &kind, const std::function<bool(const QJsonObject &)> &matches) const
    {
        int found = 0;
        for (const QJsonValue &value : raw.value(kind).toArray())
            found += matches(value.toObject()) ? 1 : 0;
        return found;
    }

    // Callers take the difference of two counts, before and after a send, because a document may
    // already have e-mails from earlier steps or from the sample data.
    int mailsFor(qint64 documentId, const QString &documentType) const
    {
        return count(QStringLiteral("mails"), [&](const QJsonObject &mail) {
            return mail.value(QStringLiteral("documentId")).toInteger() == documentId &&
                   mail.value(QStringLiteral("documentType"))
                           .toString()
                           .compare(documentType, Qt::CaseInsensitive) == 0;
        });
    }

    // What the overview counts as open: issued, not cancelled, not a credit note, not paid.
    int openInvoiceCount() const
    {
        int open = 0;
        for (const QJsonObject &invoice : invoices()) {
            const QString status = invoice.value(QStringLiteral("status")).toString();
            open += status != QLatin1String("DRAFT") && status != QLatin1String("CANCELLED") &&
                            invoice.value(QStringLiteral("documentType")).toString() !=
                                QLatin1String("CREDIT_NOTE") &&
                            invoice.value(QStringLiteral("paymentStatus")).toString() != QLatin1String("PAID")
                        ? 1
                        : 0;
        }
        return open;
    }
};

// A step's record in the report: what it did, to what, and the fault played on it.
struct ChaosStepRecord
{
    // Counted from 1. It equals the size of the engine's step list while the step runs, which the
    // steps use to build unique names.
    int number = 0;
    QString name;
    QString detail;
    // Empty when no fault was placed. Otherwise kind, method and path, as `playFault` writes them.
    QString fault;
};

// Performs the steps and judges them. The engine keeps references to the rig and the demo, so both
// must outlive it, and it has one step in progress at most. Everything random comes from its own
// generator, while timing only decides how long waits take. What a step learns for the checks,
// such as the changed ids, the route it took and the names it created, is handed over through
// members, not return values.
class ChaosEngine
{
public:
    ChaosEngine(JourneyRig &rig, ChaosDemo &demo, quint32 seed)
        : m_rig(rig), m_demo(demo), m_seed(seed), m_random(seed)
    {
        // Records every notice at the moment it is shown, since a snack may be gone again by the
        // time a step asks for it. The connection hangs on the app while the callback writes into
        // the engine, so the engine must live as long as the app can show notices.
        QObject::connect(SnackMessenger::of(m_rig.app.get()), &SnackMessenger::noticeShown, m_rig.app.get(),
                         [this](const AppNotice &notice) { m_notices.append(notice); });
    }

    quint32 seed() const { return m_seed; }
    const QStringList &differences() const { return m_differences; }
    // Speaks of the whole run so far: one difference in any step keeps it false for good. `step`
    // itself answers only for its own step.
    bool held() const { return m_differences.isEmpty(); }
    int stepsRun() const { return int(m_steps.size()); }
    void setLog(std::function<void(const QString &)> log) { m_log = std::move(log); }

    // Signs in to the demo's account and waits for the home shell with its data.
    bool signIn()
    {
        // Used at the start, by the sign-out step and by `checkAfterStep` whenever a session has
        // ended. Each failure is recorded by `differ`, whose false is passed on, so the caller
        // need not report it again.
        if (!waitFor([&] { return m_rig.shown(QStringLiteral("login-form")) != nullptr; }))
            return differ(QStringLiteral("the sign-in form does not show"));
        if (!typeInto(QStringLiteral("auth-email"), demo::DemoData::kDemoEmail) ||
            !typeInto(QStringLiteral("auth-password"), demo::DemoData::kPassword) ||
            !m_rig.clickIfShown(QStringLiteral("login-submit")))
            return differ(QStringLiteral("the sign-in form cannot be filled in"));
        AppController &controller = m_rig.controller();
        // A longer limit than usual, because the home shell must not only appear but have finished
        // its first loading.
        if (!waitFor([&] { return m_rig.mode() == QLatin1String("home") && !controller.loading(); }, 60000))
            return differ(QStringLiteral("the sign-in does not reach the home shell"));
        m_companyId = controller.selectedCompanyId().value_or(0);
        // Taken on the first sign-in alone. Signing in happens again during a run, and a new
        // baseline at that point would accept doubles made by earlier steps as if the sample data
        // had held them.
        if (!m_baselineTaken) {
            m_baseline = duplicateFigures();
            m_baselineTaken = true;
        }
        return lookAround();
    }

    // Every kind of step once, in a fixed order, each with its own draws from the seed: a soak
    // takes its memory reference after every page and dialog has been shown once. With shares,
    // only every `shares`-th kind from `share` on, so that a few short runs share the kinds.
    bool warmUp(int share = 0, int shares = 1)
    {
        // Walks the kinds with a stride. With share 1 of 4 it runs the kinds 1, 5, 9, 13 and 17. A
        // `shares` of zero or less is raised to 1, as the loop would otherwise never move on.
        for (int index = share; index < kStepKinds; index += std::max(1, shares))
            step(index);
        return held();
    }

    static constexpr int stepKinds() { return kStepKinds; }

    // One step drawn from the seed (or of the kind given), then the checks after it; false when a
    // check failed.
    bool step(std::optional<int> kindIndex = std::nullopt)
    {
        // The order in here matters: old faults and notices are cleared, all draws are made, the
        // step runs with `m_current` set, and only when it is unset are the log written and the
        // checks made. A `differ` call is therefore labelled with the step while it runs and with
        // "after step" during the checks.
        ChaosStepRecord record;
        record.number = int(m_steps.size()) + 1;
        const int differencesBefore = int(m_differences.size());
        m_demo.clearFaults();
        // `failuresShown` reads this list, so notices of an earlier step must be gone or the new
        // step would be blamed for them.
        m_notices.clear();
        // Every draw of the step is made here, before anything that timing could change.
        const std::uint32_t kind = m_random() % 100;
        // Steps divide this one number by different small values to get several choices from it,
        // such as which record, which way to open it and whether to accept. Drawing once keeps the
        // number of draws per step the same for every kind, so a step that ends early does not
        // shift the steps after it.
        const std::uint32_t pick = m_random();
        const std::uint32_t faultDraw = m_random() % 100;
        const std::uint32_t faultKind = m_random() % 4;
        // 100 to 1299 ms. It is drawn even when the fault will be another kind or none at all,
        // again to keep the sequence of draws fixed.
        const std::uint32_t faultDelay = 100 + m_random() % 1200;
        // A draw from 0 to 44 out of 0 to 99 switches the fault on. The fault is only noted here;
        // it reaches the service when the step calls `breakRequest`.
        m_fault = FaultDraw{faultDraw < kFaultPercent, faultKind, int(faultDelay)};
        // Points at the local record, which the step fills in through `name` and `playFault`. It
        // must be reset before this function returns.
        m_current = &record;
        m_route = {};
        // Puts a copy in the list before the step runs, so that `m_steps.size()` already counts
        // this step. The finished record replaces the copy afterwards.
        m_steps.append(record);
        // With a given kind the drawn one is ignored but has still been drawn, so a warm-up uses
        // up the generator just as drawn steps do.
        const Step chosen = chooseStep(kind, kindIndex);
        chosen.run(pick);
        m_steps.last() = record;
        m_current = nullptr;
        // Lines said by the step were held back until now, because its own line names what it did
        // and should come first. Taking them out also empties the list for the next step.
        const QStringList said = std::exchange(m_stepLog, {});
        log(QStringLiteral("step %1: %2 %3%4")
                .arg(record.number)
                .arg(record.name, record.detail,
                     record.fault.isEmpty() ? QString()
                                            : QStringLiteral(" [") + record.fault + QLatin1Char(']')));
        for (const QString &line : said)
            log(line);
        // The checks must meet an undisturbed service; a fault that was placed but never hit would
        // otherwise break one of their own page loads.
        m_demo.clearFaults();
        checkAfterStep();
        // Compares with the count at the start, so a difference from an earlier step does not make
        // this one fail.
        return int(m_differences.size()) == differencesBefore;
    }

    // The seed, the steps so far and what differed, for the log of a failed run.
    QString report() const
    {
        // Can be called at any time, also after a run that held. Differences are listed after all
        // steps, each with the number of its step in its text.
        QStringList lines;
        lines << QStringLiteral("chaos seed %1, %2 steps").arg(m_seed).arg(m_steps.size());
        for (const ChaosStepRecord &record : m_steps)
            lines << QStringLiteral("  %1. %2 %3%4")
                         .arg(record.number)
                         .arg(record.name, record.detail,
                              record.fault.isEmpty()
                                  ? QString()
                                  : QStringLiteral(" [") + record.fault + QLatin1Char(']'));
        for (const QString &difference : m_differences)
            lines << QStringLiteral("  DIFFERS: ") + difference;
        return lines.join(QLatin1Char('\n'));
    }

private:
    // Share of steps, in percent, that may play a fault. Steps that never call `breakRequest` run
    // without one whatever was drawn.
    static constexpr std::uint32_t kFaultPercent = 45;
    // The usual limit for one wait. It must stay well above the longest delay a fault can add,
    // just under 4.5 seconds, or a late answer would be taken for none.
    static constexpr int kWaitMs = 20000;

    struct Step
    {
        std::function<void(std::uint32_t)> run;
    };
    struct FaultDraw
    {
        bool on = false;
        std::uint32_t kind = 0;
        int delayMs = 0;
    };
    // What the checks after a step compare: counts of effects that must never be stored twice.
    struct DuplicateFigures
    {
        // Keyed by the id of the credited invoice, not of the credit note.
        QHash<qint64, int> creditNotesPerInvoice;
        // Keyed by the id of the offer the invoices came from. An id that is not in the table
        // reads as 0.
        QHash<qint64, int> invoicesPerOffer;
    };

    // `warmUp` walks the table by this number, and the assertion in `chooseStep` keeps the two in
    // step. Adding a kind means changing both.
    static constexpr int kStepKinds = 21;

    // Finds the kind by adding up weights until the sum exceeds the draw: 0 to 8 creates an
    // invoice, 9 to 14 edits a draft, 15 to 22 finalises one. Changing a weight or the order of
    // the entries therefore changes what every seed replays, and the order also decides which
    // kinds a warm-up share covers.
    Step chooseStep(std::uint32_t kind, std::optional<int> kindIndex)
    {
        // Weights in percent; the lifecycle steps come most often, navigation in between.
        const std::pair<std::uint32_t, std::function<void(std::uint32_t)>> steps[] = {
            {9, [this](std::uint32_t pick) { createInvoice(pick); }},
            {6, [this](std::uint32_t pick) { editDraft(pick); }},
            {8, [this](std::uint32_t pick) { finaliseInvoice(pick); }},
            {7, [this](std::uint32_t pick) { emailInvoice(pick); }},
            {8, [this](std::uint32_t pick) { payInvoice(pick); }},
            {4, [this](std::uint32_t pick) { unpayInvoice(pick); }},
            {5, [this](std::uint32_t pick) { creditInvoice(pick); }},
            {6, [this](std::uint32_t pick) { dunInvoice(pick); }},
            {8, [this](std::uint32_t pick) { decideOffer(pick); }},
            {5, [this](std::uint32_t pick) { convertOffer(pick); }},
            {4, [this](std::uint32_t pick) { setUpSeries(pick); }},
            {6, [this](std::uint32_t pick) { publicOfferLink(pick); }},
            {3, [this](std::uint32_t pick) { refreshAndBack(pick); }},
            {3, [this](std::uint32_t pick) { openLinkAndBack(pick); }},
            {3, [this](std::uint32_t) { signOutAndIn(); }},
            {3, [this](std::uint32_t) { readNotices(); }},
            {3, [this](std::uint32_t pick) { backBeforeAnswer(pick, LateReturn::toList); }},
            {3, [this](std::uint32_t pick) { lostCreateLeftAndAgain(pick); }},
            {3, [this](std::uint32_t pick) { finaliseFromEditor(pick); }},
            {3, [this](std::uint32_t pick) { backBeforeAnswer(pick, LateReturn::openedAgain); }},
            {3, [this](std::uint32_t pick) { backBeforeAnswer(pick, LateReturn::onOverview); }},
        };
        static_assert(sizeof(steps) / sizeof(steps[0]) == kStepKinds);
        // An index outside the table is pulled to the nearest end instead of reading past it.
        if (kindIndex)
            return {steps[std::clamp(*kindIndex, 0, kStepKinds - 1)].second};
        std::uint32_t below = 0;
        for (const auto &[weight, run] : steps) {
            below += weight;
            if (kind < below)
                return {run};
        }
        return {steps[std::size(steps) - 1].second};
    }

    // --- What every step uses ---

    // A line said during a step waits for the step's own line, which names what the step did.
    void log(const QString &line)
    {
        if (m_current)
            m_stepLog << line;
        else if (m_log)
            m_log(line);
    }

    // For the log of a verbose run: whether the service holds the step's effect, and whether the
    // client shows it done.
    void logOutcome(bool stored, bool shownDone)
    {
        log(QStringLiteral("  stored: %1, shown done: %2")
                .arg(stored ? QStringLiteral("yes") : QStringLiteral("no"),
                     shownDone ? QStringLiteral("yes") : QStringLiteral("no")));
    }

    // Records a difference and goes on; nothing is thrown and the step is not ended. It returns
    // false each time so that a function answering with a `bool` can write `return differ(...)`.
    bool differ(const QString &what)
    {
        const QString where =
            m_current ? QStringLiteral("step %1 (%2): ").arg(m_current->number).arg(m_current->name)
                      : QStringLiteral("after step %1: ").arg(m_steps.size());
        m_differences << where + what;
        log(QStringLiteral("DIFFERS: ") + where + what);
        return false;
    }

    // Has to come before anything that adds to the detail, such as the way a document was opened,
    // because it overwrites the detail. Steps call it even when they find nothing to work on, so
    // the report shows them as "(none)".
    void name(const QString &stepName, const QString &detail = {})
    {
        if (!m_current)
            return;
        m_current->name = stepName;
        m_current->detail = detail;
    }

    // A step waits for one of the states its press can end in; what follows reads which one came
    // (the store, the page, the note or error shown) and reports what differs, so a wait that runs
    // out is never taken for the state it waited for.
    static bool waitFor(const std::function<bool()> &done, int timeoutMs = kWaitMs)
    {
        return QTest::qWaitFor(done, timeoutMs);
    }

    // The line edit of the shown field with this key (the field itself, or the one it holds).
    QLineEdit *shownLineEdit(const QString &key) const
    {
        // Null both when no such field is shown and when the shown one holds no line edit, so
        // callers check the result before typing.
        QWidget *field = m_rig.shown(key);
        QLineEdit *line = qobject_cast<QLineEdit *>(field);
        return line || !field ? line : field->findChild<QLineEdit *>();
    }

    // Types the text as a person would. Qt Test's key clicks know only ASCII, and names from the
    // data hold umlauts: those go as key events that carry their text.
    static void typeText(QWidget *target, const QString &text)
    {
        for (const QChar ch : text) {
            if (ch.unicode() < 128 && ch.unicode() >= 32)
                QTest::keyClick(target, char(ch.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    // A finalisation as shown against the store: shown done only when stored, never shown failed
    // when stored, and one version for one finalisation.
    void checkFinalisation(qint64 id, bool stored, qint64 versions, bool shownDone)
    {
        if (shownDone && !stored)
            differ(QStringLiteral("invoice %1 shown finalised; the service holds it as a draft").arg(id));
        if (stored && !failuresShown().isEmpty())
            differ(QStringLiteral("invoice %1 is finalised, yet shown as failed: %2")
                       .arg(id)
                       .arg(failuresShown().join(QStringLiteral(" | "))));
        // One finalisation may raise the version by exactly 1. A second press after a lost answer
        // has to be recognised by the service as the same request; if it were carried out again,
        // the version would have gone up by 2.
        if (stored && versions != 1)
            differ(QStringLiteral("invoice %1 changed by %2 versions for one finalisation")
                       .arg(id)
                       .arg(versions));
    }

    // Replaces what the field holds with the text, typed as a person would.
    bool typeInto(const QString &key, const QString &text)
    {
        // Returns false when the field does not show within the usual wait or has no line edit.
        // The old content goes because typing replaces the selection, so an empty text would leave
        // it standing; `clearSearch` uses a backspace for that.
        if (!waitFor([&] { return m_rig.shown(key) != nullptr; }))
            return false;
        QLineEdit *line = shownLineEdit(key);
        if (!line)
            return false;
        line->setFocus();
        line->selectAll();
        typeText(line, text);
        return true;
    }

    // Lets the client's own requests come to an end. The steps call it before they read the store,
    // so that they do not compare a page with a change that is still on its way.
    bool idle() { return waitUntilClientIdle(m_rig.controller().api()); }

    // Every read also refreshes `m_today`, which the year comparisons use, so those need a read
    // before them. When the service does not answer, the difference is recorded here and the
    // returned store is empty; steps then find no candidates and end by themselves.
    ChaosStore readStore()
    {
        ChaosStore store;
        store.companyId = m_companyId;
        if (const std::optional<QJsonObject> raw = m_demo.store()) {
            store.raw = *raw;
            m_today = store.raw.value(QStringLiteral("today")).toString();
        } else
            differ(QStringLiteral("the demo's store view does not answer"));
        return store;
    }

    // The seeded fault on the step's own request (a path whose segments may be ":id"), played once.
    void breakRequest(const QString &method, const QString &path)
    {
        // Does nothing in the steps whose draw left the fault off, so steps can call it without
        // asking. Calling it after the page has opened keeps the fault for the press that follows.
        if (!m_fault.on)
            return;
        static const char *const kinds[] = {"drop", "html500", "empty502", "delay"};
        playFault(QString::fromLatin1(kinds[m_fault.kind % 4]), method, path, m_fault.delayMs);
    }

    // A fault the step itself stands for (a lost or a late answer), whatever the seed drew.
    void playFault(const QString &kind, const QString &method, const QString &path, int delayMs)
    {
        // Set to hit one request only, so that a second press gets through. This is what the
        // repeats in the steps count on: the first answer may be lost, the next one should arrive.
        QJsonObject fault{{QStringLiteral("kind"), kind},
                          {QStringLiteral("method"), method},
                          {QStringLiteral("path"), path},
                          {QStringLiteral("times"), 1}};
        if (kind == QLatin1String("delay"))
            fault.insert(QStringLiteral("delayMs"), delayMs);
        if (!m_demo.addFault(fault))
            differ(QStringLiteral("the demo refuses the fault ") + kind);
        // Noted in the record even if the fault was refused or its request never comes; the report
        // shows what was placed, not what took effect.
        if (m_current)
            m_current->fault = kind + QLatin1Char(' ') + method + QLatin1Char(' ') + path;
    }

    bool unknownNoteSaid() const
    {
        const QString note = unknownOutcomeNote();
        if (std::any_of(m_notices.cbegin(), m_notices.cend(),
                        [&](const AppNotice &n) { return n.message == note; }))
            return true;
        const QList<AppNotice> waiting = SnackMessenger::of(m_rig.app.get())->waiting();
        return std::any_of(waiting.cbegin(), waiting.cend(),
                           [&](const AppNotice &n) { return n.message == note; });
    }

    // Error snacks of this step other than the note of a lost answer: what the page showed as failed.
    QStringList failuresShown() const
    {
        // Joins the notices already shown in this step with those still queued behind them, since
        // a queued error would be shown to the person later. The note about an unknown outcome is
        // left out: after a lost answer it is the right thing to say, even if the change was
        // stored.
        QStringList shown;
        QList<AppNotice> all = m_notices;
        all.append(SnackMessenger::of(m_rig.app.get())->waiting());
        for (const AppNotice &notice : all) {
            if (notice.severity == FeedbackSeverity::error && notice.message != unknownOutcomeNote())
                shown << notice.message;
        }
        // A notice may be in both lists, and a repeated press may produce the same message again;
        // for the text of a difference, once is enough.
        shown.removeDuplicates();
        return shown;
    }

    ConfirmDialog *confirmDialog() const
    {
        return m_rig.shown<ConfirmDialog>(QStringLiteral("confirm-dialog"));
    }

    // Waits for the button to be enabled and not just for the dialog. False means that no question
    // came within eight seconds, and nothing was pressed.
    bool confirm()
    {
        if (!waitFor([&] { return confirmDialog() && confirmDialog()->confirmButton()->isEnabled(); }, 8000))
            return false;
        QTest::mouseClick(confirmDialog()->confirmButton(), Qt::LeftButton);
        return true;
    }

    // Presses the detail page's action tile with this key when it shows and is enabled.
    bool pressAction(const QString &key, int timeoutMs = 8000)
    {
        // Does not record a difference when the control never becomes usable. Some actions are
        // rightly not offered, so the caller decides whether false is an error.
        if (!waitFor([&] { return m_rig.shown(key) && m_rig.shown(key)->isEnabled(); }, timeoutMs))
            return false;
        return m_rig.clickIfShown(key);
    }

    // The detail page in front, loaded on the document with this id; nothing when it does not come.
    template <typename Page> Page *waitForDetail(const QString &key, qint64 id)
    {
        // `loaded` sets `page` as a side effect, and the page may be replaced while the wait runs.
        // The test is therefore made again after the wait, and the pointer is handed out only when
        // it is true at that moment. The id is compared too, because a page of the same kind may
        // still show another document.
        Page *page = nullptr;
        const auto loaded = [&] {
            page = m_rig.shown<Page>(key);
            return page && !page->isLoading() && page->documentId() == id && page->document();
        };
        waitFor(loaded);
        return loaded() ? page : nullptr;
    }

    // Opens a document as a person does, from where the seed says: the page of its customer or of
    // its series, else its row in the list (which opens on this year's documents), else the
    // palette's search.
    template <typename Page>
    Page *openDocument(const QString &kind, const QJsonObject &record, std::uint32_t pick)
    {
        // Tries the ways in turn and takes the first that leads away from the shell. A way that
        // fails has to leave the shell in front for the next one, which `leaveFailedWay` sees to
        // for the two ways over other pages. Only when every way has failed, or the page does not
        // finish loading, is it a difference.
        const bool invoice = kind == QLatin1String("invoice");
        const qint64 id = idOf(record);
        const QString number = field(record, invoice ? "invoiceNumber" : "offerNumber");
        const QString search = !number.isEmpty() ? number : field(record, "customerName");
        // Compares the first four characters of both dates, so it needs `m_today` from an earlier
        // store read. Without it the row in the list is not tried and the search goes to the
        // palette.
        const bool thisYear =
            !m_today.isEmpty() &&
            field(record, invoice ? "invoiceDate" : "offerDate").startsWith(m_today.left(4));
        // Gives 0 for the customer's page, 1 for the series' page and 2 to 5 for the list. A pick
        // of 20 gives 20 / 17 = 1 and so the series; 40 gives 2 and so the list. Dividing first
        // keeps the way from being tied to the record, which is chosen by the remainder of the
        // same number.
        const std::uint32_t way = (pick / 17) % 6;
        QString from;
        if (invoice && way == 0 && record.value(QStringLiteral("customerId")).toInteger() > 0 &&
            openFromCustomer(record))
            from = QStringLiteral("its customer's page");
        else if (invoice && way == 1 && record.value(QStringLiteral("recurringInvoiceId")).toInteger() > 0 &&
                 !number.isEmpty() && openFromSeries(record))
            from = QStringLiteral("its series' page");
        else if (thisYear && !search.isEmpty() && openFromList(kind, id, search))
            from = QStringLiteral("its row");
        else if (!search.isEmpty() && openFromPalette(kind, id, search))
            from = QStringLiteral("the palette");
        if (m_current && !from.isEmpty())
            m_current->detail += QStringLiteral(" (from ") + from + QLatin1Char(')');
        Page *page =
            from.isEmpty() ? nullptr : waitForDetail<Page>(kind + QStringLiteral("-detail-page"), id);
        if (!page)
            differ(QStringLiteral("the page of %1 %2 does not open from %3")
                       .arg(kind)
                       .arg(id)
                       .arg(from.isEmpty() ? QStringLiteral("its row, the palette or its customer") : from));
        return page;
    }

    InvoiceDetailPage *openInvoice(const QJsonObject &record, std::uint32_t pick)
    {
        return openDocument<InvoiceDetailPage>(QStringLiteral("invoice"), record, pick);
    }

    OfferDetailPage *openOffer(const QJsonObject &record, std::uint32_t pick)
    {
        return openDocument<OfferDetailPage>(QStringLiteral("offer"), record, pick);
    }

    // The document's row in its list, found by the list's search and clicked.
    bool openFromList(const QString &kind, qint64 id, const QString &search)
    {
        const QString tab =
            kind == QLatin1String("invoice") ? QStringLiteral("Rechnungen") : QStringLiteral("Angebote");
        // Guarded, because the waits below run the event loop and the list's page may be rebuilt
        // meanwhile. After the wait the field is touched only if it still exists.
        QPointer<QLineEdit> line = openListSearch(tab, kind + QStringLiteral("-search"));
        if (!line)
            return false;
        typeText(line, search);
        QWidget *card = nullptr;
        if (!waitFor([&] { return (card = shownCard(kind, id)) != nullptr; }, 10000)) {
            // Not a difference yet: the caller goes on to the palette. The search is emptied
            // first, since the list stays in the shell and would otherwise keep hiding its other
            // rows.
            log(QStringLiteral("  %1 %2 has no row for \"%3\"").arg(kind).arg(id).arg(search));
            if (line)
                clearSearch(line);
            return false;
        }
        // Clicks in the middle of the row, as a person would, and takes it for opened as soon as
        // something lies on top of the shell. Whether it is the right document is settled later by
        // `waitForDetail`.
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        return waitFor([&] { return !atShell(); }, 8000);
    }

    // The palette (Ctrl+K), searched for the document and its hit chosen.
    bool openFromPalette(const QString &kind, qint64 id, const QString &search)
    {
        QTest::keyClick(m_rig.app.get(), Qt::Key_K, Qt::ControlModifier);
        if (!typeInto(QStringLiteral("command-palette-field"), search))
            return false;
        // The row's key names kind and id, so a search that also finds other documents with the
        // same text cannot lead to the wrong one.
        const QString row = QStringLiteral("command-palette-row-%1-%2").arg(kind).arg(id);
        if (!waitFor([&] { return m_rig.shown(row) != nullptr; }, 10000)) {
            // Closes the palette when it has no hit. Left open, it would lie over the shell and
            // take the keys of whatever comes next.
            QTest::keyClick(keyTarget(), Qt::Key_Escape);
            return false;
        }
        return m_rig.clickIfShown(row) && waitFor([&] { return !atShell(); }, 8000);
    }

    // The customer's row in the customers' list, then the invoice's tile on the customer's page;
    // the customer's page stays beneath and is read again on the way back.
    bool openCustomerPage(qint64 customerId, const QString &name)
    {
        QPointer<QLineEdit> line =
            openListSearch(QStringLiteral("Kunden"), QStringLiteral("customer-search"));
        if (!line)
            return false;
        typeText(line, name);
        const QString cardKey = QStringLiteral("customer-card-%1").arg(customerId);
        QWidget *card = nullptr;
        // A card outside the scrolled area still counts as visible for Qt. A non-empty visible
        // region makes sure that some of it is really on the screen.
        if (!waitFor(
                [&] {
                    card = m_rig.shown(cardKey);
                    return card && !card->visibleRegion().isEmpty();
                },
                10000)) {
            if (line)
                clearSearch(line);
            return false;
        }
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        return waitFor([&] { return m_rig.shown(QStringLiteral("customer-detail-page")) != nullptr; });
    }

    bool openFromCustomer(const QJsonObject &invoice)
    {
        const qint64 customerId = invoice.value(QStringLiteral("customerId")).toInteger();
        if (!openCustomerPage(customerId, field(invoice, "customerName")))
            return leaveFailedWay();
        const QString tileKey = QStringLiteral("customer-invoice-%1").arg(idOf(invoice));
        if (!waitFor([&] { return m_rig.shown(tileKey) != nullptr; }, 10000))
            return leaveFailedWay();
        // Noted just before the invoice is opened. On the way back this tells `checkAfterStep`
        // that the customer page beneath lived through the change and has to show it.
        m_route.customerId = customerId;
        // Waits for the customer page to be gone from view, not for the shell to be left: the
        // shell was already covered before the click.
        return m_rig.clickIfShown(tileKey) &&
               waitFor([&] { return !m_rig.shown(QStringLiteral("customer-detail-page")); }, 8000);
    }

    // The invoices' list, its series, the series' page and the invoice in its history; the series'
    // page stays beneath and is read again on the way back.
    bool openFromSeries(const QJsonObject &invoice)
    {
        if (!openTab(QStringLiteral("Rechnungen"), QStringLiteral("invoice-list-recurring")) ||
            !m_rig.clickIfShown(QStringLiteral("invoice-list-recurring")))
            return leaveFailedWay();
        const QString seriesName = field(invoice, "recurringInvoiceName");
        QWidget *series = nullptr;
        if (!waitFor(
                [&] {
                    series = nullptr;
                    // Series cards share one key, so the series is recognised by its name in the
                    // texts of the card. The pointer is reset on every try, because the list may
                    // be rebuilt between two tries.
                    for (QWidget *card :
                         m_rig.app->findChildren<QWidget *>(QStringLiteral("recurring-series-card")))
                        if (card->isVisible() && widgetTexts(card).contains(seriesName))
                            series = card;
                    return series != nullptr;
                },
                10000))
            return leaveFailedWay();
        QTest::mouseClick(series, Qt::LeftButton, {}, series->rect().center());
        QWidget *row = nullptr;
        if (!waitFor([&] { return (row = seriesHistoryCard(field(invoice, "invoiceNumber"))) != nullptr; },
                     10000))
            return leaveFailedWay();
        // Remembers the invoice, not the series: the check on the way back looks for this invoice
        // in the history of whichever series page is beneath.
        m_route.seriesInvoiceId = idOf(invoice);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        return waitFor([&] { return !m_rig.shown(QStringLiteral("recurring-detail-page")); }, 8000);
    }

    QWidget *seriesHistoryCard(const QString &number) const
    {
        for (QWidget *card : m_rig.app->findChildren<QWidget *>(QStringLiteral("recurring-history-invoice")))
            if (card->isVisible() && widgetTexts(card).contains(number))
                return card;
        return nullptr;
    }

    // A way to a document that did not lead there: back to the shell for the next way.
    bool leaveFailedWay()
    {
        // The route is forgotten so that the checks do not take a page the step merely passed
        // through for one that saw the change. It returns false each time, for use in a `return`.
        m_route = {};
        backToShell();
        return false;
    }

    static QString field(const QJsonObject &record, const char *key)
    {
        // An absent key or a value that is no text reads as an empty string, so comparisons need
        // no test for presence.
        return record.value(QLatin1String(key)).toString();
    }

    static qint64 idOf(const QJsonObject &record) { return record.value(QStringLiteral("id")).toInteger(); }

    // The remainder picks the position: with 5 candidates, a pick of 17 takes the one at index 2.
    // Nothing comes back for an empty list, which the steps treat as having nothing to do. The
    // same seed finds the same record only as long as the candidates are the same and in the same
    // order.
    template <typename T> static std::optional<T> pickFrom(const QList<T> &candidates, std::uint32_t pick)
    {
        if (candidates.isEmpty())
            return std::nullopt;
        return candidates.at(qsizetype(pick % std::uint32_t(candidates.size())));
    }

    // A keyed step on a detail page, pressed again as a person would while its answer was lost
    // (at most three times); answers whether `done` came.
    // `settle`: the client comes to rest after each press (else it returns as soon as done shows).
    bool pressUntilDone(const QString &actionKey, bool confirms, const std::function<bool()> &done,
                        bool settle = true)
    {
        // Each round presses, waits until either `done` holds or the control is usable again, and
        // then lets the client come to rest before it presses once more. Waiting for rest keeps a
        // second press from crossing an answer that is still on its way. When the control or the
        // question does not come, the loop ends and only the present state counts.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!pressAction(actionKey))
                return done();
            if (confirms && !confirm())
                return done();
            waitFor(
                [&] { return done() || (m_rig.shown(actionKey) && m_rig.shown(actionKey)->isEnabled()); });
            // Without settling, the caller gets control at once, while reloads started by the
            // change are still running. The payment step needs exactly that moment.
            if (!settle && done())
                return true;
            idle();
            // The page may take up an answer slightly after the last request has ended, so `done`
            // gets three more seconds before the press is repeated.
            if (waitFor(done, 3000))
                return true;
        }
        return done();
    }

    // A whole word of the customer's name: "Chaos7x4" must not count the invoices of "Chaos7x42".
    static bool chaosNamesCustomer(const QJsonObject &invoice, const QString &lastName)
    {
        return field(invoice, "customerName").split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(lastName);
    }

    // --- The steps ---

    // A new invoice's editor, opened from the palette and filled in for a customer of this name.
    InvoiceEditorPage *fillNewInvoice(const QString &lastName, std::uint32_t pick)
    {
        // Returns null after recording the difference itself, so callers simply stop. The fields
        // typed here are also relied on elsewhere: the first name "Tina" is part of the series
        // name that `setUpSeries` looks for, and the e-mail address makes the invoice a candidate
        // for finalising and sending.
        InvoiceEditorPage *page = openNewInvoice(m_rig);
        if (!page) {
            differ(QStringLiteral("the invoice editor does not open from the palette"));
            return nullptr;
        }
        // Typing starts when the editor has received its automatic invoice number, so that this
        // answer does not arrive in the middle of the input.
        waitFor([page] { return !page->automaticInvoiceNumber().isEmpty(); });
        if (!typeInto(QStringLiteral("invoice-customer-first-name"), QStringLiteral("Tina")) ||
            !typeInto(QStringLiteral("invoice-customer-last-name"), lastName) ||
            !typeInto(QStringLiteral("invoice-customer-email"), QStringLiteral("tina@chaos.example")) ||
            !typeInto(QStringLiteral("invoice-customer-address"), QStringLiteral("Bahnhofstrasse 1")) ||
            !typeInto(QStringLiteral("invoice-customer-postal-code"), QStringLiteral("4020"))) {
            differ(QStringLiteral("the invoice editor's customer fields do not show"));
            return nullptr;
        }
        InvoiceLineEditor *line = page->lineEditor(0);
        line->descriptionEdit()->setFocus();
        QTest::keyClicks(line->descriptionEdit(), QStringLiteral("Chaosprobe"));
        line->unitPriceEdit()->setFocus();
        line->unitPriceEdit()->selectAll();
        // A whole price from 50 to 449: a pick of 1234 leaves 34 after division by 400 and gives
        // 84.
        QTest::keyClicks(line->unitPriceEdit(), QString::number(50 + pick % 400));
        return page;
    }

    void createInvoice(std::uint32_t pick)
    {
        // Seed and step number make the name unique: seed 7 in step 4 gives "Chaos7x4". Counting
        // invoices by this name shows how many one create has stored. That none is stored and none
        // is shown saved is no difference, since a fault may have stopped the request.
        const QString lastName = QStringLiteral("Chaos%1x%2").arg(m_seed).arg(m_steps.size());
        name(QStringLiteral("create invoice"), lastName);
        InvoiceEditorPage *page = fillNewInvoice(lastName, pick);
        if (!page)
            return;
        breakRequest(QStringLiteral("POST"), QStringLiteral("/api/invoices"));
        QPointer<InvoiceEditorPage> guard(page);
        saveNewDraft(guard, 3);
        const ChaosStore store = readStore();
        // Counted in the store and not taken from the page, because the interesting case is an
        // invoice that was stored although its answer was lost.
        const int stored = store.count(QStringLiteral("invoices"), [&](const QJsonObject &invoice) {
            return chaosNamesCustomer(invoice, lastName);
        });
        const bool persisted = guard && guard->isPersisted();
        // The name stays in the list for the rest of the run. `checkNoDuplicates` goes through it
        // after every step, so a double that appears later, for instance from a repeated request,
        // is found too.
        m_intents.invoiceNames << lastName;
        if (stored > 1)
            differ(QStringLiteral("one create stored %1 invoices for %2").arg(stored).arg(lastName));
        if (persisted && stored == 0)
            differ(QStringLiteral("the editor shows %1 saved; the service holds none").arg(lastName));
        if (stored == 1 && !failuresShown().isEmpty())
            differ(QStringLiteral("the invoice for %1 is stored, yet shown as failed: %2")
                       .arg(lastName, failuresShown().join(QStringLiteral(" | "))));
        if (persisted)
            m_touchedInvoice = guard->document()->value(QStringLiteral("id")).toInteger();
    }

    // "Entwurf speichern" in a new invoice's editor, pressed again while its answer is lost.
    void saveNewDraft(const QPointer<InvoiceEditorPage> &guard, int attempts)
    {
        // Ends when the editor shows the draft saved, when it is gone, or when the attempts are
        // used up. With one attempt the caller keeps the state after a lost answer, which
        // `lostCreateLeftAndAgain` builds on.
        for (int attempt = 0; attempt < attempts && guard && !guard->isPersisted(); ++attempt) {
            if (!waitFor([&] {
                    return guard && m_rig.shown(QStringLiteral("document-action-saveDraft")) &&
                           !guard->isBusy();
                }))
                break;
            // A new notice is the sign that the press has ended without saving, be it a refusal or
            // a lost answer. Without this count the wait would run to its limit each time the
            // draft is not saved.
            const int noticesBefore = int(m_notices.size());
            m_rig.clickIfShown(QStringLiteral("document-action-saveDraft"));
            // The offer to keep the line as a template comes only in some cases, so its absence is
            // no error. Three seconds is the time a save spends here when it does not come.
            if (waitFor([&] { return m_rig.shown(QStringLiteral("service-template-skip")) != nullptr; },
                        3000))
                m_rig.clickIfShown(QStringLiteral("service-template-skip"));
            waitFor([&] {
                return !guard ||
                       (!guard->isBusy() && (guard->isPersisted() || int(m_notices.size()) > noticesBefore));
            });
            idle();
        }
    }

    // The first line of a draft gets a new text on its detail page and is saved.
    void editDraft(std::uint32_t pick)
    {
        // Read before anything is touched, because `target` also supplies the version that the
        // stored result is compared with.
        const ChaosStore before = readStore();
        QList<QJsonObject> drafts;
        for (const QJsonObject &invoice : before.invoices()) {
            if (field(invoice, "status") == QLatin1String("DRAFT") &&
                field(invoice, "documentType") == QLatin1String("INVOICE") &&
                invoice.contains(QStringLiteral("firstLineDescription")))
                drafts << invoice;
        }
        const std::optional<QJsonObject> target = pickFrom(drafts, pick);
        // A text that occurs nowhere else, so finding it in the store or on the page proves that
        // this very edit arrived.
        const QString text = QStringLiteral("Chaosprobe %1-%2").arg(m_seed).arg(m_steps.size());
        name(QStringLiteral("edit draft"),
             target ? QString::number(idOf(*target)) : QStringLiteral("(no draft)"));
        if (!target)
            return;
        const qint64 id = idOf(*target);
        InvoiceDetailPage *page = openInvoice(*target, pick);
        if (!page)
            return;
        QPointer<InvoiceDetailPage> guard(page);
        // Looked up anew on each call, since the sheet is created for an edit and goes away after
        // it; a kept pointer would not survive the repeats.
        const auto sheet = [&]() -> InvoiceLineEditorSheet * {
            for (auto *candidate : m_rig.app->findChildren<InvoiceLineEditorSheet *>())
                if (candidate->isVisible())
                    return candidate;
            return nullptr;
        };
        // Asks for more than the new text in the page's data: the saving must be over and the note
        // about unsaved lines gone. Otherwise a page that shows the input early would count as
        // saved.
        const auto shownDone = [&] {
            if (!guard || !guard->invoice() || guard->isSavingLines() ||
                m_rig.shown(QStringLiteral("invoice-lines-unsaved")))
                return false;
            const QJsonArray lines = guard->invoice()->value(QStringLiteral("lines")).toArray();
            return !lines.isEmpty() &&
                   lines.first().toObject().value(QStringLiteral("description")).toString() == text;
        };
        breakRequest(QStringLiteral("PUT"), QStringLiteral("/api/invoices/:id"));
        // Each round opens the sheet and types the whole text again. That is harmless for the
        // count, because the same text saved twice under one request must still raise the version
        // by only 1.
        for (int attempt = 0; attempt < 3 && !shownDone(); ++attempt) {
            if (!pressAction(QStringLiteral("invoice-line-edit-0")) ||
                !waitFor([&] { return sheet() != nullptr; }))
                break;
            QLineEdit *description = sheet()->editor()->descriptionEdit();
            description->setFocus();
            description->selectAll();
            typeText(description, text);
            QTest::mouseClick(sheet()->saveButton(), Qt::LeftButton);
            waitFor([&] { return !sheet() && guard && !guard->isSavingLines(); });
            idle();
            // Pressed again only while the answer was lost; a refusal or a conflict is shown.
            if (shownDone() || !m_rig.shown(QStringLiteral("invoice-unknown-outcome")))
                break;
        }
        // A sheet that is still open after a refusal is closed here, so that it does not stand in
        // the way of the page's own way back.
        if (sheet())
            QTest::mouseClick(sheet()->cancelButton(), Qt::LeftButton);
        idle();
        const QJsonObject after = readStore().invoice(id);
        const bool stored = field(after, "firstLineDescription") == text;
        const qint64 versions = after.value(QStringLiteral("version")).toInteger() -
                                target->value(QStringLiteral("version")).toInteger();
        if (shownDone() && !stored)
            differ(QStringLiteral("draft %1 shows its edit saved; the service holds \"%2\"")
                       .arg(id)
                       .arg(field(after, "firstLineDescription")));
        if (stored && !failuresShown().isEmpty())
            differ(QStringLiteral("the edit of draft %1 is stored, yet shown as failed: %2")
                       .arg(id)
                       .arg(failuresShown().join(QStringLiteral(" | "))));
        // Compared with the version from the start of the step. A repeat after a lost answer that
        // the service did not recognise would show up as 2.
        if (stored && versions != 1)
            differ(QStringLiteral("draft %1 changed by %2 versions for one edit").arg(id).arg(versions));
        // The opposite direction: what is stored must also appear on a page that is still open,
        // and it gets eight seconds for that.
        if (stored && guard && !waitFor(shownDone, 8000))
            differ(QStringLiteral("the edit of draft %1 is stored; its page does not show it").arg(id));
        logOutcome(stored, shownDone());
        m_touchedInvoice = id;
    }

    void finaliseInvoice(std::uint32_t pick)
    {
        // Only drafts of plain invoices with an e-mail address are taken. The id is fixed before
        // the page opens, so the checks afterwards read the same invoice even if the page has
        // moved on.
        const ChaosStore before = readStore();
        QList<QJsonObject> drafts;
        for (const QJsonObject &invoice : before.invoices()) {
            if (field(invoice, "status") == QLatin1String("DRAFT") &&
                field(invoice, "documentType") == QLatin1String("INVOICE") &&
                !field(invoice, "customerEmail").isEmpty())
                drafts << invoice;
        }
        const std::optional<QJsonObject> target = pickFrom(drafts, pick);
        name(QStringLiteral("finalise invoice"),
             target ? QString::number(idOf(*target)) : QStringLiteral("(no draft)"));
        if (!target)
            return;
        const qint64 id = idOf(*target);
        InvoiceDetailPage *page = openInvoice(*target, pick);
        if (!page)
            return;
        QPointer<InvoiceDetailPage> guard(page);
        breakRequest(QStringLiteral("PATCH"), QStringLiteral("/api/invoices/:id/finalize"));
        // Any status other than draft counts as finalised, so the test does not depend on which
        // status the service gives.
        const auto shownDone = [&] {
            return guard && guard->invoice() && field(*guard->invoice(), "status") != QLatin1String("DRAFT");
        };
        pressUntilDone(QStringLiteral("invoice-action-finalize"), true, shownDone);
        idle();
        const QJsonObject after = readStore().invoice(id);
        const bool stored = field(after, "status") != QLatin1String("DRAFT");
        const qint64 versions = after.value(QStringLiteral("version")).toInteger() -
                                target->value(QStringLiteral("version")).toInteger();
        // Judged before the extra wait below: a page that claims too much must be caught as it
        // stands, while a page that lags behind gets more time first.
        checkFinalisation(id, stored, versions, shownDone());
        if (stored && guard)
            waitFor(shownDone, 8000);
        if (stored && !shownDone())
            differ(QStringLiteral("invoice %1 is finalised; its page still shows a draft").arg(id));
        // The page now shows a locked invoice, if all went well, so this is the moment to look for
        // line controls that should be gone.
        checkLockedShowsNoEditing();
        m_touchedInvoice = id;
    }

    void emailInvoice(std::uint32_t pick)
    {
        const ChaosStore before = readStore();
        QList<QJsonObject> issued;
        for (const QJsonObject &invoice : before.invoices()) {
            const QString status = field(invoice, "status");
            if ((status == QLatin1String("FINALIZED") || status == QLatin1String("SENT")) &&
                field(invoice, "documentType") == QLatin1String("INVOICE") &&
                !field(invoice, "customerEmail").isEmpty() &&
                !field(invoice, "customerEmail").endsWith(QLatin1String(".invalid")))
                issued << invoice;
        }
        const std::optional<QJsonObject> target = pickFrom(issued, pick);
        name(QStringLiteral("e-mail invoice"),
             target ? QString::number(idOf(*target)) : QStringLiteral("(none)"));
        if (!target)
            return;
        const qint64 id = idOf(*target);
        // An invoice may be sent more than once over a run, so the step is judged by the increase
        // and not by the total.
        const int mailsBefore = before.mailsFor(id, QStringLiteral("INVOICE"));
        if (!openInvoice(*target, pick))
            return;
        if (!pressAction(QStringLiteral("invoice-action-send")))
            return; // not offered for this invoice
        if (!waitFor([&] {
                return m_rig.shown(QStringLiteral("document-email-send")) &&
                       m_rig.shown(QStringLiteral("document-email-send"))->isEnabled();
            })) {
            differ(QStringLiteral("the e-mail dialog of invoice %1 offers no send").arg(id));
            return;
        }
        breakRequest(QStringLiteral("POST"), QStringLiteral("/api/invoices/:id/email"));
        // The dialog closing is how the client says that the e-mail is out; it stays open with a
        // note or an error otherwise.
        const auto dialogGone = [&] { return !m_rig.shown(QStringLiteral("document-email-dialog")); };
        for (int attempt = 0; attempt < 3 && !dialogGone(); ++attempt) {
            if (!waitFor([&] {
                    return dialogGone() || (m_rig.shown(QStringLiteral("document-email-send")) &&
                                            m_rig.shown(QStringLiteral("document-email-send"))->isEnabled());
                }))
                break;
            if (dialogGone() || !m_rig.clickIfShown(QStringLiteral("document-email-send")))
                break;
            // Any of three endings will do: closed, outcome unknown, or an error. The first ends
            // the loop, the second leads to another press, and the third stops it, since a refusal
            // is an answer and repeating it is not what this step tests.
            waitFor([&] {
                return dialogGone() || m_rig.shown(QStringLiteral("document-email-unknown-outcome")) ||
                       m_rig.shown(QStringLiteral("document-email-error"));
            });
            idle();
            if (m_rig.shown(QStringLiteral("document-email-error")))
                break;
        }
        idle();
        const int mails = readStore().mailsFor(id, QStringLiteral("INVOICE")) - mailsBefore;
        const bool errorShown = m_rig.shown(QStringLiteral("document-email-error")) != nullptr;
        if (mails > 1)
            differ(QStringLiteral("one send of invoice %1 stored %2 e-mails").arg(id).arg(mails));
        if (dialogGone() && mails == 0)
            differ(QStringLiteral("the e-mail of invoice %1 is shown sent; the service sent none").arg(id));
        if (mails == 1 && errorShown)
            differ(
                QStringLiteral("the e-mail of invoice %1 went out, yet the dialog shows a failure").arg(id));
        m_touchedInvoice = id;
    }

    // Issued invoices by their payment status as the service holds it ("PAID" moves the status to
    // "PAID" too), locked, so that the payment can be changed.
    static QList<QJsonObject> invoicesPaid(const ChaosStore &store, bool paid)
    {
        QList<QJsonObject> found;
        for (const QJsonObject &invoice : store.invoices()) {
            const QString status = field(invoice, "status");
            // Only an explicit `false` excludes the invoice. A record without the key passes,
            // because an undefined value is not equal to `false`.
            if (field(invoice, "documentType") != QLatin1String("INVOICE") ||
                invoice.value(QStringLiteral("locked")) == QJsonValue(false) ||
                (status != QLatin1String("FINALIZED") && status != QLatin1String("SENT") &&
                 status != QLatin1String("PAID")))
                continue;
            // Everything that is not `PAID` falls on the unpaid side, partly paid invoices
            // included, so those can still be paid in full.
            if ((field(invoice, "paymentStatus") == QLatin1String("PAID")) == paid)
                found << invoice;
        }
        return found;
    }

    // An open (or overdue, or partly paid) invoice marked paid, or now and then partly paid through
    // the payment choice.
    void payInvoice(std::uint32_t pick)
    {
        const std::optional<QJsonObject> target = pickFrom(invoicesPaid(readStore(), false), pick);
        // About one payment in three is a partial one: a pick of 9 gives 9 / 3 = 3 and 3 % 3 = 0,
        // so partly, and a pick of 4 gives 1, so in full. An invoice that is already partly paid
        // is left out, since the same status again would be no change.
        const bool partly = target && (pick / 3) % 3 == 0 &&
                            field(*target, "paymentStatus") != QLatin1String("PARTIALLY_PAID");
        const QString wanted = partly ? QStringLiteral("PARTIALLY_PAID") : QStringLiteral("PAID");
        name(partly ? QStringLiteral("pay invoice partly") : QStringLiteral("pay invoice"),
             target ? QString::number(idOf(*target)) : QStringLiteral("(none)"));
        if (target)
            changePayment(*target, wanted, pick);
    }

    void unpayInvoice(std::uint32_t pick)
    {
        const std::optional<QJsonObject> target = pickFrom(invoicesPaid(readStore(), true), pick);
        name(QStringLiteral("unpay invoice"),
             target ? QString::number(idOf(*target)) : QStringLiteral("(none)"));
        if (target)
            changePayment(*target, QStringLiteral("OPEN"), pick);
    }

    // Carries out all three payment changes, to paid, partly paid and open. Only the partial one
    // goes through the choice of statuses; the toggle takes the invoice between paid and open.
    void changePayment(const QJsonObject &target, const QString &wanted, std::uint32_t pick)
    {
        const qint64 id = idOf(target);
        InvoiceDetailPage *page = openInvoice(target, pick);
        if (!page)
            return;
        QPointer<InvoiceDetailPage> guard(page);
        breakRequest(QStringLiteral("PATCH"), QStringLiteral("/api/invoices/:id/payment-status"));
        const auto shownDone = [&] {
            return guard && guard->invoice() && field(*guard->invoice(), "paymentStatus") == wanted;
        };
        if (wanted == QLatin1String("PARTIALLY_PAID")) {
            // The payment choice, its "Teilweise bezahlt" and the question after it.
            const QString choice = QStringLiteral("invoice-payment-status-PARTIALLY_PAID");
            // Written out instead of using `pressUntilDone`, because each try needs two presses
            // before the question: the choice and the status in it.
            for (int attempt = 0; attempt < 3 && !shownDone(); ++attempt) {
                if (!pressAction(QStringLiteral("invoice-action-payment-choose")) ||
                    !waitFor([&] { return m_rig.shown(choice) != nullptr; }, 8000) ||
                    !m_rig.clickIfShown(choice) || !confirm())
                    break;
                waitFor([&] {
                    return shownDone() ||
                           (m_rig.shown(QStringLiteral("invoice-action-payment-choose")) &&
                            m_rig.shown(QStringLiteral("invoice-action-payment-choose"))->isEnabled());
                });
                if (shownDone())
                    break;
                idle();
                if (waitFor(shownDone, 3000))
                    break;
            }
        } else {
            // Returns as soon as the page shows the result, so that the person can leave while the
            // overview is still catching up.
            pressUntilDone(QStringLiteral("invoice-action-payment-toggle"), true, shownDone, false);
        }
        // Seen done, the person goes back at once and looks at the overview while the figures
        // behind it are still loading.
        const bool seenDone = shownDone();
        if (seenDone) {
            // The check after the step reads the overview's figure. Arriving there before its data
            // has loaded tests that the late data still replaces the old figure.
            QTest::keyClick(keyTarget(), Qt::Key_Left, Qt::AltModifier);
            if (waitFor([&] { return atShell(); }, 3000))
                m_rig.clickIfShown(QStringLiteral("shell-tab-Übersicht"));
        }
        idle();
        const bool stored = field(readStore().invoice(id), "paymentStatus") == wanted;
        if (shownDone() && !stored)
            differ(QStringLiteral("invoice %1 shown %2; the service holds otherwise").arg(id).arg(wanted));
        if (stored && !failuresShown().isEmpty())
            differ(QStringLiteral("invoice %1 is %2, yet shown as failed: %3")
                       .arg(id)
                       .arg(wanted, failuresShown().join(QStringLiteral(" | "))));
        // Applies only while the page is still open, as it is when the result was never seen and
        // the person stayed.
        if (stored && guard && !waitFor(shownDone, 8000))
            differ(QStringLiteral("invoice %1 is %2; its page does not show it").arg(id).arg(wanted));
        logOutcome(stored, seenDone);
        m_touchedInvoice = id;
    }

    void creditInvoice(std::uint32_t pick)
    {
        const ChaosStore before = readStore();
        // Collects the invoices that already have a credit note, so that each is credited once at
        // most. Otherwise a second note would be this step's own doing and not a repeated request.
        QSet<qint64> credited;
        for (const QJsonObject &invoice : before.invoices())
            if (field(invoice, "documentType") == QLatin1String("CREDIT_NOTE"))
                credited.insert(invoice.value(QStringLiteral("creditedInvoiceId")).toInteger());
        QList<QJsonObject> issued;
        for (const QJsonObject &invoice : before.invoices()) {
            if (field(invoice, "status") == QLatin1String("SENT") &&
                field(invoice, "documentType") == QLatin1String("INVOICE") &&
                !credited.contains(idOf(invoice)))
                issued << invoice;
        }
        const std::optional<QJsonObject> target = pickFrom(issued, pick);
        name(QStringLiteral("credit note"),
             target ? QString::number(idOf(*target)) : QStringLiteral("(none)"));
        if (!target)
            return;
        const qint64 id = idOf(*target);
        if (!openInvoice(*target, pick))
            return;
        breakRequest(QStringLiteral("POST"), QStringLiteral("/api/invoices/:id/credit-note"));
        // Success shows as a page of another invoice: the client opens the new credit note in
        // place of the one it started from. That page must also have finished loading.
        const auto creditShown = [&] {
            auto *page = m_rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"));
            return page && page->invoiceId() != id && !page->isLoading();
        };
        pressUntilDone(QStringLiteral("invoice-action-credit-note"), true, creditShown);
        idle();
        const ChaosStore after = readStore();
        // Only zero and one are judged here. More than one note for the same invoice is found by
        // `checkNoDuplicates`, which also knows what the sample data held.
        const int notes = after.count(QStringLiteral("invoices"), [&](const QJsonObject &invoice) {
            return field(invoice, "documentType") == QLatin1String("CREDIT_NOTE") &&
                   invoice.value(QStringLiteral("creditedInvoiceId")).toInteger() == id;
        });
        if (creditShown() && notes == 0)
            differ(QStringLiteral("a credit note of invoice %1 is shown; the service holds none").arg(id));
        if (notes == 1 && !failuresShown().isEmpty())
            differ(QStringLiteral("the credit note of invoice %1 is stored, yet shown as failed: %2")
                       .arg(id)
                       .arg(failuresShown().join(QStringLiteral(" | "))));
        m_touchedInvoice = id;
    }

    // A notice for an overdue invoice, sent by e-mail from the dunning dialog.
    void dunInvoice(std::uint32_t pick)
    {
        const ChaosStore before = readStore();
        QList<QJsonObject> overdue;
        for (const QJsonObject &invoice : before.invoices()) {
            if (field(invoice, "effectiveStatus") == QLatin1String("OVERDUE") &&
                field(invoice, "documentType") == QLatin1String("INVOICE") &&
                !field(invoice, "customerEmail").isEmpty() &&
                invoice.value(QStringLiteral("customerId")).toInteger() > 0)
                overdue << invoice;
        }
        const std::optional<QJsonObject> target = pickFrom(overdue, pick);
        name(QStringLiteral("dun invoice"),
             target ? QString::number(idOf(*target)) : QStringLiteral("(none)"));
        if (!target)
            return;
        const qint64 id = idOf(*target);
        // Counts all notices of the invoice; the step compares two such counts, because an overdue
        // invoice may have been dunned before.
        const auto notices = [id](const ChaosStore &store) {
            return store.count(QStringLiteral("dunningNotices"), [id](const QJsonObject &notice) {
                return notice.value(QStringLiteral("invoiceId")).toInteger() == id;
            });
        };
        const int noticesBefore = notices(before);
        if (!openInvoice(*target, pick) || !pressAction(QStringLiteral("invoice-action-dunning")))
            return;
        if (!waitFor([&] { return m_rig.shown(QStringLiteral("dunning-dialog")) != nullptr; })) {
            differ(QStringLiteral("the dunning dialog of invoice %1 does not open").arg(id));
            return;
        }
        // The e-mail part of the dialog counts as reached when its subject has text, which means
        // that the contents are there and not just an empty form.
        if (!pressAction(QStringLiteral("dunning-next")) || !waitFor([&] {
                auto *subject = m_rig.shown<TextLabel>(QStringLiteral("dunning-email-subject"));
                return subject && !subject->text().isEmpty();
            })) {
            differ(QStringLiteral("the dunning dialog of invoice %1 does not reach its e-mail").arg(id));
            return;
        }
        breakRequest(QStringLiteral("POST"), QStringLiteral("/api/dunning/notices"));
        const auto dialogGone = [&] { return !m_rig.shown(QStringLiteral("dunning-dialog")); };
        // Follows the same scheme as the e-mail step: pressed again while the outcome is unknown,
        // stopped by an error, finished when the dialog closes.
        for (int attempt = 0; attempt < 3 && !dialogGone(); ++attempt) {
            if (!pressAction(QStringLiteral("dunning-send")))
                break;
            waitFor([&] {
                return dialogGone() || m_rig.shown(QStringLiteral("dunning-dialog-unknown-outcome")) ||
                       m_rig.shown(QStringLiteral("dunning-dialog-error"));
            });
            idle();
            if (m_rig.shown(QStringLiteral("dunning-dialog-error")))
                break;
        }
        idle();
        const int stored = notices(readStore()) - noticesBefore;
        const bool errorShown = m_rig.shown(QStringLiteral("dunning-dialog-error")) != nullptr;
        if (stored > 1)
            differ(QStringLiteral("one dunning of invoice %1 stored %2 notices").arg(id).arg(stored));
        if (dialogGone() && stored == 0)
            differ(QStringLiteral("the notice of invoice %1 is shown sent; the service holds none").arg(id));
        if (stored == 1 && (errorShown || !failuresShown().isEmpty()))
            differ(QStringLiteral("the notice of invoice %1 is stored, yet shown as failed").arg(id));
        m_touchedInvoice = id;
    }

    void decideOffer(std::uint32_t pick)
    {
        const ChaosStore before = readStore();
        QList<QJsonObject> sent;
        for (const QJsonObject &offer : before.offers()) {
            // A sent offer is final (locked) and may still be decided.
            if (field(offer, "effectiveStatus") == QLatin1String("SENT"))
                sent << offer;
        }
        const std::optional<QJsonObject> target = pickFrom(sent, pick);
        // Two further choices from the same number. A pick of 7 gives 1 here and so a decline, and
        // 0 for the division by 13 below, so it is decided on the list. A pick of 20 gives an
        // accept, on the page.
        const bool accept = (pick / 7) % 2 == 0;
        name(accept ? QStringLiteral("accept offer") : QStringLiteral("decline offer"),
             target ? QString::number(idOf(*target)) : QStringLiteral("(none)"));
        if (!target)
            return;
        // The list opens on this year's offers: an older one is decided on its page.
        const QString year = before.raw.value(QStringLiteral("today")).toString().left(4);
        if ((pick / 13) % 2 == 0 && field(*target, "offerDate").startsWith(year))
            decideOfferOnList(*target, accept);
        else
            decideOfferOnPage(*target, accept, pick);
    }

    void decideOfferOnPage(const QJsonObject &target, bool accept, std::uint32_t pick)
    {
        const qint64 id = idOf(target);
        const QString wanted = accept ? QStringLiteral("ACCEPTED") : QStringLiteral("DECLINED");
        OfferDetailPage *page = openOffer(target, pick);
        if (!page)
            return;
        QPointer<OfferDetailPage> guard(page);
        breakRequest(QStringLiteral("PATCH"), QStringLiteral("/api/offers/:id/status"));
        const auto shownDone = [&] {
            return guard && guard->offer() && field(*guard->offer(), "status") == wanted;
        };
        pressUntilDone(accept ? QStringLiteral("offer-action-accept")
                              : QStringLiteral("offer-action-decline"),
                       true, shownDone);
        // Whether the page is still open is read after the presses. If it has gone, the stored
        // decision no longer has to appear on it.
        checkOfferDecision(id, wanted, shownDone, guard != nullptr);
        checkLockedShowsNoEditing();
    }

    // The same decision from the offer's row in the list, found by its number.
    void decideOfferOnList(const QJsonObject &target, bool accept)
    {
        const qint64 id = idOf(target);
        const QString wanted = accept ? QStringLiteral("ACCEPTED") : QStringLiteral("DECLINED");
        if (m_current)
            m_current->detail += QStringLiteral(" on the list");
        QPointer<QLineEdit> search =
            openListSearch(QStringLiteral("Angebote"), QStringLiteral("offer-search"));
        if (!search)
            return;
        typeText(search, field(target, "offerNumber"));
        // A missing row is a difference here, unlike in `openFromList`, because this step has no
        // other way to go on.
        if (!waitFor([&] { return shownCard(QStringLiteral("offer"), id) != nullptr; }, 10000)) {
            differ(QStringLiteral("offer %1 has no row in the list").arg(id));
            return;
        }
        const QString label = accept ? QStringLiteral("Angenommen") : QStringLiteral("Abgelehnt");
        // The row has no document to ask, so its label decides. The search for the offer's number
        // stays in place, which keeps the row in view for the check.
        const auto shownDone = [&] { return cardTexts(QStringLiteral("offer"), id).contains(label); };
        const QString action =
            (accept ? QStringLiteral("offer-accept-%1") : QStringLiteral("offer-decline-%1")).arg(id);
        breakRequest(QStringLiteral("PATCH"), QStringLiteral("/api/offers/:id/status"));
        pressUntilDone(action, true, shownDone);
        // The list stays as the person left it, searched for the offer.
        checkOfferDecision(id, wanted, shownDone, true);
    }

    void checkOfferDecision(qint64 id, const QString &wanted, const std::function<bool()> &shownDone,
                            bool stillShown)
    {
        // Shared by the decisions on the page and on the list; `shownDone` hides where the result
        // is read. `stillShown` says whether that place still exists, so that a closed page is not
        // blamed for showing nothing.
        idle();
        const bool stored = field(readStore().offer(id), "status") == wanted;
        if (shownDone() && !stored)
            differ(QStringLiteral("offer %1 shown %2; the service holds otherwise").arg(id).arg(wanted));
        if (stored && !failuresShown().isEmpty())
            differ(QStringLiteral("offer %1 is %2, yet shown as failed: %3")
                       .arg(id)
                       .arg(wanted, failuresShown().join(QStringLiteral(" | "))));
        if (stored && stillShown && !waitFor(shownDone, 8000))
            differ(QStringLiteral("offer %1 is %2; its page does not show it").arg(id).arg(wanted));
        logOutcome(stored, shownDone());
        m_touchedOffer = id;
    }

    void convertOffer(std::uint32_t pick)
    {
        const ChaosStore before = readStore();
        // An offer some invoice already came from counts as invoiced, whatever the offer says.
        QSet<qint64> invoiced;
        // The invoices' own references are asked as well as the offer, so an offer whose
        // conversion was stored but not noted on it is not converted again.
        for (const QJsonObject &invoice : before.invoices())
            invoiced.insert(invoice.value(QStringLiteral("sourceOfferId")).toInteger());
        QList<QJsonObject> accepted;
        for (const QJsonObject &offer : before.offers()) {
            if (field(offer, "effectiveStatus") == QLatin1String("ACCEPTED") &&
                !offer.contains(QStringLiteral("convertedInvoiceId")) && !invoiced.contains(idOf(offer)))
                accepted << offer;
        }
        const std::optional<QJsonObject> target = pickFrom(accepted, pick);
        name(QStringLiteral("convert offer"),
             target ? QString::number(idOf(*target)) : QStringLiteral("(none)"));
        if (!target)
            return;
        const qint64 id = idOf(*target);
        if (!openOffer(*target, pick))
            return;
        breakRequest(QStringLiteral("POST"), QStringLiteral("/api/offers/:id/invoice"));
        // Asks only for an invoice page, whichever it is, since the offer's page was in front
        // before and the new invoice's id is not known yet.
        const auto invoiceShown = [&] {
            return m_rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page")) != nullptr;
        };
        pressUntilDone(QStringLiteral("offer-action-create-invoice"), true, invoiceShown);
        idle();
        // Zero while a page is shown, or one while a failure is shown, are the differences here.
        // Several invoices from one offer are caught by `checkNoDuplicates`.
        const int invoices = readStore().count(QStringLiteral("invoices"), [&](const QJsonObject &invoice) {
            return invoice.value(QStringLiteral("sourceOfferId")).toInteger() == id;
        });
        if (invoiceShown() && invoices == 0)
            differ(QStringLiteral("offer %1 shown invoiced; the service holds no invoice of it").arg(id));
        if (invoices == 1 && !failuresShown().isEmpty())
            differ(QStringLiteral("offer %1 is invoiced, yet shown as failed: %2")
                       .arg(id)
                       .arg(failuresShown().join(QStringLiteral(" | "))));
        // The new draft opens with its header dialog; the way back closes it.
    }

    // A monthly series set up from a new invoice's editor.
    void setUpSeries(std::uint32_t pick)
    {
        const QString lastName = QStringLiteral("Serie%1x%2").arg(m_seed).arg(m_steps.size());
        // The name the series gets from the customer typed in `fillNewInvoice`. The step never
        // types it, so a change to either text would make the count below find nothing.
        const QString seriesName = QStringLiteral("Rechnung für Tina ") + lastName;
        name(QStringLiteral("set up series"), lastName);
        if (!fillNewInvoice(lastName, pick))
            return;
        breakRequest(QStringLiteral("POST"), QStringLiteral("/api/recurring-invoices"));
        const auto detailShown = [&] {
            return m_rig.shown<RecurringInvoiceDetailPage>(QStringLiteral("recurring-detail-page")) !=
                   nullptr;
        };
        for (int attempt = 0; attempt < 3 && !detailShown(); ++attempt) {
            // After a lost answer the dialog is still open, and saving again from there repeats
            // the same request. The dialog is opened only when it is not there.
            if (!m_rig.shown(QStringLiteral("recurring-dialog")) &&
                (!pressAction(QStringLiteral("document-action-setupRecurring")) ||
                 !waitFor([&] { return m_rig.shown(QStringLiteral("recurring-dialog")) != nullptr; }))) {
                differ(QStringLiteral("the series dialog does not open from the editor"));
                break;
            }
            if (!pressAction(QStringLiteral("recurring-save")))
                break;
            waitFor([&] {
                return detailShown() || m_rig.shown(QStringLiteral("recurring-unknown-outcome")) ||
                       m_rig.shown(QStringLiteral("recurring-error"));
            });
            idle();
            if (m_rig.shown(QStringLiteral("recurring-error")))
                break;
        }
        idle();
        const int stored = readStore().count(QStringLiteral("series"), [&](const QJsonObject &series) {
            return field(series, "name") == seriesName;
        });
        // Kept for the checks of all later steps, like the invoice names, so that a second series
        // appearing later is noticed.
        m_intents.seriesNames << seriesName;
        if (stored > 1)
            differ(QStringLiteral("one set-up stored %1 series \"%2\"").arg(stored).arg(seriesName));
        if (detailShown() && stored == 0)
            differ(QStringLiteral("the series \"%1\" is shown; the service holds none").arg(seriesName));
        if (stored == 1 && (m_rig.shown(QStringLiteral("recurring-error")) || !failuresShown().isEmpty()))
            differ(QStringLiteral("the series \"%1\" is stored, yet shown as failed").arg(seriesName));
        logOutcome(stored == 1, detailShown());
    }

    // The customer's link of an offer, opened while signed in: its page shows and leads back, and
    // where the offer is open the customer mostly decides on it there.
    void publicOfferLink(std::uint32_t pick)
    {
        const ChaosStore store = readStore();
        const std::optional<QJsonObject> target = pickFrom(store.offers(), pick);
        name(QStringLiteral("customer link"),
             target ? QString::number(idOf(*target)) : QStringLiteral("(none)"));
        if (!target)
            return;
        const qint64 id = idOf(*target);
        m_rig.app->openLink(QStringLiteral("torvana://angebotsstatus/") + field(*target, "statusToken"));
        // The link may put a page on top of the shell or replace the shell altogether; either one
        // counts as opened.
        if (!waitFor([&] { return !atShell() || m_rig.mode() != QLatin1String("home"); })) {
            differ(QStringLiteral("the customer link of offer %1 opens nothing").arg(id));
            return;
        }
        const auto loaded = [&] {
            return m_rig.shown(QStringLiteral("public-offer-page")) &&
                   !m_rig.shown(QStringLiteral("public-offer-loading"));
        };
        if (!waitFor(loaded)) {
            differ(QStringLiteral("the customer page of offer %1 does not finish loading").arg(id));
            return;
        }
        idle();
        // Ends without a decision when the page offers none, which is how an offer that is no
        // longer open looks, and otherwise in one pick out of four, where the customer only reads.
        if (!m_rig.shown(QStringLiteral("public-offer-accept")) || (pick / 5) % 4 == 0)
            return;
        const bool accept = (pick / 11) % 2 == 0;
        const QString wanted = accept ? QStringLiteral("ACCEPTED") : QStringLiteral("DECLINED");
        const QString label = accept ? QStringLiteral("Angenommen") : QStringLiteral("Abgelehnt");
        if (m_current)
            m_current->detail +=
                accept ? QStringLiteral(" accepted there") : QStringLiteral(" declined there");
        const auto dialog = [&] { return m_rig.shown(QStringLiteral("public-offer-decision-dialog")); };
        // The pill alone is not enough: the dialog must be closed as well, so a label behind an
        // open question does not count as the answer.
        const auto shownDone = [&] {
            auto *pill = m_rig.shown<StatusPill>(QStringLiteral("public-offer-status"));
            return !dialog() && pill && pill->label() == label;
        };
        breakRequest(QStringLiteral("POST"), QStringLiteral("/api/offers/status/:token/decision"));
        for (int attempt = 0; attempt < 3 && !shownDone(); ++attempt) {
            // After a lost answer the dialog may still be open and is used as it stands; otherwise
            // the decision is started again from the page.
            if (!dialog() && !pressAction(accept ? QStringLiteral("public-offer-accept")
                                                 : QStringLiteral("public-offer-decline")))
                break;
            if (!waitFor([&] { return dialog() != nullptr; }))
                break;
            // A held decision comes back as it was sent; a new one is filled in.
            auto *confirmBox = m_rig.shown<QCheckBox>(QStringLiteral("public-offer-decision-confirm"));
            if (confirmBox && confirmBox->isEnabled()) {
                typeInto(QStringLiteral("public-offer-decision-name"), QStringLiteral("Chaos Kundin"));
                // A check box reacts only to clicks on its box and label, and the middle of a wide
                // one may hit neither. The click therefore goes to the left edge, and only when
                // the box is not checked yet, since a second click would undo it.
                if (!confirmBox->isChecked())
                    QTest::mouseClick(confirmBox, Qt::LeftButton, {}, QPoint(8, confirmBox->height() / 2));
            }
            if (!pressAction(QStringLiteral("public-offer-decision-submit")))
                break;
            waitFor([&] {
                return !dialog() || m_rig.shown(QStringLiteral("public-offer-decision-held")) ||
                       m_rig.shown(QStringLiteral("public-offer-decision-error"));
            });
            idle();
            if (m_rig.shown(QStringLiteral("public-offer-decision-error")))
                break;
        }
        idle();
        const bool stored = field(readStore().offer(id), "status") == wanted;
        const bool errorShown = m_rig.shown(QStringLiteral("public-offer-decision-error")) != nullptr;
        if (shownDone() && !stored)
            differ(QStringLiteral("the customer's page shows offer %1 %2; the service holds otherwise")
                       .arg(id)
                       .arg(wanted));
        if (stored && (errorShown || !failuresShown().isEmpty()))
            differ(
                QStringLiteral("the customer's decision on offer %1 is stored, yet shown as failed").arg(id));
        // Not asked for after an error, which has been reported by the check above; a page that
        // shows an error need not show the decision too.
        if (stored && !errorShown && !waitFor(shownDone, 8000))
            differ(
                QStringLiteral("offer %1 is %2; the customer's page does not show it").arg(id).arg(wanted));
        logOutcome(stored, shownDone());
    }

    // A page opened from a list, refreshed with F5, then left with Alt+Left.
    void refreshAndBack(std::uint32_t pick)
    {
        const bool offers = pick % 2 == 1;
        name(QStringLiteral("refresh and back"),
             offers ? QStringLiteral("offers") : QStringLiteral("invoices"));
        const QString tab = offers ? QStringLiteral("Angebote") : QStringLiteral("Rechnungen");
        const QString kind = offers ? QStringLiteral("offer") : QStringLiteral("invoice");
        if (!openTab(tab, kind + QStringLiteral("-search")))
            return;
        QWidget *card = nullptr;
        if (!waitFor([&] { return (card = shownCard(kind)) != nullptr; })) {
            differ(QStringLiteral("the %1 list shows no row").arg(kind));
            return;
        }
        QTest::keyClick(keyTarget(), Qt::Key_F5);
        idle();
        // The row is looked up again because the refresh may have rebuilt the list, and the
        // pointer from before it would then lead nowhere.
        if (!waitFor([&] { return (card = shownCard(kind)) != nullptr; })) {
            differ(QStringLiteral("the %1 list shows no row after F5").arg(kind));
            return;
        }
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        if (!waitFor([&] { return !atShell(); })) {
            differ(QStringLiteral("a %1 row opens no page").arg(kind));
            return;
        }
        idle();
        // The opened page is refreshed too, and the key goes to whatever has the focus, as it
        // would for a person. Going back must work after both refreshes.
        QTest::keyClick(keyTarget(), Qt::Key_F5);
        idle();
        QTest::keyClick(keyTarget(), Qt::Key_Left, Qt::AltModifier);
        if (!waitFor([&] { return atShell(); }, 8000))
            differ(QStringLiteral("Alt+Left does not lead back from a %1 page").arg(kind));
    }

    // A page of the app opened from a link, left by its back control, Escape or Alt+Left.
    void openLinkAndBack(std::uint32_t pick)
    {
        static const char *const links[] = {
            "/dashboard/kunden/neu", "/dashboard/rechnungen/neu", "/dashboard/angebote/neu",
            "/dashboard/profil",     "/dashboard/mahnungen",      "/dashboard/rechnungen/wiederkehrend",
            "/dashboard/kunden",     "/dashboard/angebote",       "/dashboard/rechnungen",
        };
        static const char *const ways[] = {"back control", "Escape", "Alt+Left"};
        // The remainder of the pick takes the link and its sixteenth the way out: a pick of 20
        // opens the link at index 2 and leaves it with Escape.
        const QString link = QString::fromLatin1(links[pick % std::size(links)]);
        const int way = int((pick / 16) % 3);
        name(QStringLiteral("open link"), link + QStringLiteral(", left by ") + QLatin1String(ways[way]));
        // The page in front before the link is the yardstick: once another one is in front, the
        // link has opened something. The number of pages would not do, since a link may also
        // replace the shell.
        QWidget *before = m_rig.app->navigator()->currentPage();
        m_rig.app->openLink(QStringLiteral("torvana:/") + link);
        if (!waitFor([&] { return m_rig.app->navigator()->currentPage() != before; })) {
            differ(link + QStringLiteral(" opens nothing"));
            return;
        }
        QWidget *opened = m_rig.app->navigator()->currentPage();
        idle();
        if (way == 0) {
            QWidget *back = nullptr;
            static const QRegularExpression backKeys(
                QStringLiteral("^(page-back|deep-link-home|document-editor-back|document-editor-close)$"));
            // Searched only inside the opened page, so that a back control of a page beneath
            // cannot be clicked by mistake. Hidden and disabled controls do not count as a way
            // back.
            for (QWidget *candidate : opened->findChildren<QWidget *>(backKeys))
                if (candidate->isVisible() && candidate->isEnabled())
                    back = candidate;
            if (!back) {
                differ(link + QStringLiteral(" shows no back control"));
                return;
            }
            QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
        } else {
            QTest::keyClick(keyTarget(), way == 1 ? Qt::Key_Escape : Qt::Key_Left,
                            way == 1 ? Qt::NoModifier : Qt::AltModifier);
        }
        // A form may ask whether what it holds goes: it does.
        if (waitFor([&] { return confirmDialog() != nullptr || atShell(); }, 8000) && confirmDialog())
            confirm();
        // Reaching the bottom of the stack is not enough; it has to be the home shell and not the
        // sign-in.
        if (!waitFor([&] { return atShell() && m_rig.mode() == QLatin1String("home"); }, 8000))
            differ(QStringLiteral("%1 opened from a link does not lead back by its %2; %3 stays")
                       .arg(link, QLatin1String(ways[way]), topPageName()));
    }

    // The bell's notices, all marked read: the bell shows none until the records change again.
    void readNotices()
    {
        name(QStringLiteral("read notices"));
        if (!pressAction(QStringLiteral("shell-notifications"))) {
            differ(QStringLiteral("the bell does not show"));
            return;
        }
        if (!waitFor([&] { return m_rig.shown(QStringLiteral("notifications-page")) != nullptr; })) {
            differ(QStringLiteral("the bell opens no notices"));
            return;
        }
        // With nothing unread the action may not be offered, and that is no difference. When it is
        // pressed, the step waits until no notice is marked as new any more.
        if (pressAction(QStringLiteral("notifications-mark-all"), 3000))
            waitFor([&] { return !m_rig.shown(QStringLiteral("notifications-new")); });
        idle();
    }

    void signOutAndIn()
    {
        name(QStringLiteral("sign out and in"));
        if (!openTab(QStringLiteral("Mehr"), QStringLiteral("more-logout")))
            return;
        m_rig.clickIfShown(QStringLiteral("more-logout"));
        if (!waitFor([&] { return m_rig.mode() == QLatin1String("auth"); })) {
            differ(QStringLiteral("signing out does not reach the sign-in"));
            return;
        }
        // Signing in shows all main pages again, since the shell was built anew. The baseline
        // stays the one from the start.
        signIn();
    }

    // This year's documents with a number (their list shows them) that a late change can be made
    // to: 0 a payment (paid or not, as drawn), 1 a draft's finalisation, 2 an offer's decision.
    static QList<QJsonObject> lateChangeCandidates(const ChaosStore &before, int which, std::uint32_t pick,
                                                   const QString &year)
    {
        // Returns the records in the order of the store, so that the choice by position stays
        // repeatable. The last filter asks for the given year and a number, because the steps find
        // these documents by their number and the list opens on that year.
        QList<QJsonObject> candidates;
        if (which == 0) {
            for (const QJsonObject &invoice : invoicesPaid(before, (pick / 5) % 2 == 0))
                candidates << invoice;
        } else if (which == 1) {
            for (const QJsonObject &invoice : before.invoices())
                if (field(invoice, "status") == QLatin1String("DRAFT") &&
                    field(invoice, "documentType") == QLatin1String("INVOICE") &&
                    !field(invoice, "customerEmail").isEmpty())
                    candidates << invoice;
        } else {
            for (const QJsonObject &offer : before.offers())
                if (field(offer, "effectiveStatus") == QLatin1String("SENT") &&
                    !offer.value(QStringLiteral("locked")).toBool())
                    candidates << offer;
        }
        const bool invoice = which != 2;
        QList<QJsonObject> listed;
        for (const QJsonObject &record : std::as_const(candidates))
            if (field(record, invoice ? "invoiceDate" : "offerDate").startsWith(year) &&
                !field(record, invoice ? "invoiceNumber" : "offerNumber").isEmpty())
                listed << record;
        return listed;
    }

    // Where the person goes while a change's answer is late.
    enum class LateReturn {
        // Back to the list the document was opened from; the list is in front when the answer lands.
        toList,
        // Back to the overview, and the same document opened again (through the palette) while
        // its change runs: that page offers no second change and shows the outcome when it ends.
        openedAgain,
        // Back to the overview, which stays in front until the answer lands: its figure follows
        // without being shown anew.
        onOverview,
    };

    // A change whose answer is late (the demo's delay): the person goes back before it lands. The
    // overview's two ways take an invoice's payment or finalisation, which the overview counts;
    // the list's way an offer's decision too.
    void backBeforeAnswer(std::uint32_t pick, LateReturn way)
    {
        const ChaosStore before = readStore();
        const QString year = m_today.left(4);
        // True for both ways over the overview. They open the document through the palette and
        // leave offers out, while the way over the list draws from all three kinds.
        const bool again = way != LateReturn::toList;
        // The change the seed drew, else the next kind that has a document for it.
        const int kinds = again ? 2 : 3;
        int which = int(pick % std::uint32_t(kinds));
        QList<QJsonObject> listed;
        // Tries the drawn kind first and then the following ones. The counter moves on even after
        // a hit, so it ends one too far, and the line after the loop takes that step back. With 3
        // kinds and a start at 1, an empty kind 1 and a hit at 2 leave it at 0, and (0 + 2) % 3
        // gives 2 again.
        for (int tries = 0; tries < kinds && listed.isEmpty(); ++tries, which = (which + 1) % kinds)
            listed = lateChangeCandidates(before, which, pick, year);
        which = (which + kinds - 1) % kinds;
        const bool invoice = which != 2;
        const std::optional<QJsonObject> target = pickFrom(listed, pick);
        const bool accept = (pick / 13) % 2 == 0;
        QString wanted;
        QString change;
        if (which == 0) {
            // The direction follows from the document itself, which the draw had already narrowed
            // down to paid or unpaid invoices.
            wanted = target && field(*target, "paymentStatus") == QLatin1String("PAID")
                         ? QStringLiteral("OPEN")
                         : QStringLiteral("PAID");
            change = wanted == QLatin1String("PAID") ? QStringLiteral("pay") : QStringLiteral("unpay");
        } else if (which == 1) {
            wanted = QStringLiteral("FINALIZED");
            change = QStringLiteral("finalise");
        } else {
            wanted = accept ? QStringLiteral("ACCEPTED") : QStringLiteral("DECLINED");
            change = accept ? QStringLiteral("accept") : QStringLiteral("decline");
        }
        const bool reopen = way == LateReturn::openedAgain;
        name(way == LateReturn::openedAgain  ? QStringLiteral("opened again before the answer")
             : way == LateReturn::onOverview ? QStringLiteral("overview before the answer")
                                             : QStringLiteral("back before the answer"),
             QStringLiteral("%1 %2%3").arg(change,
                                           target ? QString::number(idOf(*target)) : QStringLiteral("(none)"),
                                           reopen ? QStringLiteral(", opened again meanwhile") : QString()));
        if (!target)
            return;
        const qint64 id = idOf(*target);
        const QString kind = invoice ? QStringLiteral("invoice") : QStringLiteral("offer");
        const QString action = which == 0   ? QStringLiteral("invoice-action-payment-toggle")
                               : which == 1 ? QStringLiteral("invoice-action-finalize")
                               : accept     ? QStringLiteral("offer-action-accept")
                                            : QStringLiteral("offer-action-decline");
        // The name under which the client keeps the request of this very action on this document.
        // With it the step can see whether the change is still running, which no page shows after
        // it has been left.
        const KeptName keptName = which == 0
                                      ? keptActionName(KeptEntity::invoice, id, KeptAction::paymentStatus)
                                  : which == 1 ? keptActionName(KeptEntity::invoice, id, KeptAction::finalize)
                                               : keptActionName(KeptEntity::offer, id, KeptAction::status);
        const auto running = [&] {
            const KeyedRequestPtr request = findKeptRequest(m_rig.controller(), keptName);
            return request && request->isRunning();
        };
        // What a page or the store shows of the change.
        const auto holds = [&](const std::optional<QJsonObject> &document) {
            // Used for a page's document and for a stored record alike, so both are judged by one
            // rule. For a finalisation it is enough that the status is no longer draft.
            if (!document)
                return false;
            if (which == 0)
                return field(*document, "paymentStatus") == wanted;
            if (which == 1)
                return field(*document, "status") != QLatin1String("DRAFT");
            return field(*document, "status") == wanted;
        };
        const auto pageShowsIt = [&] {
            if (invoice) {
                auto *page = m_rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"));
                return page && page->documentId() == id && holds(page->invoice());
            }
            auto *page = m_rig.shown<OfferDetailPage>(QStringLiteral("offer-detail-page"));
            return page && page->documentId() == id && holds(page->offer());
        };
        const QString search = field(*target, invoice ? "invoiceNumber" : "offerNumber");
        const auto detailOpen = [&] {
            return invoice
                       ? waitForDetail<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"), id) !=
                             nullptr
                       : waitForDetail<OfferDetailPage>(QStringLiteral("offer-detail-page"), id) != nullptr;
        };
        const bool opened =
            again ? openTab(QStringLiteral("Übersicht"), QStringLiteral("overview-metric-invoices")) &&
                        openFromPalette(kind, id, search) && detailOpen()
                  : openFromList(kind, id, search) && detailOpen();
        if (!opened) {
            differ(QStringLiteral("the page of %1 %2 does not open from %3")
                       .arg(kind)
                       .arg(id)
                       .arg(again ? QStringLiteral("the palette") : QStringLiteral("its row")));
            return;
        }
        // Replaces the drawn fault by a delay of 3000 to 4499 ms. The person has to leave, and in
        // one case open the page again, before the answer lands, and the short delays of the draw
        // would not leave time for that.
        playFault(QStringLiteral("delay"), QStringLiteral("PATCH"),
                  which == 0   ? QStringLiteral("/api/invoices/:id/payment-status")
                  : which == 1 ? QStringLiteral("/api/invoices/:id/finalize")
                               : QStringLiteral("/api/offers/:id/status"),
                  3000 + int(pick % 1500));
        if (!pressAction(action) || !confirm()) {
            differ(QStringLiteral("%1 of %2 %3 cannot be started on its page").arg(change, kind).arg(id));
            return;
        }
        // Leaves the page only when the request is really on its way. If the wait runs out, the
        // step goes on all the same, and a change that was never made is then simply found not
        // stored.
        waitFor(running, 3000);
        // Back before the answer: the back control or Alt+Left.
        if ((pick / 7) % 2 == 0 && m_rig.shown(QStringLiteral("page-back")))
            m_rig.clickIfShown(QStringLiteral("page-back"));
        else
            QTest::keyClick(keyTarget(), Qt::Key_Left, Qt::AltModifier);
        if (!waitFor([&] { return atShell(); }, 8000)) {
            differ(QStringLiteral("the page of %1 %2 does not lead back while its change runs")
                       .arg(kind)
                       .arg(id));
            return;
        }
        if (reopen) {
            if (!openFromPalette(kind, id, search) || !detailOpen()) {
                differ(QStringLiteral("the page of %1 %2 does not open again").arg(kind).arg(id));
                return;
            }
            // The new page knows nothing of the first press by itself. It has to find the running
            // request and keep its action disabled, or the person could start the same change
            // twice. The test applies only while the request still runs.
            QWidget *control = m_rig.shown(action);
            if (running() && control && control->isEnabled())
                differ(QStringLiteral("while %1 of %2 %3 runs, its page opened again offers %4")
                           .arg(change, kind)
                           .arg(id)
                           .arg(action));
            idle();
            const bool stored = holds(invoice ? readStore().invoice(id) : readStore().offer(id));
            // The page opened in between loaded the old state, so it shows the change only if it
            // is told of the outcome when the request ends.
            if (stored && !waitFor(pageShowsIt, 8000))
                differ(QStringLiteral(
                           "%1 of %2 %3 is stored; the page opened again while it ran does not show it")
                           .arg(change, kind)
                           .arg(id));
            QTest::keyClick(keyTarget(), Qt::Key_Left, Qt::AltModifier);
            if (!waitFor([&] { return atShell(); }, 8000))
                return;
        }
        // Only a line in the log: the run is still valid, but it did not test what this way is
        // for.
        if (way == LateReturn::onOverview && !running())
            log(QStringLiteral("  the answer landed before the overview was in front"));
        idle();
        // The overview lived through the answer in front; read it as it is.
        if (way == LateReturn::onOverview) {
            if (m_rig.shown(QStringLiteral("overview-metric-invoices")))
                checkOverviewFigure();
            else
                differ(QStringLiteral("the overview is not in front after going back"));
        }
        const QJsonObject after = invoice ? readStore().invoice(id) : readStore().offer(id);
        const bool stored = holds(after);
        if (stored && !failuresShown().isEmpty())
            differ(QStringLiteral("%1 of %2 %3 is stored, yet shown as failed: %4")
                       .arg(change, kind)
                       .arg(id)
                       .arg(failuresShown().join(QStringLiteral(" | "))));
        const qint64 versions = after.value(QStringLiteral("version")).toInteger() -
                                target->value(QStringLiteral("version")).toInteger();
        if (stored && which == 1 && versions != 1)
            differ(QStringLiteral("invoice %1 changed by %2 versions for one finalisation")
                       .arg(id)
                       .arg(versions));
        // The page was left before the answer, so nothing was seen done. The rows and figures are
        // compared by the checks after the step.
        logOutcome(stored, false);
        if (invoice)
            m_touchedInvoice = id;
        else
            m_touchedOffer = id;
    }

    // A new invoice whose create lost its answer; the person leaves the editor (the draft stays for
    // the held create) and starts a new invoice again, which takes the draft up and saves it: one
    // invoice.
    void lostCreateLeftAndAgain(std::uint32_t pick)
    {
        const QString lastName = QStringLiteral("Verloren%1x%2").arg(m_seed).arg(m_steps.size());
        name(QStringLiteral("lost create, left and again"), lastName);
        InvoiceEditorPage *page = fillNewInvoice(lastName, pick);
        if (!page)
            return;
        QPointer<InvoiceEditorPage> first(page);
        // The answer is lost on purpose, whatever the seed drew: the whole step is about a create
        // whose outcome the client does not know.
        playFault(QStringLiteral("drop"), QStringLiteral("POST"), QStringLiteral("/api/invoices"), 0);
        saveNewDraft(first, 1);
        m_intents.invoiceNames << lastName;
        // The step needs an editor that is still open and unsaved. Otherwise there is nothing held
        // to take up, and it ends without a difference.
        if (!first || first->isPersisted()) {
            log(QStringLiteral("  the answer came after all"));
            return;
        }
        if ((pick / 7) % 2 == 0 && m_rig.shown(QStringLiteral("document-editor-back")))
            m_rig.clickIfShown(QStringLiteral("document-editor-back"));
        else
            QTest::keyClick(keyTarget(), Qt::Key_Left, Qt::AltModifier);
        if (waitFor([&] { return confirmDialog() != nullptr || atShell(); }, 8000) && confirmDialog())
            confirm();
        // Waits until the editor object itself is destroyed, not only covered. The draft then
        // cannot live in the old page and must have been kept elsewhere.
        if (!waitFor([&] { return atShell() && !first; }, 8000)) {
            differ(QStringLiteral("the editor of %1 does not let the person leave after its lost answer")
                       .arg(lastName));
            return;
        }
        InvoiceEditorPage *again = openNewInvoice(m_rig);
        if (!again) {
            differ(QStringLiteral("the invoice editor does not open from the palette"));
            return;
        }
        QPointer<InvoiceEditorPage> second(again);
        // The last name in the new editor proves that the kept draft was taken up: nobody has
        // typed anything here yet.
        if (!waitFor(
                [&] {
                    QLineEdit *line = shownLineEdit(QStringLiteral("invoice-customer-last-name"));
                    return line && line->text() == lastName;
                },
                10000)) {
            differ(QStringLiteral("a new invoice after the lost create of %1 does not take its draft up")
                       .arg(lastName));
            return;
        }
        saveNewDraft(second, 3);
        // The heart of the step: the first create may have been stored although its answer was
        // lost, and saving the draft again must lead to that same invoice.
        const int stored = readStore().count(QStringLiteral("invoices"), [&](const QJsonObject &invoice) {
            return chaosNamesCustomer(invoice, lastName);
        });
        const bool persisted = second && second->isPersisted();
        logOutcome(stored == 1, persisted);
        if (stored > 1)
            differ(QStringLiteral("one create stored %1 invoices for %2").arg(stored).arg(lastName));
        if (persisted && stored == 0)
            differ(QStringLiteral("the editor shows %1 saved; the service holds none").arg(lastName));
        if (stored == 1 && second && !persisted)
            differ(QStringLiteral(
                       "the invoice for %1 is stored; the editor that took its draft up does not show it")
                       .arg(lastName));
        if (stored == 1 && !failuresShown().isEmpty())
            differ(QStringLiteral("the invoice for %1 is stored, yet shown as failed: %2")
                       .arg(lastName, failuresShown().join(QStringLiteral(" | "))));
        if (persisted)
            m_touchedInvoice = second->document()->value(QStringLiteral("id")).toInteger();
    }

    // A new invoice saved in its editor and finalised there: the editor gives way to the locked
    // invoice's page, which offers no line to edit.
    void finaliseFromEditor(std::uint32_t pick)
    {
        const QString lastName = QStringLiteral("Final%1x%2").arg(m_seed).arg(m_steps.size());
        name(QStringLiteral("finalise in the editor"), lastName);
        InvoiceEditorPage *page = fillNewInvoice(lastName, pick);
        if (!page)
            return;
        QPointer<InvoiceEditorPage> guard(page);
        m_intents.invoiceNames << lastName;
        // Saved before `breakRequest` is called, so no fault can touch the create. A draft that is
        // not saved here is therefore a difference at once.
        saveNewDraft(guard, 3);
        if (!guard || !guard->isPersisted()) {
            differ(QStringLiteral("the draft for %1 is not saved without a fault").arg(lastName));
            return;
        }
        const qint64 id = guard->document()->value(QStringLiteral("id")).toInteger();
        m_touchedInvoice = id;
        // Read after the save, so the version counts from the stored draft and the finalisation
        // alone has to make up the difference.
        const QJsonObject before = readStore().invoice(id);
        breakRequest(QStringLiteral("PATCH"), QStringLiteral("/api/invoices/:id/finalize"));
        const auto handedOver = [&] {
            auto *detail = m_rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"));
            return detail && detail->documentId() == id && !detail->isLoading() && detail->invoice() &&
                   field(*detail->invoice(), "status") != QLatin1String("DRAFT");
        };
        // "Prüfen" first: the editor finalises a reviewed draft.
        if (!pressAction(QStringLiteral("document-action-review")) ||
            !waitFor([&] { return guard && guard->reviewState() == DocumentEditorReviewState::ready; })) {
            differ(QStringLiteral("the editor of invoice %1 does not review it").arg(id));
            return;
        }
        for (int attempt = 0; attempt < 3 && guard && !handedOver(); ++attempt) {
            const int noticesBefore = int(m_notices.size());
            if (!pressAction(QStringLiteral("document-action-finalize")) || !confirm()) {
                // Only the first try must find the action. Later the editor may be gone or already
                // handing over, and then its absence says nothing.
                if (attempt == 0)
                    differ(QStringLiteral("the editor of invoice %1 offers no finalisation").arg(id));
                break;
            }
            waitFor([&] {
                return handedOver() || !guard || (!guard->isBusy() && int(m_notices.size()) > noticesBefore);
            });
            idle();
        }
        idle();
        const QJsonObject after = readStore().invoice(id);
        const bool stored = field(after, "status") != QLatin1String("DRAFT");
        const qint64 versions = after.value(QStringLiteral("version")).toInteger() -
                                before.value(QStringLiteral("version")).toInteger();
        checkFinalisation(id, stored, versions, handedOver());
        // The page gets time to change places with the editor. The page in front is named in the
        // message, since an editor left standing and some other page are different failures.
        if (stored && !waitFor(handedOver, 8000))
            differ(QStringLiteral("invoice %1 is finalised; its editor does not give way to its page (%2)")
                       .arg(id)
                       .arg(topPageName()));
        logOutcome(stored, handedOver());
        checkLockedShowsNoEditing();
    }

    // --- Navigation the checks use ---

    bool openTab(const QString &label, const QString &pageKey)
    {
        // Records a difference by itself when the tab or its page does not come, so callers just
        // return. `pageKey` has to name something on the page the tab leads to, as that is the
        // proof that it is there.
        const QString tab = QStringLiteral("shell-tab-") + label;
        if (!waitFor([&] { return m_rig.shown(tab) != nullptr; }))
            return differ(tab + QStringLiteral(" does not show"));
        m_rig.clickIfShown(tab);
        if (!waitFor([&] { return m_rig.shown(pageKey) != nullptr; }))
            return differ(pageKey + QStringLiteral(" does not show after ") + tab);
        return true;
    }

    QWidget *shownCard(const QString &kind, qint64 id = 0) const
    {
        // Anchored at both ends, so that id 4 does not match the card of 42. Without an id any row
        // of the kind will do, and the first one on the screen is taken.
        const QRegularExpression key(id > 0 ? QStringLiteral("^%1-card-%2$").arg(kind).arg(id)
                                            : QStringLiteral("^%1-card-[0-9]+$").arg(kind));
        for (QWidget *card : m_rig.app->findChildren<QWidget *>(key)) {
            if (card->isVisible() && !card->visibleRegion().isEmpty())
                return card;
        }
        return nullptr;
    }

    // What a row says: its labels' texts and what it tells a screen reader.
    QString cardTexts(const QString &kind, qint64 id) const
    {
        QWidget *row = shownCard(kind, id);
        return row ? widgetTexts(row) : QString();
    }

    static QString widgetTexts(QWidget *row)
    {
        QStringList texts = readableTexts(row);
        texts << row->accessibleName();
        for (TextLabel *label : row->findChildren<TextLabel *>())
            texts << label->text();
        for (StatusPill *pill : row->findChildren<StatusPill *>())
            texts << pill->label();
        texts.removeAll(QString());
        // Joined by a bar so that callers can split the text and compare whole labels; a plain
        // search would also find a word inside a longer one. Empty texts are dropped, since they
        // would only add empty parts.
        return texts.join(QLatin1Char('|'));
    }

    // The list of the tab, its search field focused and empty.
    QLineEdit *openListSearch(const QString &tab, const QString &searchKey)
    {
        if (!openTab(tab, searchKey))
            return nullptr;
        QLineEdit *line = shownLineEdit(searchKey);
        if (!line) {
            differ(searchKey + QStringLiteral(" has no field to type into"));
            return nullptr;
        }
        line->setFocus();
        line->selectAll();
        // Sent even when the field is empty. The search then starts from the full list and not
        // from what an earlier step left in it.
        QTest::keyClick(line, Qt::Key_Backspace);
        return line;
    }

    void clearSearch(QLineEdit *line)
    {
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        // Emptying the search loads the full list again; waiting for it keeps that load out of
        // whatever comes next.
        idle();
    }

    // Where a person's key goes: the focused control, else the page in front.
    QWidget *keyTarget() const
    {
        // Gives the page in front when nothing has the focus, so a shortcut such as Alt+Left does
        // not get lost after a control has disappeared.
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus : m_rig.app->navigator()->currentPage();
    }

    // The home shell (or the sign-in) alone on the stack.
    bool atShell() const { return m_rig.app->navigator()->depth() == 1 && m_rig.root() != nullptr; }

    // Leaves every page and dialog the way a person does (Escape, back, discarding unsaved input)
    // until the shell is in front; false when a page offers no way back (a dead end).
    // `inFront` reads each page that comes to the front on the way.
    bool backToShell(const std::function<void(QWidget *)> &inFront = {})
    {
        // Each round removes one thing at most, a question or a page, and after twelve rounds it
        // gives up, so a page that cannot be closed does not hold the run forever. An open
        // question is handled first, because it would take the keys meant for the page.
        Navigator *navigator = m_rig.app->navigator();
        for (int tries = 0; tries < 12 && (!atShell() || confirmDialog()); ++tries) {
            if (ConfirmDialog *dialog = confirmDialog()) {
                // A step's question left open: it is not asked any more.
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
                waitFor([&] { return !confirmDialog(); }, 3000);
                continue;
            }
            QWidget *top = navigator->currentPage();
            // Called before the page is asked to leave. A page that needs several rounds is passed
            // in several times, so the callback has to remember what it has read.
            if (inFront && top)
                inFront(top);
            QTest::keyClick(keyTarget(), Qt::Key_Escape);
            QCoreApplication::processEvents();
            if (navigator->currentPage() != top || atShell())
                continue;
            // Escape did not help and the navigator knows no way back either: this is the dead end
            // the run looks for.
            if (!navigator->canGoBack())
                return differ(QStringLiteral("%1 offers no way back").arg(topPageName()));
            navigator->requestPop();
            // The page may ask whether its input goes: it does.
            waitFor(
                [&] {
                    // Clicks inside the condition, so the question is answered whenever it comes
                    // up during the wait. The limit of five seconds ends the round, not the whole
                    // function.
                    if (ConfirmDialog *question = confirmDialog())
                        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
                    return navigator->currentPage() != top;
                },
                5000);
        }
        if (!atShell() || confirmDialog())
            return differ(QStringLiteral("going back does not reach the shell; %1 stays").arg(topPageName()));
        return true;
    }

    // --- The checks after every step ---

    void checkAfterStep()
    {
        // Goes from what must be seen untouched to what may be opened. First the pages on the way
        // back, then the kept requests, then the view in front as it is, and only then the pages
        // behind the tabs and in the lists. Opening a page may load it anew, so a check that did
        // so too early would cover up a page that had missed the change.
        idle();
        if (m_rig.mode() == QLatin1String("auth")) {
            // A step that ended the session (or a sign-in that failed) signs in again first.
            signIn();
        }
        // Taken out and reset, so that a later step that changes nothing is not judged by this
        // document again.
        const qint64 touched = std::exchange(m_touchedInvoice, 0);
        const qint64 touchedOffer = std::exchange(m_touchedOffer, 0);
        // On the way back, the customer's and the series' pages the step passed were there all along.
        const auto readOnTheWay = [&](QWidget *top) {
            // Each page is read once only, although `backToShell` may pass the same page several
            // times. A page is read only if the step noted it in its route; others of the same
            // kind were not there during the change.
            if (top->objectName() == QLatin1String("customer-detail-page") && m_route.customerId > 0 &&
                !m_route.customerRead) {
                m_route.customerRead = true;
                checkCustomerTiles(m_route.customerId, QStringLiteral("the customer page beneath"));
            }
            if (top->objectName() == QLatin1String("recurring-detail-page") && m_route.seriesInvoiceId > 0 &&
                !m_route.seriesRead) {
                m_route.seriesRead = true;
                checkSeriesHistory(m_route.seriesInvoiceId);
            }
        };
        // Without the shell in front the other checks cannot reach their pages; the difference has
        // been recorded by then.
        if (!backToShell(readOnTheWay))
            return;
        if (m_rig.mode() != QLatin1String("home"))
            differ(QStringLiteral("the shell is not in front after going back (%1)").arg(m_rig.mode()));
        // A link replaced the shell: the person looks at its pages before the next change.
        if (m_rig.root() != m_shellSeen && m_rig.mode() == QLatin1String("home"))
            lookAround();
        // Done while no document page is open, as only then must nothing be kept on behalf of a
        // page.
        checkKeptRequests();
        const ChaosStore store = readStore();
        checkNoDuplicates(store);
        // What is in front first, as it is (the overview, or the list), then the pages behind the tabs.
        if (m_rig.shown(QStringLiteral("overview-metric-invoices")))
            checkOverviewFigure();
        checkTouchedRow(QStringLiteral("invoice"), touched);
        checkTouchedRow(QStringLiteral("offer"), touchedOffer);
        // The figures need no second reading when the customer's page was already checked on the
        // way back.
        if (touched > 0 && !m_route.customerRead)
            checkCustomerFigures(touched);
        checkDunningList(touched);
        // The overview last: it is in front when the next step starts.
        checkOverviewFigure();
        checkBell();
    }

    // Every main page of the shell shown once, so that each lives through the changes after.
    bool lookAround()
    {
        // The overview stands last, because it has to be in front when the next step starts. The
        // page behind each tab is taken for loaded when the client has come to rest.
        static const std::pair<const char *, const char *> tabs[] = {
            {"Rechnungen", "invoice-search"},          {"Angebote", "offer-search"},
            {"Mahnungen", "dunning-overview-count"},   {"Kunden", "customer-search"},
            {"Übersicht", "overview-metric-invoices"},
        };
        for (const auto &[tab, key] : tabs) {
            if (!openTab(QString::fromUtf8(tab), QString::fromUtf8(key)))
                return false;
            idle();
        }
        // Remembers which shell has been looked at. When a link or a new sign-in builds another
        // one, `checkAfterStep` sees the difference and walks through its tabs again.
        m_shellSeen = m_rig.root();
        return true;
    }

    // The series' page shows the invoice's state as the service holds it.
    void checkSeriesHistory(qint64 invoiceId)
    {
        const auto expected = [&] { return invoiceStatusLabel(readStore().invoice(invoiceId)); };
        const QString number = field(readStore().invoice(invoiceId), "invoiceNumber");
        const auto shown = [&] {
            QWidget *card = seriesHistoryCard(number);
            return card ? widgetTexts(card) : QString();
        };
        QString wanted = expected();
        // Compares a whole label, not a part of the text. The expected label was read before the
        // wait, so after a timeout both sides are read once more, and only a difference that still
        // holds then is reported.
        if (!waitFor([&] { return shown().split(QLatin1Char('|')).contains(wanted); }, 10000)) {
            wanted = expected();
            if (!shown().split(QLatin1Char('|')).contains(wanted))
                differ(QStringLiteral(
                           "the series page beneath shows invoice %1 as [%2]; the service holds \"%3\"")
                           .arg(invoiceId)
                           .arg(shown(), wanted));
        }
        log(QStringLiteral("  the series page shows invoice %1 \"%2\"").arg(invoiceId).arg(wanted));
    }

    // The dunning page (the shell's, shown since the sign-in) follows every invoice change: it
    // counts the overdue invoices the service holds, lists the changed invoice exactly while it is
    // overdue, and shows its last notice as stored (the highest level, then the latest date, then
    // the latest notice).
    void checkDunningList(qint64 invoiceId)
    {
        // Applies to plain invoices only. Credit notes and steps without a changed invoice leave
        // the page unchecked.
        if (invoiceId <= 0 ||
            field(readStore().invoice(invoiceId), "documentType") != QLatin1String("INVOICE"))
            return;
        const auto expected = [&] {
            const ChaosStore now = readStore();
            int overdue = 0;
            for (const QJsonObject &each : now.invoices())
                overdue += field(each, "effectiveStatus") == QLatin1String("OVERDUE") &&
                                   field(each, "documentType") == QLatin1String("INVOICE")
                               ? 1
                               : 0;
            const bool listed = field(now.invoice(invoiceId), "effectiveStatus") == QLatin1String("OVERDUE");
            static const QStringList levels{paymentReminderLevel, firstDunningLevel, finalDunningLevel};
            QJsonObject last;
            // Compares level, then date, then id, each deciding only when the ones before it are
            // equal. A first dunning from March therefore wins over a reminder from April. ISO
            // dates can be compared as text, and a level that is not in the list gets -1 and comes
            // last.
            const auto later = [&](const QJsonObject &a, const QJsonObject &b) {
                const auto rank = [&](const QJsonObject &n) {
                    return std::tuple(levels.indexOf(field(n, "level")), field(n, "noticeDate"), idOf(n));
                };
                return rank(a) > rank(b);
            };
            for (const QJsonValue &value : now.raw.value(QStringLiteral("dunningNotices")).toArray()) {
                const QJsonObject notice = value.toObject();
                // The invoice's last notice is its highest level, then the latest notice date, then
                // the latest id, as the service decides it.
                if (notice.value(QStringLiteral("invoiceId")).toInteger() == invoiceId &&
                    (last.isEmpty() || later(notice, last)))
                    last = notice;
            }
            // The page's own wording, with its form for a single invoice; the texts are compared
            // as a whole.
            const QString count = overdue == 1 ? QStringLiteral("1 Rechnung überfällig")
                                               : QStringLiteral("%1 Rechnungen überfällig").arg(overdue);
            const QString state =
                !listed ? QStringLiteral("not listed")
                : last.isEmpty()
                    ? QStringLiteral("listed, not dunned")
                    : QStringLiteral("listed, %1 of %2").arg(field(last, "level"), field(last, "noticeDate"));
            return std::pair{count, state};
        };
        if (!openTab(QStringLiteral("Mahnungen"), QStringLiteral("dunning-overview-count")))
            return;
        const auto shown = [&] {
            DunningPage *page = nullptr;
            // More than one dunning page may exist at a time, so the one on the screen is used and
            // not simply the first found.
            for (DunningPage *each : m_rig.app->findChildren<DunningPage *>())
                if (each->isVisible())
                    page = each;
            auto *count = m_rig.shown<TextLabel>(QStringLiteral("dunning-overview-count"));
            QString state = QStringLiteral("not listed");
            if (page) {
                for (const QJsonObject &candidate : page->candidates()) {
                    if (candidate.value(QStringLiteral("invoiceId")).toInteger() != invoiceId)
                        continue;
                    const QString level = field(candidate, "lastLevel");
                    state = level.isEmpty() ? QStringLiteral("listed, not dunned")
                                            : QStringLiteral("listed, %1 of %2")
                                                  .arg(level, field(candidate, "lastNoticeDate"));
                }
            }
            return std::pair{count ? count->text() : QString(), state};
        };
        auto wanted = expected();
        // Count and state are compared together, so the page must get both right at the same
        // moment.
        if (!waitFor([&] { return shown() == wanted; }, 10000)) {
            wanted = expected();
            if (shown() != wanted)
                differ(QStringLiteral("the dunning page shows \"%1\" and invoice %3 %2; the service's "
                                      "records make \"%4\" and %5")
                           .arg(shown().first, shown().second)
                           .arg(invoiceId)
                           .arg(wanted.first, wanted.second));
        }
        log(QStringLiteral("  the dunning page shows \"%1\", invoice %2 %3")
                .arg(shown().first)
                .arg(invoiceId)
                .arg(shown().second));
    }

    // With every page gone and the client idle, no request is kept but those held for a repeat.
    void checkKeptRequests()
    {
        // Pages closed by the way back are deleted only when their deferred deletion is processed.
        // It is forced here, since a request still kept by a page about to go would otherwise be
        // reported wrongly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        idle();
        const QStringList idleNames = idleKeptRequestNames(m_rig.controller());
        if (!idleNames.isEmpty())
            differ(QStringLiteral("requests neither held nor running are still kept: ") +
                   idleNames.join(QStringLiteral(", ")));
    }

    // The bell counts the unread notices of what the service holds, without F5.
    void checkBell()
    {
        AppController &controller = m_rig.controller();
        const auto expected = [&] {
            const ChaosStore store = readStore();
            int unread = 0;
            // Runs the client's own calculation over the service's records, so it does not test
            // the rules for notices but whether the bell has followed the data. The entry saying
            // that nothing is open is no notice, and what the person has read is known only to the
            // client.
            for (const DashboardNotification &notice :
                 computeDashboardNotifications(store.invoices(), store.offers(), true))
                unread +=
                    notice.id != kAllClearNotificationId && !dashboardNotificationIsRead(controller, notice)
                        ? 1
                        : 0;
            return unread;
        };
        const auto shown = [&] {
            auto *bell = m_rig.shown<ShellIconButton>(QStringLiteral("shell-notifications"));
            // -1 when there is no bell, a value no count can have, so a missing bell is never
            // taken for one that shows nothing.
            return bell ? bell->badgeCount() : -1;
        };
        int wanted = expected();
        if (!waitFor([&] { return shown() == wanted; }, 10000)) {
            wanted = expected();
            if (shown() != wanted)
                differ(QStringLiteral("the bell counts %1; the service's records make %2 unread notices")
                           .arg(shown())
                           .arg(wanted));
        }
        log(QStringLiteral("  the bell counts %1").arg(shown()));
    }

    // The page of the customer of the invoice the step changed, opened from the customers' list,
    // shows its open sum as the service holds it.
    void checkCustomerFigures(qint64 invoiceId)
    {
        const QJsonObject invoice = readStore().invoice(invoiceId);
        const qint64 customerId = invoice.value(QStringLiteral("customerId")).toInteger();
        // An invoice without a customer record has no page to look at.
        if (customerId <= 0)
            return;
        if (!openCustomerPage(customerId, field(invoice, "customerName"))) {
            differ(QStringLiteral("customer %1 (%2) has no row in the customers' list")
                       .arg(customerId)
                       .arg(field(invoice, "customerName")));
            backToShell();
            return;
        }
        checkCustomerTiles(customerId, QStringLiteral("the page"));
        // The page was opened by the check and not by the step, so it has to be closed again
        // before the next check looks for the shell's tabs.
        backToShell();
    }

    // The customer page in front shows the customer's open sum as the service holds it.
    void checkCustomerTiles(qint64 customerId, const QString &which)
    {
        // The tiles' screen-reader names: "label, value, detail".
        const auto tiles = [&] {
            QStringList names;
            for (QWidget *grid : m_rig.app->findChildren<QWidget *>(QStringLiteral("customer-metric-grid"))) {
                if (!grid->isVisible())
                    continue;
                for (QWidget *tile : grid->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                    if (!tile->accessibleName().isEmpty())
                        names << tile->accessibleName();
            }
            return names;
        };
        const auto yearShown = [&]() -> QString {
            for (const QString &tile : tiles())
                if (tile.startsWith(QLatin1String("Umsatz ")))
                    return tile.section(QLatin1Char(','), 0, 0).mid(7);
            // The year the page has chosen is read from its first figure: "Umsatz 2025, ..." is
            // cut at the comma and loses its first seven characters, which leaves "2025". Empty
            // means that the tiles have not appeared yet.
            return {};
        };
        if (!waitFor([&] { return !yearShown().isEmpty(); })) {
            differ(QStringLiteral("%1 of customer %2 shows no figures").arg(which).arg(customerId));
            return;
        }
        const auto expected = [&] {
            // The sum depends on the year the page shows, so the same filter is applied to the
            // records. "gesamt" stands for all years.
            const QString year = yearShown() == QLatin1String("gesamt") ? allYearsFilter : yearShown();
            QList<QJsonObject> invoices;
            for (const QJsonObject &invoice : readStore().invoices())
                if (invoice.value(QStringLiteral("customerId")).toInteger() == customerId &&
                    (year == allYearsFilter ||
                     customerDocumentYear(invoice, QStringLiteral("invoiceDate")) == year))
                    invoices << invoice;
            const CustomerMetric open = customerInvoiceMetrics(invoices, year).value(1);
            // Builds the text exactly as the tile tells it to a screen reader, from the second of
            // the customer's figures. Any change in the order of the figures or in the separator
            // has to be made here as well.
            return QStringList{open.label, open.value, open.detail}.join(QStringLiteral(", "));
        };
        QString wanted = expected();
        if (!waitFor([&] { return tiles().contains(wanted); }, 10000)) {
            wanted = expected();
            if (!tiles().contains(wanted))
                differ(QStringLiteral("%1 of customer %2 shows [%3]; the service's records make \"%4\"")
                           .arg(which)
                           .arg(customerId)
                           .arg(tiles().join(QStringLiteral(" | ")), wanted));
        }
        log(QStringLiteral("  %1 of customer %2 shows \"%3\"").arg(which).arg(customerId).arg(wanted));
    }

    QString topPageName() const
    {
        QWidget *top = m_rig.app->navigator()->currentPage();
        return top ? top->objectName() + QLatin1Char(' ') +
                         QString::fromLatin1(top->metaObject()->className())
                   : QStringLiteral("(none)");
    }

    DuplicateFigures duplicateFigures()
    {
        // Reads the store by itself, so the figures can be newer than a snapshot the caller
        // already holds. Used for the baseline and for every comparison with it.
        DuplicateFigures figures;
        const ChaosStore store = readStore();
        for (const QJsonObject &invoice : store.invoices()) {
            if (field(invoice, "documentType") == QLatin1String("CREDIT_NOTE"))
                ++figures
                      .creditNotesPerInvoice[invoice.value(QStringLiteral("creditedInvoiceId")).toInteger()];
            if (const qint64 offer = invoice.value(QStringLiteral("sourceOfferId")).toInteger(); offer > 0)
                ++figures.invoicesPerOffer[offer];
        }
        return figures;
    }

    // One credit note per invoice, one invoice per offer and one invoice per create, beyond what
    // the sample data held at the start.
    void checkNoDuplicates(const ChaosStore &store)
    {
        const DuplicateFigures now = duplicateFigures();
        for (auto it = now.creditNotesPerInvoice.cbegin(); it != now.creditNotesPerInvoice.cend(); ++it) {
            // One is always allowed, and more only as far as the sample data had it. An invoice
            // with 2 credit notes at the start may keep its 2, and a third is a difference.
            if (it.value() > std::max(1, m_baseline.creditNotesPerInvoice.value(it.key())))
                differ(QStringLiteral("invoice %1 has %2 credit notes").arg(it.key()).arg(it.value()));
        }
        for (auto it = now.invoicesPerOffer.cbegin(); it != now.invoicesPerOffer.cend(); ++it) {
            if (it.value() > std::max(1, m_baseline.invoicesPerOffer.value(it.key())))
                differ(QStringLiteral("offer %1 was invoiced %2 times").arg(it.key()).arg(it.value()));
        }
        for (const QString &lastName : std::as_const(m_intents.invoiceNames)) {
            const int stored = store.count(QStringLiteral("invoices"), [&](const QJsonObject &invoice) {
                // The customer's name also stands on invoices made from offers and on credit notes
                // of the same invoice. Both are left out, because only the invoices that the
                // create itself made should be counted.
                return chaosNamesCustomer(invoice, lastName) &&
                       field(invoice, "documentType") == QLatin1String("INVOICE") &&
                       !invoice.contains(QStringLiteral("sourceOfferId"));
            });
            if (stored > 1)
                differ(QStringLiteral("one create stored %1 invoices for %2").arg(stored).arg(lastName));
        }
        for (const QString &seriesName : std::as_const(m_intents.seriesNames)) {
            const int stored = store.count(QStringLiteral("series"), [&](const QJsonObject &series) {
                return field(series, "name") == seriesName;
            });
            if (stored > 1)
                differ(QStringLiteral("one set-up stored %1 series \"%2\"").arg(stored).arg(seriesName));
        }
    }

    // The overview's count of open invoices equals the store's, without F5.
    void checkOverviewFigure()
    {
        if (!openTab(QStringLiteral("Übersicht"), QStringLiteral("overview-metric-invoices")))
            return;
        const auto shown = [&] {
            QWidget *tile = m_rig.shown(QStringLiteral("overview-metric-invoices"));
            if (!tile)
                return QString();
            // The figure is read from the label on the screen, so an old label that is hidden but
            // not yet deleted does not count.
            for (TextLabel *label :
                 tile->findChildren<TextLabel *>(QStringLiteral("overview-metric-value"))) {
                if (label->isVisible())
                    return label->text();
            }
            return QString();
        };
        int expected = readStore().openInvoiceCount();
        if (!waitFor([&] { return shown() == QString::number(expected); }, 10000)) {
            // The demo's own clock may have moved something on meanwhile: read it once more.
            expected = readStore().openInvoiceCount();
            if (shown() != QString::number(expected))
                differ(QStringLiteral("the overview shows %1 open invoices; the service holds %2")
                           .arg(shown())
                           .arg(expected));
        }
    }

    // The row of the document the step changed shows the state the service holds, without F5: the
    // list in front as it is when the step came back to it, else the list searched for it.
    void checkTouchedRow(const QString &kind, qint64 id)
    {
        if (id <= 0)
            return;
        const bool invoice = kind == QLatin1String("invoice");
        // Reads the store on each call. `compare` uses it inside its wait, so a state that the
        // service changes by itself meanwhile is followed and not held against the page.
        const auto stored = [&] { return invoice ? readStore().invoice(id) : readStore().offer(id); };
        const QJsonObject record = stored();
        const QString number = field(record, invoice ? "invoiceNumber" : "offerNumber");
        const auto rowText = [&] { return cardTexts(kind, id); };
        const auto rowShows = [&](const QJsonObject &now) {
            const QString text = rowText();
            const QString label = invoice ? invoiceRowLabel(now) : offerRowLabel(now);
            // States without a word of their own give an empty label and pass this test. For them
            // the next condition is what counts: an invoice that is no draft any more must not
            // still carry "Entwurf", compared as a whole label.
            if (!label.isEmpty() && !text.contains(label))
                return false;
            return !invoice || field(now, "status") == QLatin1String("DRAFT") ||
                   !text.split(QLatin1Char('|')).contains(QStringLiteral("Entwurf"));
        };
        const auto compare = [&](const QString &where) {
            if (waitFor([&] { return rowShows(stored()); }, 10000)) {
                log(QStringLiteral("  %1 %2's row in %3 shows it").arg(kind).arg(id).arg(where));
                return;
            }
            const QJsonObject now = stored();
            if (!rowShows(now))
                differ(QStringLiteral("%1 %2's row in %3 shows \"%4\"; the service holds %5/%6")
                           .arg(kind)
                           .arg(id)
                           .arg(where, rowText(), field(now, "status"), field(now, "paymentStatus")));
        };
        // The row in front is judged first, as it stands, because searching for it would load the
        // list anew. The short wait allows for a row that is just being rebuilt.
        if (shownCard(kind, id) && waitFor([&] { return !rowText().isEmpty(); }, 3000)) {
            compare(QStringLiteral("the list in front"));
        } else {
            // The list opens on this year's documents.
            if (record.isEmpty() || number.isEmpty() ||
                !field(record, invoice ? "invoiceDate" : "offerDate").startsWith(m_today.left(4)))
                return;
            QLineEdit *line =
                openListSearch(invoice ? QStringLiteral("Rechnungen") : QStringLiteral("Angebote"),
                               kind + QStringLiteral("-search"));
            if (!line)
                return;
            typeText(line, number);
            if (!waitFor([&] { return shownCard(kind, id) != nullptr; }, 10000))
                differ(QStringLiteral("%1 %2 (%3) has no row in the list").arg(kind).arg(id).arg(number));
            else
                compare(QStringLiteral("the list"));
        }
        // Runs for both branches, since the step itself may have left its search in the list. The
        // next step then finds all rows again.
        if (QLineEdit *line = shownLineEdit(kind + QStringLiteral("-search"));
            line && !line->text().isEmpty())
            clearSearch(line);
    }

    // Only the two decided states have a fixed word here. For the others the row is not compared,
    // which the empty text tells `rowShows`.
    static QString offerRowLabel(const QJsonObject &offer)
    {
        const QString status = field(offer, "status");
        if (status == QLatin1String("ACCEPTED"))
            return QStringLiteral("Angenommen");
        if (status == QLatin1String("DECLINED"))
            return QStringLiteral("Abgelehnt");
        return {};
    }

    // The label a row shows for the stored state, where one state has one word.
    static QString invoiceRowLabel(const QJsonObject &invoice)
    {
        // The order decides: a draft or a cancelled invoice is named by its status before the
        // payment is looked at, so a cancelled invoice that was paid is expected as "Storniert".
        const QString status = field(invoice, "status");
        if (status == QLatin1String("DRAFT"))
            return QStringLiteral("Entwurf");
        if (status == QLatin1String("CANCELLED"))
            return QStringLiteral("Storniert");
        if (field(invoice, "paymentStatus") == QLatin1String("PAID"))
            return QStringLiteral("Bezahlt");
        return {};
    }

    // A locked invoice or offer on its detail page offers no line to add or edit.
    void checkLockedShowsNoEditing()
    {
        const auto check = [&](QWidget *page, const std::optional<QJsonObject> &document,
                               const QString &kind) {
            // Unlocked documents may be edited, so there is nothing to check for them. The same
            // holds while a page has no document yet.
            if (!document || !document->value(QStringLiteral("locked")).toBool())
                return;
            const QRegularExpression editing(QStringLiteral("^%1-(add-line|line-edit-[0-9]+)$").arg(kind));
            for (QWidget *widget : page->findChildren<QWidget *>(editing)) {
                // Controls that are present but hidden or disabled are fine; only one the person
                // could really press is a difference.
                if (widget->isVisible() && widget->isEnabled())
                    differ(QStringLiteral("locked %1 %2 shows %3")
                               .arg(kind)
                               .arg(document->value(QStringLiteral("id")).toInteger())
                               .arg(widget->objectName()));
            }
        };
        if (auto *page = m_rig.shown<InvoiceDetailPage>(QStringLiteral("invoice-detail-page"));
            page && !page->isLoading())
            check(page, page->invoice(), QStringLiteral("invoice"));
        if (auto *page = m_rig.shown<OfferDetailPage>(QStringLiteral("offer-detail-page"));
            page && !page->isLoading())
            check(page, page->offer(), QStringLiteral("offer"));
    }

    // What the run has set out to create, one entry per create. Entries are never removed, so the
    // checks grow slowly with the length of the run.
    struct Intents
    {
        QStringList invoiceNames;
        QStringList seriesNames;
    };

    JourneyRig &m_rig;
    ChaosDemo &m_demo;
    quint32 m_seed;
    // Every number taken from it shifts all that follow. A new draw therefore belongs in `step`,
    // where each step makes the same draws, or old seeds replay something else.
    std::mt19937 m_random;
    std::function<void(const QString &)> m_log;
    // 0 until the first sign-in, which a store read takes as "all companies".
    qint64 m_companyId = 0;
    QList<ChaosStepRecord> m_steps;
    // Set only while a step runs, and points into the frame of `step`. `log`, `differ`, `name` and
    // `playFault` all behave differently without it.
    ChaosStepRecord *m_current = nullptr;
    QStringList m_differences;
    QStringList m_stepLog;
    QList<AppNotice> m_notices;
    FaultDraw m_fault;
    // What the sample data held before the first step; never taken again during a run.
    DuplicateFigures m_baseline;
    bool m_baselineTaken = false;
    // The pages a step passed on its way to a document, read again on the way back.
    struct Route
    {
        qint64 customerId = 0;
        qint64 seriesInvoiceId = 0;
        // Also tells the checks that the customer's page need not be opened a second time.
        bool customerRead = false;
        bool seriesRead = false;
    };

    Intents m_intents;
    // 0 when the step changed no invoice. Steps set it also when the change may have failed, since
    // the row must match the store in both cases.
    qint64 m_touchedInvoice = 0;
    qint64 m_touchedOffer = 0;
    Route m_route;
    // The service's own date, which can differ from this machine's when the demo was started with
    // a given time. Empty until the first store read.
    QString m_today;
    // Becomes null by itself when the shell is deleted, so a new shell at the same address is not
    // taken for the old one.
    QPointer<TorvanaRoot> m_shellSeen;
};

} // namespace torvana::test
