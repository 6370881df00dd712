#pragma once

#include "core/preferences.h"

#include <QSettings>

namespace torvana {

// The preferences in QSettings: the user's native settings store under the build's
// settings name, or an INI file.
class SettingsPreferences : public Preferences
{
public:
    SettingsPreferences();
    explicit SettingsPreferences(const QString &iniFile);

    std::optional<QString> text(const QString &key) const override;
    std::optional<QStringList> textList(const QString &key) const override;
    void setText(const QString &key, const QString &value) override;
    void setTextList(const QString &key, const QStringList &values) override;
    void remove(const QString &key) override;
    QStringList keys() const override;

private:
    void commit();

    mutable QSettings m_settings;
};

} // namespace torvana
