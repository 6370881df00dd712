#pragma once

#include "kit/text_label.h"

#include <QAbstractButton>
#include <QWidget>

namespace torvana {

class KeyboardHint;
class ShellIconButton;

// The title of the shell's header: bold dark type on one line with an ellipsis; the
// compact form is a little smaller and grows at most 1.3 times with the text scale.
class ShellHeaderTitle : public TextLabel
{
    Q_OBJECT

public:
    ShellHeaderTitle(const QString &title, bool compact, QWidget *parent = nullptr);

private:
    void applyScale();

    bool m_compact;
};

// The field-like search button of the desktop header, with its key-cap hint.
class HeaderSearchButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit HeaderSearchButton(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {220, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    KeyboardHint *m_hint;
    bool m_hovered = false;
};

// The top bar of the desktop shell: the shown destination's title, search,
// notifications with their unread count, and "Aktualisieren" (the shown page and the core data).
class DesktopShellHeader : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 66;

    explicit DesktopShellHeader(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setUnreadCount(int count);
    // While the core data loads, the refresh has no action and shows a progress ring.
    void setLoading(bool loading);

    ShellHeaderTitle *title() const { return m_title; }
    ShellIconButton *notificationsButton() const { return m_notifications; }
    ShellIconButton *refreshButton() const { return m_refresh; }

signals:
    void searchRequested();
    void notificationsRequested();
    void refreshRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ShellHeaderTitle *m_title;
    ShellIconButton *m_notifications;
    ShellIconButton *m_refresh;
};

// The round account button of the handset header with the user's initials.
class AccountButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit AccountButton(QWidget *parent = nullptr);

    void setDisplayName(const QString &displayName);
    QString initialsText() const { return m_initials; }

    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initials;
};

// The compact header of the handset shell: title, search, notifications with the
// unread count, and the account button that opens "Mehr".
class MobileShellHeader : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 57;

    explicit MobileShellHeader(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setUnreadCount(int count);
    void setDisplayName(const QString &displayName);

    ShellHeaderTitle *title() const { return m_title; }
    ShellIconButton *notificationsButton() const { return m_notifications; }
    AccountButton *accountButton() const { return m_account; }

signals:
    void searchRequested();
    void notificationsRequested();
    void accountRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ShellHeaderTitle *m_title;
    ShellIconButton *m_notifications;
    AccountButton *m_account;
};

} // namespace torvana
