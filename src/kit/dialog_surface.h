#pragma once

class QWidget;

namespace torvana {

// Paints a dialog's white surface with the theme's dialog corners; dialogs call it first in
// their paint event.
void paintDialogSurface(QWidget *dialog);

} // namespace torvana
