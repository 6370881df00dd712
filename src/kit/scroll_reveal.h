#pragma once

class QWidget;

namespace torvana {

// Scrolls the nearest scroll area around the widget until the widget is in view, with the
// margin above and below it. It runs once the pending work is done: the new layout, and a
// rebuilt page putting back its old scroll place, which would hide the widget again.
void revealInScrollArea(QWidget *widget, int margin = 16);

} // namespace torvana
