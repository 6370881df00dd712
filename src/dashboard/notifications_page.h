#pragma once

#include "dashboard/dashboard_notifications.h"
#include "kit/page_top_bar.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace torvana {

class AppController;
class PageScrollArea;

// "Benachrichtigungen": the notices, unread ones first under "Neu", read ones under
// "Gelesen". It shows what the controller holds and rebuilds on each of its changes.
class NotificationsPage : public QWidget
{
    Q_OBJECT

public:
    explicit NotificationsPage(AppController &controller, QWidget *parent = nullptr);

    PageTopBar *topBar() const { return m_topBar; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void rebuildTopBar(int unreadCount);
    bool wideHeaderAction() const;
    void open(const DashboardNotification &notification);
    void markRead(const DashboardNotification &notification);
    void markAllRead();

    AppController &m_controller;
    QVBoxLayout *m_column;
    PageScrollArea *m_scroll;
    QPointer<PageTopBar> m_topBar;
    QPointer<QWidget> m_body;
    bool m_topBarWide = true;
    int m_topBarUnread = -1;
};

// One unread notice: its summary over the open and mark-read buttons, side by side when
// the tile is wide enough, else stacked.
class UnreadNotificationTile : public QWidget
{
    Q_OBJECT

public:
    UnreadNotificationTile(const DashboardNotification &notification, bool canOpen,
                           QWidget *parent = nullptr);

    QPushButton *openButton() const { return m_open; }
    QPushButton *markReadButton() const { return m_markRead; }
    bool actionsSideBySide() const { return m_sideBySide; }

Q_SIGNALS:
    void openRequested();
    void markReadRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrangeActions(bool sideBySide);

    QPushButton *m_open = nullptr;
    QPushButton *m_markRead;
    QWidget *m_actions;
    QBoxLayout *m_actionLayout = nullptr;
    bool m_sideBySide = false;
};

} // namespace torvana
