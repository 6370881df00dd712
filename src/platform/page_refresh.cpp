#include "platform/page_refresh.h"

#include <QWidget>

namespace torvana {

PageRefresh::PageRefresh(QWidget *page, std::function<void()> reload)
    : QObject(page), m_page(page), m_reload(std::move(reload))
{
    setObjectName(QStringLiteral("page-refresh"));
}

void PageRefresh::reload() const
{
    if (m_reload) {
        const auto run = m_reload; // the load may replace the page and this object with it
        run();
    }
}

PageRefresh *PageRefresh::shownIn(QWidget *front)
{
    if (!front)
        return nullptr;
    // Level by level, so a shell's own refresh is found before those of the pages it holds;
    // hidden widgets (the shell's other destinations) and separate windows are passed over.
    QList<QObject *> level{front};
    while (!level.isEmpty()) {
        QList<QObject *> next;
        for (QObject *parent : std::as_const(level)) {
            for (QObject *child : parent->children()) {
                if (auto *refresh = qobject_cast<PageRefresh *>(child))
                    return refresh;
                auto *widget = qobject_cast<QWidget *>(child);
                if (widget && !widget->isWindow() && !widget->isHidden())
                    next.append(widget);
            }
        }
        level = std::move(next);
    }
    return nullptr;
}

bool PageRefresh::reloadShownIn(QWidget *front)
{
    PageRefresh *refresh = shownIn(front);
    if (!refresh)
        return false;
    refresh->reload();
    return true;
}

} // namespace torvana
