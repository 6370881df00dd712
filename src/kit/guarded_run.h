#pragma once

#include "kit/feedback.h"

#include <QString>

#include <QCoro/QCoroTask>

class QWidget;

namespace torvana {

// Waits for an action and, when it fails, shows the failure's own words
// (userFacingFailureText) as an error snack over the context, if the context is
// still there; a 429 says its wait (`snackTooManyRequests`). The failure ends here; the task
// itself never fails.
QCoro::Task<void> runWithErrorSnack(QWidget *context, QCoro::Task<void> action,
                                    QString fallback = defaultSnackFallback);

} // namespace torvana
