/*
 * Posts the given body through the controller and drops the answer; an exception from the request
 * passes on to whoever awaits.
 */
#include "tools/feedback_api.h"

#include "core/app_controller.h"

namespace torvana {

namespace {

const QString kFeedbackPath = QStringLiteral("/api/feedback");

} // namespace

QCoro::Task<void> postFeedback(AppController &controller, QJsonObject body)
{
    const RequestOptions options = RequestOptions().withBody(body).withoutDataChange();
    co_await controller.request(QStringLiteral("POST"), kFeedbackPath, options);
}

} // namespace torvana
