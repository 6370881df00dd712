#include "core/app_controller.h"

#include "core/api_error.h"
#include "core/app_draft_store.h"
#include "core/clock.h"
#include "core/failure_text.h"
#include "core/json_readers.h"
#include "core/page_result.h"
#include "core/preferences.h"
#include "core/session_store.h"
#include "core/state_error.h"
#include "core/storage_error.h"
#include "documents/invoice_status_rules.h"

#include <QJsonArray>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <limits>
#include <vector>

namespace torvana {

namespace {

const QString kPageSize = QStringLiteral("100");

// Raised inside a core load whose session ended while it ran; the load ends quietly.
struct StaleSessionLoad
{
};

// The controller's words for a failed load, decided like every screen's.
QString failureText(const std::exception_ptr &failure)
{
    return userFacingFailureText(failure, QStringLiteral("Anfrage fehlgeschlagen."));
}

// The number of service templates from a size-1 page: the reported total, else the items.
qint64 templateCount(const QJsonValue &answer)
{
    if (answer.isArray())
        return answer.toArray().size();
    const QJsonObject object = asMap(answer);
    for (const char *name : {"totalItems", "totalElements", "total"}) {
        constexpr qint64 unread = std::numeric_limits<qint64>::min();
        const qint64 value = asInt(object.value(QLatin1String(name)), unread);
        if (value != unread)
            return value;
    }
    return pageContent(answer).size();
}

RequestOptions withQuery(QueryMap query)
{
    return RequestOptions().withQuery(std::move(query));
}

CoreLoadOptions silently(std::optional<qint64> preferredCompanyId = std::nullopt)
{
    CoreLoadOptions options;
    options.silent = true;
    options.preferredCompanyId = preferredCompanyId;
    return options;
}

QJsonValue optionalValue(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

struct AppController::CoreDataSnapshot
{
    QList<QJsonObject> companies;
    std::optional<qint64> companyId;
    QList<QJsonObject> invoices;
    qint64 invoiceTotal = 0;
    bool invoicesComplete = true;
    QList<QJsonObject> offers;
    qint64 offerTotal = 0;
    bool offersComplete = true;
    QList<QJsonObject> customers;
    qint64 customerTotal = 0;
    qint64 overdueInvoiceTotal = 0;
    qint64 serviceTemplateCount = 0;
    bool onboardingPending = false;
};

// One link of the queue of core loads: the next load waits until it is finished.
class AppController::CoreLoadStep
{
public:
    explicit CoreLoadStep(bool finished = false) : m_finished(finished) {}

    void finish()
    {
        m_finished = true;
        for (const std::coroutine_handle<> waiter : std::exchange(m_waiters, {}))
            waiter.resume();
    }

    auto operator co_await()
    {
        struct Awaiter
        {
            CoreLoadStep &step;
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

RequestOptions RequestOptions::withBody(QJsonValue value) const
{
    RequestOptions options = *this;
    options.body = std::move(value);
    return options;
}

RequestOptions RequestOptions::withHeaders(TextPairs value) const
{
    RequestOptions options = *this;
    options.headers = std::move(value);
    return options;
}

RequestOptions RequestOptions::withQuery(QueryMap value) const
{
    RequestOptions options = *this;
    options.query = std::move(value);
    return options;
}

RequestOptions RequestOptions::unauthenticated() const
{
    RequestOptions options = *this;
    options.authenticated = false;
    return options;
}

BytesRequestOptions BytesRequestOptions::withBody(QJsonValue value) const
{
    BytesRequestOptions options = *this;
    options.body = std::move(value);
    return options;
}

BytesRequestOptions BytesRequestOptions::withQuery(QueryMap value) const
{
    BytesRequestOptions options = *this;
    options.query = std::move(value);
    return options;
}

AppController::AppController(std::shared_ptr<SecureStorage> secureStorage,
                             std::shared_ptr<Preferences> preferences, QString baseUrl, QObject *parent)
    : QObject(parent), m_baseUrl(ApiClient::normalizeBaseUrl(baseUrl)), m_preferences(preferences),
      m_api(new ApiClient(m_baseUrl, this)),
      m_sessionStore(std::make_unique<SessionStore>(std::move(secureStorage), std::move(preferences))),
      m_coreLoadChain(std::make_shared<CoreLoadStep>(true))
{
}

AppController::~AppController()
{
    dispose();
}

void AppController::notifyListeners()
{
    emit changed();
}

bool AppController::isCurrentSession(int sessionGeneration, const QString &token) const
{
    return sessionGeneration == m_sessionGeneration && m_token == token;
}

// --- Service calls ---

QCoro::Task<QJsonValue> AppController::request(QString method, QString path, RequestOptions options)
{
    QPointer<AppController> self(this);
    const QString token = options.authenticated ? m_token.value_or(QString()) : QString();
    const int generation = m_sessionGeneration;
    std::optional<ApiError> rejection;
    try {
        co_return co_await m_api->request(method, path, options.body, options.headers, options.query, token);
    } catch (const ApiError &error) {
        if (!options.authenticated || !error.isConfirmedAuthenticationFailure())
            throw;
        rejection = error;
    }
    if (self)
        co_await endRejectedSession(generation);
    throw *rejection;
}

QCoro::Task<QByteArray> AppController::requestBytes(QString method, QString path, BytesRequestOptions options)
{
    QPointer<AppController> self(this);
    const int generation = m_sessionGeneration;
    // Built outside the awaiting statement: GCC 12 mishandles braced temporaries there.
    BytesOptions bytesOptions;
    bytesOptions.body = options.body;
    bytesOptions.query = options.query;
    bytesOptions.token = m_token.value_or(QString());
    std::optional<ApiError> rejection;
    try {
        co_return co_await m_api->bytes(method, path, bytesOptions);
    } catch (const ApiError &error) {
        if (!error.isConfirmedAuthenticationFailure())
            throw;
        rejection = error;
    }
    if (self)
        co_await endRejectedSession(generation);
    throw *rejection;
}

QCoro::Task<QByteArray> AppController::requestMultipartJsonFile(QString jsonText, TextPairs fields,
                                                                QString fileName)
{
    if (!m_token || m_token->isEmpty())
        throw ApiError(QStringLiteral("Bitte zuerst anmelden."), 401);
    QPointer<AppController> self(this);
    const int generation = m_sessionGeneration;
    std::optional<ApiError> rejection;
    try {
        co_return co_await m_api->multipartJsonFile(jsonText, fields, fileName, *m_token);
    } catch (const ApiError &error) {
        if (!error.isConfirmedAuthenticationFailure())
            throw;
        rejection = error;
    }
    if (self)
        co_await endRejectedSession(generation);
    throw *rejection;
}

QCoro::Task<QList<QJsonObject>> AppController::requestAllPages(QString path, QueryMap query, int maxPages)
{
    QList<QJsonObject> items;
    for (int page = 0; page == 0 || page < maxPages; ++page) {
        QueryMap pageQuery = query;
        pageQuery.insert(QStringLiteral("page"), QString::number(page));
        pageQuery.insert(QStringLiteral("size"), kPageSize);
        const QJsonValue answer = co_await request(QStringLiteral("GET"), path, withQuery(pageQuery));
        const PageResult result = PageResult::fromResponse(answer, page, 100);
        items += result.items;
        if (result.items.isEmpty() || result.totalPages == 0 || page + 1 >= result.totalPages)
            break;
    }
    co_return items;
}

QCoro::Task<void> AppController::endRejectedSession(int sessionGeneration)
{
    // An answer for a session that has already ended must not end its successor.
    if (m_token && sessionGeneration == m_sessionGeneration)
        co_await signOut(false, false);
}

// --- Session ---

QCoro::Task<void> AppController::boot()
{
    QPointer<AppController> self(this);
    loadReadNotificationKeys();
    const int startGeneration = m_sessionGeneration;

    const std::optional<QJsonObject> record = co_await m_sessionStore->load();
    if (!self)
        co_return;
    // A sign-in or sign-out while the record was read is newer than the record.
    const bool superseded = m_sessionGeneration != startGeneration;
    if (record && superseded) {
        // Reading may have moved an old record into secure storage over the newer session's.
        try {
            if (m_token)
                co_await persist();
            else
                co_await m_sessionStore->clear();
        } catch (...) {
        }
        if (!self)
            co_return;
    } else if (record) {
        // The stored address is never trusted: requests always go to the configured service.
        m_api->setBaseUrl(m_baseUrl);
        const QString token = asString(record->value(QLatin1String("token")));
        m_token.reset();
        if (!token.isEmpty()) {
            m_token = token;
            ++m_sessionGeneration;
        }
        m_user = asMap(record->value(QLatin1String("user")));
        const QJsonValue companyId = record->value(QLatin1String("selectedCompanyId"));
        m_selectedCompanyId = isAbsent(companyId) ? std::nullopt : std::optional<qint64>(asInt(companyId));
        m_demoSession = record->value(QLatin1String("demoSession")) == QJsonValue(true);
        m_onboardingPending = record->value(QLatin1String("onboardingPending")) == QJsonValue(true);
    }

    if (!superseded && m_token) {
        // Everything below belongs to the restored session only; a sign-in or
        // sign-out on the way makes its answers stale.
        const int generation = m_sessionGeneration;
        const QString token = *m_token;
        try {
            const QJsonValue me = co_await request(QStringLiteral("GET"), QStringLiteral("/api/auth/me"));
            if (self && isCurrentSession(generation, token)) {
                m_user = asMap(me);
                co_await persist();
            }
        } catch (...) {
            // A rejected token has already ended the session inside request().
        }
        if (!self)
            co_return;
        if (isCurrentSession(generation, token)) {
            std::exception_ptr failure;
            try {
                co_await loadCoreData(silently());
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self)
                co_return;
            if (failure && isCurrentSession(generation, token))
                m_lastError = failureText(failure);
        }
        if (isCurrentSession(generation, token))
            startHeartbeat();
    }
    m_booting = false;
    notifyListeners();
}

QCoro::Task<void> AppController::authenticate(QJsonValue result)
{
    QPointer<AppController> self(this);
    const QJsonObject answer = asMap(result);
    const QString token = asString(answer.value(QLatin1String("token")));
    // A sign-in answer without a token must not leave a half session behind.
    if (token.isEmpty())
        throw ApiError(QStringLiteral("Anfrage fehlgeschlagen."), 0);

    const int generation = ++m_sessionGeneration;
    m_token = token;
    m_user = asMap(answer.value(QLatin1String("user")));
    m_demoSession = false;
    m_onboardingPending = answer.value(QLatin1String("onboardingRequired")) == QJsonValue(true);
    co_await persist();
    // A sign-out or another sign-in while storing owns the session now.
    if (!self || !isCurrentSession(generation, token))
        co_return;
    startHeartbeat();
    notifyListeners();

    std::exception_ptr failure;
    try {
        co_await loadCoreData(silently());
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && failure && isCurrentSession(generation, token))
        m_lastError = failureText(failure);
}

QCoro::Task<void> AppController::logout(bool callServer)
{
    return signOut(callServer, true);
}

QCoro::Task<void> AppController::signOut(bool callServer, bool removeDrafts)
{
    QPointer<AppController> self(this);
    ++m_sessionGeneration;
    cancelHeartbeat();
    const QJsonObject signedOutUser = m_user.value_or(QJsonObject());
    // A sign-in (or another sign-out) while this one waits replaces the token; the
    // session it leaves must not be cleared here.
    const std::optional<QString> signedOutToken = m_token;

    if (callServer && m_token && m_demoSession) {
        try {
            co_await request(QStringLiteral("DELETE"), QStringLiteral("/api/demo/session"));
        } catch (...) {
        }
        if (!self || m_token != signedOutToken)
            co_return;
    }

    if (removeDrafts) {
        try {
            co_await AppDraftStore::clearForUser(*m_preferences, signedOutUser);
        } catch (...) {
        }
        if (!self || m_token != signedOutToken)
            co_return;
    }

    m_token.reset();
    m_user.reset();
    m_selectedCompanyId.reset();
    m_switchingCompanyId.reset();
    m_companies = {};
    m_invoices = {};
    m_offers = {};
    m_customers = {};
    m_allInvoices.reset();
    m_allOffers.reset();
    ++m_listGeneration;
    m_lastCoreLoadAt.reset();
    m_invoiceTotal.reset();
    m_offerTotal.reset();
    m_customerTotal.reset();
    m_overdueInvoiceTotal.reset();
    m_serviceTemplateCount = 0;
    m_demoSession = false;
    m_onboardingPending = false;
    m_lastError.reset();

    co_await m_sessionStore->clear();
    if (self)
        notifyListeners();
}

QCoro::Task<void> AppController::setUser(QJsonObject user)
{
    QPointer<AppController> self(this);
    m_user = std::move(user);
    co_await persist();
    if (self)
        notifyListeners();
}

QCoro::Task<void> AppController::persist()
{
    const QJsonObject record{
        {QStringLiteral("baseUrl"), m_baseUrl},
        {QStringLiteral("token"), optionalValue(m_token)},
        {QStringLiteral("user"), m_user ? QJsonValue(*m_user) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("selectedCompanyId"),
         m_selectedCompanyId ? QJsonValue(*m_selectedCompanyId) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("demoSession"), m_demoSession},
        {QStringLiteral("onboardingPending"), m_onboardingPending},
    };
    co_await m_sessionStore->save(record);
}

std::optional<QJsonObject> AppController::selectedCompany() const
{
    if (m_companies.isEmpty())
        return std::nullopt;
    if (m_selectedCompanyId) {
        for (const QJsonObject &company : m_companies) {
            if (asInt(company.value(QLatin1String("id"))) == *m_selectedCompanyId)
                return company;
        }
    }
    return m_companies.first();
}

QCoro::Task<void> AppController::setSelectedCompany(qint64 companyId)
{
    if (m_selectedCompanyId == companyId)
        co_return;
    const bool known = std::any_of(m_companies.begin(), m_companies.end(), [&](const QJsonObject &company) {
        return asInt(company.value(QLatin1String("id"))) == companyId;
    });
    if (!known)
        throw StateError(kCompanyUnavailable);

    QPointer<AppController> self(this);
    m_switchingCompanyId = companyId;
    notifyListeners();
    std::exception_ptr failure;
    try {
        co_await loadCoreData(silently(companyId));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_switchingCompanyId.reset();
    notifyListeners();
    if (failure)
        std::rethrow_exception(failure);
}

qint64 AppController::invoiceCount() const
{
    return m_invoiceTotal.value_or(m_invoices.size());
}

qint64 AppController::offerCount() const
{
    return m_offerTotal.value_or(m_offers.size());
}

qint64 AppController::customerCount() const
{
    return m_customerTotal.value_or(m_customers.size());
}

qint64 AppController::overdueInvoiceCount() const
{
    if (m_overdueInvoiceTotal)
        return *m_overdueInvoiceTotal;
    return std::count_if(m_invoices.begin(), m_invoices.end(), isOverdueInvoice);
}

void AppController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    ++m_sessionGeneration;
    cancelHeartbeat();
    // Listeners go first: closing the client ends running work, which must not
    // call into pages that are being torn down.
    disconnect(this, &AppController::changed, nullptr, nullptr);
    m_api->close();
}

// --- Core data ---

QCoro::Task<void> AppController::loadCoreData(CoreLoadOptions options)
{
    QPointer<AppController> self(this);
    const std::shared_ptr<CoreLoadStep> previous = m_coreLoadChain;
    const auto step = std::make_shared<CoreLoadStep>();
    m_coreLoadChain = step;

    co_await *previous;
    std::exception_ptr failure;
    if (self) {
        try {
            co_await runCoreLoad(options);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The next load runs whatever the outcome of this one.
    step->finish();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> AppController::runCoreLoad(CoreLoadOptions options)
{
    if (m_disposed || !m_token)
        co_return;
    QPointer<AppController> self(this);
    const int generation = m_sessionGeneration;
    const QString token = *m_token;
    m_loading = true;
    if (!options.silent)
        notifyListeners();

    std::exception_ptr failure;
    std::optional<CoreDataSnapshot> applied;
    try {
        CoreDataSnapshot snapshot = co_await fetchSnapshot(options.preferredCompanyId);
        if (!self || !isCurrentSession(generation, token))
            throw StaleSessionLoad();
        applySnapshot(snapshot);
        co_await persist();
        applied = std::move(snapshot);
    } catch (const StaleSessionLoad &) {
    } catch (...) {
        // A failure that arrives after the session ended belongs to no one.
        if (self && isCurrentSession(generation, token))
            failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        m_lastError = failureText(failure);
    m_loading = false;
    notifyListeners();

    if (applied && applied->companyId && (!applied->invoicesComplete || !applied->offersComplete)) {
        loadCompleteLists(*applied->companyId, !applied->invoicesComplete, !applied->offersComplete,
                          generation);
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<AppController::CoreDataSnapshot>
AppController::fetchSnapshot(std::optional<qint64> preferredCompanyId)
{
    QPointer<AppController> self(this);
    // Initializer lists stay out of statements that suspend: GCC 12 cannot keep them in the frame.
    const QueryMap companiesQuery{{QStringLiteral("size"), QStringLiteral("50")}};
    const QJsonValue companiesAnswer =
        co_await request(QStringLiteral("GET"), QStringLiteral("/api/companies"), withQuery(companiesQuery));
    if (!self || !m_token)
        throw StaleSessionLoad();

    CoreDataSnapshot snapshot;
    snapshot.companies = pageContent(companiesAnswer);
    QSet<qint64> ids;
    for (const QJsonObject &company : snapshot.companies)
        ids.insert(asInt(company.value(QLatin1String("id"))));

    if (preferredCompanyId) {
        if (!ids.contains(*preferredCompanyId))
            throw StateError(kCompanyUnavailable);
        snapshot.companyId = preferredCompanyId;
    } else if (m_selectedCompanyId && ids.contains(*m_selectedCompanyId)) {
        snapshot.companyId = m_selectedCompanyId;
    } else if (!snapshot.companies.isEmpty()) {
        snapshot.companyId = asInt(snapshot.companies.first().value(QLatin1String("id")));
    }
    // The onboarding ends with the first load that finds a company.
    snapshot.onboardingPending = m_onboardingPending && snapshot.companies.isEmpty();
    if (!snapshot.companyId)
        co_return snapshot;

    const QString companyId = QString::number(*snapshot.companyId);
    const QString get = QStringLiteral("GET");
    std::vector<QCoro::Task<QJsonValue>> requests;
    requests.push_back(request(get, QStringLiteral("/api/invoices"),
                               withQuery({{QStringLiteral("size"), kPageSize},
                                          {QStringLiteral("companyId"), companyId},
                                          {QStringLiteral("sort"), QStringLiteral("invoiceDate,desc")}})));
    requests.push_back(request(get, QStringLiteral("/api/offers"),
                               withQuery({{QStringLiteral("size"), kPageSize},
                                          {QStringLiteral("companyId"), companyId},
                                          {QStringLiteral("sort"), QStringLiteral("offerDate,desc")}})));
    requests.push_back(request(get, QStringLiteral("/api/customers"),
                               withQuery({{QStringLiteral("size"), kPageSize},
                                          {QStringLiteral("companyId"), companyId},
                                          {QStringLiteral("sort"), QStringLiteral("lastName,asc")}})));
    requests.push_back(request(get, QStringLiteral("/api/invoices"),
                               withQuery({{QStringLiteral("page"), QStringLiteral("0")},
                                          {QStringLiteral("size"), QStringLiteral("1")},
                                          {QStringLiteral("companyId"), companyId},
                                          {QStringLiteral("status"), QStringLiteral("OVERDUE")},
                                          {QStringLiteral("sort"), QStringLiteral("dueDate,asc")}})));
    // All four answer before the load goes on; the first failure is the load's.
    std::vector<QJsonValue> answers(requests.size());
    std::exception_ptr failure;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        try {
            answers[i] = co_await requests[i];
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (!self)
        throw StaleSessionLoad();
    if (failure)
        std::rethrow_exception(failure);

    const PageResult invoices = PageResult::fromResponse(answers[0], 0, 100);
    const PageResult offers = PageResult::fromResponse(answers[1], 0, 100);
    const PageResult customers = PageResult::fromResponse(answers[2], 0, 100);
    const PageResult overdue = PageResult::fromResponse(answers[3], 0, 1);
    snapshot.invoices = invoices.items;
    snapshot.invoiceTotal = invoices.totalItems;
    snapshot.invoicesComplete = invoices.items.size() >= invoices.totalItems;
    snapshot.offers = offers.items;
    snapshot.offerTotal = offers.totalItems;
    snapshot.offersComplete = offers.items.size() >= offers.totalItems;
    snapshot.customers = customers.items;
    snapshot.customerTotal = customers.totalItems;
    snapshot.overdueInvoiceTotal = overdue.totalItems;

    std::exception_ptr templateFailure;
    const QueryMap templateQuery{{QStringLiteral("size"), QStringLiteral("1")},
                                 {QStringLiteral("companyId"), companyId}};
    try {
        const QJsonValue templates =
            co_await request(get, QStringLiteral("/api/service-templates"), withQuery(templateQuery));
        snapshot.serviceTemplateCount = templateCount(templates);
    } catch (...) {
        templateFailure = std::current_exception();
    }
    if (!self)
        throw StaleSessionLoad();
    if (templateFailure) {
        // The count is a detail of the company already shown; only a switch needs it.
        if (snapshot.companyId != m_selectedCompanyId)
            std::rethrow_exception(templateFailure);
        snapshot.serviceTemplateCount = m_serviceTemplateCount;
    }
    co_return snapshot;
}

void AppController::applySnapshot(const CoreDataSnapshot &snapshot)
{
    const bool companyChanged = snapshot.companyId != m_selectedCompanyId;
    if (snapshot.invoicesComplete)
        m_allInvoices = snapshot.invoices;
    else if (companyChanged)
        m_allInvoices.reset();
    if (snapshot.offersComplete)
        m_allOffers = snapshot.offers;
    else if (companyChanged)
        m_allOffers.reset();

    m_companies = snapshot.companies;
    m_selectedCompanyId = snapshot.companyId;
    m_invoices = snapshot.invoices;
    m_offers = snapshot.offers;
    m_customers = snapshot.customers;
    m_invoiceTotal = snapshot.invoiceTotal;
    m_offerTotal = snapshot.offerTotal;
    m_customerTotal = snapshot.customerTotal;
    m_overdueInvoiceTotal = snapshot.overdueInvoiceTotal;
    m_serviceTemplateCount = snapshot.serviceTemplateCount;
    m_onboardingPending = snapshot.onboardingPending;
    m_lastError.reset();
    ++m_revision;
    m_lastCoreLoadAt = Clock::now();
}

QCoro::Task<void> AppController::loadCompleteLists(qint64 companyId, bool invoices, bool offers,
                                                   int sessionGeneration)
{
    QPointer<AppController> self(this);
    const int listGeneration = ++m_listGeneration;
    const QString company = QString::number(companyId);

    std::optional<QCoro::Task<QList<QJsonObject>>> invoiceLoad;
    std::optional<QCoro::Task<QList<QJsonObject>>> offerLoad;
    if (invoices)
        invoiceLoad.emplace(requestAllPages(QStringLiteral("/api/invoices"),
                                            {{QStringLiteral("companyId"), company},
                                             {QStringLiteral("sort"), QStringLiteral("invoiceDate,desc")}}));
    if (offers)
        offerLoad.emplace(requestAllPages(QStringLiteral("/api/offers"),
                                          {{QStringLiteral("companyId"), company},
                                           {QStringLiteral("sort"), QStringLiteral("offerDate,desc")}}));

    std::optional<QList<QJsonObject>> loadedInvoices;
    std::optional<QList<QJsonObject>> loadedOffers;
    bool failed = false;
    try {
        if (invoiceLoad)
            loadedInvoices = co_await *invoiceLoad;
    } catch (...) {
        failed = true;
    }
    try {
        if (offerLoad)
            loadedOffers = co_await *offerLoad;
    } catch (...) {
        failed = true;
    }
    // A newer list load, another session or another company makes this result void.
    if (failed || !self || listGeneration != m_listGeneration || sessionGeneration != m_sessionGeneration ||
        m_selectedCompanyId != companyId)
        co_return;
    if (loadedInvoices)
        m_allInvoices = std::move(loadedInvoices);
    if (loadedOffers)
        m_allOffers = std::move(loadedOffers);
    notifyListeners();
}

// --- Presence ---

void AppController::handleAppLifecycleChange(AppLifecycleState state)
{
    const bool active = state == AppLifecycleState::resumed || state == AppLifecycleState::inactive;
    if (active == m_appActive)
        return;
    m_appActive = active;
    if (!active) {
        cancelHeartbeat();
        return;
    }
    if (!m_token)
        return;
    startHeartbeat();
    if (m_loading)
        return;
    const bool fresh = m_lastCoreLoadAt && m_lastCoreLoadAt->msecsTo(Clock::now()) <
                                               std::chrono::milliseconds(kFreshCoreDataAge).count();
    if (!fresh) {
        [](QCoro::Task<void> load) -> QCoro::Task<void> {
            try {
                co_await load;
            } catch (...) {
            }
        }(loadCoreData(silently()));
    }
}

void AppController::startHeartbeat()
{
    cancelHeartbeat();
    if (m_disposed || !m_token || !m_appActive)
        return;
    sendPresenceHeartbeat();
    m_heartbeatTimer = new QTimer(this);
    m_heartbeatTimer->setInterval(kHeartbeatInterval);
    connect(m_heartbeatTimer, &QTimer::timeout, this, [this] { sendPresenceHeartbeat(); });
    m_heartbeatTimer->start();
}

void AppController::cancelHeartbeat()
{
    if (!m_heartbeatTimer)
        return;
    m_heartbeatTimer->stop();
    // Deferred: the timer may be the one whose tick led here.
    m_heartbeatTimer->deleteLater();
    m_heartbeatTimer = nullptr;
}

QCoro::Task<void> AppController::sendPresenceHeartbeat()
{
    if (!m_token || !m_appActive)
        co_return;
    try {
        co_await request(QStringLiteral("POST"), QStringLiteral("/api/presence/heartbeat"));
    } catch (...) {
    }
}

// --- Read notifications ---

void AppController::loadReadNotificationKeys()
{
    try {
        const std::optional<QStringList> stored = m_preferences->textList(kReadNotificationsKey);
        m_readNotificationKeys = stored ? QSet<QString>(stored->begin(), stored->end()) : QSet<QString>();
    } catch (const StorageError &) {
        m_readNotificationKeys.clear();
    }
}

void AppController::storeReadNotificationKeys()
{
    QStringList sorted(m_readNotificationKeys.begin(), m_readNotificationKeys.end());
    std::sort(sorted.begin(), sorted.end());
    m_preferences->setTextList(kReadNotificationsKey, sorted);
}

QCoro::Task<void> AppController::markNotificationRead(NotificationRef notification)
{
    const std::optional<QString> readKey = notificationReadKey(m_selectedCompanyId, notification);
    if (!readKey)
        co_return;
    QSet<QString> keys = m_readNotificationKeys;
    keys.insert(*readKey);
    m_readNotificationKeys = keys;
    storeReadNotificationKeys();
    notifyListeners();
}

QCoro::Task<void> AppController::markNotificationsRead(QList<NotificationRef> notifications)
{
    QSet<QString> keys = m_readNotificationKeys;
    for (const NotificationRef &notification : notifications) {
        if (const std::optional<QString> readKey = notificationReadKey(m_selectedCompanyId, notification))
            keys.insert(*readKey);
    }
    m_readNotificationKeys = keys;
    storeReadNotificationKeys();
    notifyListeners();
    co_return;
}

} // namespace torvana
