/*
 * Computes a document dialog's rectangle and runs the dialog modally until it yields a result
 * code.
 */
#include "documents/document_dialog_opening.h"

#include "platform/dialog_result.h"

#include <QDialog>
#include <QPointer>

#include <algorithm>

namespace torvana {

QRect documentDialogPlace(const QRect &area, int maxWidth, const std::function<int(int width)> &heightFor)
{
    if (area.width() < 600)
        return area;
    const int width = std::min(maxWidth, area.width() - 64);
    // In a 1000 by 800 area with maxWidth 720 the width is 720. A wanted height of 900 is cut to
    // 744, which places the dialog at 140, 28.
    const int height = std::min(std::max(0, area.height() - 56), heightFor(width));
    return {area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width, height};
}

QCoro::Task<std::optional<int>> showDocumentDialog(QWidget *context, QDialog *dialog,
                                                   ModalLayer::ContentPlacer placer)
{
    ModalLayer::open(context, dialog, std::move(placer))->setDismissible(false);
    // The dialog may be deleted while it is awaited, so it is watched.
    QPointer<QDialog> shown(dialog);
    const std::optional<int> code = co_await showDialog(dialog);
    if (shown)
        shown->deleteLater();
    co_return code;
}

} // namespace torvana
