#pragma once

#include <QMargins>

class QWidget;

namespace torvana {

// The width classes of the window that choose between the desktop and the handset
// layout of every screen. The order matters: paddings are looked up by it.
enum class AppViewportClass { compact, mobile, tablet, desktop };

// compact below 360, mobile below 600, tablet below 900, else desktop (also for a
// width that is not a number).
AppViewportClass viewportClassForWidth(double width);
// The class of the window that shows the widget (its logical width).
AppViewportClass viewportClass(const QWidget *context);

bool isDesktopLayout(const QWidget *context);
// compact or mobile; tablet is neither handset nor desktop.
bool isHandsetLayout(const QWidget *context);
bool isCompactLayout(const QWidget *context);

QMargins adaptivePagePadding(AppViewportClass viewport);
QMargins adaptiveCardPadding(AppViewportClass viewport);
// Pages use the first around their scrolling content, cards the second inside their border.
QMargins adaptivePagePadding(const QWidget *context);
QMargins adaptiveCardPadding(const QWidget *context);

} // namespace torvana
