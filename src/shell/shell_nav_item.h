#pragma once

#include "shell/shell_destination.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace torvana {

// One destination button of the shell's navigation: keyed "shell-tab-" + label,
// selected by the shell rather than by its own clicks, with a short animated
// change of selection that stands still when motion is reduced.
class ShellNavItem : public QAbstractButton
{
    Q_OBJECT

public:
    ShellNavItem(const ShellDestination &destination, QWidget *parent = nullptr);

    const ShellDestination &destination() const { return m_destination; }
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    // 0 unselected, 1 selected; between while the change animates.
    double selectionProgress() const { return m_progress; }

protected:
    void nextCheckState() override {}

private:
    ShellDestination m_destination;
    double m_progress = 0;
    QVariantAnimation *m_animation;
};

} // namespace torvana
