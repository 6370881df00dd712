/*
 * Builds the window a test drives: a navigator fills it without margins and holds the page given,
 * and controls are then found by object name and clicked.
 */
#include "support/shell_window_rig.h"

#include "platform/navigator.h"
#include "shell/home_shell.h"

#include <QAbstractButton>
#include <QTest>
#include <QVBoxLayout>

namespace torvana::test {

void ShellWindowRig::showPage(QWidget *firstPage, QSize size)
{
    window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    navigator = new Navigator(window.get());
    column->addWidget(navigator);
    navigator->resetTo(firstPage);
    window->resize(size);
    window->show();
    // Only warns, so a platform that never exposes the window does not fail the test here.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("window not exposed");
}

void ShellWindowRig::showShell(QSize size, const AreaRegistry *areas)
{
    shell = areas ? new HomeShell(*rig.controller, *areas) : new HomeShell(*rig.controller);
    showPage(shell, size);
}

void ShellWindowRig::tap(const QString &name) const
{
    // A failed check returns from tap() alone; the calling test is marked failed but runs on.
    auto *button = key<QWidget>(name);
    QVERIFY2(button, qPrintable("no control " + name));
    QVERIFY2(button->isVisible(), qPrintable(name + " is not visible"));
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace torvana::test
