/*
 * Saves, loads and clears one JSON text under a single key of the secure storage, and moves a copy
 * found in the preferences over to it. Failures of either store are swallowed, so to a caller a
 * failed read looks like no record. Whenever an operation gets as far as the plain copy it removes
 * it, whether or not the secure step before it worked.
 */
#include "core/session_store.h"

#include "core/preferences.h"
#include "core/secure_storage.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace torvana {

namespace {

std::optional<QJsonObject> parseRecord(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Valid JSON that is no object, such as an array, is refused like broken text.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The record holds the bearer token, so it must never stay in the plain preferences.
void removePlainCopy(Preferences &preferences)
{
    try {
        preferences.remove(SessionStore::kSessionKey);
    } catch (...) {
    }
}

} // namespace

SessionStore::SessionStore(std::shared_ptr<SecureStorage> secureStorage,
                           std::shared_ptr<Preferences> preferences)
    : m_secureStorage(std::move(secureStorage)), m_preferences(std::move(preferences))
{
}

// The coroutines keep their own references to the stores, so they may outlive this object.

QCoro::Task<void> SessionStore::save(QJsonObject record)
{
    const auto secure = m_secureStorage;
    const auto preferences = m_preferences;
    const QString text = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
    try {
        co_await secure->write(kSessionKey, text);
    } catch (...) {
    }
    removePlainCopy(*preferences);
}

QCoro::Task<std::optional<QJsonObject>> SessionStore::load()
{
    const auto secure = m_secureStorage;
    const auto preferences = m_preferences;

    std::optional<QString> stored;
    try {
        stored = co_await secure->read(kSessionKey);
    } catch (...) {
    }
    // A non-empty secure text settles the answer even if it does not parse. The preferences are
    // asked when secure storage is empty or its read failed.
    if (stored && !stored->isEmpty())
        co_return parseRecord(*stored);

    // Earlier versions kept the record in the preferences: move it over once.
    std::optional<QString> legacy;
    try {
        legacy = preferences->text(kSessionKey);
    } catch (...) {
    }
    if (!legacy)
        co_return std::nullopt;
    const std::optional<QJsonObject> record = parseRecord(*legacy);
    // A legacy text that does not parse is not moved over, but its plain copy still goes below.
    if (record) {
        try {
            co_await secure->write(kSessionKey, *legacy);
        } catch (...) {
        }
    }
    removePlainCopy(*preferences);
    // Returned even if the move failed, so the session is at least there for this run.
    co_return record;
}

QCoro::Task<void> SessionStore::clear()
{
    const auto secure = m_secureStorage;
    const auto preferences = m_preferences;
    try {
        co_await secure->remove(kSessionKey);
    } catch (...) {
    }
    removePlainCopy(*preferences);
}

} // namespace torvana
