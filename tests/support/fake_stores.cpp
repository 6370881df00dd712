/*
 * Keeps secrets and preferences in memory for tests, and throws the same `StorageError` from both
 * stores while their `failing` flag is set. The secure storage throws inside a coroutine, so the
 * error appears where the task is awaited; the preferences throw straight from the call, through
 * `check`.
 */
#include "support/fake_stores.h"

#include "core/storage_error.h"

namespace torvana::test {

namespace {
StorageError unavailable()
{
    return StorageError(QStringLiteral("Speicher nicht verfügbar."));
}
} // namespace

QCoro::Task<std::optional<QString>> FakeSecureStorage::read(QString key)
{
    if (failing)
        throw unavailable();
    // A missing key gives no value, which differs from a stored empty text.
    if (!values.contains(key))
        co_return std::nullopt;
    co_return values.value(key);
}

QCoro::Task<void> FakeSecureStorage::write(QString key, QString value)
{
    if (failing)
        throw unavailable();
    // Counted after the failure check, so a refused write changes neither the count nor the
    // values.
    ++writes;
    values.insert(key, value);
    co_return;
}

QCoro::Task<void> FakeSecureStorage::remove(QString key)
{
    if (failing)
        throw unavailable();
    values.remove(key);
    co_return;
}

void FakePreferences::check() const
{
    if (failing)
        throw unavailable();
}

std::optional<QString> FakePreferences::text(const QString &key) const
{
    check();
    if (!values.contains(key))
        return std::nullopt;
    return values.value(key).toString();
}

std::optional<QStringList> FakePreferences::textList(const QString &key) const
{
    check();
    if (!values.contains(key))
        return std::nullopt;
    return values.value(key).toStringList();
}

void FakePreferences::setText(const QString &key, const QString &value)
{
    check();
    values.insert(key, value);
}

void FakePreferences::setTextList(const QString &key, const QStringList &list)
{
    check();
    values.insert(key, list);
}

void FakePreferences::remove(const QString &key)
{
    check();
    values.remove(key);
}

QStringList FakePreferences::keys() const
{
    check();
    return values.keys();
}

} // namespace torvana::test
