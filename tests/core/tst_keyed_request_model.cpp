#include "core/api_client.h"
#include "core/api_error.h"
#include "core/app_controller.h"
#include "core/json_readers.h"
#include "core/keyed_request.h"
#include "documents/document_api.h"
#include "documents/document_email.h"
#include "documents/document_kept_steps.h"
#include "dunning/dunning_api.h"
#include "invoices/invoice_api.h"
#include "offers/offer_api.h"
#include "recurring/recurring_api.h"
#include "support/await.h"
#include "support/client_idle.h"
#include "support/controller_rig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

#include <list>
#include <map>
#include <vector>

using namespace torvana;
using namespace torvana::test;

// Sequences of presses drawn from a seed, over two entities of each kind and every kept action,
// against a stand-in that keeps its own idempotency record and counts effects per intent. After
// every step the invariants of kept requests are checked; a failing seed prints its steps.
// TORVANA_KEPT_MODEL_SEED=<n> replays one seed, TORVANA_KEPT_MODEL_SEEDS=<n> runs that many.

namespace {

enum class KeptModelKind {
    invoiceFinalize,
    invoiceUnlock,
    invoicePayment,
    invoiceCreditNote,
    invoiceEmail,
    invoiceDunning,
    invoiceCreate,
    seriesCreate,
    offerStatus,
    offerFinalize,
    offerUnlock,
    offerConversion,
    offerEmail,
    publicDecision,
};
constexpr int kKeptModelKinds = int(KeptModelKind::publicDecision) + 1;

enum class KeptModelFault { none, lostAfterCommit, serverError, conflict, tooMany, late, lateLost };

const char *keptModelFaultWord(KeptModelFault fault)
{
    switch (fault) {
    case KeptModelFault::none:
        return "ok";
    case KeptModelFault::lostAfterCommit:
        return "lost after commit";
    case KeptModelFault::serverError:
        return "503";
    case KeptModelFault::conflict:
        return "409";
    case KeptModelFault::tooMany:
        return "429";
    case KeptModelFault::late:
        return "late";
    case KeptModelFault::lateLost:
        return "late, then lost";
    }
    return "?";
}

const char *keptModelKindWord(KeptModelKind kind)
{
    static const char *const words[] = {
        "invoice finalize", "invoice unlock",   "invoice payment", "invoice credit", "invoice e-mail",
        "invoice dunning",  "invoice create",   "series create",   "offer status",   "offer finalize",
        "offer unlock",     "offer conversion", "offer e-mail",    "public decision"};
    return words[int(kind)];
}

bool keptModelHasTargets(KeptModelKind kind)
{
    switch (kind) {
    case KeptModelKind::invoicePayment:
    case KeptModelKind::invoiceEmail:
    case KeptModelKind::invoiceDunning:
    case KeptModelKind::invoiceCreate:
    case KeptModelKind::seriesCreate:
    case KeptModelKind::offerStatus:
    case KeptModelKind::offerEmail:
    case KeptModelKind::publicDecision:
        return true;
    default:
        return false;
    }
}

bool keptModelOnOffer(KeptModelKind kind)
{
    return kind >= KeptModelKind::offerStatus && kind <= KeptModelKind::publicDecision;
}

qint64 keptModelDocumentId(KeptModelKind kind, int entity)
{
    return (keptModelOnOffer(kind) ? 11 : 1) + entity;
}

KeptName keptModelName(KeptModelKind kind, int entity)
{
    const qint64 id = keptModelDocumentId(kind, entity);
    switch (kind) {
    case KeptModelKind::invoiceFinalize:
        return documentStepKeptName(DocumentCollection::invoices, id, QStringLiteral("finalize"));
    case KeptModelKind::invoiceUnlock:
        return documentStepKeptName(DocumentCollection::invoices, id, QStringLiteral("unlock"));
    case KeptModelKind::invoicePayment:
        return documentStepKeptName(DocumentCollection::invoices, id, QStringLiteral("payment-status"));
    case KeptModelKind::invoiceCreditNote:
        return documentStepKeptName(DocumentCollection::invoices, id, QStringLiteral("credit-note"));
    case KeptModelKind::invoiceEmail:
        return documentEmailKeptName(DocumentEmailKind::invoice, id);
    case KeptModelKind::invoiceDunning:
        return keptActionName(KeptEntity::invoice, id, KeptAction::dunning);
    case KeptModelKind::invoiceCreate:
        return keptCreationName(KeptEntity::invoice, QStringLiteral("draft-%1").arg(entity));
    case KeptModelKind::seriesCreate:
        return keptSeriesCreationName(id, QString());
    case KeptModelKind::offerStatus:
        return documentStepKeptName(DocumentCollection::offers, id, QStringLiteral("status"));
    case KeptModelKind::offerFinalize:
        return documentStepKeptName(DocumentCollection::offers, id, QStringLiteral("finalize"));
    case KeptModelKind::offerUnlock:
        return documentStepKeptName(DocumentCollection::offers, id, QStringLiteral("unlock"));
    case KeptModelKind::offerConversion:
        return documentStepKeptName(DocumentCollection::offers, id, QStringLiteral("conversion"));
    case KeptModelKind::offerEmail:
        return documentEmailKeptName(DocumentEmailKind::offer, id);
    case KeptModelKind::publicDecision:
        return keptPublicDecisionName(QStringLiteral("link-%1").arg(entity));
    }
    Q_UNREACHABLE();
}

// What a press asks for: its target (of two), what the form holds (edited between attempts),
// and the version the page read.
struct KeptModelArgs
{
    int target = 0;
    int edit = 0;
    int version = 1;
};

QCoro::Task<QJsonObject> keptModelCall(AppController &controller, KeyedRequestPtr request, KeptModelKind kind,
                                       int entity, KeptModelArgs args)
{
    const qint64 id = keptModelDocumentId(kind, entity);
    QJsonObject document{{QStringLiteral("id"), id}, {QStringLiteral("version"), args.version}};
    const QString edit = QString::number(args.edit);
    switch (kind) {
    case KeptModelKind::invoiceFinalize:
        co_return asMap(co_await finalizeInvoice(controller, request, document));
    case KeptModelKind::invoiceUnlock:
        co_return asMap(co_await unlockInvoice(controller, request, document));
    case KeptModelKind::invoicePayment: {
        const QString status = args.target == 0 ? QStringLiteral("PAID") : QStringLiteral("OPEN");
        co_return asMap(co_await setInvoicePaymentStatus(controller, request, document, status));
    }
    case KeptModelKind::invoiceCreditNote:
        co_return asMap(co_await createInvoiceCreditNote(controller, request, document));
    case KeptModelKind::invoiceEmail:
    case KeptModelKind::offerEmail: {
        DocumentEmailRequest email;
        email.recipientEmail = args.target == 0 ? QStringLiteral("a@kunde.at") : QStringLiteral("b@kunde.at");
        email.message = QStringLiteral("Nachricht ") + edit;
        email.request = request;
        const DocumentEmailKind emailKind =
            kind == KeptModelKind::offerEmail ? DocumentEmailKind::offer : DocumentEmailKind::invoice;
        co_return co_await sendDocumentEmail(controller, emailKind, document, email);
    }
    case KeptModelKind::invoiceDunning: {
        QJsonObject body{{QStringLiteral("invoiceId"), id},
                         {QStringLiteral("level"), args.target + 1},
                         {QStringLiteral("note"), edit}};
        co_return co_await createDunningNotice(controller, request, body);
    }
    case KeptModelKind::invoiceCreate: {
        QJsonObject body{{QStringLiteral("customerName"), QStringLiteral("Kunde %1").arg(args.target)},
                         {QStringLiteral("notes"), edit}};
        co_return asMap(co_await createDocument(controller, DocumentCollection::invoices, request, body));
    }
    case KeptModelKind::seriesCreate: {
        QJsonObject body{{QStringLiteral("name"), QStringLiteral("Serie %1").arg(args.target)},
                         {QStringLiteral("template"), QJsonObject{{QStringLiteral("notes"), edit}}}};
        co_return asMap(co_await createRecurringInvoice(controller, request, body));
    }
    case KeptModelKind::offerStatus: {
        const QString status = args.target == 0 ? QStringLiteral("ACCEPTED") : QStringLiteral("DECLINED");
        co_return asMap(co_await updateOfferStatus(controller, request, document, status));
    }
    case KeptModelKind::offerFinalize:
        co_return asMap(co_await finalizeOffer(controller, request, document));
    case KeptModelKind::offerUnlock:
        co_return asMap(co_await unlockOffer(controller, request, document));
    case KeptModelKind::offerConversion:
        co_return asMap(co_await convertOfferToInvoice(controller, request, document));
    case KeptModelKind::publicDecision: {
        const QString token = QStringLiteral("link-%1").arg(entity);
        const QString decision = args.target == 0 ? QStringLiteral("ACCEPT") : QStringLiteral("DECLINE");
        const QString signer = QStringLiteral("Name ") + edit;
        co_return asMap(co_await sendPublicOfferDecision(controller, request, token, decision, signer));
    }
    }
    co_return QJsonObject();
}

// One press as the model saw it.
struct KeptModelPress
{
    int step = 0;
    int intent = 0;
    QString name;
    bool link = false;
    KeptModelKind kind = KeptModelKind::invoiceFinalize;
    int entity = 0;
    KeptModelArgs args;
    // The controller's session when it started and when it ended.
    int generation = 0;
    int endGeneration = 0;
    bool expectJoin = false;
    bool expectBusy = false;
    // A held request pressed again: what its first attempt sent goes out again.
    bool expectRepeat = false;
    QByteArray repeatKey;
    QByteArray repeatBody;
    int joins = -1; // the press whose attempt this one joined
    int logIndex = -1;
    bool done = false;
    bool settled = false;
    QJsonObject answer;
    std::exception_ptr failure;
};

QCoro::Task<void> runKeptModelPress(AppController &controller, KeyedRequestPtr request,
                                    std::shared_ptr<KeptModelPress> press)
{
    const KeptModelKind kind = press->kind;
    const int entity = press->entity;
    const KeptModelArgs args = press->args;
    try {
        press->answer = co_await keptModelCall(controller, request, kind, entity, args);
    } catch (...) {
        press->failure = std::current_exception();
    }
    press->endGeneration = controller.sessionGeneration();
    press->done = true;
}

// The name's state as the model knows it.
struct KeptModelName
{
    int openIntent = -1; // an intent whose outcome is not known yet (running or held)
    bool held = false;
    int runningPress = -1;
    KeptModelArgs openArgs;
    QByteArray firstKey;
    QByteArray firstBody;
};

class KeptModelRun
{
public:
    explicit KeptModelRun(quint32 seed) : m_seed(seed), m_random(seed) {}

    // Runs the sequence; an empty answer when every check held, else what differed.
    QString run()
    {
        m_rig.signIn();
        serve();
        const int steps = 8 + int(m_random.bounded(10));
        for (m_step = 1; m_step <= steps && m_violation.isEmpty(); ++m_step) {
            takeStep();
            settle();
            check();
        }
        if (m_violation.isEmpty()) {
            // Every late answer arrives; what follows from it is checked as well.
            m_rig.service.release();
            m_rig.service.release();
            trace(QStringLiteral("end: late answers arrive"));
            if (!waitUntilClientIdle(m_rig.controller->api()))
                fail(QStringLiteral("the client is still busy after the late answers"));
            settle();
            check();
        }
        if (m_violation.isEmpty())
            return {};
        return QStringLiteral("seed %1: %2\n  %3")
            .arg(m_seed)
            .arg(m_violation, m_trace.join(QStringLiteral("\n  ")));
    }

private:
    void fail(const QString &what)
    {
        if (m_violation.isEmpty())
            m_violation = QStringLiteral("step %1: %2").arg(m_step).arg(what);
    }

    void trace(const QString &line) { m_trace.append(QStringLiteral("%1. %2").arg(m_step).arg(line)); }

    // The stand-in's routes: each keeps its own idempotency record and counts the effects of
    // every intent; an unkeyed change is taken only on the version it names.
    void serve()
    {
        const auto handler = [this](const StandInService::Request &request) { return answer(request); };
        for (const QString &pattern :
             {QStringLiteral("/api/invoices/:id/finalize"), QStringLiteral("/api/invoices/:id/unlock"),
              QStringLiteral("/api/invoices/:id/payment-status"), QStringLiteral("/api/offers/:id/status")})
            m_rig.service.on(PATCH, pattern, handler);
        for (const QString &pattern :
             {QStringLiteral("/api/invoices/:id/credit-note"), QStringLiteral("/api/invoices/:id/email"),
              QStringLiteral("/api/offers/:id/email"), QStringLiteral("/api/offers/:id/finalize"),
              QStringLiteral("/api/offers/:id/unlock"), QStringLiteral("/api/offers/:id/invoice"),
              QStringLiteral("/api/invoices"), QStringLiteral("/api/recurring-invoices"),
              QStringLiteral("/api/dunning/notices"), QStringLiteral("/api/offers/status/:token/decision")})
            m_rig.service.on(POST, pattern, handler);
    }

    static bool isUnkeyedPath(const QString &path)
    {
        return path.endsWith(QLatin1String("/payment-status")) || path.endsWith(QLatin1String("/status")) ||
               (path.startsWith(QLatin1String("/api/invoices/")) && path.endsWith(QLatin1String("/unlock")));
    }

    static QString entityOfPath(const QString &path)
    {
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return parts.size() >= 3 ? parts.at(1) + QLatin1Char('-') + parts.at(2) : path;
    }

    StandInService::Answer answer(const StandInService::Request &request)
    {
        const int index = m_received++;
        m_logIntent.append(m_pressIntent);
        m_sent.append(request);
        const KeptModelFault fault = std::exchange(m_nextFault, KeptModelFault::none);
        const QByteArray key = request.header("Idempotency-Key");
        if (fault == KeptModelFault::tooMany)
            return StandInService::error(
                       429, QJsonObject{{QStringLiteral("message"), QStringLiteral("Zu viele.")}})
                .withHeader("Retry-After", "3");
        if (fault == KeptModelFault::serverError)
            return StandInService::text(QStringLiteral("<html><body>Bad Gateway</body></html>"), 503,
                                        "text/html");
        if (fault == KeptModelFault::conflict)
            return StandInService::error(409,
                                         QJsonObject{{QStringLiteral("code"), QStringLiteral("CONFLICT")}});
        QJsonObject answered;
        if (!key.isEmpty() && m_keys.contains(key)) {
            const auto &[body, stored] = m_keys.value(key);
            if (body != request.body) {
                fail(QStringLiteral("a repeat under key %1 carried another body")
                         .arg(QString::fromLatin1(key)));
                return StandInService::error(422);
            }
            answered = stored;
        } else {
            const QString entity = entityOfPath(request.path);
            if (isUnkeyedPath(request.path)) {
                if (!key.isEmpty())
                    fail(QStringLiteral("a versioned change carried a key"));
                const int version = m_versions.value(entity, 1);
                if (request.json().toObject().value(QStringLiteral("version")).toInt() != version)
                    return StandInService::error(
                        409,
                        QJsonObject{{QStringLiteral("code"), QStringLiteral("DOCUMENT_VERSION_CONFLICT")}});
                m_versions.insert(entity, version + 1);
            } else if (key.isEmpty()) {
                fail(QStringLiteral("%1 went out without a key").arg(request.path));
            }
            const int effect = int(m_effectIntent.size());
            m_effectIntent.append(m_logIntent.at(index));
            ++m_effects[m_logIntent.at(index)];
            answered = QJsonObject{{QStringLiteral("id"), 500 + effect},
                                   {QStringLiteral("effect"), effect},
                                   {QStringLiteral("version"), m_versions.value(entity, 1)}};
            if (!key.isEmpty())
                m_keys.insert(key, {request.body, answered});
        }
        StandInService::Answer reply = StandInService::json(answered, 200);
        reply.hold = fault == KeptModelFault::late || fault == KeptModelFault::lateLost;
        reply.drop = fault == KeptModelFault::lostAfterCommit || fault == KeptModelFault::lateLost;
        return reply;
    }

    KeptModelFault drawFault()
    {
        const int draw = int(m_random.bounded(100));
        if (draw < 40)
            return KeptModelFault::none;
        if (draw < 55)
            return KeptModelFault::lostAfterCommit;
        if (draw < 63)
            return KeptModelFault::serverError;
        if (draw < 70)
            return KeptModelFault::conflict;
        if (draw < 77)
            return KeptModelFault::tooMany;
        if (draw < 92)
            return KeptModelFault::late;
        return KeptModelFault::lateLost;
    }

    KeyedRequestPtr pageRequest(const KeptName &name)
    {
        KeyedRequestPtr &held = m_pages[name.text()];
        if (!held)
            held = keptRequest(*m_rig.controller, name);
        return held;
    }

    QList<QString> runningNames(bool withTargets) const
    {
        QList<QString> found;
        for (const auto &[name, state] : m_names)
            if (state.runningPress >= 0 &&
                (!withTargets || keptModelHasTargets(m_presses.at(state.runningPress)->kind)))
                found.append(name);
        return found;
    }

    void takeStep()
    {
        const int draw = int(m_random.bounded(100));
        if (draw < 45)
            return press(KeptModelKind(m_random.bounded(kKeptModelKinds)), int(m_random.bounded(2)), false);
        if (draw < 55)
            return pressRunning(false);
        if (draw < 63)
            return pressRunning(true);
        if (draw < 70)
            return press(KeptModelKind::publicDecision, int(m_random.bounded(2)), false);
        if (draw < 76)
            return pressHeldEdited();
        if (draw < 82)
            return leaveAndComeBack();
        if (draw < 88)
            return reload();
        if (draw < 92)
            return signOutAndIn();
        trace(QStringLiteral("late answers arrive"));
        m_rig.service.release();
        if (!waitUntilClientIdle(m_rig.controller->api()))
            fail(QStringLiteral("the client is still busy after the late answers"));
    }

    bool allSent() const { return m_received >= m_expectedSends; }

    // A press again of a running request (the same request: it joins) or of another target
    // (busy, unsent).
    void pressRunning(bool otherTarget)
    {
        const QList<QString> running = runningNames(otherTarget);
        if (running.isEmpty())
            return press(KeptModelKind(m_random.bounded(kKeptModelKinds)), int(m_random.bounded(2)), false);
        const QString name = running.at(int(m_random.bounded(running.size())));
        const std::shared_ptr<KeptModelPress> first = m_presses.at(m_names.at(name).runningPress);
        // What runs is the intent's first request (a held one repeats it).
        KeptModelArgs args = m_names.at(name).openArgs;
        if (otherTarget)
            args.target = 1 - args.target;
        startPress(first->kind, first->entity, args,
                   otherTarget ? QStringLiteral("another target while running")
                               : QStringLiteral("press again while running"));
    }

    // A held request pressed again after the form changed: the repeat is the first request.
    void pressHeldEdited()
    {
        QList<std::pair<KeptModelKind, int>> held;
        for (int kind = 0; kind < kKeptModelKinds; ++kind)
            for (int entity = 0; entity < 2; ++entity) {
                const auto found = m_names.find(keptModelName(KeptModelKind(kind), entity).text());
                if (found != m_names.end() && found->second.held && found->second.runningPress < 0)
                    held.append({KeptModelKind(kind), entity});
            }
        if (held.isEmpty())
            return press(KeptModelKind(m_random.bounded(kKeptModelKinds)), int(m_random.bounded(2)), false);
        const auto [kind, entity] = held.at(int(m_random.bounded(held.size())));
        press(kind, entity, true);
    }

    void press(KeptModelKind kind, int entity, bool edited)
    {
        const KeptName name = keptModelName(kind, entity);
        KeptModelName &state = m_names[name.text()];
        KeptModelArgs args;
        args.target = int(m_random.bounded(2));
        args.edit = int(m_random.bounded(1000));
        args.version = m_clientVersions.value(entityKey(kind, entity), 1);
        if (state.runningPress >= 0) {
            // Running: the page offers what runs (its inputs are locked).
            args = state.openArgs;
        } else if (state.held) {
            const bool keyed = !isVersioned(kind);
            // A held keyed request: the page offers its held inputs; an edit changes the rest of
            // the form, which the repeat must not carry. A versioned change asked for the same
            // target is the same intent; another target is a change of its own.
            if (keyed || args.target == state.openArgs.target) {
                args.target = state.openArgs.target;
                if (!edited)
                    args.edit = state.openArgs.edit;
            }
        }
        startPress(kind, entity, args, edited ? QStringLiteral("edit, then press") : QStringLiteral("press"));
    }

    static bool isVersioned(KeptModelKind kind)
    {
        return kind == KeptModelKind::invoicePayment || kind == KeptModelKind::offerStatus ||
               kind == KeptModelKind::invoiceUnlock;
    }

    static bool actsOnDocument(KeptModelKind kind)
    {
        return kind != KeptModelKind::invoiceCreate && kind != KeptModelKind::seriesCreate &&
               kind != KeptModelKind::invoiceDunning && kind != KeptModelKind::publicDecision;
    }

    static QString entityKey(KeptModelKind kind, int entity)
    {
        return (keptModelOnOffer(kind) ? QStringLiteral("offers-") : QStringLiteral("invoices-")) +
               QString::number(keptModelDocumentId(kind, entity));
    }

    void startPress(KeptModelKind kind, int entity, KeptModelArgs args, const QString &what)
    {
        const KeptName name = keptModelName(kind, entity);
        KeptModelName &state = m_names[name.text()];
        auto entry = std::make_shared<KeptModelPress>();
        entry->step = m_step;
        entry->name = name.text();
        entry->link = name.belongsToLink();
        entry->kind = kind;
        entry->entity = entity;
        entry->args = args;
        entry->generation = m_rig.controller->sessionGeneration();
        const KeyedRequestPtr request = pageRequest(name);
        if (state.runningPress >= 0) {
            const std::shared_ptr<KeptModelPress> running = m_presses.at(state.runningPress);
            const bool same = state.openArgs.target == args.target && state.openArgs.edit == args.edit &&
                              state.openArgs.version == args.version;
            entry->expectJoin = same;
            entry->expectBusy = !same;
            entry->joins = state.runningPress;
            entry->intent = same ? running->intent : ++m_intents;
        } else if (state.held && (!isVersioned(kind) || args.target == state.openArgs.target)) {
            entry->intent = state.openIntent;
            entry->expectRepeat = true;
            entry->repeatKey = state.firstKey;
            entry->repeatBody = state.firstBody;
        } else {
            if (state.held)
                request->supersede(); // another target of a versioned change (as the pages ask)
            entry->intent = ++m_intents;
            state.openIntent = entry->intent;
            state.openArgs = args;
            state.held = false;
            state.firstKey.clear();
            state.firstBody.clear();
        }
        const bool sends = !entry->expectJoin && !entry->expectBusy;
        const KeptModelFault fault = sends ? drawFault() : KeptModelFault::none;
        trace(QStringLiteral("%1: %2 #%3, target %4, edit %5, version %6 (intent %7, %8)")
                  .arg(what, QLatin1String(keptModelKindWord(kind)))
                  .arg(entity)
                  .arg(args.target)
                  .arg(args.edit)
                  .arg(args.version)
                  .arg(entry->intent)
                  .arg(QLatin1String(keptModelFaultWord(fault))));
        const int index = int(m_presses.size());
        m_presses.push_back(entry);
        const int before = m_received;
        const int heldBefore = m_rig.service.heldCount();
        m_nextFault = fault;
        m_pressIntent = entry->intent;
        if (sends) {
            ++m_expectedSends;
            state.runningPress = index;
        }
        m_tasks.push_back(runKeptModelPress(*m_rig.controller, request, entry));
        if (sends) {
            if (!QTest::qWaitFor([&] { return m_received > before || entry->done; }, 5000))
                fail(QStringLiteral("the press neither reached the service nor ended"));
            if (m_received > before)
                entry->logIndex = before;
            // The answer comes, or stays held for later.
            if (!QTest::qWaitFor([&] { return entry->done || m_rig.service.heldCount() > heldBefore; }, 5000))
                fail(QStringLiteral("the press neither ended nor waits for a held answer"));
        } else {
            QCoreApplication::processEvents();
            if (entry->expectBusy && !entry->done)
                fail(QStringLiteral("another intent while one runs was not refused at once"));
        }
        m_nextFault = KeptModelFault::none;
        if (entry->logIndex >= 0) {
            const StandInService::Request sent = m_sent.at(entry->logIndex);
            if (entry->expectRepeat) {
                if (sent.header("Idempotency-Key") != entry->repeatKey || sent.body != entry->repeatBody)
                    fail(QStringLiteral("a held request went out changed (key %1, body %2)")
                             .arg(QString::fromLatin1(sent.header("Idempotency-Key")),
                                  QString::fromUtf8(sent.body)));
            } else if (state.openIntent == entry->intent && state.firstBody.isEmpty()) {
                state.firstKey = sent.header("Idempotency-Key");
                state.firstBody = sent.body;
            }
        }
    }

    void leaveAndComeBack()
    {
        trace(QStringLiteral("leave the pages and come back"));
        m_pages.clear();
        for (const auto &[text, state] : m_names) {
            if (!state.held && state.runningPress < 0)
                continue;
            // Found again by name, whoever made it.
            for (int kind = 0; kind < kKeptModelKinds; ++kind)
                for (int entity = 0; entity < 2; ++entity) {
                    const KeptName name = keptModelName(KeptModelKind(kind), entity);
                    if (name.text() != text)
                        continue;
                    const KeyedRequestPtr found = findKeptRequest(*m_rig.controller, name);
                    if (!found || !(found->isHeld() || found->isRunning()))
                        fail(QStringLiteral("%1 is no longer kept after the page went").arg(text));
                }
        }
    }

    // A reload that shows the effect of a held request ends it; the page reads the versions.
    void reload()
    {
        trace(QStringLiteral("reload"));
        for (auto &[text, state] : m_names) {
            if (!state.held || state.runningPress >= 0 || m_effects.value(state.openIntent) == 0)
                continue;
            for (int kind = 0; kind < kKeptModelKinds; ++kind)
                for (int entity = 0; entity < 2; ++entity) {
                    const KeptName name = keptModelName(KeptModelKind(kind), entity);
                    if (name.text() != text)
                        continue;
                    if (const KeyedRequestPtr found = findKeptRequest(*m_rig.controller, name))
                        found->endOnEvidence();
                }
            state.held = false;
            state.openIntent = -1;
        }
        for (auto it = m_versions.constBegin(); it != m_versions.constEnd(); ++it)
            m_clientVersions.insert(it.key(), it.value());
    }

    void signOutAndIn()
    {
        trace(QStringLiteral("sign out and in"));
        await(m_rig.controller->logout(false));
        m_rig.signIn();
        for (auto it = m_names.begin(); it != m_names.end();) {
            const bool link = it->first.startsWith(QLatin1String("public-offer-"));
            if (!link) {
                m_pages.erase(it->first);
                it = m_names.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Ends what the model knows of every press that ended, checking what its page is shown.
    void settle()
    {
        for (int index = 0; index < int(m_presses.size()); ++index) {
            const std::shared_ptr<KeptModelPress> &entry = m_presses.at(index);
            if (!entry->done || entry->settled)
                continue;
            if (entry->joins >= 0 && !m_presses.at(entry->joins)->done)
                continue;
            entry->settled = true;
            const KeyedOutcome outcome = keyedOutcomeOf(entry->failure);
            const QString label =
                QStringLiteral("press of step %1 (intent %2)").arg(entry->step).arg(entry->intent);
            const bool oldSession = entry->generation != entry->endGeneration && !entry->link;
            if (entry->expectBusy) {
                if (outcome != KeyedOutcome::busy)
                    fail(label + QStringLiteral(": another intent while one ran was not refused as busy"));
                continue;
            }
            if (outcome == KeyedOutcome::busy) {
                fail(label + QStringLiteral(": refused as busy though nothing else ran"));
                continue;
            }
            if (entry->expectJoin) {
                const std::shared_ptr<KeptModelPress> first = m_presses.at(entry->joins);
                if (keyedOutcomeOf(first->failure) != outcome || first->answer != entry->answer)
                    fail(label + QStringLiteral(": a joined press did not share the end of the one it joined "
                                                "(%1 %2, it: %3 %4)")
                                     .arg(int(outcome))
                                     .arg(QString::fromUtf8(
                                         QJsonDocument(entry->answer).toJson(QJsonDocument::Compact)))
                                     .arg(int(keyedOutcomeOf(first->failure)))
                                     .arg(QString::fromUtf8(
                                         QJsonDocument(first->answer).toJson(QJsonDocument::Compact))));
            }
            if (outcome == KeyedOutcome::dropped && !oldSession)
                fail(label + QStringLiteral(": dropped in its own session"));
            if (oldSession && outcome != KeyedOutcome::dropped)
                fail(label + QStringLiteral(": an answer of an ended session was not dropped"));
            if (outcome == KeyedOutcome::success) {
                const int effect = entry->answer.value(QStringLiteral("effect")).toInt(-1);
                if (m_effects.value(entry->intent) == 0)
                    fail(label + QStringLiteral(": shown done, but the service holds nothing of it"));
                else if (effect < 0 || effect >= m_effectIntent.size() ||
                         m_effectIntent.at(effect) != entry->intent)
                    fail(label + QStringLiteral(": received the answer of another intent"));
                // A step on a document answers its version; a create, a notice or a link's
                // decision answers another record's.
                if (actsOnDocument(entry->kind))
                    m_clientVersions.insert(entityKey(entry->kind, entry->entity),
                                            entry->answer.value(QStringLiteral("version")).toInt(1));
            }
            if (entry->expectJoin ||
                (!entry->link && entry->generation != m_rig.controller->sessionGeneration()))
                continue;
            auto found = m_names.find(entry->name);
            if (found == m_names.end())
                continue;
            KeptModelName &state = found->second;
            if (state.runningPress == index)
                state.runningPress = -1;
            if (state.openIntent != entry->intent)
                continue;
            if (outcome == KeyedOutcome::unknown) {
                state.held = true;
            } else {
                state.held = false;
                state.openIntent = -1;
            }
        }
    }

    void check()
    {
        for (auto it = m_effects.constBegin(); it != m_effects.constEnd(); ++it)
            if (it.value() > 1)
                fail(QStringLiteral("intent %1 was stored %2 times").arg(it.key()).arg(it.value()));
        if (!QTest::qWaitFor([this] { return allSent(); }, 2000) || m_received != m_expectedSends)
            fail(QStringLiteral("%1 requests reached the service, %2 were meant")
                     .arg(m_received)
                     .arg(m_expectedSends));
        int open = 0;
        for (const auto &[text, state] : m_names)
            if (state.held || state.runningPress >= 0)
                ++open;
        const int kept = keptRequestCount(*m_rig.controller);
        if (kept > open)
            fail(QStringLiteral("the stores keep %1 requests, %2 are held or running").arg(kept).arg(open));
    }

    quint32 m_seed;
    QRandomGenerator m_random;
    ControllerRig m_rig;
    int m_step = 0;
    int m_intents = 0;
    int m_received = 0;
    int m_expectedSends = 0;
    int m_pressIntent = 0;
    KeptModelFault m_nextFault = KeptModelFault::none;
    QList<int> m_logIntent;
    QList<StandInService::Request> m_sent;
    QList<int> m_effectIntent;
    QHash<int, int> m_effects;
    QHash<QByteArray, std::pair<QByteArray, QJsonObject>> m_keys;
    QHash<QString, int> m_versions;
    QHash<QString, int> m_clientVersions;
    std::map<QString, KeptModelName> m_names;
    std::map<QString, KeyedRequestPtr> m_pages;
    std::vector<std::shared_ptr<KeptModelPress>> m_presses;
    std::list<QCoro::Task<void>> m_tasks;
    QStringList m_trace;
    QString m_violation;
};

} // namespace

class TestKeyedRequestModel : public QObject
{
    Q_OBJECT

private slots:
    void generatedSequencesKeepEveryInvariant()
    {
        QList<quint32> seeds;
        bool picked = false;
        const quint32 one = qEnvironmentVariable("TORVANA_KEPT_MODEL_SEED").toUInt(&picked);
        if (picked) {
            seeds.append(one);
        } else {
            bool counted = false;
            int count = qEnvironmentVariable("TORVANA_KEPT_MODEL_SEEDS").toInt(&counted);
            if (!counted || count <= 0)
                count = 200;
            for (int seed = 1; seed <= count; ++seed)
                seeds.append(quint32(seed));
        }
        for (const quint32 seed : std::as_const(seeds)) {
            const QString violation = KeptModelRun(seed).run();
            if (!violation.isEmpty())
                QFAIL(
                    qPrintable(violation + QStringLiteral("\nReplay: TORVANA_KEPT_MODEL_SEED=%1").arg(seed)));
        }
    }
};

QTEST_MAIN(TestKeyedRequestModel)
#include "tst_keyed_request_model.moc"
