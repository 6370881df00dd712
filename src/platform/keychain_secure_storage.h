#pragma once

#include "core/secure_storage.h"

#include <QString>

namespace torvana {

// Secure storage in the operating system's keychain (the Secret Service on
// Linux). Nothing falls back to a plain file.
class KeychainSecureStorage : public SecureStorage
{
public:
    static inline const QString kDefaultService = QStringLiteral("Torvana");

    explicit KeychainSecureStorage(QString service = kDefaultService);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};

} // namespace torvana
