/*
 * Turns a failed answer into an exception that callers can both show and branch on.
 * ApiError::fromPayload reads the decoded payload through the helpers above it, which leave an
 * absent or unusable value empty instead of failing, so a malformed error answer still yields an
 * ApiError with its status. The two predicates then decide from status, code and challenge data
 * alone. TransportError carries only a kind and a message, for failures without a usable answer.
 */
#include "core/api_error.h"

#include "core/json_readers.h"

#include <QJsonObject>
#include <cmath>

namespace torvana {

namespace {

const QString kFallbackMessage = QStringLiteral("Anfrage fehlgeschlagen.");

std::optional<QString> optionalText(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    return asString(value);
}

// A number is truncated; anything else is read as a trimmed decimal text. Counts only from 1 on.
std::optional<int> positiveInteger(const QJsonValue &value)
{
    if (isAbsent(value))
        return std::nullopt;
    qint64 result = 0;
    // The clamp keeps the cast within range and treats large numbers differently from large texts:
    // 90.7 gives 90, 0.9 gives 0 and is refused below, 3e10 becomes 2147483647, but the text
    // "30000000000" is refused.
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        result = static_cast<qint64>(std::trunc(std::clamp(d, -1.0, 2147483647.0)));
    } else {
        bool ok = false;
        result = asString(value).trimmed().toLongLong(&ok, 10);
        if (!ok)
            return std::nullopt;
    }
    if (result < 1 || result > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(result);
}

// Lets codes compare regardless of case and outer spaces: " token_expired " becomes
// "TOKEN_EXPIRED". A missing code matches none of the known ones.
QString normalizedCode(const std::optional<QString> &code)
{
    return code ? code->trimmed().toUpper() : QString();
}

} // namespace

// The parameter `message` is already moved from when m_what is built, hence `this->message`. This
// relies on m_what being declared after it; what() points into these bytes.
ApiError::ApiError(QString message, int statusCode, std::optional<QString> code, QMap<QString, QString> fields,
                   std::optional<int> retryAfterSeconds, std::optional<QString> requestId,
                   std::optional<QString> challengeId, std::optional<int> challengeExpiresInSeconds)
    : message(std::move(message)), statusCode(statusCode), code(std::move(code)), fields(std::move(fields)),
      retryAfterSeconds(retryAfterSeconds), requestId(std::move(requestId)), challengeId(std::move(challengeId)),
      challengeExpiresInSeconds(challengeExpiresInSeconds), m_what(this->message.toUtf8())
{
}

ApiError ApiError::fromPayload(const QJsonValue &payload, int statusCode, std::optional<int> retryAfterSeconds)
{
    if (payload.isObject()) {
        const QJsonObject object = payload.toObject();
        QString message = kFallbackMessage;
        // A `message` that is not a string counts as missing, so `error` gets its turn before the
        // fallback.
        if (object.value(QLatin1String("message")).isString())
            message = object.value(QLatin1String("message")).toString();
        else if (object.value(QLatin1String("error")).isString())
            message = object.value(QLatin1String("error")).toString();

        QMap<QString, QString> fields;
        const QJsonValue fieldsValue = object.value(QLatin1String("fields"));
        if (fieldsValue.isObject()) {
            const QJsonObject fieldObject = fieldsValue.toObject();
            for (auto it = fieldObject.begin(); it != fieldObject.end(); ++it)
                fields.insert(it.key(), asString(it.value(), QStringLiteral("null")));
        }
        const std::optional<int> payloadRetry = positiveInteger(object.value(QLatin1String("retryAfterSeconds")));
        // The caller's retry delay wins over the one in the payload.
        return ApiError(message, statusCode, optionalText(object, QLatin1String("code")), fields,
                        retryAfterSeconds ? retryAfterSeconds : payloadRetry,
                        optionalText(object, QLatin1String("requestId")),
                        optionalText(object, QLatin1String("challengeId")),
                        positiveInteger(object.value(QLatin1String("challengeExpiresInSeconds"))));
    }
    QString message = kFallbackMessage;
    if (payload.isString() && !payload.toString().trimmed().isEmpty())
        message = payload.toString().trimmed();
    return ApiError(message, statusCode, std::nullopt, {}, retryAfterSeconds);
}

bool ApiError::isConfirmedAuthenticationFailure() const
{
    if (statusCode == 401)
        return true;
    if (statusCode != 403)
        return false;
    // A 403 can also mean a missing permission, so only these codes count as a lost sign-in; a 401
    // needs no code.
    static const QStringList codes = {QStringLiteral("AUTHENTICATION_REQUIRED"), QStringLiteral("INVALID_TOKEN"),
                                      QStringLiteral("TOKEN_EXPIRED"), QStringLiteral("SESSION_EXPIRED"),
                                      QStringLiteral("UNAUTHENTICATED")};
    return codes.contains(normalizedCode(code));
}

bool ApiError::isTwoFactorRequired() const
{
    // Without a non-blank challenge id and a positive lifetime the challenge could not be
    // answered, so such a 428 stays an ordinary error.
    return statusCode == 428 && normalizedCode(code) == QLatin1String("TWO_FACTOR_REQUIRED") && challengeId &&
           !challengeId->trimmed().isEmpty() && challengeExpiresInSeconds && *challengeExpiresInSeconds > 0;
}

TransportError::TransportError(Kind kind, QString message)
    : m_kind(kind), m_message(std::move(message)), m_what(m_message.toUtf8())
{
}

} // namespace torvana
