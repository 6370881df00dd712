#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace torvana {

// The device's key-value preference store. Every operation raises StorageError
// when the store cannot be used.
class Preferences
{
public:
    virtual ~Preferences() = default;

    // Nothing when the key holds no value.
    virtual std::optional<QString> text(const QString &key) const = 0;
    virtual std::optional<QStringList> textList(const QString &key) const = 0;
    virtual void setText(const QString &key, const QString &value) = 0;
    virtual void setTextList(const QString &key, const QStringList &values) = 0;
    virtual void remove(const QString &key) = 0;
    virtual QStringList keys() const = 0;
};

} // namespace torvana
