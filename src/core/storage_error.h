#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace torvana {

// A failure of the device's preference store or secure storage.
class StorageError : public std::exception
{
public:
    explicit StorageError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace torvana
