/*
 * Sizes, places and shows the main window, and brings it back to the front later.
 */
#include "platform/desktop_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace torvana {

namespace {

constexpr QSize kInitialSize{1280, 860};
constexpr QSize kMinimumSize{980, 680};

} // namespace

void configureDesktopWindow(QWidget *window)
{
    window->setWindowTitle(QStringLiteral("Torvana"));
    window->setMinimumSize(kMinimumSize);
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // Without any screen the rectangle equals the initial size, so the window lands at 0,0. On a
    // free area of 1920 × 1040 from 0,0 it lands at 320,90.
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kInitialSize);
    window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, kInitialSize, available));
    window->show();
    window->raise();
    window->activateWindow();
}

void bringWindowToFront(QWidget *window)
{
    // Clears only the minimized bit, so a maximized window comes back maximized.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace torvana
