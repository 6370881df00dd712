#pragma once

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

class QDialog;
class QWidget;

namespace torvana {

// Opens the dialog without a nested event loop (a window dialog window-modal, a dialog
// embedded in a modal layer as it is) and completes with its result code once it
// has finished; with nothing when it is deleted before it finishes.
QCoro::Task<std::optional<int>> showDialog(QDialog *dialog);

// Qt's own dialog for picking one existing file from the folder (the name filter as Qt
// reads it, e.g. "Bilder (*.png)"); the chosen path, or nothing when cancelled or when the
// context went meanwhile.
QCoro::Task<std::optional<QString>> chooseExistingFile(QWidget *context, QString title, QString folder,
                                                       QString objectName, QString nameFilter);

} // namespace torvana
