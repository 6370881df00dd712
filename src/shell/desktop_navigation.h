#pragma once

#include "shell/shell_nav_item.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>

class QVariantAnimation;
class QVBoxLayout;

namespace torvana {

class AppController;
class CompanyBrandMark;
class TextLabel;

// One row of the desktop navigation: an accent bar that grows while selected, the icon
// and the label. Announced as a checkable button whose checked state is the selection.
class DesktopNavItem : public ShellNavItem
{
    Q_OBJECT

public:
    DesktopNavItem(const ShellDestination &destination, QWidget *parent = nullptr);


    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
};

// The white column on the left of the desktop shell: the brand (the selected company's
// while white-label branding is on), the destinations and the signed-in user.
class DesktopNavigation : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 246;

    DesktopNavigation(AppController &controller, const QList<ShellDestination> &destinations,
                      std::function<void(int)> onSelect, QWidget *parent = nullptr);

    void setShownPosition(int position);
    // Reads brand and user from the controller again.
    void refresh();

    QList<DesktopNavItem *> items() const { return m_items; }
    QString brandName() const;
    QString userName() const;
    QString userInitials() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppController &m_controller;
    QList<DesktopNavItem *> m_items;
    QWidget *m_logo;
    CompanyBrandMark *m_companyMark;
    TextLabel *m_brandName;
    TextLabel *m_userName;
    TextLabel *m_userEmail;
    QWidget *m_avatar;
};

} // namespace torvana
