#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace torvana {

// An operation that the current state does not allow, such as choosing a company
// that is no longer in the list.
class StateError : public std::exception
{
public:
    explicit StateError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace torvana
