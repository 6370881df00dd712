/*
 * Turns failures into the German sentences shown to the user. An exception pointer is rethrown to
 * recover its type, then the exception overload picks a path: service errors are judged by code
 * and status, transport errors by kind, and other exceptions by their text, which must pass a
 * filter for technical or markup content. Whatever cannot be put into words ends in the caller's
 * fallback. The 429 helpers build on the same path, so they use its wording.
 */
#include "kit/error_messages.h"

#include "core/api_error.h"
#include "kit/feedback.h"
#include "kit/snack_messenger.h"

#include <QStringList>

namespace torvana {

namespace {

const QString kNetworkSentence =
    QStringLiteral("Die Verbindung konnte nicht hergestellt werden. Bitte prüfe dein Netzwerk.");
// Shared by the code and status checks below, so a conflict reads the same whether the service
// names it by code or by a plain 409.
const QString kConflictSentence = QStringLiteral("Der Server enthält bereits einen neueren Stand.");
const QString kValidationSentence = QStringLiteral("Bitte prüfe die markierten Eingaben.");

// A known code wins over the status: " conflict " with status 503 is trimmed and upper-cased to
// CONFLICT and gives the conflict sentence. A missing or unknown code leaves the choice to the
// status, and a status not listed gives the fallback.
QString apiErrorMessage(const ApiError &error, const QString &fallback)
{
    const QString code = error.code ? error.code->trimmed().toUpper() : QString();
    static const QStringList conflictCodes = {
        QStringLiteral("DOCUMENT_VERSION_CONFLICT"), QStringLiteral("VERSION_CONFLICT"),
        QStringLiteral("OPTIMISTIC_LOCK_CONFLICT"), QStringLiteral("CONFLICT")};
    static const QStringList validationCodes = {
        QStringLiteral("VALIDATION_FAILED"), QStringLiteral("FIELD_VALIDATION_FAILED"),
        QStringLiteral("INVALID_REQUEST"), QStringLiteral("UNPROCESSABLE_ENTITY")};
    static const QStringList accessCodes = {QStringLiteral("ACCESS_DENIED"), QStringLiteral("FORBIDDEN")};

    if (error.code) {
        if (conflictCodes.contains(code))
            return kConflictSentence;
        if (validationCodes.contains(code))
            return kValidationSentence;
        if (accessCodes.contains(code))
            return QStringLiteral("Diese Aktion ist für deinen Zugang nicht freigeschaltet.");
    }
    switch (error.statusCode) {
    case 401:
        return sessionExpiredMessage();
    case 403:
        return QStringLiteral("Du hast für diese Aktion keine Berechtigung.");
    case 409:
        return kConflictSentence;
    case 422:
        return kValidationSentence;
    case 429:
        if (error.retryAfterSeconds)
            return QStringLiteral("Zu viele Anfragen. Bitte versuche es in %1 Sekunden erneut.")
                .arg(*error.retryAfterSeconds);
        return QStringLiteral("Zu viele Anfragen. Bitte versuche es später erneut.");
    case 503:
        return QStringLiteral("Der Dienst ist vorübergehend nicht verfügbar. Bitte versuche es erneut.");
    default:
        return fallback;
    }
}

// The prefixes count only at the start, the markers anywhere and with exact case: "SQL error" is
// technical, "sql error" is not. The caller passes trimmed text, or leading blanks would hide a
// prefix.
bool looksTechnical(const QString &text)
{
    static const QStringList markers = {QStringLiteral("Stack trace"), QStringLiteral("SocketException"),
                                        QStringLiteral("HttpException"), QStringLiteral("SQL")};
    if (text.startsWith(QLatin1String("Exception:")) || text.startsWith(QLatin1String("ApiError:")))
        return true;
    return std::any_of(markers.begin(), markers.end(),
                       [&text](const QString &marker) { return text.contains(marker, Qt::CaseSensitive); });
}

} // namespace

QString userFacingErrorMessage(const QString &text, const QString &fallback)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || looksTechnical(trimmed) || isMarkupMessage(trimmed))
        return fallback;
    return trimmed;
}

QString userFacingErrorMessage(const std::exception &error, const QString &fallback)
{
    // The reference is added to whichever sentence was chosen, the fallback included; a blank id
    // adds nothing.
    if (const auto *apiError = dynamic_cast<const ApiError *>(&error)) {
        QString sentence = apiErrorMessage(*apiError, fallback);
        const QString requestId = apiError->requestId ? apiError->requestId->trimmed() : QString();
        if (!requestId.isEmpty())
            sentence += QStringLiteral(" Referenz: ") + requestId + QLatin1Char('.');
        return sentence;
    }
    if (const auto *transport = dynamic_cast<const TransportError *>(&error)) {
        // No connection at all, or none within the connect timeout: the network sentence.
        // A connection that broke or an unreadable answer only has Qt's technical text.
        switch (transport->kind()) {
        case TransportError::Kind::ConnectFailed:
        case TransportError::Kind::Timeout:
            return kNetworkSentence;
        case TransportError::Kind::ConnectionLost:
        case TransportError::Kind::InvalidJson:
        case TransportError::Kind::Closed:
            return fallback;
        }
        // Reached only by a kind the switch does not list; without it the function could end
        // without a value.
        return fallback;
    }
    return userFacingErrorMessage(QString::fromUtf8(error.what()), fallback);
}

QString userFacingErrorMessage(const std::exception_ptr &error, const QString &fallback)
{
    // Rethrowing a null pointer is not allowed, so an absent error is answered first.
    if (!error)
        return fallback;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // Caught by reference, the exception keeps its dynamic type, which the casts in the
        // overload above depend on.
        return userFacingErrorMessage(e, fallback);
    } catch (...) {
        return fallback;
    }
}

// An ApiError with another status leaves its handler without a return and reaches the nullopt at
// the end, as does any other exception.
std::optional<QString> tooManyRequestsText(const std::exception_ptr &failure)
{
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        if (error.statusCode == 429)
            return userFacingErrorMessage(error, defaultSnackFallback);
    } catch (...) {
    }
    return std::nullopt;
}

bool snackTooManyRequests(QWidget *context, const std::exception_ptr &failure)
{
    const std::optional<QString> wait = tooManyRequestsText(failure);
    if (!wait)
        return false;
    if (SnackMessenger *messenger = SnackMessenger::of(context))
        messenger->showUnlessShown(AppNotice{*wait, FeedbackSeverity::error});
    // True even when the context has no messenger and nothing was shown: the answer tells the kind
    // of failure, not whether a snack appeared.
    return true;
}

QString sessionExpiredMessage()
{
    return QStringLiteral("Deine Sitzung ist abgelaufen. Bitte melde dich erneut an.");
}

} // namespace torvana
