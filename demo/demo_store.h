#pragma once

#include "demo/demo_answer.h"
#include "demo/demo_collection.h"
#include "demo/demo_rate_limiter.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace torvana::demo {

struct DemoUser
{
    qint64 id = 0;
    QString email;
    QString displayName;
    QByteArray salt;
    QByteArray passwordHash;
    bool twoFactor = false;
    QList<qint64> companyIds;
    // Companies the user owns; the others are shared with the user as a member.
    QList<qint64> ownedCompanyIds;
    QString salutation;
    QString titleBefore;
    QString firstName;
    QString lastName;
    QString titleAfter;
    // The secret of an authenticator set-up not yet confirmed.
    QString pendingAuthenticatorSecret;
    QList<QJsonObject> passkeys;
    // Newest first.
    QList<QJsonObject> loginHistory;
    QDateTime createdAt;

    // The user as the service describes it; never the password.
    QJsonObject toJson() const;
};

// Everything the demo service knows, in memory: accounts, sessions, pending sign-in
// steps, the business records and the answers kept for idempotency keys.
class DemoStore
{
public:
    static constexpr int kChallengeSeconds = 300;
    static constexpr int kResetTokenSeconds = 3600;
    static constexpr int kQrTokenSeconds = 1800;

    DemoStore();

    // The service's clock (UTC): the instant it was started at, run on by the machine's clock
    // since then; tests move it forward to let things expire.
    QDateTime now() const;
    void advanceClock(qint64 seconds) { m_clockOffsetSeconds += seconds; }
    // Starts the clock at this instant; it runs on from there.
    void startClock(const QDateTime &at);
    // The instant the clock started at (moved on by `advanceClock`): what the seed is made for.
    QDateTime clockStart() const
    {
        return QDateTime::fromMSecsSinceEpoch(m_clockStartMs + m_clockOffsetSeconds * 1000, Qt::UTC);
    }
    // The service's day: the day of its clock in local time, as the client reads its own.
    QDate today() const;

    // --- Accounts ---
    DemoUser &addUser(const QString &email, const QString &displayName, const QString &password);
    DemoUser *userByEmail(const QString &email);
    DemoUser *user(qint64 id);
    QList<DemoUser *> usersOfCompany(qint64 companyId);
    // Ends the account with its sessions.
    void removeUser(qint64 id);
    bool checkPassword(const DemoUser &user, const QString &password) const;
    void setPassword(DemoUser &user, const QString &password);
    // The sign-in answer of a new session for the user.
    QJsonObject signIn(const DemoUser &user);

    // --- Sessions ---
    std::optional<qint64> sessionUser(const QString &token) const;
    void closeSession(const QString &token) { m_sessions.remove(token); }
    int sessionCount() const { return int(m_sessions.size()); }
    void recordPresence(qint64 userId) { m_lastSeen.insert(userId, now()); }
    std::optional<QDateTime> lastSeen(qint64 userId) const;

    // --- Second factor ---
    QString twoFactorCode() const { return m_twoFactorCode; }
    void setTwoFactorCode(const QString &code) { m_twoFactorCode = code; }
    QString openChallenge(qint64 userId);
    enum class ChallengeCheck { accepted, wrongCode, invalid, blocked };
    // On `blocked` the wait is written to `retryAfter`.
    ChallengeCheck checkChallenge(const QString &challengeId, const QString &code, qint64 &userId,
                                  int &retryAfter);

    // --- Tokens sent by mail or shown as a QR code; each is single-use ---
    QString issueResetToken(qint64 userId);
    std::optional<qint64> redeemResetToken(const QString &token);
    QString issueQrLoginToken(qint64 userId);
    std::optional<qint64> redeemQrLoginToken(const QString &token);
    // The reset links the service "mailed", newest last; the demo prints them instead.
    QList<QString> sentResetTokens() const { return m_sentResetTokens; }
    void noteResetMail(const QString &token) { m_sentResetTokens.append(token); }

    // --- Refusing repeated failures ---
    DemoRateLimiter &signInLimiter() { return m_signInLimiter; }
    DemoRateLimiter &codeLimiter() { return m_codeLimiter; }
    DemoRateLimiter &linkLimiter() { return m_linkLimiter; }

    // --- Business records ---
    bool hasCompanyAccess(qint64 userId, qint64 companyId);
    DemoCollection companies;
    DemoCollection customers;
    DemoCollection invoices;
    DemoCollection offers;
    DemoCollection serviceTemplates;
    DemoCollection customUnits;
    DemoCollection dunningNotices;
    // Recurring invoice series with their invoice templates.
    DemoCollection recurringInvoices;
    // The companies' own invoice templates (JRXML).
    DemoCollection designTemplates;
    // Every e-mail the service would have handed to the mail server, oldest first:
    // {"documentType", "documentId", "recipientEmail", "sentAt"}.
    QList<QJsonObject> sentMails;
    // Every change saved to a customer, oldest first: {"customerId", "userId", "at",
    // "changes": [{"label", "before", "after"}]}; the customer's activity tells them.
    QList<QJsonObject> customerChanges;
    // Feedback and bug reports as received, with "id", "userId" and "createdAt" added.
    QList<QJsonObject> feedbackEntries;

    // --- What happened to records (DemoHistory tells and adds to it) ---
    // The events of invoices, offers and customers that routes changed, oldest first, by
    // "INVOICE:12": the record's seeded history, then one event per change.
    QHash<QString, QList<QJsonObject>> histories;
    qint64 nextEventId = 1'000'000'000;
    // Documents finalised as PDFs, as stored at finalisation, by "INVOICE:12" or "OFFER:7", and
    // the letters of sent dunning notices by "DUNNING:3".
    QHash<QString, QByteArray> storedPdfs;
    // What the seed made: the last ids it gave, its clock and the companies as it left them.
    struct Seeded
    {
        qint64 invoices = 0;
        qint64 offers = 0;
        qint64 customers = 0;
        qint64 dunningNotices = 0;
        QDateTime at;
        QHash<qint64, QJsonObject> companies;
    };
    Seeded seeded;
    // Notes the records there are now as the seed's.
    void markSeeded();

    // --- Idempotency keys: the first answer under a key is the answer to every replay ---
    struct KeptAnswer
    {
        QByteArray requestDigest;
        DemoAnswer answer;
    };
    const KeptAnswer *keptAnswer(const QString &scope) const;
    void keepAnswer(const QString &scope, const QByteArray &requestDigest, const DemoAnswer &answer);
    // "user METHOD path key" of every answer kept, for the store's read-only view.
    QStringList keptAnswerScopes() const { return m_keptAnswers.keys(); }

    static QString randomToken(int bytes);
    // ISO date-time in UTC with milliseconds, as the service writes timestamps.
    static QString timestamp(const QDateTime &at);

private:
    struct Challenge
    {
        qint64 userId = 0;
        QDateTime expiresAt;
        bool used = false;
    };
    struct LinkToken
    {
        qint64 userId = 0;
        QDateTime expiresAt;
    };
    static QByteArray hashPassword(const QByteArray &salt, const QString &password);

    // The clock: the instant it started at and the machine's clock then, both in ms since the epoch.
    qint64 m_clockStartMs = QDateTime::currentMSecsSinceEpoch();
    qint64 m_clockMachineStartMs = m_clockStartMs;
    qint64 m_clockOffsetSeconds = 0;
    // The local day of the clock, kept with the span of instants it covers: a local-time lookup
    // reads the zone rules, and lists ask for today once per record.
    struct ClockDay
    {
        QDate date;
        qint64 startMs = 0;
        qint64 endMs = 0;
    };
    mutable ClockDay m_clockDay;
    qint64 m_nextUserId = 1;
    std::map<qint64, DemoUser> m_users;
    QHash<QString, qint64> m_sessions;
    QHash<qint64, QDateTime> m_lastSeen;
    QString m_twoFactorCode = QStringLiteral("246810");
    QHash<QString, Challenge> m_challenges;
    QHash<QString, LinkToken> m_resetTokens;
    QHash<QString, LinkToken> m_qrTokens;
    QList<QString> m_sentResetTokens;
    DemoRateLimiter m_signInLimiter{5, 300, 60};
    DemoRateLimiter m_codeLimiter{5, 300, 30};
    DemoRateLimiter m_linkLimiter{10, 60, 60};
    QHash<QString, KeptAnswer> m_keptAnswers;
};

} // namespace torvana::demo
