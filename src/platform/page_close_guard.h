#pragma once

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

private:
    std::function<void()> m_ask;
};

} // namespace torvana
