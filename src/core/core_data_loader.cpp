/*
 * Loads the selected company's core data from the service, keeps it in memory and announces
 * updates through changed(). load() puts a step at the end of a queue, waits for the step before
 * it and then calls run(), which fetches a snapshot, checks that the session is still the same,
 * applies the snapshot and persists the session. Lists longer than their first page are then read
 * in full by a detached coroutine. Since the loader or its session can go away at a co_await, the
 * coroutines test a QPointer and the session before they touch members again.
 */
#include "core/core_data_loader.h"

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/core_data_api.h"
#include "core/core_data_snapshot.h"
#include "core/failure_text.h"
#include "core/invoice_overdue.h"
#include "core/json_readers.h"
#include "core/page_result.h"
#include "core/session_state.h"
#include "core/state_error.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <limits>
#include <vector>

namespace torvana {

namespace {

// Raised inside a core load whose session ended while it ran; the load ends quietly.
struct StaleSessionLoad
{
};

// Used by fetchSnapshot() and run(); run() swallows the exception, so load()'s caller sees a
// normal end and no error text is set.
[[noreturn]] void failStale()
{
    throw StaleSessionLoad();
}

// Shared by every loader of the process, so no two list identities are ever equal.
quint64 nextCoreListGeneration()
{
    // Numbering starts at 1, so 0 is never handed out as a list identity.
    static quint64 next = 0;
    return ++next;
}

// Raised in two places: by switchCompany() before any request when the id is not among the loaded
// companies, and by fetchSnapshot() when the service's fresh answer no longer contains it.
[[noreturn]] void failCompanyUnavailable()
{
    throw StateError(AppController::kCompanyUnavailable);
}

// The number of service templates from a size-1 page: the reported total, else the items.
qint64 templateCount(const QJsonValue &answer)
{
    // A bare array carries no total, so its own length is the count.
    if (answer.isArray())
        return answer.toArray().size();
    const QJsonObject object = asMap(answer);
    for (const char *name : {"totalItems", "totalElements", "total"}) {
        // The sentinel tells a missing total from a reported 0, which is a valid count and must be
        // returned. With totalItems 12 on a page holding one item the result is 12, not 1.
        constexpr qint64 unread = std::numeric_limits<qint64>::min();
        const qint64 value = asInt(object.value(QLatin1String(name)), unread);
        if (value != unread)
            return value;
    }
    return pageContent(answer).size();
}

// Silent here means that run() leaves out the signal at its start; the one at its end is still
// sent. switchCompany() has already announced the switch by then.
CoreLoadOptions silentLoadFor(std::optional<qint64> preferredCompanyId)
{
    CoreLoadOptions options;
    options.silent = true;
    options.preferredCompanyId = preferredCompanyId;
    return options;
}

} // namespace

// One link of the queue of core loads: the next load waits until it is finished.
class CoreDataLoader::LoadStep
{
public:
    // The constructor of the loader passes true for the first link, so that the very first load
    // has nothing to wait for.
    explicit LoadStep(bool finished = false) : m_finished(finished) {}

    // A load that has not started yet reads what every change before it made, so every load asked
    // for meanwhile shares it; once it runs it answers for the data revision at its start, and only a
    // load asked for at that revision may share it (a newer change queues the next load).
    bool started = false;
    quint64 startedAtRevision = 0;
    // -1 stays only on the initial finished link; load() overwrites it for every step it queues.
    int sessionGeneration = -1;
    bool ofPreferredCompany = false;
    // Set before finish(), because the loads sharing this step read it as soon as they are
    // resumed.
    std::exception_ptr failure;

    // A load that must end on a particular company is never shared in either direction, since a
    // plain load may settle on another one. Example: a plain step that started at revision 5
    // serves a request made at revision 5, while a request at revision 6 has to queue its own
    // step.
    bool sharedBy(const CoreLoadOptions &options, quint64 revision, int generation) const
    {
        return !m_finished && !ofPreferredCompany && !options.preferredCompanyId &&
               sessionGeneration == generation && (!started || startedAtRevision == revision);
    }

    // Resumes the waiters synchronously, so their code runs inside this call up to their next
    // suspension.
    void finish()
    {
        // Must come before the resuming: a resumed coroutine that awaits this step again then
        // passes straight through instead of registering with a step that will not finish a second
        // time.
        m_finished = true;
        // The handles are moved out first, so the loop walks a vector that nothing else can change
        // while waiters run.
        for (const std::coroutine_handle<> waiter : std::exchange(m_waiters, {}))
            waiter.resume();
    }

    // Lets several coroutines wait for one step. The awaiter holds only a reference, so whoever
    // awaits must keep the step alive; load() does so with a shared_ptr in its own frame.
    auto operator co_await()
    {
        struct Awaiter
        {
            LoadStep &step;
            bool await_ready() const noexcept { return step.m_finished; }
            void await_suspend(std::coroutine_handle<> waiter) { step.m_waiters.push_back(waiter); }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

private:
    bool m_finished;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// Both list identities are drawn at once, so even the empty lists of a new loader differ from
// those of any other loader.
CoreDataLoader::CoreDataLoader(AppController &controller, SessionState &session)
    : m_controller(controller), m_session(session), m_loadChain(std::make_shared<LoadStep>(true)),
      m_invoiceListGeneration(nextCoreListGeneration()), m_offerListGeneration(nextCoreListGeneration())
{
}

CoreDataLoader::~CoreDataLoader() = default;

// Falls back to the first company when nothing is selected or the selected id is not in the list;
// the result is empty only while no companies are loaded.
std::optional<QJsonObject> CoreDataLoader::selectedCompany() const
{
    if (m_companies.isEmpty())
        return std::nullopt;
    if (const std::optional<qint64> &selected = m_session.selectedCompanyId) {
        for (const QJsonObject &company : m_companies) {
            if (asInt(company.value(QLatin1String("id"))) == *selected)
                return company;
        }
    }
    return m_companies.first();
}

qint64 CoreDataLoader::invoiceCount() const
{
    // The service's total wins over the list, which holds just the first page: with 250 invoices
    // on the service and 100 held, this gives 250. Before the first load the total is absent and
    // the list's size counts.
    return m_invoiceTotal.value_or(m_invoices.size());
}

qint64 CoreDataLoader::offerCount() const
{
    return m_offerTotal.value_or(m_offers.size());
}

qint64 CoreDataLoader::customerCount() const
{
    return m_customerTotal.value_or(m_customers.size());
}

qint64 CoreDataLoader::overdueInvoiceCount() const
{
    // Without a reported total the count is made locally and covers the first page only.
    if (m_overdueInvoiceTotal)
        return *m_overdueInvoiceTotal;
    return std::count_if(m_invoices.begin(), m_invoices.end(), isOverdueInvoice);
}

bool CoreDataLoader::isFresh(std::chrono::milliseconds maximumAge) const
{
    // False until a load has been applied. The limit itself is already too old: for 30000 ms an
    // age of 29999 is fresh and 30000 is not.
    return m_lastLoadAt && m_lastLoadAt->msecsTo(Clock::now()) < maximumAge.count();
}

// Emits no changed() and leaves the load queue and m_loading alone; a load still running resets
// m_loading itself when it ends.
void CoreDataLoader::clear()
{
    m_switchingCompanyId.reset();
    m_companies = {};
    m_invoices = {};
    m_offers = {};
    m_customers = {};
    m_allInvoices.reset();
    m_allOffers.reset();
    // Makes void any complete-list load still under way, which compares this number before it
    // stores its result.
    ++m_listGeneration;
    m_invoiceListGeneration = nextCoreListGeneration();
    m_offerListGeneration = nextCoreListGeneration();
    m_lastLoadAt.reset();
    m_invoiceTotal.reset();
    m_offerTotal.reset();
    m_customerTotal.reset();
    m_overdueInvoiceTotal.reset();
    m_serviceTemplateCount = 0;
    m_lastError.reset();
}

QCoro::Task<void> CoreDataLoader::load(CoreLoadOptions options)
{
    QPointer<CoreDataLoader> self(this);
    // Recorded even when the request ends up sharing another load.
    m_askedAtDataRevision = m_controller.dataRevision();
    const std::shared_ptr<LoadStep> last = m_loadChain;
    if (last->sharedBy(options, m_askedAtDataRevision, m_session.generation)) {
        // A load waiting in the queue, or one running since the client's last own change, answers
        // as newly as this one would (the end of a burst of changes and the page that made one both
        // ask for one). Its failure is its own: then this load runs after it.
        co_await *last;
        // With the loader gone there is nothing left to load, so the failure of the shared step is
        // not passed on in that case.
        if (!last->failure || !self)
            co_return;
    }
    // Read again rather than taken from `last`, because other loads may have joined the queue
    // during the wait above.
    const std::shared_ptr<LoadStep> previous = m_loadChain;
    const auto step = std::make_shared<LoadStep>();
    step->sessionGeneration = m_session.generation;
    step->ofPreferredCompany = options.preferredCompanyId.has_value();
    // Becomes the end of the queue before the wait below, so a load asked for meanwhile lines up
    // behind this one or shares it.
    m_loadChain = step;

    co_await *previous;
    std::exception_ptr failure;
    if (self) {
        step->started = true;
        // Taken after the wait, so changes made while this load was queued count as covered by it.
        step->startedAtRevision = m_controller.dataRevision();
        try {
            co_await run(options);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The next load runs whatever the outcome of this one.
    step->failure = failure;
    // Reached even if the loader was destroyed or the load failed; otherwise the loads waiting on
    // this step would stay suspended for good.
    step->finish();
    if (failure)
        std::rethrow_exception(failure);
}

// The selection itself changes only in apply(), so until the load succeeds the old company and its
// data stay in place, and a failed load leaves them there.
QCoro::Task<void> CoreDataLoader::switchCompany(qint64 companyId)
{
    if (m_session.selectedCompanyId == companyId)
        co_return;
    const bool known = std::any_of(m_companies.begin(), m_companies.end(), [&](const QJsonObject &company) {
        return asInt(company.value(QLatin1String("id"))) == companyId;
    });
    if (!known)
        failCompanyUnavailable();

    QPointer<CoreDataLoader> self(this);
    // Set and announced before the load, so listeners can show the pending switch; it is cleared
    // on success and failure alike.
    m_switchingCompanyId = companyId;
    emit changed();
    std::exception_ptr failure;
    try {
        co_await load(silentLoadFor(companyId));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_switchingCompanyId.reset();
    emit changed();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> CoreDataLoader::run(CoreLoadOptions options)
{
    // A disposed loader or a signed-out session makes the load a quiet no-op without any signal.
    if (m_disposed || !m_session.token)
        co_return;
    QPointer<CoreDataLoader> self(this);
    // Copies taken before the first suspension, to be compared with the session after each wait;
    // the members may by then describe another session.
    const int generation = m_session.generation;
    const QString token = *m_session.token;
    m_loading = true;
    if (!options.silent)
        emit changed();

    std::exception_ptr failure;
    std::optional<CoreDataSnapshot> applied;
    try {
        CoreDataSnapshot snapshot = co_await fetchSnapshot(options.preferredCompanyId);
        // The QPointer has to be tested first, since m_session is reached through this object.
        // Nothing has been stored up to here, so a stale answer leaves no trace.
        if (!self || !m_session.isCurrent(generation, token))
            failStale();
        apply(snapshot);
        co_await m_session.persist();
        // Set only once persist() has succeeded, so a failed save is reported as the load's
        // failure and starts no complete-list load.
        applied = std::move(snapshot);
    } catch (const StaleSessionLoad &) {
    } catch (...) {
        // A failure that arrives after the session ended belongs to no one.
        if (self && m_session.isCurrent(generation, token))
            failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        m_lastError = userFacingFailureText(failure, QStringLiteral("Anfrage fehlgeschlagen."));
    // Runs for success, failure and an ended session alike, so the loading state does not stick.
    m_loading = false;
    emit changed();

    // The task is not awaited: a QCoro task starts at once and goes on after its handle is
    // dropped. This load can therefore finish and let the next one run while the long lists are
    // still being read.
    if (applied && applied->companyId && (!applied->invoicesComplete || !applied->offersComplete)) {
        loadCompleteLists(*applied->companyId, !applied->invoicesComplete, !applied->offersComplete,
                          generation);
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<CoreDataSnapshot> CoreDataLoader::fetchSnapshot(std::optional<qint64> preferredCompanyId)
{
    QPointer<CoreDataLoader> self(this);
    AppController &controller = m_controller;
    const QJsonValue companiesAnswer = co_await fetchCompanies(controller);
    // Checks only that some session is signed in; run() compares generation and token before the
    // snapshot is applied.
    if (!self || !m_session.token)
        failStale();

    CoreDataSnapshot snapshot;
    snapshot.companies = pageContent(companiesAnswer);
    QSet<qint64> ids;
    for (const QJsonObject &company : snapshot.companies)
        ids.insert(asInt(company.value(QLatin1String("id"))));

    // Order of choice: the company asked for, then the selected one if the service still lists it,
    // then the first. Only the first case fails when its id is missing.
    const std::optional<qint64> selected = m_session.selectedCompanyId;
    if (preferredCompanyId) {
        if (!ids.contains(*preferredCompanyId))
            failCompanyUnavailable();
        snapshot.companyId = preferredCompanyId;
    } else if (selected && ids.contains(*selected)) {
        snapshot.companyId = selected;
    } else if (!snapshot.companies.isEmpty()) {
        snapshot.companyId = asInt(snapshot.companies.first().value(QLatin1String("id")));
    }
    // The onboarding ends with the first load that finds a company.
    snapshot.onboardingPending = m_session.onboardingPending && snapshot.companies.isEmpty();
    // Without a company the snapshot keeps its defaults: empty lists, totals of 0, both marked
    // complete, so apply() clears old data and no further reading starts.
    if (!snapshot.companyId)
        co_return snapshot;

    const qint64 companyId = *snapshot.companyId;
    ListPageQuery firstPage;
    firstPage.companyId = companyId;
    // Each task starts when it is created, so the requests run side by side and the loop below
    // merely collects them. The order of the push_back calls fixes the indexes used on `answers`.
    std::vector<QCoro::Task<QJsonValue>> requests;
    requests.push_back(fetchInvoicePage(controller, firstPage, InvoiceOrder::newestFirst));
    requests.push_back(fetchOfferPage(controller, firstPage, OfferOrder::newestFirst));
    requests.push_back(fetchCustomerPage(controller, firstPage, CustomerOrder::byLastName));
    requests.push_back(fetchOverdueInvoiceCount(controller, companyId));
    // The template count goes out with them rather than after them; its failure is handled apart.
    QCoro::Task<QJsonValue> templateRequest = fetchServiceTemplateCount(controller, companyId);
    // All four answer before the load goes on; the first failure is the load's.
    std::vector<QJsonValue> answers(requests.size());
    std::exception_ptr failure;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        try {
            // A failure does not leave the loop, so the remaining requests are still awaited
            // before the load ends.
            answers[i] = co_await requests[i];
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (!self)
        failStale();
    if (failure)
        std::rethrow_exception(failure);

    const PageResult invoices = PageResult::fromResponse(answers[0], 0, 100);
    const PageResult offers = PageResult::fromResponse(answers[1], 0, 100);
    const PageResult customers = PageResult::fromResponse(answers[2], 0, 100);
    const PageResult overdue = PageResult::fromResponse(answers[3], 0, 1);
    snapshot.invoices = invoices.items;
    snapshot.invoiceTotal = invoices.totalItems;
    // 100 items of 250 are incomplete and make run() fetch the rest; 40 of 40 are already the
    // whole list.
    snapshot.invoicesComplete = invoices.items.size() >= invoices.totalItems;
    snapshot.offers = offers.items;
    snapshot.offerTotal = offers.totalItems;
    snapshot.offersComplete = offers.items.size() >= offers.totalItems;
    snapshot.customers = customers.items;
    snapshot.customerTotal = customers.totalItems;
    snapshot.overdueInvoiceTotal = overdue.totalItems;

    std::exception_ptr templateFailure;
    try {
        const QJsonValue templates = co_await std::move(templateRequest);
        snapshot.serviceTemplateCount = templateCount(templates);
    } catch (...) {
        templateFailure = std::current_exception();
    }
    if (!self)
        failStale();
    if (templateFailure) {
        // The count is a detail of the company already shown; only a switch needs it.
        if (snapshot.companyId != m_session.selectedCompanyId)
            std::rethrow_exception(templateFailure);
        snapshot.serviceTemplateCount = m_serviceTemplateCount;
    }
    co_return snapshot;
}

// Has no suspension point, so no other coroutine sees half of a snapshot. It sends no signal;
// run() does that after persisting.
void CoreDataLoader::apply(const CoreDataSnapshot &snapshot)
{
    // Must be worked out before selectedCompanyId is overwritten below.
    const bool companyChanged = snapshot.companyId != m_session.selectedCompanyId;
    // A complete first page doubles as the complete list. Otherwise the same company keeps its
    // older complete list until loadCompleteLists() replaces it, while another company's list is
    // dropped at once.
    if (snapshot.invoicesComplete)
        m_allInvoices = snapshot.invoices;
    else if (companyChanged)
        m_allInvoices.reset();
    if (snapshot.offersComplete)
        m_allOffers = snapshot.offers;
    else if (companyChanged)
        m_allOffers.reset();

    m_companies = snapshot.companies;
    m_session.selectedCompanyId = snapshot.companyId;
    m_invoices = snapshot.invoices;
    m_offers = snapshot.offers;
    m_customers = snapshot.customers;
    m_invoiceTotal = snapshot.invoiceTotal;
    m_offerTotal = snapshot.offerTotal;
    m_customerTotal = snapshot.customerTotal;
    m_overdueInvoiceTotal = snapshot.overdueInvoiceTotal;
    m_serviceTemplateCount = snapshot.serviceTemplateCount;
    m_session.onboardingPending = snapshot.onboardingPending;
    m_lastError.reset();
    m_invoiceListGeneration = nextCoreListGeneration();
    m_offerListGeneration = nextCoreListGeneration();
    ++m_revision;
    m_lastLoadAt = Clock::now();
}

QCoro::Task<void> CoreDataLoader::loadCompleteLists(qint64 companyId, bool invoices, bool offers,
                                                    int sessionGeneration)
{
    QPointer<CoreDataLoader> self(this);
    // Starting a newer load outdates the older one: if this call gets 4 and a later one 5, the
    // result of 4 is discarded on arrival.
    const int listGeneration = ++m_listGeneration;

    // Both reads are started before either is awaited, so they overlap; an empty optional stands
    // for a list that was already complete.
    std::optional<QCoro::Task<QList<QJsonObject>>> invoiceLoad;
    std::optional<QCoro::Task<QList<QJsonObject>>> offerLoad;
    if (invoices)
        invoiceLoad.emplace(fetchAllInvoices(m_controller, companyId));
    if (offers)
        offerLoad.emplace(fetchAllOffers(m_controller, companyId));

    std::optional<QList<QJsonObject>> loadedInvoices;
    std::optional<QList<QJsonObject>> loadedOffers;
    bool failed = false;
    try {
        if (invoiceLoad)
            loadedInvoices = co_await *invoiceLoad;
    } catch (...) {
        // Only noted, because the other read should still be awaited. One failure discards both
        // results without an error text, and the lists stay as apply() left them.
        failed = true;
    }
    try {
        if (offerLoad)
            loadedOffers = co_await *offerLoad;
    } catch (...) {
        failed = true;
    }
    // A newer list load, another session or another company makes this result void.
    if (failed || !self || listGeneration != m_listGeneration || sessionGeneration != m_session.generation ||
        m_session.selectedCompanyId != companyId)
        co_return;
    if (loadedInvoices) {
        m_allInvoices = std::move(loadedInvoices);
        // A new identity only for the list that was replaced, so readers of the other one need not
        // rebuild.
        m_invoiceListGeneration = nextCoreListGeneration();
    }
    if (loadedOffers) {
        m_allOffers = std::move(loadedOffers);
        m_offerListGeneration = nextCoreListGeneration();
    }
    emit changed();
}

} // namespace torvana
