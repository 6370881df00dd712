/*
 * Keeps the sign-in state in memory and turns it into and out of one JSON record. restore takes
 * its fields from such a record, clear drops them, and persist hands the present values to the
 * session store. The keys restore reads are written by persist under the same names, so a renamed
 * key has to change in both. Neither restore nor clear touches the stored copy.
 */
#include "core/session_state.h"

#include "core/json_readers.h"
#include "core/session_store.h"

namespace torvana {

namespace {

// An empty optional becomes an explicit JSON null, so its key stays in the record.
template <typename T> QJsonValue orNull(const std::optional<T> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

SessionState::SessionState(QString baseUrl, std::shared_ptr<SecureStorage> secureStorage,
                           std::shared_ptr<Preferences> preferences)
    : m_baseUrl(std::move(baseUrl)),
      m_store(std::make_unique<SessionStore>(std::move(secureStorage), std::move(preferences)))
{
}

SessionState::~SessionState() = default;

void SessionState::restore(const QJsonObject &record)
{
    const QString storedToken = asString(record.value(QLatin1String("token")));
    token.reset();
    // A missing or empty token starts no session and moves neither counter. With a token both go
    // up, so work that kept the earlier generation fails isCurrent.
    if (!storedToken.isEmpty()) {
        token = storedToken;
        ++generation;
        ++arrivals;
    }
    user = asMap(record.value(QLatin1String("user")));
    const QJsonValue companyId = record.value(QLatin1String("selectedCompanyId"));
    selectedCompanyId = isAbsent(companyId) ? std::nullopt : std::optional<qint64>(asInt(companyId));
    // Just a JSON true sets the flag; a missing key or a value of another type reads as false.
    demoSession = record.value(QLatin1String("demoSession")) == QJsonValue(true);
    onboardingPending = record.value(QLatin1String("onboardingPending")) == QJsonValue(true);
}

void SessionState::clear()
{
    token.reset();
    user.reset();
    selectedCompanyId.reset();
    demoSession = false;
    onboardingPending = false;
}

QCoro::Task<void> SessionState::persist()
{
    // Built before the await: GCC 12 mishandles initializer lists in suspending statements.
    const QJsonObject record{
        {QStringLiteral("baseUrl"), m_baseUrl},
        {QStringLiteral("token"), orNull(token)},
        {QStringLiteral("user"), orNull(user)},
        {QStringLiteral("selectedCompanyId"), orNull(selectedCompanyId)},
        {QStringLiteral("demoSession"), demoSession},
        {QStringLiteral("onboardingPending"), onboardingPending},
    };
    co_await m_store->save(record);
}

} // namespace torvana
