#pragma once

#include <QWidget>

namespace torvana {

class AppController;

// The red pill with the number of unread support replies beside the More page's
// "Live-Chat" row. It asks the service once when it is created; nothing at 0.
class LiveChatUnreadBadge : public QWidget
{
    Q_OBJECT

public:
    explicit LiveChatUnreadBadge(AppController &controller, QWidget *parent = nullptr);

    int count() const { return m_count; }
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    AppController &m_controller;
    int m_count = 0;
};

} // namespace torvana
