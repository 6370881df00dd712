#include "platform/page_close_guard.h"

namespace torvana {

PageCloseGuard::PageCloseGuard(QObject *owner, std::function<void()> ask)
    : QObject(owner), m_ask(std::move(ask))
{
    setObjectName(QStringLiteral("page-close-guard"));
}

void PageCloseGuard::ask() const
{
    if (m_ask) {
        const auto run = m_ask; // the answer may delete the page and this guard with it
        run();
    }
}

void PageCloseGuard::setLeaveQuestion(std::function<QCoro::Task<bool>()> question)
{
    m_leaveQuestion = std::move(question);
}

QCoro::Task<bool> PageCloseGuard::confirmLeave() const
{
    if (!m_leaveQuestion)
        co_return true;
    const auto question = m_leaveQuestion; // the answer may delete the page and this guard
    co_return co_await question();
}

} // namespace torvana
