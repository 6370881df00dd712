#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>

#include <exception>
#include <optional>

namespace torvana {

// The error of a failed service call, and of local validation (status 0).
class ApiError : public std::exception
{
public:
    ApiError(QString message, int statusCode, std::optional<QString> code = std::nullopt,
             QMap<QString, QString> fields = {}, std::optional<int> retryAfterSeconds = std::nullopt,
             std::optional<QString> requestId = std::nullopt, std::optional<QString> challengeId = std::nullopt,
             std::optional<int> challengeExpiresInSeconds = std::nullopt);

    // Builds the error from an error answer's payload (a JSON object, a text, or absent).
    static ApiError fromPayload(const QJsonValue &payload, int statusCode,
                                std::optional<int> retryAfterSeconds = std::nullopt);

    bool isConfirmedAuthenticationFailure() const;
    bool isTwoFactorRequired() const;

    // The text form is the message alone.
    QString toString() const { return message; }
    const char *what() const noexcept override { return m_what.constData(); }

    QString message;
    int statusCode = 0;
    std::optional<QString> code;
    QMap<QString, QString> fields;
    std::optional<int> retryAfterSeconds;
    std::optional<QString> requestId;
    std::optional<QString> challengeId;
    std::optional<int> challengeExpiresInSeconds;

private:
    QByteArray m_what;
};

// What the platform reports on its own: no connection, the connect timeout, a
// broken connection, an answer that claims JSON but does not parse.
class TransportError : public std::exception
{
public:
    enum class Kind { ConnectFailed, Timeout, ConnectionLost, InvalidJson, Closed };

    TransportError(Kind kind, QString message);

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_message;
    QByteArray m_what;
};

} // namespace torvana
