#pragma once

#include "shell/shell_nav_item.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace torvana {

// One tab of the handset navigation: a pill behind the icon that fills while selected,
// and the label below. Announced as a checkable button whose checked state is the
// selection.
class MobileNavItem : public ShellNavItem
{
    Q_OBJECT

public:
    MobileNavItem(const ShellDestination &destination, QWidget *parent = nullptr);


    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

};

// The bottom bar of the handset shell: the destinations side by side with equal shares
// of the width and, when there is a create action, the square create button in the
// middle.
class MobileBottomNavigation : public QWidget
{
    Q_OBJECT

public:
    // An empty create action leaves the create button out.
    MobileBottomNavigation(const QList<ShellDestination> &destinations, std::function<void(int)> onSelect,
                           std::function<void()> onCreate, QWidget *parent = nullptr);

    void setShownPosition(int position);
    QList<MobileNavItem *> items() const { return m_items; }
    // The controls in their order in the bar, the create button included.
    QList<QWidget *> barControls() const { return m_controls; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<MobileNavItem *> m_items;
    QList<QWidget *> m_controls;
};

} // namespace torvana
