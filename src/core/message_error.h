#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace torvana {

// A failure that is described by its message alone. Each kind of such failure is its
// own subclass, so that callers can tell them apart.
class MessageError : public std::exception
{
public:
    explicit MessageError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace torvana
