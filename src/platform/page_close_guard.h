#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>

namespace torvana {

// Put into a page that must not simply vanish (unsaved input): the navigator's back and
// the shell's ways out then ask through it instead of removing the page, and the page
// closes itself once it agrees. It goes with the widget it was given.
class PageCloseGuard : public QObject
{
    Q_OBJECT

public:
    PageCloseGuard(QObject *owner, std::function<void()> ask);

    void ask() const;

    // What a page with unsaved input asks before something else replaces it (a link from
    // outside): it writes its pending draft, then answers whether it may go. Without a
    // question the page may always go.
    void setLeaveQuestion(std::function<QCoro::Task<bool>()> question);
    QCoro::Task<bool> confirmLeave() const;

private:
    std::function<void()> m_ask;
    std::function<QCoro::Task<bool>()> m_leaveQuestion;
};

} // namespace torvana
