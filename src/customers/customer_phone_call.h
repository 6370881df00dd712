#pragma once

#include <QString>

#include <QCoro/QCoroTask>

class QWidget;

namespace torvana {

// Asks the system to dial the number (a "tel" link with the number as its path). When
// the system cannot, and the calling view still exists, a snack says so.
QCoro::Task<void> callPhoneNumber(QWidget *context, QString number);

} // namespace torvana
