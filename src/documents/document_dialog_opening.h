#pragma once

#include "platform/modal_layer.h"

#include <QRect>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace torvana {

// Where a document dialog stands in the window's area: below 600 pixels it takes the whole area
// (its bars reach the edges); wider, it is centred with room around it, at most `maxWidth` wide and
// as high as `heightFor` answers for the width it gets.
QRect documentDialogPlace(const QRect &area, int maxWidth, const std::function<int(int width)> &heightFor);

// Shows a document dialog over the context's window where `placer` puts it. A tap beside it does
// nothing (typed values stay); Escape and its own controls end it. Completes with its result code
// once it has finished, and deletes it.
QCoro::Task<std::optional<int>> showDocumentDialog(QWidget *context, QDialog *dialog,
                                                   ModalLayer::ContentPlacer placer);

} // namespace torvana
