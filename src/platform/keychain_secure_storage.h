#pragma once

#include "build_config.h"
#include "core/secure_storage.h"

#include <QString>

namespace torvana {

// Secure storage in the operating system's keychain (the Secret Service on
// Linux). Nothing falls back to a plain file.
class KeychainSecureStorage : public SecureStorage
{
public:
    // A build setting, so that a demo build never reads or replaces a real session.
    static inline const QString kDefaultService = QStringLiteral(TORVANA_KEYCHAIN_SERVICE);

    explicit KeychainSecureStorage(QString service = kDefaultService);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};

} // namespace torvana
