#pragma once

#include "core/preferences.h"
#include "core/secure_storage.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace torvana::test {

// Secure storage in memory. With `failing` set every operation raises StorageError.
class FakeSecureStorage : public SecureStorage
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    QMap<QString, QString> values;
    bool failing = false;
    int writes = 0;
};

// Preferences in memory. With `failing` set every operation raises StorageError.
class FakePreferences : public Preferences
{
public:
    std::optional<QString> text(const QString &key) const override;
    std::optional<QStringList> textList(const QString &key) const override;
    void setText(const QString &key, const QString &value) override;
    void setTextList(const QString &key, const QStringList &values) override;
    void remove(const QString &key) override;
    QStringList keys() const override;

    QMap<QString, QVariant> values;
    bool failing = false;

private:
    void check() const;
};

} // namespace torvana::test
