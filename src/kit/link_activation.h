#pragma once

#include <functional>

class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace torvana {

// The one way a row or button drawn by hand answers as a link: a left-button release
// inside it, or Enter, Return or Space while it has focus.

// Runs the action while the widget is enabled. A copy runs, since the action may
// delete the widget that holds it.
void runLinkTap(const QWidget *widget, const std::function<void()> &action);

// Whether the mouse release activates the widget.
bool isLinkActivation(const QWidget *widget, const QMouseEvent *event);

// Whether the key press activates the focused widget.
bool isLinkActivation(const QKeyEvent *event);

} // namespace torvana
