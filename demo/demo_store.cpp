/*
 * Keeps the demo's users, sessions, one-time tokens and kept answers in memory, along with the
 * service's clock. Deadlines are measured with now(), which startClock() can set to another
 * instant, so tokens and challenges age by that clock and not by the machine's date. Signing in
 * yields a random token that sessionUser() later turns back into a user id. markSeeded() belongs
 * after the sample records are in, as it notes where they end.
 */
#include "demo/demo_store.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>

namespace torvana::demo {

// Name parts that are empty go out as JSON null, not as "". The password hash and salt stay out of
// the object.
QJsonObject DemoUser::toJson() const
{
    QJsonArray companies;
    for (const qint64 companyId : companyIds)
        companies.append(companyId);
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("userId"), id},
        {QStringLiteral("email"), email},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("salutation"), salutation.isEmpty() ? QJsonValue() : QJsonValue(salutation)},
        {QStringLiteral("titleBefore"), titleBefore.isEmpty() ? QJsonValue() : QJsonValue(titleBefore)},
        {QStringLiteral("firstName"), firstName.isEmpty() ? QJsonValue() : QJsonValue(firstName)},
        {QStringLiteral("lastName"), lastName.isEmpty() ? QJsonValue() : QJsonValue(lastName)},
        {QStringLiteral("titleAfter"), titleAfter.isEmpty() ? QJsonValue() : QJsonValue(titleAfter)},
        {QStringLiteral("provider"), QStringLiteral("EMAIL")},
        {QStringLiteral("twoFactorEnabled"), twoFactor},
        {QStringLiteral("companyIds"), companies},
        {QStringLiteral("locale"), QStringLiteral("de-AT")},
        {QStringLiteral("createdAt"), DemoStore::timestamp(createdAt)}};
}

DemoStore::DemoStore() = default;

QDateTime DemoStore::now() const
{
    const qint64 ran = QDateTime::currentMSecsSinceEpoch() - m_clockMachineStartMs;
    // Start instant, plus the machine time since then, plus an offset in seconds. Started at 1000
    // ms, with 200 ms gone and an offset of 60, the clock shows 1000 + 200 + 60000 = 61200 ms.
    return QDateTime::fromMSecsSinceEpoch(m_clockStartMs + ran + m_clockOffsetSeconds * 1000, Qt::UTC);
}

void DemoStore::startClock(const QDateTime &at)
{
    m_clockMachineStartMs = QDateTime::currentMSecsSinceEpoch();
    // An invalid instant makes the clock start at the machine's time. The cached day is dropped
    // below, as it belongs to the old setting.
    m_clockStartMs = at.isValid() ? at.toMSecsSinceEpoch() : m_clockMachineStartMs;
    m_clockDay = {};
}

QDate DemoStore::today() const
{
    const qint64 nowMs = now().toMSecsSinceEpoch();
    // The day is kept with its bounds and worked out again when the clock leaves them in either
    // direction. It is the local day, though now() is in UTC: at 23:30 UTC a machine two hours
    // ahead is already on the next date.
    if (!m_clockDay.date.isValid() || nowMs < m_clockDay.startMs || nowMs >= m_clockDay.endMs) {
        m_clockDay.date = QDateTime::fromMSecsSinceEpoch(nowMs).date();
        m_clockDay.startMs = m_clockDay.date.startOfDay().toMSecsSinceEpoch();
        m_clockDay.endMs = m_clockDay.date.addDays(1).startOfDay().toMSecsSinceEpoch();
    }
    return m_clockDay.date;
}

// Base64url without padding fits into a URL as it is; 32 random bytes become 43 characters.
QString DemoStore::randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        raw[i] = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString DemoStore::timestamp(const QDateTime &at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

QByteArray DemoStore::hashPassword(const QByteArray &salt, const QString &password)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(password.toUtf8());
    return hash.result();
}

// --- Accounts ---

DemoUser &DemoStore::addUser(const QString &email, const QString &displayName, const QString &password)
{
    DemoUser user;
    user.id = m_nextUserId++;
    // Stored in the same form userByEmail() searches for, so case and outer blanks make no
    // difference.
    user.email = email.trimmed().toLower();
    user.displayName = displayName;
    user.createdAt = now();
    DemoUser &stored = m_users.emplace(user.id, std::move(user)).first->second;
    setPassword(stored, password);
    return stored;
}

DemoUser *DemoStore::userByEmail(const QString &email)
{
    const QString wanted = email.trimmed().toLower();
    for (auto &[id, user] : m_users) {
        if (user.email == wanted)
            return &user;
    }
    return nullptr;
}

DemoUser *DemoStore::user(qint64 id)
{
    const auto it = m_users.find(id);
    return it == m_users.end() ? nullptr : &it->second;
}

bool DemoStore::checkPassword(const DemoUser &user, const QString &password) const
{
    return hashPassword(user.salt, password) == user.passwordHash;
}

void DemoStore::setPassword(DemoUser &user, const QString &password)
{
    // A new salt each time, so setting the same password twice gives different hashes. The token
    // is decoded back to its 16 raw bytes.
    user.salt = QByteArray::fromBase64(randomToken(16).toLatin1(), QByteArray::Base64UrlEncoding);
    user.passwordHash = hashPassword(user.salt, password);
}

QJsonObject DemoStore::signIn(const DemoUser &user)
{
    // The argument may be a copy, so the history goes to the stored record: newest first, and past
    // 20 entries the oldest falls out.
    if (DemoUser *stored = this->user(user.id)) {
        stored->loginHistory.prepend(
            QJsonObject{{QStringLiteral("eventType"), QStringLiteral("LOGIN")},
                        {QStringLiteral("provider"), QStringLiteral("EMAIL")},
                        {QStringLiteral("loggedInAt"), timestamp(now())},
                        {QStringLiteral("ipAddress"), QStringLiteral("127.0.0.1")},
                        {QStringLiteral("countryName"), QStringLiteral("Österreich")},
                        {QStringLiteral("countryIsoCode"), QStringLiteral("AT")},
                        {QStringLiteral("userAgent"), QStringLiteral("Torvana Desktop")}});
        while (stored->loginHistory.size() > 20)
            stored->loginHistory.removeLast();
    }
    const QString token = randomToken(32);
    m_sessions.insert(token, user.id);
    return QJsonObject{{QStringLiteral("token"), token},
                       {QStringLiteral("user"), user.toJson()},
                       {QStringLiteral("onboardingRequired"), user.companyIds.isEmpty()}};
}

// --- Sessions ---

std::optional<qint64> DemoStore::sessionUser(const QString &token) const
{
    const auto it = m_sessions.constFind(token);
    if (token.isEmpty() || it == m_sessions.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QDateTime> DemoStore::lastSeen(qint64 userId) const
{
    const auto it = m_lastSeen.constFind(userId);
    if (it == m_lastSeen.constEnd())
        return std::nullopt;
    return *it;
}

// --- Second factor ---

QString DemoStore::openChallenge(qint64 userId)
{
    const QString id = randomToken(18);
    m_challenges.insert(id, Challenge{userId, now().addSecs(kChallengeSeconds), false});
    return id;
}

// userId is written only on accepted and retryAfter only on blocked. An unknown, used or expired
// challenge is refused before the limiter is asked, and a deadline equal to now has already
// expired.
DemoStore::ChallengeCheck DemoStore::checkChallenge(const QString &challengeId, const QString &code,
                                                    qint64 &userId, int &retryAfter)
{
    const auto it = m_challenges.find(challengeId);
    if (it == m_challenges.end() || it->used || it->expiresAt <= now())
        return ChallengeCheck::invalid;
    // Asked before the code is compared, so that even the right code is refused while the block
    // lasts.
    if (const std::optional<int> wait = m_codeLimiter.blockedFor(challengeId, now())) {
        retryAfter = *wait;
        return ChallengeCheck::blocked;
    }
    if (code != m_twoFactorCode) {
        if (const std::optional<int> wait = m_codeLimiter.recordFailure(challengeId, now())) {
            retryAfter = *wait;
            return ChallengeCheck::blocked;
        }
        return ChallengeCheck::wrongCode;
    }
    // A challenge signs in once.
    it->used = true;
    m_codeLimiter.reset(challengeId);
    userId = it->userId;
    return ChallengeCheck::accepted;
}

// --- Link tokens ---

QString DemoStore::issueResetToken(qint64 userId)
{
    const QString token = randomToken(32);
    m_resetTokens.insert(token, LinkToken{userId, now().addSecs(kResetTokenSeconds)});
    return token;
}

std::optional<qint64> DemoStore::redeemResetToken(const QString &token)
{
    const auto it = m_resetTokens.constFind(token);
    if (it == m_resetTokens.constEnd())
        return std::nullopt;
    // Copied before erase() invalidates the iterator. The token goes before its age is checked, so
    // an expired one is used up too and a second try finds nothing.
    const LinkToken found = *it;
    m_resetTokens.erase(it);
    if (found.expiresAt <= now())
        return std::nullopt;
    return found.userId;
}

QString DemoStore::issueQrLoginToken(qint64 userId)
{
    const QString token = randomToken(36);
    m_qrTokens.insert(token, LinkToken{userId, now().addSecs(kQrTokenSeconds)});
    return token;
}

// Works as redeemResetToken() does but on its own table, so a token of one kind does not open the
// other.
std::optional<qint64> DemoStore::redeemQrLoginToken(const QString &token)
{
    const auto it = m_qrTokens.constFind(token);
    if (it == m_qrTokens.constEnd())
        return std::nullopt;
    const LinkToken found = *it;
    m_qrTokens.erase(it);
    if (found.expiresAt <= now())
        return std::nullopt;
    return found.userId;
}

// --- Records ---

void DemoStore::markSeeded()
{
    seeded.invoices = invoices.lastId();
    seeded.offers = offers.lastId();
    seeded.customers = customers.lastId();
    seeded.dunningNotices = dunningNotices.lastId();
    // The seed is made for the instant the clock started at, so that a pinned start seeds the same
    // records however long the seeding took.
    seeded.at = clockStart();
    // Emptied first, so a second call leaves no company from the earlier state.
    seeded.companies.clear();
    for (const QJsonObject &company : companies.all())
        seeded.companies.insert(company.value(QStringLiteral("id")).toInteger(), company);
}

QList<DemoUser *> DemoStore::usersOfCompany(qint64 companyId)
{
    QList<DemoUser *> found;
    for (auto &[id, user] : m_users) {
        if (user.companyIds.contains(companyId))
            found.append(&user);
    }
    return found;
}

void DemoStore::removeUser(qint64 id)
{
    // Sessions go with the user, so its tokens stop resolving. erase() returns the next entry,
    // hence the step forward just in the other branch.
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it.value() == id)
            it = m_sessions.erase(it);
        else
            ++it;
    }
    m_users.erase(id);
}

bool DemoStore::hasCompanyAccess(qint64 userId, qint64 companyId)
{
    const DemoUser *found = user(userId);
    // A company id in the user's list is not enough; the company's record must exist as well. An
    // unknown user has no access.
    return found && found->companyIds.contains(companyId) && companies.contains(companyId);
}

// The pointer leads into the hash, so it is to be used before the next keepAnswer(), which may
// move the entries.
const DemoStore::KeptAnswer *DemoStore::keptAnswer(const QString &scope) const
{
    const auto it = m_keptAnswers.constFind(scope);
    return it == m_keptAnswers.constEnd() ? nullptr : &*it;
}

void DemoStore::keepAnswer(const QString &scope, const QByteArray &requestDigest, const DemoAnswer &answer)
{
    m_keptAnswers.insert(scope, KeptAnswer{requestDigest, answer});
}

} // namespace torvana::demo
