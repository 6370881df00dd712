#pragma once

class QWidget;

namespace torvana {

// The main window's frame: title "Torvana", 1280 × 860 centred on its screen, never
// smaller than 980 × 680. Shows the window and gives it the focus.
void configureDesktopWindow(QWidget *window);

// Brings a running window forward, e.g. when a later start handed it a link.
void bringWindowToFront(QWidget *window);

} // namespace torvana
