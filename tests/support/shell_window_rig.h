#pragma once

#include "support/controller_rig.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

namespace torvana {
class AreaRegistry;
class HomeShell;
class Navigator;
} // namespace torvana

namespace torvana::test {

// A controller rig and a window whose navigator holds one first page, as the
// application shows its pages: the home shell, or any page a test puts there. A test's
// own rig derives from it, prepares the controller and then shows the page.
struct ShellWindowRig
{
    // Puts the page first on the navigator of a new window of the size and shows it.
    void showPage(QWidget *firstPage, QSize size);
    // Builds the home shell on the areas (every area of the client when none) and shows it.
    void showShell(QSize size, const AreaRegistry *areas = nullptr);

    template <typename T = QWidget> T *key(const QString &name) const { return window->findChild<T *>(name); }
    // Clicks the visible control with the object name.
    void tap(const QString &name) const;

    ControllerRig rig;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    HomeShell *shell = nullptr;
};

} // namespace torvana::test
