#include "kit/guarded_run.h"

#include "kit/error_messages.h"

#include <QPointer>
#include <QWidget>

namespace torvana {

QCoro::Task<void> runWithErrorSnack(QWidget *context, QCoro::Task<void> action, QString fallback)
{
    const QPointer<QWidget> target(context);
    std::exception_ptr failure;
    try {
        co_await std::move(action);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !target)
        co_return;
    // A refusal for too many requests says its wait, as every page says it.
    if (snackTooManyRequests(target, failure))
        co_return;
    // The snack's own rules still apply to the text (a technical text gives the fallback).
    snack(target, userFacingFailureText(failure, fallback), FeedbackSeverity::error, fallback);
}

} // namespace torvana
