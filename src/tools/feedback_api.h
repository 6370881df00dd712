#pragma once

#include <QJsonObject>

#include <QCoro/QCoroTask>

namespace torvana {

class AppController;

// Sends a piece of feedback or a bug report (the body of feedbackRequestBody); the answer
// carries nothing the client reads.
QCoro::Task<void> postFeedback(AppController &controller, QJsonObject body);

} // namespace torvana
