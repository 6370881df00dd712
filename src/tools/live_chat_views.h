#pragma once

#include "tools/live_chat_model.h"

#include <QColor>
#include <QWidget>

class QAbstractButton;

namespace torvana {

class AppBarTitle;
class TextLabel;

// The chat's status in words and as a dot colour.
struct LiveChatStatusLook
{
    QString text;
    QColor dot;
};
LiveChatStatusLook liveChatStatusLook(const std::optional<QJsonObject> &status);

// The chat page's top bar: back arrow, the support avatar with its status dot, and
// "Support" over the status text; read as one heading.
class LiveChatStatusHeader : public QWidget
{
    Q_OBJECT

public:
    explicit LiveChatStatusHeader(QWidget *page, QWidget *parent = nullptr);
    void setStatus(const std::optional<QJsonObject> &status);
    QString statusText() const { return m_look.text; }
    QColor dotColor() const { return m_look.dot; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Avatar;
    Avatar *m_avatar;
    AppBarTitle *m_title;
    LiveChatStatusLook m_look;
};

// One message bubble: the user's (primary fill), a pending one (light tint) or support's (white).
class LiveChatBubble : public QWidget
{
    Q_OBJECT

public:
    LiveChatBubble(bool isUser, const QString &text, bool pending, QWidget *parent = nullptr);
    bool isUser() const { return m_isUser; }
    bool isPending() const { return m_pending; }
    QString text() const;
    void setMaxBubbleWidth(int width);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The hint already holds the wrapped height.
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_isUser;
    bool m_pending;
    TextLabel *m_label;
    int m_maxWidth = 360;
};

// The empty conversation's mark: a speech bubble with three dots.
class LiveChatEmptyMark : public QWidget
{
    Q_OBJECT

public:
    explicit LiveChatEmptyMark(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A day's label between two thin rules.
class LiveChatDaySeparator : public QWidget
{
    Q_OBJECT

public:
    explicit LiveChatDaySeparator(const QString &label, QWidget *parent = nullptr);
    QString label() const { return m_label; }

private:
    QString m_label;
};

// Three dots in a white bubble and "Support schreibt gerade …".
class LiveChatTypingIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit LiveChatTypingIndicator(QWidget *parent = nullptr);
};

// A group of messages: day separator, the sender's name (support's side), the bubbles
// and the time of the last one.
class LiveChatGroupView : public QWidget
{
    Q_OBJECT

public:
    LiveChatGroupView(const LiveChatMessageGroup &group, int maxBubbleWidth, QWidget *parent = nullptr);
};

// The bubble width: at most 78 % of the window, never above 360.
int liveChatBubbleWidth(int windowWidth);

} // namespace torvana
