#pragma once

#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace torvana {

// Asks before an offer is marked accepted (or declined); go on only when the answer is yes.
QCoro::Task<std::optional<bool>> confirmOfferDecisionDialog(QWidget *context, bool accept, QJsonObject offer);

} // namespace torvana
