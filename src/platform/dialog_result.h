#pragma once

#include <QCoro/QCoroTask>

#include <optional>

class QDialog;

namespace torvana {

// Opens the dialog without a nested event loop (a window dialog window-modal, a dialog
// embedded in a modal layer as it is) and completes with its result code once it
// has finished; with nothing when it is deleted before it finishes.
QCoro::Task<std::optional<int>> showDialog(QDialog *dialog);

} // namespace torvana
