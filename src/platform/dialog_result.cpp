#include "platform/dialog_result.h"

#include "platform/result_slot.h"

#include <QDialog>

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
    if (!code.isValid())
        co_return std::nullopt;
    co_return code.toInt();
}

} // namespace torvana
