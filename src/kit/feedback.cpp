#include "kit/feedback.h"

#include "kit/error_messages.h"
#include "kit/snack_messenger.h"

namespace torvana {

AppNotice AppNotice::fromError(const std::exception &error, const QString &fallback)
{
    return {userFacingErrorMessage(error, fallback), FeedbackSeverity::error};
}

AppNotice AppNotice::fromError(const std::exception_ptr &error, const QString &fallback)
{
    return {userFacingErrorMessage(error, fallback), FeedbackSeverity::error};
}

void snack(QWidget *context, const AppNotice &notice)
{
    if (SnackMessenger *messenger = SnackMessenger::of(context))
        messenger->show(notice);
}

void snack(QWidget *context, const QString &message, FeedbackSeverity severity, const QString &fallback)
{
    // A message the caller composed is shown as written, markup included; only an
    // error's own words fall back when they are an HTML page.
    const QString trimmed = message.trimmed();
    snack(context, AppNotice{isMarkupMessage(trimmed) ? trimmed : userFacingErrorMessage(message, fallback), severity});
}

void snack(QWidget *context, const std::exception &error, const QString &fallback)
{
    snack(context, AppNotice::fromError(error, fallback));
}

void snack(QWidget *context, const std::exception_ptr &error, const QString &fallback)
{
    snack(context, AppNotice::fromError(error, fallback));
}

} // namespace torvana
