/*
 * Reads, writes and removes secrets in the system keychain, one job per call. Each method sets up
 * its job, awaits it through runKeychainJob and only then looks at its error, throwing a
 * StorageError on failure.
 */
#include "platform/keychain_secure_storage.h"

#include "core/storage_error.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include <memory>

namespace torvana {

namespace {

// The coroutine can resume inside the job's own finished signal, where deleting the job directly
// would destroy the sender in mid-emission.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

template <typename Job> using JobPointer = std::unique_ptr<Job, DeleteLater>;

// Runs the job to its end. The job's state is all the coroutine needs afterwards,
// so the storage object may be gone by then.
QCoro::Task<void> runKeychainJob(QKeychain::Job *job)
{
    // The caller's JobPointer owns the job and reads its error afterwards, so it must not delete
    // itself.
    job->setAutoDelete(false);
    // Where no keychain is available the job fails instead of storing the secret unencrypted.
    job->setInsecureFallback(false);
    auto finished = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [finished] { *finished = true; });
    job->start();
    // A job that already finished within start() will not signal again, so awaiting it then would
    // hang.
    if (!*finished)
        co_await qCoro(job, &QKeychain::Job::finished);
}

StorageError failureOf(const QKeychain::Job &job)
{
    return StorageError(QStringLiteral("Sicherer Speicher nicht verfügbar: %1").arg(job.errorString()));
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    JobPointer<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(m_service));
    job->setKey(key);
    co_await runKeychainJob(job.get());
    // A missing entry is an ordinary answer, distinct from a stored empty text.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw failureOf(*job);
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStorage::write(QString key, QString value)
{
    JobPointer<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(m_service));
    job->setKey(key);
    job->setTextData(value);
    co_await runKeychainJob(job.get());
    if (job->error() != QKeychain::NoError)
        throw failureOf(*job);
}

QCoro::Task<void> KeychainSecureStorage::remove(QString key)
{
    JobPointer<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(m_service));
    job->setKey(key);
    co_await runKeychainJob(job.get());
    // Removing an absent key counts as success, so a removal can be repeated.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw failureOf(*job);
}

} // namespace torvana
