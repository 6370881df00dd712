#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace torvana {

// The operating system's store for secrets. Every operation raises StorageError
// when the store cannot be used.
class SecureStorage
{
public:
    virtual ~SecureStorage() = default;

    // Nothing when no value is stored under the key.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removing a key that holds nothing succeeds.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

} // namespace torvana
