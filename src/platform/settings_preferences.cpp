/*
 * Reads and writes preferences through one QSettings object. Reads tell a missing key from a
 * stored value, and each change goes through commit(), which writes it out at once and turns a
 * failure into a StorageError for the caller.
 */
#include "platform/settings_preferences.h"

#include "build_config.h"
#include "core/storage_error.h"

namespace torvana {

SettingsPreferences::SettingsPreferences()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral(TORVANA_SETTINGS_NAME),
                 QStringLiteral(TORVANA_SETTINGS_NAME))
{
}

SettingsPreferences::SettingsPreferences(const QString &iniFile) : m_settings(iniFile, QSettings::IniFormat)
{
}

std::optional<QString> SettingsPreferences::text(const QString &key) const
{
    const QVariant value = m_settings.value(key);
    // A missing key gives an invalid QVariant, so a text stored empty still comes back as a value.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

std::optional<QStringList> SettingsPreferences::textList(const QString &key) const
{
    const QVariant value = m_settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    // A list of one is stored like a plain text; toStringList() reads both.
    return value.toStringList();
}

void SettingsPreferences::setText(const QString &key, const QString &value)
{
    m_settings.setValue(key, value);
    commit();
}

void SettingsPreferences::setTextList(const QString &key, const QStringList &values)
{
    m_settings.setValue(key, values);
    commit();
}

void SettingsPreferences::remove(const QString &key)
{
    // QSettings also removes the keys below this one: removing "a" drops "a/b" too.
    m_settings.remove(key);
    commit();
}

QStringList SettingsPreferences::keys() const
{
    return m_settings.allKeys();
}

void SettingsPreferences::commit()
{
    // status() is read after sync(), because a failed write shows up only there.
    m_settings.sync();
    if (m_settings.status() != QSettings::NoError)
        throw StorageError(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden."));
}

} // namespace torvana
