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

} // namespace torvana
