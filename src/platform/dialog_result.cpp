/*
 * Makes dialogs awaitable. showDialog turns the dialog's signals into one awaited result, and
 * chooseExistingFile builds on it, collecting the path before the dialog goes away.
 */
#include "platform/dialog_result.h"

#include "platform/result_slot.h"

#include <QDialog>
#include <QFileDialog>
#include <QPointer>

#include <memory>

namespace torvana {

QCoro::Task<std::optional<int>> showDialog(QDialog *dialog)
{
    if (!dialog)
        co_return std::nullopt;
    const ResultSlot slot;
    QObject::connect(dialog, &QDialog::finished, dialog, [slot](int code) { slot.complete(code); });
    QObject::connect(dialog, &QObject::destroyed, [slot] { slot.complete(); });
    if (dialog->isWindow())
        dialog->open();
    else
        dialog->show();
    const QVariant code = co_await slot;
    // An invalid variant means no code arrived. Rejected is 0 but still valid, so a cancelled
    // dialog returns 0, not nothing.
    if (!code.isValid())
        co_return std::nullopt;
    co_return code.toInt();
}

QCoro::Task<std::optional<QString>> chooseExistingFile(QWidget *context, QString title, QString folder,
                                                       QString objectName, QString nameFilter)
{
    QPointer<QWidget> guard(context);
    auto *dialog = new QFileDialog(context, title, folder);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    // The dialog deletes itself on close, so the path is copied out while it still exists. QDialog
    // emits accepted before finished, so the list is filled before the awaited result arrives.
    auto chosen = std::make_shared<QStringList>();
    QObject::connect(dialog, &QFileDialog::accepted, dialog,
                     [dialog, chosen] { *chosen = dialog->selectedFiles(); });
    const std::optional<int> result = co_await showDialog(dialog);
    if (!guard || result != QDialog::Accepted || chosen->isEmpty())
        co_return std::nullopt;
    co_return chosen->first();
}

} // namespace torvana
